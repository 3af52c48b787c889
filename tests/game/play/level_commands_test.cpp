// The scene, level and HUD commands in a main window holding a quest view with miniscenes, a HUD with its say
// widget, a dialogue widget and a widget of the tests' own, on a clock driven by hand: which commands wait and for
// what (a scene's "opened", a miniscene's "closed", the dialogue's hiding, an effect's end, the title's closing),
// which complete at once because nothing could end their wait, what the screen fade and the GUI commands do to the
// widgets, and what reaches the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../app/app_fakes.h"
#include "core/fs/file_data.h"
#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/system/game_description.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/app/game_window_fixture.h"
#include "game/base/signal_hub.h"
#include "game/hud/dialogue_widget.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/hud/say_widget.h"
#include "game/hud/story_dialogues.h"
#include "game/play/hud_commands.h"
#include "game/play/scene_commands.h"
#include "game/scene/auto_load_fixture.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/minigame.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/effect_presets.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/layout.h"
#include "gui/gui_factory.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_manager.h"
#include "gui/widget_types.h"
#include "gui/widgets/label_widget.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "qe/scripts/command_factory.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sound/recording_audio_manager.h"

namespace
{
using Id = lk::String<char, 88>;
using lk::test::Pairs;
using qe::LevelText;

// SetUp builds a whole main window around a small compiled level, and each test then creates
// commands in it with Make. Time stands still except in Frame, which moves the clock, updates the
// widgets and then the unfinished commands, so durations can be checked to within a few frames.
// Game description, time system, string table, factories and named effects are global, which is
// why SetUp starts from a clean state and TearDown takes it all down in a fixed order.
class LevelCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops a description left by earlier code, so the settings hold just the effects given
        // here. The tests rely on their lengths: 300 ms for appear_soft and 1000 ms for zoom_key.
        lk::core::DestroyGameDescription();
        ASSERT_TRUE(lk::core::GetGameDescription()->GetSettings().LoadXmlString(
            R"(<?xml version="1.0" encoding="UTF-8"?><Actions>)"
            R"(<miniscene_open scale="0 1" alpha="0 1" duration="400"/>)"
            R"(<appear_soft start="0 20" end="0 0" scale="1 1" alpha="0 1" duration="300"/></Actions>)"
            R"(<Scene><zoom_key scale="2" center="100 100" duration="1000"/></Scene>)"));
        game::ResetStoryDialogues();
        m_App = std::make_unique<lk::test::CTestApplication>(&m_Journal);
        m_App->SetSystemIntegration(&m_Shell);
        m_Audio = lk::test::CRecordingAudioManager::Install();
        // The clock reads m_Now through the pointer, so a change to that member is a change of
        // time. The Tick that follows takes the starting value, so the first Frame does not begin
        // with a jump from zero.
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        lk::core::GetTimeSystem()->Tick();
        // Widget types must be known before the templates below are loaded, since those name their
        // widgets by type.
        lk::gui::RegisterEngineWidgetTypes();
        lk::test::RegisterMinisceneTemplateTypes();
        game::RegisterSayWidgetType();
        game::RegisterHudType();
        game::RegisterDialogueWidget();
        game::RegisterActionEffectPresets();
        // TearDown resets the command factory, so each test needs its commands registered anew
        // before Make can create them.
        for (auto* registration :
             {&game::RegisterOpenSceneCommand, &game::RegisterCloseMinisceneCommand, &game::RegisterSceneEffectCommand,
              &game::RegisterCompleteLevelCommand, &game::RegisterCompleteMinigameCommand,
              &game::RegisterMainMenuReturnCommand, &game::RegisterDialogueCommand,
              &game::RegisterShowChapterTitleCommand, &game::RegisterFadeCommand, &game::RegisterShowGuiCommand,
              &game::RegisterDisableGuiCommand, &game::RegisterActivateMapCommand, &game::RegisterAddNoteCommand,
              &game::RegisterTaskCommand, &game::RegisterSayCommand, &game::RegisterCustomCommand})
            registration();

