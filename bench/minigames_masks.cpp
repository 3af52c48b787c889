// The masks of the finale's gallery in the laid-out game folder, on the offscreen OpenGL device at 1366 x 768,
// main-thread CPU microseconds in one run, each pair interleaved in rounds:
// - set-up: the room "gallery_masks" opened over the hall through the quest view, which makes the masks (four
//   rollers, three of them copies of the first's pictures), beside the same opening with the name making a plain
//   minigame (its scene alone);
// - a frame: the room updated and drawn with the masks attached, each frame a turn of roller 2 and the light sent
//   again through the column, beside the same room with the masks idle.
//
// Goals: set-up at most 1.5x the opening alone; a frame with a turn's relight at most 1.2x an idle frame.
#include <cstdio>
#include <memory>

#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/minigames/masks.h"
#include "game/scene/miniscene_widget.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "game_frames.h"
#include "gui/registration.h"
#include "minigame_rooms.h"
#include "qe/level.h"
#include "qe/level_registry.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr int kRounds = 10;
constexpr int kOpensPerRound = 5;
constexpr int kFramesPerRound = 100;

using Play = lk::bench::MinigameRoom;

void UseMasks(bool real)
{
    if (real)
        game::RegisterMasksMinigame();
    else
        qe::scripts::GetMinigameFactory()->Register(qe::LevelText(game::CMasks::kName), &game::CMinigame::CreateEmpty);
}

// The hall open; the room's opening timed when asked.
bool OpenRoom(Play& play, const lk::core::CSettings& settings, bool real, double* us)
{
    UseMasks(real);
    if (!lk::bench::MakeView(play, settings, kWidth, kHeight))
        return false;
    std::unique_ptr<qe::CLevel> level =
        qe::CLevelRegistry::GetInstance()->LoadLevel(qe::LevelText("finale"), nullptr, nullptr);
    if (!level)
        return false;
    level->StartScripts();
    play.m_View->SetLevel(std::move(level));
    play.m_View->OpenSceneByName(qe::LevelText("hall"), true);
    const double start = lk::bench::ThreadCpuUs();
    play.m_View->OpenSceneByName(qe::LevelText("gallery_masks"), true);
    if (us != nullptr)
        *us += lk::bench::ThreadCpuUs() - start;
    return true;
}

double UsPerOpen(const lk::core::CSettings& settings, bool real)
{
    double total = 0.0;
    for (int i = 0; i < kOpensPerRound; ++i)
    {
        Play play;
        if (!OpenRoom(play, settings, real, &total))
            return -1.0;
        game::SetGameWindowInterface(nullptr);
    }
    return total;
}

game::CMasks* MasksOf(const Play& play)
{
    for (const game::MinigamePtr& minigame : play.m_View->GetMinigames())
        if (auto* masks = dynamic_cast<game::CMasks*>(minigame.get()))
            return masks;
    return nullptr;
}

double UsPerFrame(lk::graphics::CRenderer& renderer, Play& play, int first, bool turning)
{
    game::SetGameWindowInterface(&play.m_Window);
    game::CMasks* masks = MasksOf(play);
    return lk::bench::DrawnFramesUs(renderer, first, kFramesPerRound, [&](int) {
        if (turning && masks != nullptr)
        {
            masks->GetRoller(1).RotateForward();
            masks->GetBottomMasks().Light(masks->GetStage() + game::CMasks::kColumnCount);
        }
        play.m_View->UpdateTree();
        play.m_View->RenderTree(renderer);
    });
}

int Run(lk::graphics::CRenderer& renderer)
{
    // The masks' templates come from the GUI asset of the main package.
    lk::gui::RegisterGui();
    game::RegisterLayoutWidgetType();
    game::RegisterSwitchWidgetType();
    game::RegisterMinisceneWidgetType();
    lk::core::CSettings settings;
    if (!settings.LoadXmlString(lk::bench::QuestViewXml().c_str()))
        return 1;
    if (UsPerOpen(settings, true) < 0.0 || UsPerOpen(settings, false) < 0.0)
    {
        std::fprintf(stderr, "bench_minigames_masks: the finale's masks room does not open\n");
        return 1;
    }
    lk::bench::ComparePaths(
        kRounds, kRounds * kOpensPerRound, [&](int) { return UsPerOpen(settings, true); },
        [&](int) { return UsPerOpen(settings, false); }, "gallery_masks opened with the masks",
        "gallery_masks opened, plain minigame", "opening", "set-up: with / alone", 1.5);

    Play play;
    if (!OpenRoom(play, settings, true, nullptr) || MasksOf(play) == nullptr)
    {
        std::fprintf(stderr, "bench_minigames_masks: the masks do not start\n");
        return 1;
    }
    static_cast<void>(UsPerFrame(renderer, play, 0, true));
    static_cast<void>(UsPerFrame(renderer, play, 0, false));
    lk::bench::ComparePaths(
        kRounds, kRounds * kFramesPerRound,
        [&](int round) { return UsPerFrame(renderer, play, round * kFramesPerRound, true); },
        [&](int round) { return UsPerFrame(renderer, play, round * kFramesPerRound, false); },
        "gallery_masks frame with a turn", "gallery_masks frame, idle", "frame", "frame: turning / idle", 1.2);
    game::SetGameWindowInterface(nullptr);
    play.m_View.reset();
    return 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_minigames_masks", kWidth, kHeight, Run);
}
