// A game save as the game window makes it: a level of 100 scenes of 50 objects, all open (the main scene and 99
// miniscenes over it), in one run, rounds interleaved (medians):
// - a click's save (TrySaveGame, deferred): what it costs the main thread (the capture, the minigames' text, the
//   profile's, the task queued), beside the same save done whole on the main thread (TrySaveGame at once: capture,
//   texts, ".save" and ".mg" with their backups, the profile); goals: at most 0.1x, and at most 5% of a 60 fps frame
//   (0.83 ms);
// - the whole save beside a plain write and fsync of the same three files' bytes; goal: at most 2x.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/fs/path.h"
#include "core/misc/text.h"
#include "cpu_time.h"
#include "disk_timing.h"
#include "game/app/game_save.h"
#include "game/base/background_task_thread.h"
#include "game/profile/profile_manager.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/savable_state.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "sound/audio_manager.h"

namespace
{
constexpr int kScenes = 100;
constexpr int kObjects = 50;
constexpr int kSaves = 40;

void WriteLevel(const std::filesystem::path& folder)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::ofstream level(folder / "level.xml");
    level << decl << "<level id=\"bench\"><scenes>";
    for (int s = 0; s < kScenes; ++s)
    {
        const std::string id = "scene_" + std::to_string(s);
        level << "<scene id=\"" << id << "\"/>";
        std::ofstream scene(folder / (id + ".xml"));
        scene << decl << "<scene id=\"" << id << "\" guid=\"s" << s << "\" flags=\"" << (s == 0 ? 1 : 2)
              << "\" size=\"800 600\"><objects>";
        // One object in ten has a property, which its saved attributes hold.
        for (int o = 0; o < kObjects; ++o)
            scene << "<area id=\"object_" << o << "\" guid=\"o" << s * kObjects + o << "\">"
                  << (o % 10 == 0 ? "<properties><property key=\"kind\" value=\"item\"/></properties>" : "")
                  << "<point offset=\"0 0\"/><point offset=\"10 0\"/><point offset=\"10 10\"/></area>";
        scene << "</objects></scene>";
    }
    level << "</scenes></level>";
}

// Captures the game as the game window does.
class CHolder : public qe::CSavableState
{
public:
    CHolder(game::CGameState& state, game::CQuestView& view) : m_State(state), m_View(view) {}
    bool CaptureState() override { return game::CaptureGameState(m_State, m_View.GetLevel(), &m_View, nullptr); }

private:
    game::CGameState& m_State;
    game::CQuestView& m_View;
};

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