        const std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<t><s id=\"12\">twelve</s></t>";
        lk::fs::FileData file;
        ASSERT_TRUE(lk::fs::AllocateFileData(file, static_cast<uint32_t>(strings.size())));
        // FileData exposes its bytes as const, but this buffer was allocated just above for this
        // purpose, so it may be filled through the cast.
        std::copy(strings.begin(), strings.end(), const_cast<uint8_t*>(file.data));
        ASSERT_EQ(lk::res::CStringsFactory::GetInstance()->LoadTableData("lines", file, false), lk::res::kOk);

        lk::res::CGuiFactory::CreateInstance();
        // The two fades of 200 ms add up to the 400 ms that the chapter title test expects.
        lk::test::LoadGuiTemplates(m_GuiDocs, R"(<layout_widget id="chapter_title" fade_in="200" fade_out="200")"
                                              R"( width="400" height="100"/>)");

        // Has to come before the level is loaded further down, which reads straight from m_Data.
        CompileLevel();
        m_Window = new lk::gui::CWindow();
        m_Window->SetSize(1000, 800);
        lk::test::TemplateDocs view(
            R"(<quest_view_widget id="quest_view" base_scale="0.25" width="400" height="300">)" +
                lk::test::MinisceneWidgetXml(400, 300,
                                             "base_scale=\"0.5\" open_scene_effect=\"miniscene_open\" "
                                             "close_scene_effect=\"miniscene_close\"") +
                "</quest_view_widget>",
            "<T/>");
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(view.Element(), &view.context));
        auto level = std::make_unique<qe::CLevel>();
        ASSERT_TRUE(level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
        // The view takes over the level, so from here on scenes are reached through
        // m_View->GetLevel().
        m_View->SetLevel(std::move(level));
        m_Window->AddChild(m_View);
        m_Fade = new lk::gui::CWidget();
        m_Fade->SetId(Id("scene_fade"));
        m_Window->AddChild(m_Fade);

        // The HUD fades in 200 ms, which the 300 ms wait in the show_gui test is long enough to
        // cover.
        lk::test::TemplateDocs hud(R"(<hud id="hud" width="1000" height="800" fade_in="200" fade_out="200">)"
                                   R"(<say_widget id="say" abs_pos="true" y="700" width="1000" height="100")"
                                   R"( hidden_y="100" action_time="100"><label_widget id="say_label" width="1000")"
                                   R"( height="100"/></say_widget></hud>)",
                                   "<T/>");
        m_Hud = new game::CHud();
        ASSERT_TRUE(m_Hud->LoadFromTemplate(hud.Element(), &hud.context));
        m_Window->AddChild(m_Hud);
        // Starts hidden, so a dialogue has to show it before it can hide. The fade out of 300 ms
        // is the least time the dialogue command can take.
        lk::test::TemplateDocs dialogue(
            R"(<dialogue_widget id="dialogue" width="1000" height="800" hidden="true" fade_in="300" fade_out="300"/>)",
            "<T/>");
        m_Dialogue = new game::CDialogueWidget();
        ASSERT_TRUE(m_Dialogue->LoadFromTemplate(dialogue.Element(), &dialogue.context));
        m_Window->AddChild(m_Dialogue);
        m_Panel = new game::CLayoutWidget();
        m_Panel->SetId(Id("panel"));
        m_Panel->SetFadeIn(200);
        m_Panel->SetFadeOut(200);
        m_Window->AddChild(m_Panel);
        m_App->SetMainWindow(m_Window);
        m_App->m_WidgetManager->Update();

        // The fake game window is what commands receive as their context, so it must know the view
        // and the HUD before the first Make.
        m_Game.m_View = m_View.get();
        m_Game.m_Hud = m_Hud.get();
        // Belongs to the game window and not to the main window's tree. It starts hidden so that
        // the test of activate_map can see it appear.
        m_MapButton = new game::CLayoutWidget();
        m_MapButton->SetId(Id("map_button"));
        m_MapButton->AddFlags(lk::gui::CBaseWidget::kHidden);
        m_Game.AddChild(m_MapButton);

        // Scene "a" is current from the start, with no fade left running, and it is the scene in
        // which Make creates each command.
        m_View->OpenSceneByName(LevelText("a"), true);
        m_Scene = m_View->GetLevel()->FindScene(LevelText("a"));
    }
    void TearDown() override
    {
        // Commands go first, while the widgets and scenes they may be waiting on still exist. The
        // window follows, then the fixture's own references to its children, and the application
        // after them.
        m_Commands.clear();
        m_Window.reset();
        m_Dialogue.reset();
        m_Hud.reset();
        m_Panel.reset();
        m_Fade.reset();
        m_View.reset();
        m_App.reset();
        // The named effects live in a global table, so without this they would still be there for
        // other tests in the same program.
        for (const char* name : {"miniscene_open", "appear_soft"})
            game::GetNamedEffects().erase(name);
        lk::res::CGuiFactory::DestroyInstance();
        lk::sound::DestroyAudioManager();
        // The level was loaded from these bytes and belongs to the view, so they may be released
        // only now that the view is gone.
        lk::fs::ReleaseFileData(&m_Data);
        lk::res::CResourceManager::DestroyInstance();
        qe::scripts::ResetCommandFactory();
        game::ResetStoryDialogues();
        // The hand clock holds a pointer to m_Now and must not outlive this fixture.
        lk::core::ResetTimeSystem();
        lk::core::DestroyGameDescription();
    }
    // "a" and "b" are main scenes, "m" and "n" miniscenes, which gives the tests a scene to change
    // to and a miniscene that is never opened. The compiled bytes land in m_Data, and a result of
    // 0 means success.
    void CompileLevel()
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::ofstream(m_Dir / "level.xml") << decl << R"(<level id="l"><scenes><scene id="a"/><scene id="b"/>)"
                                           << R"(<scene id="m"/><scene id="n"/></scenes></level>)";
        std::ofstream(m_Dir / "a.xml") << decl << R"(<scene id="a" flags="1" size="800 600"><objects/></scene>)";
        std::ofstream(m_Dir / "b.xml") << decl << R"(<scene id="b" size="800 600"><objects/></scene>)";
        std::ofstream(m_Dir / "m.xml") << decl << R"(<scene id="m" flags="2" size="200 100"><objects/></scene>)";
        std::ofstream(m_Dir / "n.xml") << decl << R"(<scene id="n" flags="2" size="100 80"><objects/></scene>)";
        qe::CLevelCompiler compiler;
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(m_Dir.Path()), m_Data), 0u)
            << compiler.GetError();
    }

    // Made in scene "a" with the game window as the context; held by the test until it lets it go.
    qe::scripts::CCommandBase& Make(const char* name, const Pairs& arguments)
    {
        // The command is created over a view of these bytes, so they are kept on the heap in
        // m_Records, which stays filled when a test clears m_Commands. The bytes thus outlive the
        // command.
        m_Records.push_back(std::make_unique<std::vector<uint8_t>>(lk::test::CommandRecord(name, arguments)));
        m_Commands.push_back(qe::scripts::GetCommandFactory()->Create(qe::CCommandView(m_Records.back()->data()),
                                                                      m_Scene, game::ContextOfGameWindow(&m_Game)));
        EXPECT_NE(m_Commands.back(), nullptr) << name;
        // The reference stays valid when later calls make m_Commands grow, since only the pointers
        // move, but it ends with m_Commands.clear().
        return *m_Commands.back();
    }
    // One frame: the clock, the window's tree, then each command that is not complete, as the runner does.
    void Frame(int32_t ms = 10)
    {
        // The clock moves before the tree so that effects see the new time, and commands come
        // last. A command that was completed by an event during UpdateTree is therefore skipped in
        // the same frame.
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
        m_Window->UpdateTree();
        for (const qe::scripts::CommandPtr& command : m_Commands)
        {
            // Make stores its result even when creation failed, hence the check for null.
            if (command && !command->IsComplete())
                command->Update();
        }
    }
    // Frames until the command completes (or the time runs out); the milliseconds it took.
    int32_t RunUntilDone(const qe::scripts::CCommandBase& command, int32_t limit = 4000)
    {
        int32_t elapsed = 0;
        while (!command.IsComplete() && elapsed < limit)
        {
            Frame();
            elapsed += 10;
        }
        return elapsed;
    }
    // Moves in frames of 10 ms, so Run(1490) is exactly 149 frames; a length that is no multiple
    // of 10 is rounded up.
    void Run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 10)
            Frame();
    }
    std::string Current() const
    {
        const qe::CScene* scene = m_View->GetCurrentScene();
        return scene ? scene->GetId().c_str() : "none";
    }

    lk::test::TempDir m_Dir;
    lk::fs::FileData m_Data;
    std::vector<std::string> m_Journal;
    lk::test::CFakeShell m_Shell{&m_Journal};
    std::unique_ptr<lk::test::CTestApplication> m_App;
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    // Milliseconds, read by the hand clock through a pointer and advanced by Frame alone once
    // SetUp is done.
    double m_Now = 1000.0;
    std::string m_GuiDocs[2];
    lk::gui::WindowPtr m_Window;
    boost::intrusive_ptr<game::CQuestView> m_View;
    lk::gui::WidgetPtr m_Fade;
    boost::intrusive_ptr<game::CHud> m_Hud;
    boost::intrusive_ptr<game::CDialogueWidget> m_Dialogue;
    boost::intrusive_ptr<game::CLayoutWidget> m_Panel;
    boost::intrusive_ptr<game::CLayoutWidget> m_MapButton;
    lk::test::CFakeGameWindow m_Game;
    qe::CScene* m_Scene = nullptr;
    // Declared before m_Commands, so that commands are destroyed ahead of the bytes they were
    // created from.
    std::vector<std::unique_ptr<std::vector<uint8_t>>> m_Records;
    std::vector<qe::scripts::CommandPtr> m_Commands;
};

