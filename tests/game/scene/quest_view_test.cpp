// The quest view: it owns the level, opens main scenes and miniscenes, and announces each change with the scene
// and miniscene events, general subscribers first, then those of the scene's id.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_data.h"
#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "core/misc/little_endian.h"
#include "core/settings/settings.h"
#include "game/base/signal_hub.h"
#include "game/play/scene_commands.h"
#include "game/scene/hog_active_object_widget.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/gui_effects.h"
#include "gui/widget_types.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/level_description.h"
#include "qe/level_registry.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/command_factory.h"
#include "res/resource_manager.h"
#include "sound/recording_audio_manager.h"

namespace
{
using qe::LevelText;

// Runs a quest view on small levels and compares what it does with expected events, positions and
// hits. The fixtures write scene files into a temporary folder, build a level from them and hand
// that level to the view, which owns it from then on. In QuestViewTest, listeners append a line to
// m_Events for each scene event and Take() drains that list, so a check sees just what happened
// since the last drain. The signal hub, command factory, resource manager, log and level registry
// are shared by the whole process, so tests that change them put them back at their end.
void FireScrolled(game::CSignalHub& hub, qe::CSceneView& view)
{
    game::CSignalHub::FireSignal<qe::CSceneView&>(hub.GetSceneScrolledSignal(), view);
}

class QuestViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const std::filesystem::path folder = m_Dir.Path();
        std::ofstream(folder / "level.xml") << decl << R"(<level id="l"><scenes><scene id="a"/><scene id="b"/>)"
                                            << R"(<scene id="m"/><scene id="n"/></scenes></level>)";
        std::ofstream(folder / "a.xml") << decl << R"(<scene id="a" flags="1" size="800 600"><objects>)"
                                        << Spot("spot", 500, 300) << "</objects></scene>";
        std::ofstream(folder / "b.xml") << decl << R"(<scene id="b" size="800 600"><objects/></scene>)";
        std::ofstream(folder / "m.xml") << decl << R"(<scene id="m" flags="2" size="200 100"><objects>)"
                                        << Spot("knob", 150, 60) << "</objects></scene>";
        std::ofstream(folder / "n.xml") << decl << R"(<scene id="n" flags="2" size="100 80"><objects/></scene>)";
        qe::CLevelCompiler compiler;
        // The compiler returns an error count, so 0 means the folder compiled. The level is then
        // loaded through a view of m_Data's bytes, which is why m_Data is a member of the fixture
        // and is released only after the view that owns the level.
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(folder.string()), m_Data), 0u)
            << compiler.GetError();
        auto level = std::make_unique<qe::CLevel>();
        ASSERT_TRUE(level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
        // The template names its child widgets by type, so the types must be registered before
        // LoadFromTemplate builds them. The quest view itself is made with new and needs no
        // registration here.
        lk::test::RegisterMinisceneTemplateTypes();
        game::RegisterHogActiveObjectWidgetType();
        ASSERT_TRUE(m_Template.LoadXmlString(
            (decl +
             R"(<quest_view_widget id="quest_view" base_scale="0.25" width="400" )"
             R"(height="300">)" +
             lk::test::MinisceneWidgetXml(400, 300, "base_scale=\"0.5\"") +
             R"(<hog_active_object_widget id="active_object" abs_pos="true" width="40" height="20">)"
             R"(<clip_widget id="select_object"/></hog_active_object_widget>)"
             "</quest_view_widget>")
                .c_str()));
        m_View = new game::CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template.GetFirstGroup(), nullptr));
        EXPECT_EQ(m_View->GetSize(), (lk::misc::FloatVector{400.0f, 300.0f}));
        m_View->SetLevel(std::move(level));

        // Makes a handler that writes the event's name and the id of the scene, for example
        // "closed a". It reads the scene from the view it is given, so the view must still hold
        // its scene when "closed" fires. Only the pointer to the name is captured, which works
        // because the callers pass literals.
        const auto record = [this](const char* name) {
            return [this, name](const qe::CSceneView& view) {
                m_Events.push_back(std::string(name) + " " + view.GetScene()->GetId().c_str());
            };
        };
        m_Listener.On(game::SceneOpeningEvent(), record("opening"));
        m_Listener.On(game::SceneOpenedEvent(), record("opened"));
        m_Listener.On(game::SceneClosingEvent(), record("closing"));
        m_Listener.On(game::SceneClosedEvent(), record("closed"));
        m_Listener.On(game::MinisceneOpeningEvent(), record("mini opening"));
        m_Listener.On(game::MinisceneOpenedEvent(), record("mini opened"));
        m_Listener.On(game::MinisceneClosingEvent(), record("mini closing"));
        m_Listener.On(game::MinisceneClosedEvent(), record("mini closed"));
        // Scene "b" alone has a subscriber under its own id, so "own opening b" has to show up
        // when "b" opens and stay away for the other scenes.
        m_Listener.On(game::SceneOpeningEvent().Get(LevelText("b")), record("own opening"));
    }
    // The view goes first: it owns the level loaded from m_Data and holds resources of the manager
    // destroyed last. A test that has already reset the view may still come through here, as a
    // second reset does nothing.
    void TearDown() override
    {
        m_View.reset();
        lk::fs::ReleaseFileData(&m_Data);
        lk::res::CResourceManager::DestroyInstance();
    }
    // A 20 x 20 area about the point.
    static std::string Spot(const char* id, int x, int y)
    {
        std::string points;
        // The first pair is spelled out so that the list's type can be deduced from it.
        // Spot("spot", 500, 300) gives the corners 490 290, 510 290, 510 310 and 490 310, in order
        // around the square.
        for (const auto& [dx, dy] : {std::pair{-10, -10}, {10, -10}, {10, 10}, {-10, 10}})
            points += "<point offset=\"" + std::to_string(x + dx) + " " + std::to_string(y + dy) + "\"/>";
        return std::string("<area id=\"") + id + "\">" + points + "</area>";
    }
    // Swapping leaves m_Events empty, so the next call returns later events only. Some tests call
    // it just to throw away the events of their preparation.
    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(m_Events);
        return events;
    }
    // Gives the top miniscene when one is open and the main scene otherwise. An empty view gives
    // "none", so tests can compare ids without testing for null.
    std::string Current() const
    {
        const qe::CScene* scene = m_View->GetCurrentScene();
        return scene ? scene->GetId().c_str() : "none";
    }

    lk::test::TempDir m_Dir;
    lk::fs::FileData m_Data;
    lk::core::CSettings m_Template;
    boost::intrusive_ptr<game::CQuestView> m_View;
    game::Listener m_Listener;
    std::vector<std::string> m_Events;
};

