// The sample game's busiest moments as a player meets them, in the game program run from its laid-out folder on
// SDL's offscreen driver with the frame limiter off, beside an idle frame: main-thread CPU microseconds per frame
// (a whole frame of the application: its update, the drawing and the present), in one run.
//   - idle: demo's scene_a with the HUD, after the new game's story has played, nothing moving (timed before the
//     map and again after the search);
//   - the intro cut-scene "cs_intro" (its video and subtitles) over the game window, as a new game opens with it;
//   - the map window opening from the game window's map button: every frame from the press until the window
//     stands, over several openings after one that is not timed;
//   - demo's hog_room with the HUD's word list of its search slid in;
//   - the finale's gallery_gun over its hall, its puzzle standing (the gun turning).
//
// Goal: each moment's frame at most 1.5x the idle frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "cpu_time.h"
#include "game/app/design_mode.h"
#include "game/app/game_application.h"
#include "game/app/game_window.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/cut_scene.h"
#include "game/frontend/main_menu_window.h"
#include "game/frontend/map_widgets.h"
#include "game/hud/hud.h"
#include "game/minigames/gun.h"
#include "game/scene/quest_view.h"
#include "game/widgets/video_widget.h"
#include "game_program.h"
#include "graphics/video/video.h"
#include "main/play_steps.h"
#include "qe/level.h"
#include "qe/scene.h"

namespace
{
using Id = lk::String<char, 88>;

constexpr double kGoal = 1.5;
constexpr int kWarmUpFrames = 30;
constexpr int kTimedFrames = 300;
// The intro's video lasts 6 s: its frames are timed while it plays.
constexpr int kCutSceneFrames = 200;
constexpr int kMapOpenings = 5;
// Frames of the map standing open after each opening, for comparison.
constexpr int kMapStandingFrames = 20;
constexpr int kUpdateLimit = 40000;

struct Moment
{
    const char* m_Name;
    double m_Us = 0.0;
    double m_LongestUs = 0.0;
    int m_Frames = 0;
    double MeanUs() const { return m_Frames > 0 ? m_Us / m_Frames : 0.0; }
};

struct Results
{
    Moment m_Idle{"idle: scene_a with the HUD"};
    Moment m_CutScene{"cut-scene cs_intro over the game"};
    Moment m_Map{"map window opening"};
    Moment m_MapStanding{"map window standing"};
    Moment m_Hog{"hog_room with the word list"};
    Moment m_Gun{"gallery_gun with its puzzle"};
    int m_MapOpenings = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    std::string m_Failure;
};
Results g_Results;

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

game::CCutScene* ShownCutScene()
{
    game::CGameWindow* game = Game();
    return game ? dynamic_cast<game::CCutScene*>(game->GetModalWindow().get()) : nullptr;
}

// The game window shows the scene with no window over it and the HUD in the mode.
bool Showing(const char* scene, game::HudMode mode)
{
    game::CGameWindow* game = Game();
    return lk::test::ShowingScene(scene) && !game->GetModalWindow() && game->GetHud() &&
           game->GetHud()->GetMode() == static_cast<int32_t>(mode);
}

game::CGun* PlayableGun()
{
    game::CQuestView* view = Game() ? Game()->GetQuestView() : nullptr;
    if (!view)
        return nullptr;
    for (const game::MinigamePtr& minigame : view->GetMinigames())
        if (auto* gun = dynamic_cast<game::CGun*>(minigame.get()); gun && gun->IsPlayable())
            return gun;
    return nullptr;
}

// The game from its intro to the finale's gun room, one step at a time: a step runs once a frame until it answers
// true. A step that marks a frame timed has the whole next frame counted to the moment.
// In the display mode of the design size, as the game starts on a 16:9 desktop (the offscreen driver's is 4:3).
class CPlayApplication : public lk::test::CDesignMode<game::CGameApplication>
{
public:
    using Step = std::function<bool()>;