// Each opening completes in the frame its scene reports "opened" (a main scene after both fades, a miniscene after
// its open effect), each closing when its miniscene reports "closed"; what nothing could end completes at once.
TEST_F(LevelCommandsTest, OpenSceneAndCloseMinisceneCompleteOnTheirEventOrAtOnceWhenItCannotCome)
{
    // Counts frames within one case; the listeners copy it into reportedAt, which ties an event to
    // the frame it came in.
    int32_t frame = 0;
    int32_t reportedAt = -1;
    std::string reported;
    game::Listener listener;
    const auto heard = [&](const char* what) {
        // The returned lambda must copy what, a parameter that ends when heard returns. The other
        // captures refer to locals of the test, which outlive the listener's use of them.
        return [&, what](const qe::CSceneView& view) {
            reported = std::string(what) + " " + view.GetScene()->GetId().c_str();
            reportedAt = frame;
        };
    };
    listener.On(game::SceneOpenedEvent(), heard("opened"));
    listener.On(game::MinisceneOpenedEvent(), heard("opened"));
    listener.On(game::MinisceneClosedEvent(), heard("closed"));
    // The rows run in order on one view, and each starts from the scene the row before left. "b"
    // is opened, "m" opens over it, and closing "m" brings "b" back, so moving a row changes what
    // the later ones expect.
    const struct
    {
        const char* command;
        std::vector<const char*> ids;
        const char* awaited; // null: complete at once
        const char* current;
    } cases[] = {
        {"open_scene", {"b"}, "opened b", "b"},
        {"open_scene", {"b"}, "opened b", "b"}, // the main scene changes to itself
        {"open_scene", {"m"}, "opened m", "m"},
        {"open_scene", {"m"}, nullptr, "m"}, // open already
        {"open_scene", {"zz"}, nullptr, "m"},
        {"open_scene", {}, nullptr, "m"},
        {"open_scene", {"a", "b"}, nullptr, "m"},
        {"close_miniscene", {"n"}, nullptr, "m"}, // not open
        {"close_miniscene", {"b"}, nullptr, "m"}, // no miniscene
        {"close_miniscene", {"m"}, "closed m", "b"},
        {"close_miniscene", {"m"}, nullptr, "b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + (c.ids.empty() ? "" : c.ids[0]));
        Pairs arguments;
        // Names the arguments scene0, scene1 and so on, taking the number from the size before the
        // insertion. The row with two ids thus becomes a command with one argument too many.
        for (const char* id : c.ids)
            arguments.emplace_back("scene" + std::to_string(arguments.size()), id);
        reported.clear();
        frame = 0;
        const qe::scripts::CCommandBase& command = Make(c.command, arguments);
        if (c.awaited == nullptr)
        {
            EXPECT_TRUE(command.IsComplete());
            // No event may have been fired by the creation itself, so the command did not complete
            // by way of a quick opening or closing.
            EXPECT_EQ(reported, "");
        }
        else
        {
            EXPECT_FALSE(command.IsComplete());
            // The bound of 300 frames, 3000 ms, turns a wait that does not end into a failed check
            // and not a hung test.
            while (!command.IsComplete() && frame < 300)
            {
                ++frame;
                Frame();
            }
            EXPECT_TRUE(command.IsComplete());
            EXPECT_GT(frame, 5) << "the fade or effect ran first";
            EXPECT_EQ(reported, c.awaited);
            // The counter is raised before each Frame, so a command that completed one frame late
            // would leave frame at reportedAt + 1.
            EXPECT_EQ(reportedAt, frame) << "completed in the frame of its event";
        }
        EXPECT_EQ(Current(), c.current);
        // Gives whatever is still running after the event time to settle, so it does not spill
        // into the next row.
        Run(100);
        m_Commands.clear();
    }
}

// A waiting command destroyed before its event (its script stopped) completes nothing and leaves nothing behind that
// would reach it; what it started runs on.
TEST_F(LevelCommandsTest, AWaitingCommandDestroyedFirstEndsItsWaitWithIt)
{
    // A miniscene must be open already, or close_miniscene would complete at once and there would
    // be no wait to break off.
    m_View->OpenSceneByName(LevelText("m"), true);
    const std::vector<std::pair<const char*, Pairs>> cases = {
        {"close_miniscene", {{"s", "m"}}},
        {"open_scene", {{"s", "b"}}},
        {"dialogue", {{"id", "none"}}},
        {"scene_effect", {{"effect", "appear_soft"}}},
        {"scene_effect", {{"effect", "zoom_key"}}},
        {"show_chapter_title", {{"lower_text", "2"}, {"upper_text", "1"}}},
    };
    for (const auto& [name, arguments] : cases)
    {
        SCOPED_TRACE(name);
        // Checks that the command really waits; destroying one that was already complete would
        // prove nothing.
        EXPECT_FALSE(Make(name, arguments).IsComplete());
        Frame();
        // Destroys the command one frame into its wait, while the fade, effect or title it started
        // is still running.
        m_Commands.clear();
    }
    // Long enough for everything started above to end, the longest effect being 1000 ms. The
    // events the destroyed commands waited for come during this time, so a subscription left
    // behind would be called here.
    Run(2500);
    EXPECT_EQ(Current(), "b") << "the opening ran on";
    EXPECT_EQ(m_Window->FindChild(Id("chapter_title"), false), nullptr) << "the title closed by itself";
}

// A named GUI effect plays on the quest view and a camera effect on its main scene; each completes at its end.
TEST_F(LevelCommandsTest, SceneEffectCompletesWhenItsEffectEnds)
{
    const struct
    {
        const char* effect;
        int32_t endsAt;
        bool onView;
    } cases[] = {{"appear_soft", 300, true}, {"zoom_key", 1000, false}, {"no_such_effect", 0, false}};
    // Each effect may run up to three frames past its nominal length: 300 to 330 ms for
    // appear_soft, 1000 to 1030 ms for zoom_key. The unknown effect must take no more than 30 ms.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.effect);
        const qe::scripts::CCommandBase& command = Make("scene_effect", {{"effect", c.effect}});
        // The list of the view's effects tells the two kinds apart: a GUI effect is added to it, a
        // camera effect or an unknown name leaves it empty.
        EXPECT_EQ(m_View->GetEffects().size(), c.onView ? 1u : 0u);
        const int32_t took = RunUntilDone(command);
        EXPECT_TRUE(command.IsComplete());
        EXPECT_GE(took, c.endsAt);
        EXPECT_LE(took, c.endsAt + 30);
        // Lets the camera return and the view's effects run out, so the count at the start of the
        // next case is not disturbed.
        Run(2000);
        m_Commands.clear();
    }
    // The value 0.5 is also the view's width over the scene's, 400 / 800, while zoom_key asks for
    // a scale of 2.
    EXPECT_NEAR(m_View->GetMainSceneView().GetCamera().m_Scale.m_X, 0.5f, 0.01f) << "the camera came back";
}

