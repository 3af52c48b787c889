// The lenses puzzle on a board of its own (6 lenses of four slots, 2 cubes of four sharing two lenses, 7 links, 17
// decoys; the sample's lens pictures) in the laid-out game folder, on the offscreen OpenGL device at 1366 x 768,
// main-thread CPU microseconds, each pair interleaved in rounds:
// - a rebuild: the board standing, its rebuild event fired (the old board taken down, a new one built, its markers
//   placed and shuffled) and the scene's changes applied, beside the first build: the minigame made by its block's
//   factory (set up and built), then "started" (markers placed, shuffled) and the changes applied;
// - a frame: the scene updated and drawn through the quest view with a cube always turning (pressed again as each
//   turn ends), beside the same board idle.
// Goals: a rebuild at most 1.2x the first build; a turning frame at most 1.2x an idle one.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/fs/path.h"
#include "core/settings/settings.h"
#include "cpu_time.h"
#include "demo_level_bench.h"
#include "game/base/game_interfaces.h"
#include "game/minigames/lenses.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "game_frames.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scripts/minigame_factory.h"

namespace
{
// Also the size each view is set to in Open. The scene in WriteLevel spells out its own "1366 768"
// and the board's coordinates are fixed numbers, so a new size here has to be carried over there
// by hand.
constexpr int kWidth = 1366;
constexpr int kHeight = 768;
constexpr int kRounds = 10;
// Builds and frames a round are summed, then divided out in Run: 10 rounds of 10 builds make a
// divisor of 100, 10 rounds of 120 frames one of 1200.
constexpr int kBuildsPerRound = 10;
constexpr int kFramesPerRound = 120;

using lk::bench::CBenchGameWindow;

// One row of the board, for a lens or a cube alike: the name serves both as the picture's id and
// as the key of the block's argument, the words as that argument's value, so picture and argument
// can't drift apart.
struct Lens
{
    const char* name;
    int x, y;
    const char* words;
};
// A link is written at both of its ends: lens_1 names lens_2 and lens_2 names lens_1. The 14 lens
// names here thus give the 7 links that Open checks for, so a changed link needs both rows and
// that check changed. The ten words with an underscore occur once each and fill every lens up to
// four words.
constexpr Lens kLenses[] = {
    {"lens_1", 400, 200, "lens_2 lens_4 _a _b"},     {"lens_2", 300, 300, "lens_1 lens_3 _c _d"},
    {"lens_3", 400, 400, "lens_2 lens_4 lens_6 _e"}, {"lens_4", 500, 300, "lens_3 lens_1 lens_5 _f"},
    {"lens_5", 600, 400, "lens_4 lens_6 _g _h"},     {"lens_6", 500, 500, "lens_5 lens_3 _i _j"}};
// Each cube stands 100 units from its four lenses: cube_a at 400, 300 has them at 400, 200, 300,
// 300, 400, 400 and 500, 300. lens_3 and lens_4 belong to both cubes.
constexpr Lens kCubes[] = {{"cube_a", 400, 300, "lens_1 lens_2 lens_3 lens_4"},
                           {"cube_b", 500, 400, "lens_3 lens_4 lens_5 lens_6"}};

// The side is used for width and height. Text goes into the XML unescaped, so ids and image names
// must hold no quotes, ampersands or angle brackets.
std::string Picture(const std::string& id, const std::string& guid, const std::string& image, int x, int y, int side,
                    bool hidden = false)
{
    return "<image id=\"" + id + "\" guid=\"" + guid + "\" image_id=\"" + image + "\" offset=\"" + std::to_string(x) +
           " " + std::to_string(y) + "\" size=\"" + std::to_string(side) + " " + std::to_string(side) +
           "\" color=\"-1\"" + (hidden ? " object_flags=\"2\"" : "") + "/>";
}

// The fixture level in a folder of its own: one scene "board" holding the puzzle's block.
bool WriteLevel(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const char* decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(folder / "level.xml") << decl
                                        << "<level id=\"bench_lenses\" packages=\"main_package\"><scenes>"
                                           "<scene id=\"board\"/></scenes></level>";
    std::string objects, args;
    for (const Lens& c : kCubes)
    {
        objects += Picture(c.name, std::string("c") + c.name, "lens_knob", c.x, c.y, 36);
        args += std::string("<argument key=\"") + c.name + "\" value=\"" + c.words + "\"/>";
    }
    std::string colours = "<group id=\"colors\" guid=\"gc\" object_flags=\"2\">";
    std::string rays = "<group id=\"rays\" guid=\"gr\" object_flags=\"2\">";
    for (const char* colour : {"red", "green", "blue"})
    {
        // A colour's marker and ray share an id in their two groups; the prefix keeps the guids
        // apart, as "mred" and "rred".
        colours += Picture(colour, std::string("m") + colour, std::string("lens_marker_") + colour, 0, 0, 48);
        rays += Picture(colour, std::string("r") + colour, std::string("lens_ray_") + colour, 0, 0, 8);
    }
    objects += colours + "</group>";
    for (const Lens& l : kLenses)
    {
        objects += Picture(l.name, std::string("l") + l.name, "lens_glass", l.x, l.y, 100);
        args += std::string("<argument key=\"") + l.name + "\" value=\"" + l.words + "\"/>";
    }
    objects += rays + "</group>" +
               "<clip id=\"rotate_sound\" guid=\"s1\" clip_id=\"put_chime\" offset=\"0 0\" size=\"16 16\" "
               "color=\"-1\" animation_flags=\"\"/><clip id=\"end_sound\" guid=\"s2\" clip_id=\"put_chime\" "
               "offset=\"0 0\" size=\"16 16\" color=\"-1\" animation_flags=\"\"/>" +
               Picture("backdrop", "bd", "cabinet_back", 683, 384, 768);
    std::ofstream(folder / "board.xml")
        << decl << "<scene id=\"board\" guid=\"b0\" flags=\"1\" size=\"1366 768\" packages=\"main_package\"><objects>"
        << objects << "</objects><scripts><minigame_block guid=\"b1\" id=\"lenses_game\" minigame=\"lenses\">"
        << "<arguments>" << args << "</arguments></minigame_block></scripts></scene>";
    // Tells only that both files are there; bad content shows up later, when the level is loaded
    // or in Open's link count.
    return std::filesystem::exists(folder / "level.xml") && std::filesystem::exists(folder / "board.xml");
}

// The view keeps a pointer to the window, so the window is declared first and destroyed last.
struct Play
{
    CBenchGameWindow m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    boost::intrusive_ptr<game::CLenses> m_Lenses;
};

// Gives the play a view and a level of its own, made from the shared description. The widget types
// and the lenses minigame must be registered before the call.
bool Open(Play& play, const lk::core::CSettings& settings, qe::CLevelDescription& description)
{
    play.m_View = new game::CQuestView();
    if (!play.m_View->LoadFromTemplate(settings.GetFirstGroup(), nullptr))
        return false;
    play.m_View->SetSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    play.m_View->SetGameWindow(&play.m_Window);
    play.m_Window.m_View = play.m_View.get();
    game::SetGameWindowInterface(&play.m_Window);
    std::unique_ptr<qe::CLevel> level = description.CreateLevel(game::ContextOfGameWindow(&play.m_Window), nullptr);
    if (!level)
        return false;
    level->StartScripts();
    play.m_View->SetLevel(std::move(level));
    play.m_View->OpenSceneByName(qe::LevelText("board"), true);
    play.m_View->UpdateTree();
    for (const game::MinigamePtr& minigame : play.m_View->GetMinigames())
        if (auto* lenses = dynamic_cast<game::CLenses*>(minigame.get()))
            play.m_Lenses = lenses;
    // A puzzle that was made but read its arguments wrongly would time a different board, so the
    // count of links must match kLenses.
    return play.m_Lenses != nullptr && play.m_Lenses->GetLinks().size() == 7;
}

// The block's factory makes a second puzzle on the same scene, which "started" places and shuffles; it is taken
// down outside the timing.
double UsPerFirstBuild(Play& play)
{
    // The game window is global and the last play opened holds it, so each timed pass first sets
    // its own.
    game::SetGameWindowInterface(&play.m_Window);
    qe::CScene* scene = play.m_Lenses->GetScene();
    double total = 0.0;
    for (int i = 0; i < kBuildsPerRound; ++i)
    {
        const double start = lk::bench::ThreadCpuUs();
        game::MinigamePtr made(dynamic_cast<game::CMinigame*>(
            qe::scripts::GetMinigameFactory()->Create(play.m_Lenses->GetBlock(), qe::LevelText("lenses"))));
        if (!made)
            return -1.0;
        game::MinigameStartedEvent().Get(game::CMinigame::Name("lenses")).Fire(made);
        // Inside the timing, so that the object changes the build left waiting are charged to it.
        scene->ApplyObjectChanges();
        total += lk::bench::ThreadCpuUs() - start;
        // Without this each pass would leave another board on the scene, and later builds would
        // run on a fuller scene than earlier ones.
        made->RemoveAllChildren(false);
        scene->ApplyObjectChanges();
    }
    return total;
}

// Needs no clearing between passes, as the event takes the old board down itself; that work is
// part of the time measured here.
double UsPerRebuild(Play& play)
{
    game::SetGameWindowInterface(&play.m_Window);
    qe::CScene* scene = play.m_Lenses->GetScene();
    double total = 0.0;
    for (int i = 0; i < kBuildsPerRound; ++i)
    {
        const double start = lk::bench::ThreadCpuUs();
        play.m_Lenses->m_RebuildEvent.Fire();
        scene->ApplyObjectChanges();
        total += lk::bench::ThreadCpuUs() - start;
    }
    return total;
}

double UsPerFrame(lk::graphics::CRenderer& renderer, Play& play, int first, bool turning)
{
    game::SetGameWindowInterface(&play.m_Window);
    return lk::bench::DrawnFramesUs(renderer, first, kFramesPerRound, [&](int) {
        // A press only when no action is busy, so one turn follows another and none is pressed
        // into a running one.
        if (turning && play.m_Lenses->GetBusyAction() == nullptr)
            play.m_Lenses->FindCube("cube_a")->Press();
        play.m_View->UpdateTree();
        play.m_View->RenderTree(renderer);
    });
}

int Run(lk::graphics::CRenderer& renderer)
{
    game::RegisterLayoutWidgetType();
    game::RegisterSwitchWidgetType();
    game::RegisterMinisceneWidgetType();
    game::RegisterLensesMinigame();
    // The process id keeps two runs at once out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_lenses_" + std::to_string(getpid()));
    qe::CLevelDescription description;
    lk::core::CSettings settings;
    Play builds;
    Play turning;
    Play idle;
    // The order matters: the files are written before the description reads them, and the opens
    // need both description and settings. The first failure skips the rest.
    const bool ready =
        WriteLevel(folder) && description.LoadFromPath(lk::fs::CPath::FromNarrow((folder / "level.xml").string())) &&
        settings.LoadXmlString(lk::bench::QuestViewXml().c_str()) && Open(builds, settings, description) &&
        Open(turning, settings, description) && Open(idle, settings, description);
    // Done before the check, so a failed start leaves no folder behind either.
    std::filesystem::remove_all(folder);
    if (!ready)
    {
        std::fprintf(stderr, "bench_minigames_lenses: the board does not open\n");
        return 1;
    }

    // One uncounted pass of each path, so that first-time costs stay out of the rounds.
    static_cast<void>(UsPerFirstBuild(builds));
    static_cast<void>(UsPerRebuild(builds));
    double firstUs = 0.0;
    double rebuildUs = 0.0;
    lk::bench::InterleavedRounds(
        kRounds, [&](int) { return UsPerFirstBuild(builds); }, [&](int) { return UsPerRebuild(builds); }, firstUs,
        rebuildUs);
    firstUs /= kRounds * kBuildsPerRound;
    rebuildUs /= kRounds * kBuildsPerRound;
    // The rebuild ran second in the rounds but comes first here, as the ratio's numerator: 110 us
    // against 100 us is 1.1x, within the goal.
    static_cast<void>(lk::bench::ReportRatio("lenses board, rebuild", rebuildUs, "lenses board, first build", firstUs,
                                             "rebuild / first build", "build", 1.2));

    static_cast<void>(UsPerFrame(renderer, turning, 0, true));
    static_cast<void>(UsPerFrame(renderer, idle, 0, false));
    double turningUs = 0.0;
    double idleUs = 0.0;
    // Frame numbers run on from round to round: round 3 starts at frame 360.
    lk::bench::InterleavedRounds(
        kRounds, [&](int round) { return UsPerFrame(renderer, turning, round * kFramesPerRound, true); },
        [&](int round) { return UsPerFrame(renderer, idle, round * kFramesPerRound, false); }, turningUs, idleUs);
    turningUs /= kRounds * kFramesPerRound;
    idleUs /= kRounds * kFramesPerRound;
    static_cast<void>(lk::bench::ReportRatio("lenses board, a cube turning", turningUs, "lenses board, idle", idleUs,
                                             "frame: turning / idle", "frame", 1.2));
    // The windows are locals of this function, so the global pointer is cleared before they go.
    game::SetGameWindowInterface(nullptr);
    builds.m_Lenses.reset();
    turning.m_Lenses.reset();
    idle.m_Lenses.reset();
    return 0;
}
} // namespace

int main()
{
    return lk::bench::RunOnGameFolder("bench_minigames_lenses", kWidth, kHeight, Run);
}