using Events = std::vector<std::string>;

TEST_F(QuestViewTest, SceneEventsFireInOrderOnOpenAndClose)
{
    m_View->OpenSceneByName(LevelText("a"), true);
    EXPECT_EQ(Take(), (Events{"opening a", "opened a"})) << "the first scene closes nothing";
    EXPECT_EQ(Current(), "a");
    m_View->OpenSceneByName(LevelText("b"), true);
    EXPECT_EQ(Take(), (Events{"closing a", "closed a", "opening b", "own opening b", "opened b"}));
    EXPECT_FALSE(m_View->GetLevel()->FindScene(LevelText("a"))->IsOpen());

    // A miniscene tells both its events within the call even though it is not opened as immediate.
    // A main scene opened with false would fade first and tell "opened" only after later frames.
    m_View->OpenSceneByName(LevelText("m"), false);
    EXPECT_EQ(Take(), (Events{"mini opening m", "mini opened m"}));
    EXPECT_EQ(Current(), "m");
    EXPECT_EQ(m_View->GetMainSceneView().GetScene()->GetId(), LevelText("b")) << "the main scene stays";
    m_View->OpenSceneByName(LevelText("m"), false);
    EXPECT_TRUE(Take().empty()) << "an open miniscene does not open again";
    ASSERT_EQ(m_View->GetMinisceneWidget()->GetSceneCount(), 1u);
    EXPECT_FLOAT_EQ(m_View->GetMinisceneWidget()->GetSceneWidgets()[0]->GetView().GetCamera().m_Scale.m_X, 0.5f)
        << "framed at the widget's base scale";

    // The current scene is the miniscene while one is open, so the first close takes "m" and the
    // second takes the main scene "b". The second passes true, as a main scene would otherwise
    // fade out before its "closed".
    m_View->CloseCurrentScene(false);
    EXPECT_EQ(Take(), (Events{"mini closing m", "mini closed m"}));
    EXPECT_FALSE(m_View->GetLevel()->FindScene(LevelText("m"))->IsOpen());
    m_View->CloseCurrentScene(true);
    EXPECT_EQ(Take(), (Events{"closing b", "closed b"}));
    EXPECT_EQ(Current(), "none");

    // An unknown id and a null scene are both ignored: nothing opens, and no event is told.
    m_View->OpenSceneByName(LevelText("nowhere"), false);
    m_View->OpenScene(nullptr, false);
    EXPECT_TRUE(Take().empty());
}