// "dialogue" waits for the dialogue widget to hide (a dialogue without lines shows it and hides it again), and
// completes at once where there is no dialogue widget or the count is wrong.
TEST_F(LevelCommandsTest, DialogueCompletesWhenTheDialogueWidgetHides)
{
    // Two arguments are one too many, so this completes without starting a dialogue.
    const qe::scripts::CCommandBase& wrong = Make("dialogue", {{"id", "x"}, {"more", "y"}});
    EXPECT_TRUE(wrong.IsComplete());
    const qe::scripts::CCommandBase& command = Make("dialogue", {{"id", "none"}});
    EXPECT_FALSE(command.IsComplete());
    // The widget's fade out is 300 ms, so a shorter time would mean that the command did not wait
    // for the hiding.
    const int32_t took = RunUntilDone(command);
    EXPECT_TRUE(command.IsComplete());
    EXPECT_GE(took, 300) << "the widget faded out first";
    EXPECT_TRUE(m_Dialogue->IsHidden());

    // m_Dialogue still holds the widget, so it exists but can no longer be found in the window.
    // That lookup is what decides whether the command waits.
    m_Window->RemoveChild(m_Dialogue);
    Frame();
    ASSERT_EQ(m_Window->FindChild(Id("dialogue"), true), nullptr);
    EXPECT_TRUE(Make("dialogue", {{"id", "none"}}).IsComplete());
}