    CPlayApplication()
    {
        m_Steps = {
            [this, pressedAt = std::optional<size_t>()]() mutable {
                return lk::test::SkipSplashFrame(GetMainWindow().get(), pressedAt, ClickOf());
            },
            [this] { return InPlay(); },
            // The new game opens with the intro: timed once its video plays.
            [] {
                game::CCutScene* cutScene = ShownCutScene();
                return cutScene && lk::test::Standing(cutScene) && cutScene->GetVideoWidget() &&
                       cutScene->GetVideoWidget()->GetVideo();
            },
            Timed(g_Results.m_CutScene, 10, kCutSceneFrames, [] { return ShownCutScene() != nullptr; }),
            SkipCutScene(),
            Settled([] { return Showing("scene_a", game::HudMode::Scene); }),
            Timed(g_Results.m_Idle, kWarmUpFrames, kTimedFrames,
                  [] { return Showing("scene_a", game::HudMode::Scene); }),
            OpenMaps(),
            [] { return Game()->GetQuestView()->OpenSceneByName(qe::LevelText("hog_room"), true); },
            Settled([] { return Showing("hog_room", game::HudMode::HogTextList); }),
            Timed(g_Results.m_Hog, kWarmUpFrames, kTimedFrames,
                  [] { return Showing("hog_room", game::HudMode::HogTextList); }),
            // The idle frames again, between the moments, so that a change in the machine's load shows in both.
            [] { return Game()->GetQuestView()->OpenSceneByName(qe::LevelText("scene_a"), true); },
            Settled([] { return Showing("scene_a", game::HudMode::Scene); }),
            Timed(g_Results.m_Idle, kWarmUpFrames, kTimedFrames,
                  [] { return Showing("scene_a", game::HudMode::Scene); }),
            [] {
                Game()->CompleteLevel();
                return true;
            },
            [] { return Game()->GetCurrentLevel() && Game()->GetCurrentLevel()->GetId() == qe::LevelText("finale"); },
            SkipCutScene(),
            Settled([] { return Showing("hall", game::HudMode::Scene); }),
            [] { return Game()->GetQuestView()->OpenSceneByName(qe::LevelText("gallery_gun"), true); },
            Settled([] { return PlayableGun() && Showing("gallery_gun", game::HudMode::Minigame); }),
            Timed(g_Results.m_Gun, kWarmUpFrames, kTimedFrames,
                  [] { return PlayableGun() && Showing("gallery_gun", game::HudMode::Minigame); }),
        };
    }

    void OnUpdate() override
    {
        CDesignMode::OnUpdate();
        // The scripts' notes would interleave with the figures.
        if (m_Updates == 0)
            lk::diag::GetLog()->SetMinLevel(4);
        const double now = lk::bench::ThreadCpuUs();
        if (m_Timed)
        {
            const double us = now - m_Last;
            m_Timed->m_Us += us;
            m_Timed->m_LongestUs = std::max(m_Timed->m_LongestUs, us);
            ++m_Timed->m_Frames;
            m_Timed = nullptr;
        }
        m_Last = now;
        if (m_Quitting)
            return;
        if (++m_Updates > kUpdateLimit && g_Results.m_Failure.empty())
        {
            const lk::gui::WindowPtr main = GetMainWindow();
            const lk::gui::WindowPtr top = GetTopWindow();
            g_Results.m_Failure = "the play did not get past step " + std::to_string(m_Next) + " (main window \"" +
                                  (main ? main->GetId().c_str() : "") + "\", top \"" +
                                  (top ? top->GetId().c_str() : "") + "\")";
        }
        if (!g_Results.m_Failure.empty() || m_Next == m_Steps.size())
        {
            g_Results.m_Width = m_Renderer->m_Width;
            g_Results.m_Height = m_Renderer->m_Height;
            m_Quitting = true;
            m_SystemIntegration->RequestQuit();
            return;
        }
        if (m_Steps[m_Next]())
            ++m_Next;
    }

private:
    void Click(const lk::gui::CWidget& widget) const { lk::bench::ClickWidget(*this, widget); }
    lk::test::WidgetClick ClickOf() const
    {
        return [this](const lk::gui::CWidget& widget) { Click(widget); };
    }
    void Fail(const std::string& why)
    {
        if (g_Results.m_Failure.empty())
            g_Results.m_Failure = why + " (step " + std::to_string(m_Next) + ")";
    }

    // Play pressed while the menu stands with nothing over it (a player with a started game goes straight in),
    // and OK while a fresh player is asked the difficulty; done once the game window shows its level.
    bool InPlay()
    {
        auto* menu = dynamic_cast<game::CMainMenuWindow*>(GetMainWindow().get());
        const lk::gui::WindowPtr modal = menu ? menu->GetModalWindow() : nullptr;
        auto* choice = dynamic_cast<game::CChooseDifficultyWnd*>(modal.get());
        const auto button = menu && !modal ? menu->FindChildAs<lk::gui::CWidget>(Id("play_button"), true)
                            : choice       ? choice->FindChildAs<lk::gui::CWidget>(Id("ok"), true)
                                           : nullptr;
        if (button && lk::test::Standing(modal ? modal.get() : menu) && m_Updates % 30 == 0)
        {
            lk::test::StartedGame();
            Click(*button);
            return false;
        }
        game::CGameWindow* game = Game();
        return game && GetMainWindow().get() == game && game->GetQuestView() && game->GetCurrentLevel() &&
               !game->IsDisabled() && game->GetQuestView()->GetLevel() == game->GetCurrentLevel();
    }