TEST_F(QuestViewTest, TheHighlightMarksTheObjectOnTheCursorUntilItDropsOrASceneOpens)
{
    game::CHogActiveObjectWidget* highlight = m_View->GetHighlight();
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->IsHidden());
    game::CSignalHub& hub = game::CSignalHub::GetInstance();
    // The template makes the highlight 40 x 20, so its centre lies 20 right of and 10 below its
    // base position. These halves must change with the template's size.
    const auto centre = [highlight] {
        const lk::misc::FloatVector at = highlight->GetBasePosition();
        return lk::misc::FloatVector{at.x + 20.0f, at.y + 10.0f};
    };
    // The highlight has to be shown, hold the object and be centred on the object's position as
    // the view maps it to the screen. The tolerance of 0.01 leaves room for float rounding in that
    // mapping.
    const auto expectOver = [&](qe::CSceneObject* object, const char* what) {
        EXPECT_FALSE(highlight->IsHidden()) << what;
        EXPECT_EQ(highlight->GetObject(), object) << what;
        const lk::misc::FloatVector expected = m_View->SceneToScreenF(object->GetPosition());
        EXPECT_NEAR(centre().x, expected.x, 0.01f) << what;
        EXPECT_NEAR(centre().y, expected.y, 0.01f) << what;
    };
    const auto expectCleared = [highlight](const char* what) {
        EXPECT_TRUE(highlight->IsHidden()) << what;
        EXPECT_EQ(highlight->GetObject(), nullptr) << what;
    };

    m_View->OpenSceneByName(LevelText("a"), true);
    qe::CSceneObject* spot = m_View->GetLevel()->FindObjectByPath("a/spot");
    ASSERT_NE(spot, nullptr);
    hub.m_ItemTakenToCursor.Fire(*spot);
    expectOver(spot, "taken to the cursor");
    // The highlight is moved away first. Left in place, it would pass the next check even if
    // scrolling did nothing.
    highlight->SetBasePosition({0.0f, 0.0f});
    FireScrolled(hub, m_View->GetMainSceneView());
    expectOver(spot, "back over it when the scene scrolls");
    game::kSceneObjectDeselectedPath.Get().Fire(spot);
    expectCleared("dropped from the cursor");

    // In an open miniscene the view's own mapping holds: the top scene widget's place is added.
    m_View->OpenSceneByName(LevelText("m"), true);
    m_View->UpdateTree();
    qe::CSceneObject* knob = m_View->GetLevel()->FindObjectByPath("m/knob");
    ASSERT_NE(knob, nullptr);
    hub.m_ItemTakenToCursor.Fire(*knob);
    expectOver(knob, "in the miniscene");
    // No deselect signal is fired this time, so the clearing can only come from the opening of the
    // scene.
    m_View->OpenSceneByName(LevelText("b"), true);
    expectCleared("a scene opening");
}