// The title comes from its template over the main window, fades in and out, and the command completes when it has
// closed; a wrong count shows nothing.
TEST_F(LevelCommandsTest, ShowChapterTitleCompletesWhenTheTitleHasClosed)
{
    // With one of the two texts missing the command completes and no title is created.
    EXPECT_TRUE(Make("show_chapter_title", {{"upper_text", "1"}}).IsComplete());
    EXPECT_EQ(m_Window->FindChild(Id("chapter_title"), false), nullptr);

    const qe::scripts::CCommandBase& command = Make("show_chapter_title", {{"lower_text", "2"}, {"upper_text", "1"}});
    // Taken right after Make, before any Frame: the title is already in the window when the
    // command has been created. The pointer keeps the widget alive after the window lets it go.
    const lk::gui::WidgetPtr title = m_Window->FindChild(Id("chapter_title"), false);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->IsHidden());
    const int32_t took = RunUntilDone(command);
    EXPECT_TRUE(command.IsComplete());
    EXPECT_GE(took, 400) << "in, then out";
    // The two fades of 200 ms, plus up to four frames for the closing to be noticed.
    EXPECT_LE(took, 440);
    // The check that the title has left the window comes one frame after the command's completion,
    // to leave time for the removal.
    Frame();
    EXPECT_EQ(m_Window->FindChild(Id("chapter_title"), false), nullptr);
}

