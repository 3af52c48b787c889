// The finale's turning puzzles in the laid-out game folder, on the offscreen OpenGL device at 1366 x 768,
// main-thread CPU microseconds in one run, each pair interleaved in rounds:
// - a shuffle frame: the lens room open over the hall through the quest view, updated and drawn while its rings
//   shuffle (every shuffle turns 24 objects about the centre and carries 18 pictures along their circles, and a new
//   one starts as soon as the last has ended), beside the same room with its rings at rest;
// - set-up: the coat of arms made by its room's block (template, board and 100 instant turns), beside a minigame of
//   the same name that only loads the same template.
//
// Goals: a shuffle frame at most 1.5x an idle one; the coat of arms' set-up at most 2x its template's load.
#include <cstdio>
#include <memory>

#include "core/settings/settings.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/base/game_interfaces.h"
#include "game/minigames/king_coat_of_arms.h"
#include "game/minigames/lens_minigame.h"
#include "game/minigames/puzzle_frame.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "game_frames.h"
#include "gui/registration.h"
#include "qe/level.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr int kRounds = 10;
constexpr int kFramesPerRound = 100;
constexpr int kSetupsPerRound = 5;

using lk::bench::MinigameRoom;

// The room open over the hall, its minigame made by its block.
bool OpenRoom(MinigameRoom& play, const lk::core::CSettings& settings, const char* room)
{
    game::SetGameWindowInterface(&play.m_Window);
    if (!lk::bench::StartView(play, settings, kWidth, kHeight, &lk::bench::LoadFinale))
        return false;
    play.m_View->OpenSceneByName(qe::LevelText("hall"), true);
    play.m_View->OpenSceneByName(qe::LevelText(room), true);
    return true;
}

game::CLensMinigame* LensOf(const MinigameRoom& play)
{
    for (const game::MinigamePtr& minigame : play.m_View->GetMinigames())
        if (auto* lens = dynamic_cast<game::CLensMinigame*>(minigame.get()))
            return lens;
    return nullptr;
}

bool AtRest(const game::CLensMinigame& lens)
{
    for (int ring = 0; ring < game::CLensMinigame::kRingCount; ++ring)
        if (lens.GetGroup(ring).m_Turning != 0)
            return false;
    return true;
}

// With `shuffling`, a shuffle keeps its pictures and starts again whenever the last one has ended.
double UsPerFrame(lk::graphics::CRenderer& renderer, MinigameRoom& play, game::CLensMinigame& lens, bool shuffling,
                  int first)
{
    game::SetGameWindowInterface(&play.m_Window);
    return lk::bench::DrawnFramesUs(renderer, first, kFramesPerRound, [&](int) {
        if (shuffling && AtRest(lens))
            lens.Shuffle(false);
        play.m_View->UpdateTree();
        play.m_View->RenderTree(renderer);
    });
}

// The coat of arms with its whole set-up timed, or a minigame of its name that loads its template alone.
double g_SetupUs = 0.0;

class CTimedCoatOfArms : public game::CKingCoatOfArms
{
public:
    using CKingCoatOfArms::CKingCoatOfArms;
    void Setup() override
    {
        const double start = lk::bench::ThreadCpuUs();
        CKingCoatOfArms::Setup();
        g_SetupUs += lk::bench::ThreadCpuUs() - start;
    }
};

class CTemplateOnly : public game::CMinigame
{
public:
    using CMinigame::CMinigame;
    void Setup() override
    {
        const double start = lk::bench::ThreadCpuUs();
        RegisterLocalWidgetType(Name("scene_button"), [scene = GetScene()]() -> lk::gui::WidgetPtr {
            return new game::CSceneObjectWidget<game::CLayout<lk::gui::CButtonWidget>>(scene);
        });
        static_cast<void>(ApplyTemplate(Name(game::CKingCoatOfArms::kName)));
        g_SetupUs += lk::bench::ThreadCpuUs() - start;
    }
};