// "base_scale": absent 1.0, empty 0, a number as it is; text that is no number is logged and 1.0 stays. The main
// camera's scale limits follow it.
TEST(QuestViewTemplateTest, TheBaseScaleKey)
{
    const struct
    {
        const char* attribute;
        bool ok;
        float scale;
    } cases[] = {{"", true, 1.0f},
                 {R"(base_scale="")", true, 0.0f},
                 {R"(base_scale="0.5")", true, 0.5f},
                 {R"(base_scale="wide")", false, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        lk::core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlString((std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                                            "<quest_view_widget id=\"quest_view\" " + c.attribute + "/>")
                                               .c_str()));
        boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
        // The result is compared and not asserted, since a failed load is one of the cases: "wide"
        // returns false, yet the view must still have the scale 1.0 and matching camera limits.
        EXPECT_EQ(view->LoadFromTemplate(settings.GetFirstGroup(), nullptr), c.ok);
        EXPECT_FLOAT_EQ(view->GetBaseScale(), c.scale);
        EXPECT_FLOAT_EQ(view->GetMainSceneView().GetCamera().m_MinScaleX, c.scale);
        EXPECT_FLOAT_EQ(view->GetMainSceneView().GetCamera().m_MaxScaleY, c.scale);
    }
}

TEST(QuestViewFitTest, AWideSceneCoversTheViewAroundItsWorkAreaAndIsFittedAgainOnResize)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    lk::test::TempDir dir;
    std::ofstream(dir / "level.xml") << decl << R"(<level id="l"><scenes><scene id="w"/><scene id="c"/>)"
                                     << R"(</scenes></level>)";
    // The work area covers x from 500 to 800, with its middle at 650. A view 400 wide around that
    // middle would show 450 to 850, past the scene's edge at 800, so it is pushed back to show 400
    // to 800. Scene "c" has no work area and shows its middle part, 200 to 600.
    std::ofstream(dir / "w.xml") << decl << R"(<scene id="w" flags="1" size="800 300" work_area="500 0 300 300">)"
                                 << R"(<objects/></scene>)";
    std::ofstream(dir / "c.xml") << decl << R"(<scene id="c" size="800 300"><objects/></scene>)";
    lk::fs::FileData data;
    qe::CLevelCompiler compiler;
    ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(dir.Path()), data), 0u) << compiler.GetError();
    auto level = std::make_unique<qe::CLevel>();
    ASSERT_TRUE(level->Load(qe::CLevelView(data.data), nullptr, nullptr, nullptr));
    boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
    view->SetSize(400.0f, 300.0f);
    view->SetLevel(std::move(level));
    // The screen's x of a scene point.
    const auto x = [&view](float sceneX) { return view->SceneToScreenF({sceneX, 0.0f}).x; };
    struct Row
    {
        const char* scene;
        float width;
        float left;
    };
    // At scale 1: the part of 400 around the work area, kept inside the scene; without a work area the middle;
    // a view as wide as the scene shows it whole.
    const Row rows[] = {{"w", 400.0f, 400.0f}, {"c", 400.0f, 200.0f}, {"w", 800.0f, 0.0f}, {"w", 400.0f, 400.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.scene) + " in " + std::to_string(row.width));
        view->SetSize(row.width, 300.0f);
        // The size is set before this test, so a row whose scene is already open is checked after
        // a resize alone. That is the last row: "w" stays open while the view shrinks from 800 to
        // 400, and its left edge must go from 0 back to 400.
        if (!view->GetCurrentScene() || view->GetCurrentScene()->GetId() != LevelText(row.scene))
            view->OpenSceneByName(LevelText(row.scene), true);
        const lk::misc::CViewController& camera = view->GetMainSceneView().GetCamera();
        // To cover a view of 400 x 300, a scene of 800 x 300 needs 0.5 in width but 1 in height.
        // The larger one counts for both axes, so the scene keeps its proportions and its surplus
        // width is cut off.
        EXPECT_FLOAT_EQ(camera.m_Scale.m_X, 1.0f);
        EXPECT_FLOAT_EQ(camera.m_Scale.m_Y, 1.0f);
        EXPECT_FLOAT_EQ(x(row.left), 0.0f);
        EXPECT_FLOAT_EQ(x(row.left + row.width), row.width);
    }
    // The view owns the level that was loaded from these bytes, so it has to go before they are
    // released.
    view.reset();
    lk::fs::ReleaseFileData(&data);
    lk::res::CResourceManager::DestroyInstance();
}