// "fade" completes at once; the screen darkens for 1500 ms, the HUD changes in the dark, and the screen clears in
// 1500 ms more.
TEST_F(LevelCommandsTest, FadeTogglesTheHudInTheDarkAndClearsAfterThreeSeconds)
{
    // The command toggles, so both directions are tried. The first pass leaves the HUD visible,
    // which is just the state the second pass needs, so only the first one sets a flag.
    for (const bool hudHidden : {true, false})
    {
        SCOPED_TRACE(hudHidden);
        if (hudHidden)
            m_Hud->AddFlags(lk::gui::CBaseWidget::kHidden);
        EXPECT_TRUE(Make("fade", {}).IsComplete());
        ASSERT_EQ(m_Window->GetEffects().size(), 1u);
        // The window owns the effect and drops it when it ends, so the pointer is read here and
        // not used after the frames that follow.
        const auto* darken = dynamic_cast<game::CWindowFadeEffect*>(m_Window->GetEffects()[0].get());
        ASSERT_NE(darken, nullptr);
        EXPECT_FLOAT_EQ(darken->m_AlphaEnd, 1.0f) << "to black";
        // The checks sit close around the two changes: 1490 and 1510 ms for the dark at 1500, then
        // 2990 and 3030 ms for the end at 3000.
        Run(1490);
        EXPECT_EQ(m_Hud->IsHidden(), hudHidden) << "not before the dark";
        Run(20);
        EXPECT_EQ(m_Hud->IsHidden(), !hudHidden);
        // Still a single effect: the clearing one has taken the place of the darkening one and
        // does not run beside it.
        ASSERT_EQ(m_Window->GetEffects().size(), 1u);
        const auto* clear = dynamic_cast<game::CWindowFadeEffect*>(m_Window->GetEffects()[0].get());
        ASSERT_NE(clear, nullptr);
        EXPECT_FLOAT_EQ(clear->m_AlphaStart, 1.0f);
        EXPECT_FLOAT_EQ(clear->m_AlphaEnd, 0.0f) << "back to clear";
        Run(1480);
        EXPECT_EQ(m_Window->GetEffects().size(), 1u);
        Run(40);
        EXPECT_TRUE(m_Window->GetEffects().empty()) << "clear after 3000 ms";
        m_Commands.clear();
    }
}