double UsPerSetup(const lk::core::CSettings& settings, bool whole)
{
    qe::scripts::GetMinigameFactory()->Register(
        qe::LevelText(game::CKingCoatOfArms::kName),
        whole ? +[](const qe::LevelText& name)
                    -> qe::CMinigameBase* { return new CTimedCoatOfArms(game::CMinigame::Name(name.c_str()), nullptr); }
              : +[](const qe::LevelText& name) -> qe::CMinigameBase* {
                    return new CTemplateOnly(game::CMinigame::Name(name.c_str()), nullptr);
                });
    g_SetupUs = 0.0;
    for (int i = 0; i < kSetupsPerRound; ++i)
    {
        MinigameRoom play;
        if (!OpenRoom(play, settings, "gallery_coat_of_arms"))
            return -1.0;
        play.m_View.reset();
    }
    return g_SetupUs;
}

// The two figures, then their ratio against the goal.
void Report(const char* first, double firstUs, const char* second, double secondUs, const char* unit,
            const char* ratioName, double goal)
{
    const double ratio = firstUs / secondUs;
    std::printf("%-38s %9.1f us%s\n", first, firstUs, unit);
    std::printf("%-38s %9.1f us%s\n", second, secondUs, unit);
    std::printf("%-38s %9.2fx (goal at most %gx): %s\n", ratioName, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

int Run(lk::graphics::CRenderer& renderer)
{
    // The puzzles' templates come with the sample's package, through the GUI factory.
    lk::gui::RegisterGui();
    game::RegisterLayoutWidgetType();
    game::RegisterSwitchWidgetType();
    game::RegisterMinisceneWidgetType();
    game::RegisterLensMinigameMinigame();
    game::SetMinigameSeed(7);
    lk::core::CSettings settings;
    if (!settings.LoadXmlString(lk::bench::QuestViewXml().c_str()))
        return 1;

    MinigameRoom shuffling;
    MinigameRoom idle;
    game::CLensMinigame* busy = OpenRoom(shuffling, settings, "gallery_lens") ? LensOf(shuffling) : nullptr;
    game::CLensMinigame* resting = OpenRoom(idle, settings, "gallery_lens") ? LensOf(idle) : nullptr;
    if (busy == nullptr || resting == nullptr || !busy->IsPlayable())
    {
        std::fprintf(stderr, "bench_minigames_turning: the lens room does not open\n");
        return 1;
    }
    // The first shuffles played out, the idle room's rings left at rest.
    static_cast<void>(UsPerFrame(renderer, shuffling, *busy, true, 0));
    static_cast<void>(UsPerFrame(renderer, idle, *resting, false, 0));
    double shuffleUs = 0.0;
    double idleUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [&](int round) { return UsPerFrame(renderer, shuffling, *busy, true, round * kFramesPerRound); },
        [&](int round) { return UsPerFrame(renderer, idle, *resting, false, round * kFramesPerRound); }, shuffleUs,
        idleUs);
    Report("gallery_lens while its rings shuffle", shuffleUs / (kRounds * kFramesPerRound),
           "gallery_lens with its rings at rest", idleUs / (kRounds * kFramesPerRound), " per frame",
           "frame: shuffling / at rest", 1.5);
    game::SetGameWindowInterface(nullptr);
    shuffling.m_View.reset();
    idle.m_View.reset();

    static_cast<void>(UsPerSetup(settings, true));
    static_cast<void>(UsPerSetup(settings, false));
    double wholeUs = 0.0;
    double templateUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [&](int) { return UsPerSetup(settings, true); }, [&](int) { return UsPerSetup(settings, false); },
        wholeUs, templateUs);
    Report("coat of arms set-up, 100 turns", wholeUs / (kRounds * kSetupsPerRound), "its template's load alone",
           templateUs / (kRounds * kSetupsPerRound), "", "set-up: whole / template", 2.0);
    game::SetGameWindowInterface(nullptr);
    game::SetMinigameSeed(std::nullopt);
    lk::gui::UnregisterGui();
    return wholeUs < 0.0 || templateUs < 0.0 ? 1 : 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_minigames_turning", kWidth, kHeight, Run);
}
