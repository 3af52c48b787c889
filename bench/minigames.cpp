// The sample's puzzles in the laid-out game folder, on the offscreen OpenGL device at 1366 x 768, main-thread CPU
// microseconds in one run, each pair interleaved in rounds:
// - creation: the demo level loaded with its scripts started, which makes the cabinet's sliding puzzle (board found,
//   30 slides), beside the same load with the puzzle's name making a plain minigame (its scene alone); and the
//   finale loaded so, making the gallery's press puzzles (tomb, globe, hermits game, fire doll: templates applied),
//   beside the same load with their names making plain minigames;
// - a frame: the cabinet's close-up open over scene_b through the quest view, updated and drawn, with the puzzle
//   attached and sliding a piece now and then, beside the same close-up holding the plain minigame.
//
// - a drag frame: the niche's hydra open over scene_a, one piece pressed and dragged a step each frame, updated and
//   drawn, with the hydra's depth sorting on, beside the same close-up with the sorting switched off.
//
// Goals: creation at most 2x the load alone (for each level); a frame with the puzzle at most 1.1x one without; a drag frame with
// depth sorting at most 1.2x one without.
#include <cstdio>
#include <memory>
#include <string>

#include "core/settings/settings.h"
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/base/game_interfaces.h"
#include "game/minigames/fire_doll.h"
#include "game/minigames/globe.h"
#include "game/minigames/hermits_game.h"
#include "game/minigames/hydra.h"
#include "game/minigames/sliding_puzzle.h"
#include "game/minigames/tomb_puzzle.h"
#include "game_frames.h"
#include "gui/registration.h"
#include "minigame_rooms.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
constexpr int kWidth = lk::bench::kRoomWidth;
constexpr int kHeight = lk::bench::kRoomHeight;
constexpr int kRounds = 10;
constexpr int kLoadsPerRound = 5;
constexpr int kFramesPerRound = 100;

void UsePuzzle(bool real)
{
    if (real)
        game::RegisterSlidingPuzzleMinigame();
    else
        qe::scripts::GetMinigameFactory()->Register(qe::LevelText("sliding_puzzle"), &game::CMinigame::CreateEmpty);
}

double UsPerLoad(bool real)
{
    UsePuzzle(real);
    double total = 0.0;
    for (int i = 0; i < kLoadsPerRound; ++i)
    {
        const double start = lk::bench::ThreadCpuUs();
        std::unique_ptr<qe::CLevel> level = lk::bench::LoadDemo();
        total += lk::bench::ThreadCpuUs() - start;
        if (!level)
            return -1.0;
    }
    return total;
}

void UsePressPuzzles(bool real)
{
    if (real)
    {
        game::RegisterTombPuzzleMinigame();
        game::RegisterGlobeMinigame();
        game::RegisterHermitsGameMinigame();
        game::RegisterFireDollMinigame();
        return;
    }
    for (const char* name : {"tomb_puzzle", "globe", "hermits_game", "fire_doll"})
        qe::scripts::GetMinigameFactory()->Register(qe::LevelText(name), &game::CMinigame::CreateEmpty);
}

double UsPerFinaleLoad(bool real)
{
    UsePressPuzzles(real);
    double total = 0.0;
    for (int i = 0; i < kLoadsPerRound; ++i)
    {
        const double start = lk::bench::ThreadCpuUs();
        std::unique_ptr<qe::CLevel> level = lk::bench::LoadFinale();
        total += lk::bench::ThreadCpuUs() - start;
        if (!level)
            return -1.0;
    }
    return total;
}

using Play = lk::bench::MinigameRoom;

bool Open(Play& play, const lk::core::CSettings& settings, bool real)
{
    UsePuzzle(real);
    return lk::bench::OpenRoom(play, settings, "demo", "scene_b", "mini_cabinet");
}

// Every 40th frame a click on the cabinet door's middle: a slide where the gap lies there.
double UsPerFrame(lk::graphics::CRenderer& renderer, Play& play, int first)
{
    game::SetGameWindowInterface(&play.m_Window);
    return lk::bench::DrawnFramesUs(renderer, first, kFramesPerRound, [&](int frame) {
        play.m_View->UpdateTree();
        play.m_View->RenderTree(renderer);
        if (frame % 40 == 0)
        {
            const lk::misc::IntVector at{683 - 44 + (frame / 40 % 2) * 88, 384};
            static_cast<void>(play.m_View->OnMouseUp(at, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
        }
    });
}

bool OpenNiche(Play& play, const lk::core::CSettings& settings, bool sorting)
{
    game::RegisterHydraMinigame();
    if (!lk::bench::OpenRoom(play, settings, "demo", "scene_a", "mini_niche"))
        return false;
    for (const game::MinigamePtr& minigame : play.m_View->GetMinigames())
    {
        if (dynamic_cast<game::CHydra*>(minigame.get()) != nullptr && minigame->GetScene() != nullptr)
        {
            minigame->GetScene()->SetDepthSorting(sorting);
            return true;
        }
    }
    return false;
}

// The body pressed at the first frame, then moved to and fro along the tray a step each frame.
double UsPerDragFrame(lk::graphics::CRenderer& renderer, Play& play, int first)
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    game::SetGameWindowInterface(&play.m_Window);
    qe::CSceneObject* body = play.m_View->GetLevel()->FindObjectByPath("mini_niche/body");
    if (body == nullptr)
        return -1.0;
    double total = 0.0;
    for (int i = 0; i < kFramesPerRound; ++i)
    {
        const double start = lk::bench::ThreadCpuUs();
        time->Tick();
        if (!renderer.BeginFrame())
            return -1.0;
        if (first + i == 0)
        {
            const lk::misc::FloatVector at = play.m_View->SceneToScreenF(body->GetPosition());
            static_cast<void>(play.m_View->OnMouseDown({static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)}, 0, 0,
                                                       lk::gui::CBaseWidget::kHitTestPass));
        }
        const float x = 60.0f + static_cast<float>((first + i) % 100);
        const lk::misc::FloatVector to = play.m_View->SceneToScreenF({x, 325.0f});
        static_cast<void>(play.m_View->OnMouseMove({static_cast<int32_t>(to.x), static_cast<int32_t>(to.y)}, 0,
                                                   lk::gui::CBaseWidget::kHitTestPass));
        play.m_View->UpdateTree();
        play.m_View->RenderTree(renderer);
        if (!renderer.EndFrame())
            return -1.0;
        total += lk::bench::ThreadCpuUs() - start;
    }
    return total;
}