// "show_gui" needs exactly three values; an effect of no length where the widget is already as asked or "instant"
// is "true". "disable_gui" disables only for exactly "true". An empty or absent widget id means the HUD.
TEST_F(LevelCommandsTest, ShowGuiAndDisableGuiActOnTheWidgetNamedElseOnTheHud)
{
    using Flags = uint32_t;
    constexpr Flags kHidden = lk::gui::CBaseWidget::kHidden;
    constexpr Flags kDisabled = lk::gui::CBaseWidget::kDisabled;
    const struct
    {
        const char* command;
        Pairs arguments;
        Flags panelBefore;
        // During a fade the panel is disabled but not hidden. Showing it goes from kHidden through
        // kDisabled to 0, hiding it from 0 through kDisabled to both bits. An instant show is at 0
        // straight away.
        Flags panelAt; // hidden and disabled bits right after the command
        Flags panelAfter;
        Flags hudAfter;
    } cases[] = {
        {"show_gui", {{"widget", "panel"}, {"show", "true"}, {"instant", "false"}}, 0, 0, 0, 0},
        {"show_gui", {{"widget", "panel"}, {"show", "true"}, {"instant", "true"}}, kHidden, 0, 0, 0},
        {"show_gui", {{"widget", "panel"}, {"show", "true"}, {"instant", "no"}}, kHidden, kDisabled, 0, 0},
        {"show_gui", {{"widget", "panel"}, {"show", "no"}, {"instant", "false"}}, 0, kDisabled, kHidden | kDisabled, 0},
        {"show_gui", {{"widget", "panel"}, {"show", "true"}}, kHidden, kHidden, kHidden, 0},
        {"show_gui", {{"widget", ""}, {"show", "false"}, {"instant", "true"}}, 0, 0, 0, kHidden | kDisabled},
        {"show_gui", {{"show", "true"}, {"instant", "true"}, {"widget", "hud"}}, 0, 0, 0, 0},
        {"disable_gui", {{"widget", "panel"}, {"disable", "true"}}, 0, kDisabled, kDisabled, 0},
        {"disable_gui", {{"widget", "panel"}, {"disable", "yes"}}, kDisabled, 0, 0, 0},
        {"disable_gui", {{"disable", "true"}}, 0, 0, 0, kDisabled},
        {"disable_gui", {{"widget", ""}, {"disable", "false"}}, 0, 0, 0, 0},
    };
    const auto bits = [](const lk::gui::CBaseWidget& widget) { return widget.GetFlags() & (kHidden | kDisabled); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(&c - cases));
        // Resets the panel only. The HUD's bits carry over from row to row, so a row that hides or
        // disables the HUD is followed by one that brings it back, and the order must be kept.
        m_Panel->SetFlags((m_Panel->GetFlags() & ~(kHidden | kDisabled)) | c.panelBefore);
        EXPECT_TRUE(Make(c.command, c.arguments).IsComplete());
        EXPECT_EQ(bits(*m_Panel), c.panelAt);
        // Outlasts the 200 ms fades of the panel and the HUD, so the bits read next are the final
        // ones.
        Run(300);
        EXPECT_EQ(bits(*m_Panel), c.panelAfter);
        EXPECT_EQ(bits(*m_Hud), c.hudAfter);
        m_Commands.clear();
    }
}