    // The cut-scene shown and the story after it got past.
    Step SkipCutScene()
    {
        return [this, skipper = lk::test::CCutSceneSkipper()]() mutable {
            bool watched = false;
            return Game() && skipper.Frame(*Game(), ClickOf(), watched);
        };
    }

    // Done once the state has held for a second's worth of frames: effects that slide or fade in have ended.
    static Step Settled(std::function<bool()> holds)
    {
        return [holds = std::move(holds), frames = 0]() mutable {
            frames = holds() ? frames + 1 : 0;
            return frames > 60;
        };
    }

    // The frames after the warm-up timed while the state holds; a state that ends first fails the run.
    Step Timed(Moment& moment, int warmUp, int frames, std::function<bool()> holds)
    {
        return [this, &moment, warmUp, frames, holds = std::move(holds), count = 0]() mutable {
            if (!holds())
            {
                Fail(std::string(moment.m_Name) + ": the moment ended after " + std::to_string(count) + " frames");
                return false;
            }
            if (count >= warmUp + frames)
                return true;
            if (count++ >= warmUp)
                m_Timed = &moment;
            return false;
        };
    }

    // The map button's window opened, timed from the press until it stands, then closed, and again; the first
    // opening is not timed.
    Step OpenMaps()
    {
        return [this, opening = 0, open = false, standing = 0]() mutable {
            game::CGameWindow* game = Game();
            const lk::gui::WindowPtr modal = game->GetModalWindow();
            if (!open)
            {
                if (modal || !Showing("scene_a", game::HudMode::Scene))
                    return false;
                if (opening > kMapOpenings)
                    return true;
                const auto button = game->FindChildAs<game::CMapButton>(Id("map_button"), true);
                if (!button || !button->OpenWindow())
                {
                    Fail("the map button opens no window");
                    return false;
                }
                open = true;
            }
            else if (lk::test::Standing(modal.get()))
            {
                if (standing < kMapStandingFrames)
                {
                    ++standing;
                    if (opening > 0)
                        m_Timed = &g_Results.m_MapStanding;
                    return false;
                }
                standing = 0;
                static_cast<void>(dynamic_cast<game::CBaseGameWindow&>(*modal).Close());
                open = false;
                g_Results.m_MapOpenings = opening++;
                return false;
            }
            if (opening > 0)
                m_Timed = &g_Results.m_Map;
            return false;
        };
    }

    std::vector<Step> m_Steps;
    size_t m_Next = 0;
    int m_Updates = 0;
    bool m_Quitting = false;
    Moment* m_Timed = nullptr;
    double m_Last = 0.0;
};

void Report()
{
    const Results& r = g_Results;
    std::printf(
        "bench_play: the sample game at %dx%d (SDL's offscreen driver), main-thread CPU us per frame, one run\n",
        r.m_Width, r.m_Height);
    const auto line = [](const Moment& moment) {
        std::printf("%-36s %9.1f us per frame (%d frames, longest %.1f)", moment.m_Name, moment.MeanUs(),
                    moment.m_Frames, moment.m_LongestUs);
    };
    line(r.m_Idle);
    std::printf("\n");
    for (const Moment* moment : {&r.m_CutScene, &r.m_Map, &r.m_Hog, &r.m_Gun})
    {
        line(*moment);
        const double ratio = moment->MeanUs() / r.m_Idle.MeanUs();
        std::printf("\n%-36s %9.2fx of idle (goal at most %gx): %s\n", "", ratio, kGoal,
                    ratio <= kGoal ? "goal met" : "goal missed");
    }
    line(r.m_MapStanding);
    std::printf("\n%-36s %9.2fx of idle (for comparison, no goal)\n", "", r.m_MapStanding.MeanUs() / r.m_Idle.MeanUs());
    std::printf("(the map's frames are those of %d openings, from the press until the window stands, and then %d "
                "frames of it standing)\n",
                r.m_MapOpenings, kMapStandingFrames);
}
} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // A new player in a folder of the run's own: the game opens with its intro, and no save of the user's is touched.
    char folder[] = "/tmp/lk_bench_playXXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_RUNTIME_DIR", folder, 1);
    lk::bench::WriteWindowedSettings(folder);
    const int started = lk::bench::RunGameProgram<CPlayApplication>(LK_GAME_DIR);
    if (started != 0 || !g_Results.m_Failure.empty())
    {
        // Its log tells why.
        std::fprintf(stderr, "bench_play: the game's folder %s is kept\n", folder);
        std::fprintf(stderr, "bench_play: %s\n",
                     started != 0 ? "the game does not start" : g_Results.m_Failure.c_str());
        return 1;
    }
    std::filesystem::remove_all(folder);
    Report();
    return 0;
}