TEST_F(QuestViewTest, ClosingAllMiniscenesLeavesTheMainSceneAndTheTypeIsRegistered)
{
    m_View->OpenSceneByName(LevelText("a"), true);
    m_View->OpenSceneByName(LevelText("m"), true);
    Take();
    m_View->CloseAllMiniscenes(true, false);
    EXPECT_EQ(Take(), (Events{"mini closing m", "mini closed m"}));
    EXPECT_EQ(Current(), "a");
    EXPECT_FALSE(m_View->GetMainSceneView().OnClick({5, 5}, LevelText())) << "nothing in the scene takes clicks";

    game::RegisterQuestViewWidgetType();
    const auto creator = lk::gui::GetWidgetCreators().find("quest_view_widget");
    ASSERT_NE(creator, lk::gui::GetWidgetCreators().end());
    // The created widget is a temporary that lives to the end of this expression, so the cast only
    // tests its type and no pointer to it is kept.
    EXPECT_NE(dynamic_cast<game::CQuestView*>(creator->second().get()), nullptr);
}

// Two miniscenes close top first with one sound, and with none open the sound still plays; a point over the top
// scene widget is a point of its scene; the view's miniscene effects go with the view.
TEST_F(QuestViewTest, MiniscenesCloseTopFirstWithOneSoundAndTheViewsEffectsGoWithIt)
{
    // The recording manager takes the place of the process's audio manager, so the calls the view
    // makes can be counted. It is destroyed at the end of the test, after the view.
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    m_View->OpenSceneByName(LevelText("a"), true);
    m_View->OpenSceneByName(LevelText("m"), true);
    m_View->OpenSceneByName(LevelText("n"), true);
    EXPECT_EQ(Current(), "n");
    // The widgets are kept in the order they were opened, so the last one is the top one, here
    // that of "n".
    const game::CMinisceneWidget::SceneWidgetPtr top = m_View->GetMinisceneWidget()->GetSceneWidgets().back();
    const lk::misc::FloatVector at = top->GetAbsolutePosition(false);
    const lk::misc::FloatVector own = m_View->GetAbsolutePosition(false);
    // Both positions are absolute, so their difference is the widget's place inside the view,
    // which is what ScreenToSceneF expects. The added 10 and 5 are screen units within the widget;
    // at scale 0.5 they become 20 and 10 in the scene.
    const lk::misc::FloatVector inScene = m_View->ScreenToSceneF({at.x - own.x + 10.0f, at.y - own.y + 5.0f});
    EXPECT_NEAR(inScene.x, 20.0f, 1e-3f) << "at the widget's base scale 0.5";
    EXPECT_NEAR(inScene.y, 10.0f, 1e-3f);
    Take();

    const auto sounds = [audio] {
        // The calls are matched by their beginning, so whatever follows the sound's name in the
        // recorded text does not matter. The count runs over the whole test: 1 after the first
        // closing and 2 after the second.
        return std::count_if(audio->m_Calls.begin(), audio->m_Calls.end(),
                             [](const std::string& call) { return call.rfind("play gui_window_open_close", 0) == 0; });
    };
    m_View->CloseAllMiniscenes(true, true);
    EXPECT_EQ(Take(), (Events{"mini closing n", "mini closed n", "mini closing m", "mini closed m"}));
    EXPECT_EQ(sounds(), 1);
    m_View->CloseAllMiniscenes(true, true);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(sounds(), 2);

    // The named effects are kept outside the view under fixed names, so the view has to remove its
    // own entries when it is destroyed.
    EXPECT_EQ(game::GetNamedEffects().count("miniscene_open"), 1u) << "registered by the view";
    m_View.reset();
    EXPECT_EQ(game::GetNamedEffects().count("miniscene_open"), 0u);
    EXPECT_EQ(game::GetNamedEffects().count("miniscene_close"), 0u);
    lk::sound::DestroyAudioManager();
}
} // namespace