// What reaches the HUD: tasks by their leading number, added only for exactly "true"; notes and custom texts as
// they are; spoken string ids ("$0" for one that is no number); the map activated once.
TEST_F(LevelCommandsTest, TheHudCommandsFeedTheHudAndCompleteAtOnce)
{
    std::vector<std::string> heard;
    game::CSignalHub::HudSignals& hud = game::CSignalHub::GetInstance().GetHudSignals();
    // Connected under this but writing to a local of the test, so the connection has to be cut
    // before the test returns.
    hud.TaskAdded.Connect(this, [&](int32_t task, bool added) {
        heard.push_back("task " + std::to_string(task) + (added ? " added" : " removed"));
    });
    hud.m_CustomCommand.Connect(this, [&](const std::string& text) { heard.push_back("custom " + text); });
    game::Listener listener;
    listener.On(game::NoteAddEvent(),
                [&](const lk::String<char, 88>& note) { heard.push_back(std::string("note ") + note.c_str()); });
    listener.On(game::kMapActivatePath.Get(), [&] { heard.push_back("map"); });
    const struct
    {
        const char* command;
        Pairs arguments;
        std::vector<std::string> heard;
        const char16_t* said; // the reference the bubble shows

    } cases[] = {
        {"add_task", {{"a", "true"}, {"b", "12abc"}}, {"task 12 added"}, nullptr},
        {"add_task", {{"a", "false"}, {"b", "12"}}, {"task 12 removed"}, nullptr},
        {"add_task", {{"a", "yes"}, {"b", "-3"}}, {"task 0 removed"}, nullptr},
        {"add_task", {{"a", "true"}}, {}, nullptr},
        {"add_note", {{"note", "n_key"}}, {"note n_key"}, nullptr},
        {"add_note", {}, {}, nullptr},
        {"custom_command", {{"text", "text_hog_completed"}}, {"custom text_hog_completed"}, nullptr},
        {"custom_command", {{"a", "x"}, {"b", "y"}}, {}, nullptr},
        {"say", {{"id", "12"}}, {}, u"$12"},
        {"say", {{"id", "abc"}}, {}, u"$0"},
        {"activate_map", {}, {"map"}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(&c - cases));
        heard.clear();
        EXPECT_TRUE(Make(c.command, c.arguments).IsComplete());
        EXPECT_EQ(heard, c.heard);
        if (c.said)
        {
            // The bubble shows expanded text, so the expected reference goes through the same
            // string table, in which "$12" is "twelve". This checks which id was chosen and does
            // not depend on what an id without an entry expands to.
            EXPECT_EQ(m_Hud->GetSay()->GetLabel()->GetText(),
                      lk::res::CStringsFactory::GetInstance()->ExpandStringReferences(c.said));
        }
        m_Commands.clear();
    }
    EXPECT_TRUE(m_Game.m_MapActivated);
    EXPECT_FALSE(m_MapButton->IsHidden()) << "the game window's own map button shows";
    // The hub outlives the test and its slots refer to the local list; TearDown does not
    // disconnect them.
    game::CSignalHub::GetInstance().DisconnectAll(this);
}

// "complete_minigame" completes the first tracked minigame of the name only; "complete_level" asks the game window
// and never completes; "go_to_main_menu" leaves for the main menu and completes.
TEST_F(LevelCommandsTest, LevelAndMinigameCommandsReachTheirOwners)
{
    // Two minigames share one name so that the order of registration below decides which of them
    // the command reaches.
    const game::MinigamePtr first(static_cast<game::CMinigame*>(game::CMinigame::CreateEmpty(LevelText("twin"))));
    const game::MinigamePtr second(static_cast<game::CMinigame*>(game::CMinigame::CreateEmpty(LevelText("twin"))));
    m_View->OnMinigameCreated(LevelText("twin"), first.get());
    m_View->OnMinigameCreated(LevelText("twin"), second.get());
    // An unknown name completes the command without touching either minigame, so a script does not
    // get stuck on it.
    EXPECT_TRUE(Make("complete_minigame", {{"minigame", "other"}}).IsComplete());
    EXPECT_FALSE(first->IsCompleted());
    EXPECT_TRUE(Make("complete_minigame", {{"minigame", "twin"}}).IsComplete());
    EXPECT_TRUE(first->IsCompleted());
    EXPECT_FALSE(second->IsCompleted());

    const qe::scripts::CCommandBase& level = Make("complete_level", {});
    // Five frames, so the waiting command is updated several times; the single completion counted
    // below shows that it asks the game window once and not on each update.
    Run(50);
    EXPECT_FALSE(level.IsComplete());
    EXPECT_EQ(m_Game.m_Completions, 1);
    EXPECT_TRUE(Make("go_to_main_menu", {}).IsComplete());
    // Counted without a Frame in between: the request is made while the command is being created.
    EXPECT_EQ(m_Game.m_Returns, 1);
}
} // namespace