int main()
{
    lk::diag::GetLog()->SetMinLevel(3);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lk_bench_game_save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "level");
    WriteLevel(folder / "level");
    lk::fs::FileData data;
    qe::CLevelCompiler compiler;
    if (compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow((folder / "level").string()), data) != 0)
    {
        std::fprintf(stderr, "game_save: %s\n", compiler.GetError().c_str());
        return 1;
    }

    lk::sound::InstallAudioManager(std::make_unique<lk::sound::CAudioManager>(nullptr));
    game::CProfileManager& profiles =
        game::CProfileManager::CreateInstance(lk::Utf8ToWide((folder / "saves").string()));
    profiles.SelectProfile(profiles.CreateProfile(u"Bench"));

    int result = 0;
    {
        auto level = std::make_unique<qe::CLevel>();
        if (!level->Load(qe::CLevelView(data.data), nullptr, nullptr, nullptr))
            return 1;
        boost::intrusive_ptr<game::CQuestView> view = new game::CQuestView();
        view->SetSize(1366.0f, 768.0f);
        view->SetLevel(std::move(level));
        for (int s = 0; s < kScenes; ++s)
            view->OpenSceneByName(qe::LevelText(("scene_" + std::to_string(s)).c_str()), true);
        game::GameStateRoot state(nullptr, gamestate::Id("state"));
        game::MinigamesRoot minigames(nullptr, gamestate::Id("minigames"));

        CHolder holder(state.GetBaseState(), *view);
        game::CBackgroundTaskThread tasks;
        const std::string saveFile = lk::WideToUtf8(game::GetCurrentSaveBasePath());
        const std::string profileFile = (folder / "saves" / "plain.prf").string();
        std::string saveText;
        std::string mgText;
        std::string profileText;
        const auto plainWrite = [&] {
            return lk::bench::WritePlainSynced(saveFile + ".plain", saveText) &&
                   lk::bench::WritePlainSynced(saveFile + ".plain.mg", mgText) &&
                   lk::bench::WritePlainSynced(profileFile, profileText);
        };
        const auto whole = [&] { return game::TrySaveGame(holder, state, minigames, false); };
        std::vector<double> mains;
        std::vector<double> mainCpus;
        std::vector<double> captures;
        std::vector<double> wholes;
        std::vector<double> plains;
        for (int i = 0; i < kSaves && result == 0; ++i)
        {
            // Something changes between saves, as in play.
            qe::CScene* scene = view->GetLevel()->GetScenes()[static_cast<size_t>(i % kScenes)].get();
            scene->GetObjects()[static_cast<size_t>(i % kObjects)]->SetFlags(qe::CSceneObject::kHidden);
            const double captureStart = lk::bench::ThreadCpuUs();
            if (!holder.CaptureState())
                result = 1;
            captures.push_back((lk::bench::ThreadCpuUs() - captureStart) / 1000.0);

            // The click: the main thread's part, then the worker's write waited for.
            const double cpuStart = lk::bench::ThreadCpuUs();
            const double start = NowMs();
            if (!game::TrySaveGame(holder, state, minigames, true))
                result = 1;
            mains.push_back(NowMs() - start);
            mainCpus.push_back((lk::bench::ThreadCpuUs() - cpuStart) / 1000.0);
            tasks.RunPendingNow(0);
            tasks.RunPendingNow(2);
            tasks.Wait();
            if (saveText.empty())
            {
                // The same bytes as one save writes of its own: both files and the profile.
                saveText = state.StateText();
                mgText = minigames.StateText();
                profileText = profiles.GetCurrentProfile()->PrepareSave(u"bench.prf").m_Text;
            }
            const bool ok = i % 2 ? lk::bench::Timed(whole, wholes) && lk::bench::Timed(plainWrite, plains)
                                  : lk::bench::Timed(plainWrite, plains) && lk::bench::Timed(whole, wholes);
            if (!ok)
                result = 1;
        }
        if (result == 0)
        {
            const double mainMs = lk::bench::Median(mains);
            const double wholeMs = lk::bench::Median(wholes);
            const double plainMs = lk::bench::Median(plains);
            std::printf("game_save: %d scenes open, %zu bytes per save (medians of %d); capture alone %.3f ms CPU\n",
                        kScenes, saveText.size() + mgText.size() + profileText.size(), kSaves,
                        lk::bench::Median(captures));
            std::printf("game_save: a click's save takes the main thread %.3f ms (%.3f ms CPU) vs the same save whole "
                        "on the main thread %.3f ms: %.3fx (goal at most 0.1x); %.1f%% of a 60 fps frame (goal at "
                        "most 5%%)\n",
                        mainMs, lk::bench::Median(mainCpus), wholeMs, mainMs / wholeMs,
                        mainMs / (1000.0 / 60.0) * 100.0);
            std::printf("game_save: the whole save %.3f ms vs a plain write+fsync of the same files %.3f ms: %.2fx "
                        "(goal at most 2x)\n",
                        wholeMs, plainMs, wholeMs / plainMs);
        }
        view->SetLevel(nullptr);
    }
    game::CProfileManager::DestroyInstance();
    lk::sound::DestroyAudioManager();
    lk::fs::ReleaseFileData(&data);
    std::filesystem::remove_all(folder);
    return result;
}