namespace
{
// An "open_scene" record with the given argument values.
std::vector<uint8_t> OpenSceneRecord(const std::vector<const char*>& values)
{
    // The record starts with its total size, the command kind, the command's name and, at byte
    // 104, the number of arguments; the arguments follow the header, each a name field and then a
    // value field. The buffer is sized for the argument count and filled with zeros first, so
    // bytes that are not written stay 0.
    std::vector<uint8_t> out(qe::NamedCommandSize(static_cast<uint32_t>(values.size())), 0);
    lk::misc::PutU32(out.data(), static_cast<uint32_t>(out.size()));
    lk::misc::PutU32(out.data() + 4, qe::kCommandNamed);
    qe::WriteTextField(out.data() + 8, LevelText("open_scene"));
    lk::misc::PutU32(out.data() + 104, static_cast<uint32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        uint8_t* argument = out.data() + qe::kNamedCommandHeaderSize + qe::kArgumentSize * i;
        // Each value goes under the same name "scene", so two values make a record that gives the
        // argument twice, as the last case of the test below does.
        qe::WriteTextField(argument, LevelText("scene"));
        qe::WriteTextField(argument + qe::kTextFieldSize, LevelText(values[i]));
    }
    return out;
}
} // namespace

TEST_F(QuestViewTest, TheOpenSceneCommandOpensItsSceneInTheViewHoldingTheLevel)
{
    qe::scripts::ResetCommandFactory();
    game::RegisterOpenSceneCommand();
    m_View->OpenSceneByName(LevelText("a"), true);
    // All the commands are created with scene "a", also after "b" has replaced it on the screen.
    // The pointer stays valid because the level owns its scenes whether they are open or not.
    qe::CScene* a = m_View->GetLevel()->FindScene(LevelText("a"));
    // Each case starts from what the one before left. "m" opens over "a"; "b" then replaces "a"
    // and closes "m". An unknown scene, no argument and two arguments all leave "b" showing, and
    // the command must still complete.
    const struct
    {
        std::vector<const char*> values;
        const char* current;
    } cases[] = {{{"m"}, "m"}, {{"b"}, "b"}, {{"zz"}, "b"}, {{}, "b"}, {{"a", "m"}, "b"}};
    for (const auto& c : cases)
    {
        // The command is created from a view of these bytes, so the record is declared before it
        // and outlives it.
        const std::vector<uint8_t> record = OpenSceneRecord(c.values);
        const qe::scripts::CommandPtr command =
            qe::scripts::GetCommandFactory()->Create(qe::CCommandView(record.data()), a, nullptr);
        ASSERT_NE(command, nullptr);
        // A main scene comes after its fade-out and fade-in; the command is done once it has opened.
        for (int frame = 0; frame < 200 && !command->IsComplete(); ++frame)
        {
            // The clock moves first, the view then acts on the new time, and the command looks at
            // the result last. At 10 ms a frame the limit of 200 frames gives 2000 ms, more than a
            // fade-out and fade-in of about 1520 ms need, and it keeps a command that never
            // completes from hanging the test.
            qe::actions::GetActionsClock()->Advance(10);
            m_View->UpdateTree();
            command->Update();
        }
        EXPECT_TRUE(command->IsComplete());
        EXPECT_EQ(Current(), c.current);
    }
    EXPECT_EQ(m_View->GetMinisceneWidget()->GetSceneCount(), 0u)
        << "a main scene closes the miniscenes over the one it replaces";
    qe::scripts::ResetCommandFactory();
}