int Run(lk::graphics::CRenderer& renderer)
{
    // The puzzles' templates come from the GUI asset of the main package.
    lk::gui::RegisterGui();
    lk::bench::RegisterQuestViewTypes();
    static_cast<void>(UsPerLoad(true));
    static_cast<void>(UsPerLoad(false));
    double puzzleUs = 0.0;
    double aloneUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [](int) { return UsPerLoad(true); }, [](int) { return UsPerLoad(false); }, puzzleUs, aloneUs);
    puzzleUs /= kRounds * kLoadsPerRound;
    aloneUs /= kRounds * kLoadsPerRound;
    static_cast<void>(lk::bench::ReportRatio("demo level with the sliding puzzle", puzzleUs,
                                             "demo level with a plain minigame", aloneUs, "creation: with / alone",
                                             "load", 2));

    if (UsPerFinaleLoad(true) < 0.0 || UsPerFinaleLoad(false) < 0.0)
    {
        std::fprintf(stderr, "bench_minigames: the finale does not load\n");
        return 1;
    }
    double pressUs = 0.0;
    double plainUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [](int) { return UsPerFinaleLoad(true); }, [](int) { return UsPerFinaleLoad(false); }, pressUs,
        plainUs);
    pressUs /= kRounds * kLoadsPerRound;
    plainUs /= kRounds * kLoadsPerRound;
    static_cast<void>(lk::bench::ReportRatio("finale with the press puzzles", pressUs, "finale with plain minigames",
                                             plainUs, "creation: press puzzles / plain", "load", 2));

    lk::core::CSettings settings;
    if (!settings.LoadXmlString(lk::bench::QuestViewXml().c_str()))
        return 1;
    Play withPuzzle;
    Play without;
    if (!Open(withPuzzle, settings, true) || !Open(without, settings, false))
    {
        std::fprintf(stderr, "bench_minigames: the demo level does not open\n");
        return 1;
    }
    static_cast<void>(UsPerFrame(renderer, withPuzzle, 0));
    static_cast<void>(UsPerFrame(renderer, without, 0));
    double withUs = 0.0;
    double withoutUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [&](int round) { return UsPerFrame(renderer, withPuzzle, round * kFramesPerRound); },
        [&](int round) { return UsPerFrame(renderer, without, round * kFramesPerRound); }, withUs, withoutUs);
    withUs /= kRounds * kFramesPerRound;
    withoutUs /= kRounds * kFramesPerRound;
    const double frameRatio = withUs / withoutUs;
    std::printf("mini_cabinet with the sliding puzzle %9.1f us per frame\n", withUs);
    std::printf("mini_cabinet with a plain minigame   %9.1f us per frame\n", withoutUs);
    std::printf("frame: with / without                %9.2fx (goal at most 1.1x): %s\n", frameRatio,
                frameRatio <= 1.1 ? "met" : "MISSED");
    game::SetGameWindowInterface(nullptr);
    withPuzzle.m_View.reset();
    without.m_View.reset();

    Play sorted;
    Play unsorted;
    if (!OpenNiche(sorted, settings, true) || !OpenNiche(unsorted, settings, false))
    {
        std::fprintf(stderr, "bench_minigames: the niche's hydra does not open\n");
        return 1;
    }
    double sortedUs = 0.0;
    double unsortedUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [&](int round) { return UsPerDragFrame(renderer, sorted, round * kFramesPerRound); },
        [&](int round) { return UsPerDragFrame(renderer, unsorted, round * kFramesPerRound); }, sortedUs, unsortedUs);
    sortedUs /= kRounds * kFramesPerRound;
    unsortedUs /= kRounds * kFramesPerRound;
    const double dragRatio = sortedUs / unsortedUs;
    std::printf("mini_niche hydra drag, depth sorting %9.1f us per frame\n", sortedUs);
    std::printf("mini_niche hydra drag, no sorting    %9.1f us per frame\n", unsortedUs);
    std::printf("drag frame: sorted / unsorted        %9.2fx (goal at most 1.2x): %s\n", dragRatio,
                dragRatio <= 1.2 ? "met" : "MISSED");
    game::SetGameWindowInterface(nullptr);
    sorted.m_View.reset();
    unsorted.m_View.reset();
    return 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_minigames", kWidth, kHeight, Run);
}
