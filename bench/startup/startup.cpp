// Start-up: from constructing the application to its first presented frame, on the offscreen driver in the
// sample's game folder, for a bare engine application and the game's application as the program runs it (the intro
// window first, its splash pictures decoded, its first frame drawn), each with the same resource profile and
// packages, alternating in one run. Reports the median and the worst start of each and what the game layer adds to
// the engine's start; the goals are the game's start at most 1.2 times the engine's and the whole start (the game)
// under one second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/standalone_application_windows.h"
#include "core/fs/file_manager.h"
#include "core/system/game_description.h"
#include "game/app/game_application.h"
#include "game/base/strings_proxy.h"
#include "game/frontend/intro_window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "services/registration.h"

namespace
{
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kRounds = 15;

// The engine alone, started as the game starts it: its shell, 60 frames per second, the window at the size the game
// would choose on this desktop.
class CBareApplication : public lk::core::CApplication
{
public:
    CBareApplication()
        : CApplication(game::GetProfileForLanguage(Setting("language")), Setting("live") == "true" ? 1 : 0),
          m_Shell(false)
    {
    }
    ~CBareApplication() override { Shutdown(); }

    bool Start()
    {
        SetSystemIntegration(&m_Shell);
        SetFrameRate(60);
        if (!CApplication::Init())
            return false;
        int32_t width = 0;
        int32_t height = 0;
        if (!m_Shell.GetDesktopSize(width, height) || height <= 0)
            return false;
        static_cast<void>(ChangeScreenMode(false, false, 768 * width / height, 768));
        return EnsureScreen();
    }

private:
    static std::string Setting(const char* key)
    {
        const lk::core::CSettingsGroup* settings =
            lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("settings"), false);
        return settings ? settings->GetValue(lk::core::SettingsName(key)) : std::string();
    }

    lk::core::CStandaloneApplicationWindows m_Shell;
};

struct Start
{
    // Milliseconds from construction to the end of the first frame, which presents it; negative when the start
    // failed.
    double whole = -1.0;
    // Of which the first frame (its update and drawing).
    double frame = 0.0;
};

// What the program's entry makes before its application.
void PrepareResources()
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    if (std::unique_ptr<game::CStringsProxy> proxy = game::CreateStringsProxy())
        lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::move(proxy));
}

// `firstFrameShows` checks what the first frame drew; a start whose first frame is not that fails.
template <class App>
Start TimeStart(
    const std::function<bool(App&)>& start,
    const std::function<bool(const App&)>& firstFrameShows = [](const App&) { return true; })
{
    PrepareResources();
    const auto begin = Clock::now();
    App app;
    if (!start(app))
        return {};
    const auto started = Clock::now();
    app.Update();
    app.Render();
    const auto end = Clock::now();
    const bool shown = firstFrameShows(app);
    app.Shutdown();
    if (!shown)
        return {};
    return {Ms(end - begin).count(), Ms(end - started).count()};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> Wholes(const std::vector<Start>& starts)
{
    std::vector<double> out;
    for (const Start& start : starts)
        out.push_back(start.whole);
    return out;
}

void Report(const char* name, const std::vector<Start>& starts)
{
    std::vector<double> frames;
    for (const Start& start : starts)
        frames.push_back(start.frame);
    const std::vector<double> wholes = Wholes(starts);
    std::printf("%-24s median %7.1f ms (first frame %5.1f ms)   best %7.1f ms   worst %7.1f ms   (%zu starts)\n", name,
                Median(wholes), Median(frames), *std::min_element(wholes.begin(), wholes.end()),
                *std::max_element(wholes.begin(), wholes.end()), starts.size());
}
} // namespace

int main(int argc, char** argv)
{
    // The laid-out game folder of the build (the benchmark's folder's sibling), or the one given.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
    const std::filesystem::path game =
        argc > 1 ? std::filesystem::path(argv[1]) : program.parent_path().parent_path() / "game";
    if (!std::filesystem::exists(game / "game.xml"))
    {
        std::fprintf(stderr, "bench_startup: no game folder at %s (build the game first, or name one)\n", game.c_str());
        return 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The runs' logs and locks go to a folder of their own.
    char scratch[] = "/tmp/lk-bench-startup-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
        return 1;
    setenv("XDG_DATA_HOME", (std::string(scratch) + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", scratch, 1);
    if (!lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(game.string())))
        return 1;
    lk::core::GetGameDescription();
    services::RegisterServices();

    std::vector<Start> bare;
    std::vector<Start> gameStarts;
    for (int round = 0; round < kRounds; ++round)
    {
        bare.push_back(TimeStart<CBareApplication>([](CBareApplication& app) { return app.Start(); }));
        gameStarts.push_back(TimeStart<game::CGameApplication>([](game::CGameApplication& app) { return app.Init(); },
                                                               [](const game::CGameApplication& app) {
                                                                   return dynamic_cast<const game::CIntroWindow*>(
                                                                              app.GetMainWindow().get()) != nullptr;
                                                               }));
    }
    for (const std::vector<Start>* starts : {&bare, &gameStarts})
    {
        if (std::find_if(starts->begin(), starts->end(), [](const Start& s) { return s.whole < 0.0; }) != starts->end())
        {
            std::fprintf(stderr,
                         "bench_startup: a start failed, or its first frame was not the intro (see the log under %s)\n",
                         scratch);
            return 1;
        }
    }
    Report("engine application", bare);
    Report("game, intro window first", gameStarts);
    const double ratio = Median(Wholes(gameStarts)) / Median(Wholes(bare));
    // The best starts, which a busy machine disturbs least, tell the same story with less noise.
    const auto best = [](const std::vector<Start>& starts) {
        const std::vector<double> wholes = Wholes(starts);
        return *std::min_element(wholes.begin(), wholes.end());
    };
    const double ratioBest = best(gameStarts) / best(bare);
    std::printf("the start with the intro window first is %.2fx the engine application's (best starts: %.2fx; goal: at "
                "most 1.2x): %s\n",
                ratio, ratioBest, ratio <= 1.2 ? "met" : "MISSED");
    const double whole = Median(Wholes(gameStarts));
    std::printf("whole start %.1f ms (goal: under 1000 ms): %s\n", whole, whole < 1000.0 ? "met" : "MISSED");
    services::UnregisterServices();
    std::filesystem::remove_all(scratch);
    return 0;
}