namespace
{
// Two scenes whose scene events open each other's scene: every opening runs the other scene's script, which opens
// the first again, within one call.
class QuestViewRingTest : public ::testing::Test
{
protected:
    // The log is closed and opened anew in the temporary folder, so the test can read the view's
    // refusal from a file of its own.
    void SetUp() override
    {
        lk::diag::DestroyLog();
        m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
        ASSERT_TRUE(lk::diag::GetLog()->Open(m_Dir / "log.lklog"));
        qe::scripts::ResetCommandFactory();
        game::RegisterOpenSceneCommand();
    }
    void TearDown() override
    {
        // The level was created from the description, so the view that owns the level is destroyed
        // before the description.
        m_View.reset();
        m_Description.reset();
        qe::scripts::ResetCommandFactory();
        lk::res::CResourceManager::DestroyInstance();
        lk::diag::DestroyLog();
    }
    // Scenes "a" and "b", each with the given number of blocks that open the other scene when it opens.
    void Build(int blocks)
    {
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        const auto scene = [&](const std::string& id, const std::string& guid, const std::string& other) {
            std::string scripts;
            // For scene "a" with two blocks the guids are "A0" and "A1" and the ids "to_b0" and
            // "to_b1", so the blocks stay distinct within the level. With 0 blocks the scripts
            // element is empty and the scenes open nothing by themselves.
            for (int i = 0; i < blocks; ++i)
                scripts += "<scene_event_block guid=\"" + guid + std::to_string(i) + "\" id=\"to_" + other +
                           std::to_string(i) + "\" event=\"open\"><commands><open_scene scene=\"" + other +
                           "\"/></commands></scene_event_block>";
            std::ofstream(m_Dir / (id + ".xml"))
                << decl << "<scene id=\"" << id << "\" guid=\"" << guid << "\" size=\"800 600\"><objects/><scripts>"
                << scripts << "</scripts></scene>";
        };
        std::ofstream(m_Dir / "level.xml")
            << decl << R"(<level id="l"><scenes><scene id="a"/><scene id="b"/></scenes></level>)";
        scene("a", "A", "b");
        scene("b", "B", "a");
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));
        std::unique_ptr<qe::CLevel> level = m_Description->CreateLevel(nullptr, nullptr);
        ASSERT_NE(level, nullptr);
        m_View = new game::CQuestView();
        m_View->SetSize(400.0f, 300.0f);
        m_View->SetLevel(std::move(level));
    }
    std::string LogText()
    {
        // Lines may still wait in the log's buffer, so they are written out before the file is
        // read.
        lk::diag::GetLog()->Flush();
        return lk::test::ReadWholeFile(m_Dir / "log.lklog");
    }

    lk::test::TempDir m_Dir;
    lk::test::EnvOverride m_Env;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    boost::intrusive_ptr<game::CQuestView> m_View;
};
} // namespace

// Openings at once that the scene events ask for in a ring (a script's "open_scene" fades, so only these nest) stop
// at the view's depth with a line; a ring that ends by itself is not refused, and the view opens scenes after it.
TEST_F(QuestViewRingTest, ScenesOpeningEachOtherAtOnceStopWithinOneCall)
{
    // With 1 round, "a" opens, the listener opens "b" and then stops, which is well within the
    // limit. With 40 rounds the nesting would go past 16 and is refused. The order matters: both
    // cases write to the same log file, so the case that expects no refusal must run before the
    // one that leaves the line there.
    const struct
    {
        int rounds;
        bool refused;
    } cases[] = {{1, false}, {40, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rounds);
        Build(0);
        size_t opened = 0;
        int rounds = 0;
        auto listener = std::make_unique<game::Listener>();
        listener->On(game::SceneOpenedEvent(), [&](const qe::CSceneView& view) {
            ++opened;
            // The counter goes up at each "opened", and the scene opened next is the other one of
            // the two. The call is made from inside the event, so each round nests one level
            // deeper in the first OpenSceneByName.
            if (rounds++ < c.rounds)
                m_View->OpenSceneByName(LevelText(view.GetScene()->GetId() == LevelText("a") ? "b" : "a"), true);
        });
        m_View->OpenSceneByName(LevelText("a"), true);
        EXPECT_GE(opened, 1u);
        ASSERT_NE(m_View->GetCurrentScene(), nullptr);
        const std::string log = LogText();
        EXPECT_EQ(log.find("[game][1]: open scene '") != std::string::npos, c.refused) << log;
        if (c.refused)
        {
            EXPECT_NE(log.find("openings nest 16 deep, the scene events' scripts open scenes in a ring; this one is "
                               "refused"),
                      std::string::npos)
                << log;
        }
        // The ring's listener is removed first, so the next opening is a single one. That it is
        // told exactly once shows that the depth count went back down and that a refusal does not
        // block later openings.
        listener.reset();
        const std::string shown = m_View->GetCurrentScene()->GetId().c_str();
        size_t after = 0;
        game::Listener count;
        count.On(game::SceneOpenedEvent(), [&](const qe::CSceneView&) { ++after; });
        m_View->OpenSceneByName(LevelText(shown == "a" ? "b" : "a"), true);
        EXPECT_EQ(after, 1u);
        // The next Build replaces m_Description, from which this view's level was made, so the
        // view is dropped before that.
        m_View.reset();
    }
}

namespace
{
// The sample's demo level, scripts started, in a view of the game window's size: the hit analysis at the pointer
// finds each object the player can use.
TEST(QuestViewSampleTest, TheHitAnalysisAtThePointerFindsEachObjectOfTheDemoLevel)
{
    const std::filesystem::path game = std::filesystem::path(LK_TEST_DATA_DIR) / "../../data/sample";
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    const lk::fs::CPath oldFolder = files->GetWorkingFolder();
    // The sample's files are looked up from the working folder, so it is switched before the
    // registry scans for levels. The old folder is put back at the end for the tests that follow.
    ASSERT_TRUE(files->SetWorkingFolder(lk::fs::CPath::FromNarrow(game.string())));
    qe::CLevelRegistry::Create();
    qe::CLevelRegistry::GetInstance()->ScanLevels(false);
    std::unique_ptr<qe::CLevel> level =
        qe::CLevelRegistry::GetInstance()->LoadLevel(LevelText("demo"), nullptr, nullptr);
    ASSERT_TRUE(level && level->GetScript());
    // The level is moved into the view below. This plain pointer is kept to start its scripts
    // afterwards and to check that the view still holds the same level.
    qe::CLevel* shown = level.get();
    {
        // The view first, as the game window has it: the minigames the scripts make at their start join it.
        boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
        view->SetSize(1920.0f, 1080.0f);
        view->SetLevel(std::move(level));
        shown->StartScripts();
        const struct
        {
            const char* scene;
            lk::misc::IntVector at;
            const char* object;
            int32_t kind;
        } cases[] = {{"scene_a", {150, 200}, "door", qe::CScene::kHitNeedsNoItem},
                     {"scene_a", {1270, 400}, "exit_b", qe::CScene::kHitExit},
                     {"scene_b", {100, 420}, "exit_a", qe::CScene::kHitExit},
                     {"scene_b", {600, 520}, "chest", qe::CScene::kHitMinisceneExit}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.object);
            view->OpenSceneByName(LevelText(c.scene), true);
            ASSERT_EQ(shown, view->GetLevel());
            // Half a unit is added to aim at the middle of the point, because the result is cut to
            // whole pixels. At scale 1, a rounding error at 150 could give 149.999 and so pixel
            // 149, while 150.499 still gives 150.
            const lk::misc::FloatVector at =
                view->SceneToScreenF({static_cast<float>(c.at.x) + 0.5f, static_cast<float>(c.at.y) + 0.5f});
            const lk::misc::IntVector screen{static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
            // The view remembers the pointer from the mouse move and AnalysePointer works from
            // that place, so the move has to come first.
            view->OnMouseMove(screen, 0, lk::gui::CBaseWidget::kHitTestPass);
            qe::CScene* scene = view->AnalysePointer();
            ASSERT_NE(scene, nullptr);
            // GetHitResult fills this in through its parameter. It starts as null, so a miss shows
            // up as "none" in the comparison and is not dereferenced.
            qe::CSceneObject* object = nullptr;
            EXPECT_EQ(scene->GetHitResult(object), c.kind);
            EXPECT_EQ(object ? std::string(object->GetId().c_str()) : std::string("none"), c.object);
        }
    }
    // The inner block has ended by now, so the view and its level are gone before the registry
    // that loaded the level is destroyed.
    qe::CLevelRegistry::Destroy();
    lk::res::CResourceManager::DestroyInstance();
    ASSERT_TRUE(files->SetWorkingFolder(oldFolder));
}
} // namespace
