// Scene play around the quest view: the road of a click with and without a held item, hovers, drags and their
// releases, the camera glide, the frozen state, the held object and its picture, and the events that reach the
// level's scripts. A small level shows what the scripts see: each external event block under test unblocks an
// auto action that hides a marker object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/signal_hub.h"
#include "game/frontend/window_buttons.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/scene/active_object.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/layout.h"
#include "game/widgets/slide_widget.h"
#include "game/widgets/widget_events.h"
#include "gui/cursor_manager.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_types.h"
#include "gui/widgets/image_widget.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"

namespace
{
using lk::test::CFakeGameWindow;
using game::CActiveObject;
using game::CQuestView;
using lk::gui::CBaseWidget;
using lk::misc::IntVector;
using qe::LevelText;

// The pass a test hands to the view: a click acts in the hit pass, while the held object's picture
// follows moves in the broadcast pass.
constexpr int kHit = CBaseWidget::kHitTestPass;
constexpr int kBroadcast = CBaseWidget::kBroadcastPass;


// Fails the test without stopping it when the text does not parse, and shows that text. The caller
// holds the settings for as long as it uses the group taken from them.
std::unique_ptr<lk::core::CSettings> Template(const std::string& xml)
{
    auto settings = std::make_unique<lk::core::CSettings>();
    EXPECT_TRUE(settings->LoadXmlString(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml).c_str())) << xml;
    return settings;
}

// A rectangle from two opposite corners, written round its outline: top left, top right, bottom
// right, bottom left for x0 < x1 and y0 < y1. Another order of the points would cross the sides.
std::string Area(const char* id, int x0, int y0, int x1, int y1)
{
    const auto p = [](int x, int y) {
        return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    return std::string("<area id=\"") + id + "\">" + p(x0, y0) + p(x1, y0) + p(x1, y1) + p(x0, y1) + "</area>";
}

// An external event block of the pairs that unblocks an auto action hiding the marker.
std::string Reaction(const std::string& guid, const std::string& marker,
                     const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::string arguments;
    // The pairs go into one block together, so a reaction can be as narrow as its test needs:
    // "slid_out" names the event, the type and the widget.
    for (const auto& [key, value] : pairs)
        arguments += "<argument key=\"" + key + "\" value=\"" + value + "\"/>";
    // The two blocks are tied by guid: for "1" the event block is "e1" and the action "f1" has
    // "e1" as its unblocking input. The number must differ between reactions, or two actions would
    // wait for the same input.
    return "<external_event_block guid=\"e" + guid + "\" id=\"on_" + marker + "\"><arguments>" + arguments +
           "</arguments></external_event_block><auto_action_block guid=\"f" + guid + "\" id=\"mark_" + marker +
           "\"><unblock_inputs><input guid=\"e" + guid + "\"/></unblock_inputs><commands><hide object=\"" + marker +
           "\"/></commands></auto_action_block>";
}

// The order here is the order in which Reactions reports, so expected lists follow it and not the
// order of events. A new marker needs a Reaction in SetUp to hide it.
const char* const kMarkers[] = {"selected", "deselected", "pressed", "skiped", "taken", "shown", "slid_out", "slid_in"};

class ScenePlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The held object has to exist before a test calls Held, which dereferences it unchecked.
        m_Window.m_Active = new CActiveObject();
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        // Moves the time off zero and ticks once, so the time system has run a frame before the
        // view is built.
        Step(20);
        // The cursor manager is a singleton shared by the tests, so it is reset here and again in
        // TearDown.
        lk::gui::CCursorManager::Instance().Reset();
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::ofstream(m_Dir / "level.xml")
            << decl << R"(<level id="l"><scenes><scene id="s"/><scene id="w"/><scene id="m"/></scenes></level>)";
        // The areas are spaced apart, which leaves free ground between them: (450, 300), the empty
        // point of the tests, is in none of them.
        std::string objects = Area("door", 100, 100, 200, 200) + Area("lock", 300, 100, 400, 200) +
                              Area("gem", 500, 400, 550, 450) + Area("key", 600, 400, 650, 450) +
                              R"(<image id="picture" image_id="none" offset="700 500" size="64 64" color="-1"/>)";
        // The markers stand in a row along the bottom, 5 units wide and 10 apart, so "taken" with
        // index 4 spans 40 to 45. They keep clear of the points the tests click.
        for (int i = 0; i < static_cast<int>(std::size(kMarkers)); ++i)
            objects += Area(kMarkers[i], 10 * i, 580, 10 * i + 5, 590);
        // Opening the door hides the key and using the gem on the lock hides the lock, so a test
        // can tell from the hidden object which script ran.
        const std::string scripts =
            R"(<action_block guid="a1" id="open_door" object="door" active_object="">)"
            R"(<correct_commands><hide object="key"/></correct_commands></action_block>)"
            R"(<action_block guid="a2" id="use_lock" object="lock" active_object="s/gem">)"
            R"(<correct_commands><hide object="lock"/></correct_commands></action_block>)" +
            Reaction("1", "selected", {{"event", "selected"}, {"item", "s/gem"}}) +
            Reaction("2", "deselected", {{"event", "deselected"}, {"item", "s/gem"}}) +
            Reaction("3", "pressed", {{"event", "pressed"}, {"widget", "bell"}}) +
            Reaction("4", "skiped", {{"event", "skiped"}, {"step", "all"}}) +
            Reaction("5", "taken", {{"event", "taken"}, {"type", "hog"}, {"item", "s/key"}}) +
            Reaction("6", "shown", {{"event", "shown"}, {"widget", "panel"}}) +
            Reaction("7", "slid_out", {{"event", "shown"}, {"type", "slide"}, {"widget", "drawer"}}) +
            Reaction("8", "slid_in", {{"event", "hidden"}, {"type", "slide"}, {"widget", "drawer"}});
        std::ofstream(m_Dir / "s.xml") << decl << R"(<scene id="s" guid="a" flags="1" size="800 600"><objects>)"
                                       << objects << "</objects><scripts>" << scripts << "</scripts></scene>";
        // Twice as wide as the view.
        std::ofstream(m_Dir / "w.xml") << decl
                                       << R"(<scene id="w" guid="b" size="1600 600"><objects/><scripts/></scene>)";
        std::ofstream(m_Dir / "m.xml")
            << decl << R"(<scene id="m" guid="c" flags="2" size="200 100"><objects/><scripts/></scene>)";
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));
        lk::test::RegisterMinisceneTemplateTypes();
        m_Template = Template(R"(<quest_view_widget id="quest_view">)" + lk::test::MinisceneWidgetXml(800, 600) +
                              "</quest_view_widget>");
        m_View = new CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_Template->GetFirstGroup(), nullptr));
        m_View->SetSize(800.0f, 600.0f);
        // The window is a member and the view gets its plain address; TearDown releases the view
        // before the window goes with the fixture.
        m_View->SetGameWindow(&m_Window);
    }
    void TearDown() override
    {
        // The view goes first and takes the level with it, before the description that level came
        // from. The selected profile is global and would otherwise carry over into the next test.
        m_View.reset();
        m_Description.reset();
        game::CProfileManager::GetInstance().SelectProfile(nullptr);
        lk::res::CResourceManager::DestroyInstance();
        lk::gui::CCursorManager::Instance().Reset();
        lk::core::ResetTimeSystem();
    }
    // Time moves through this method alone. The clock reads m_Now when the system ticks, so the
    // addition has to come first.
    void Step(double ms)
    {
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
    }
    // The level taken by the view, its scripts running, the scene of the id open.
    void Play(const char* scene = "s")
    {
        // A new level on each call, so a test may play several times and starts with the markers
        // visible again.
        std::unique_ptr<qe::CLevel> level = m_Description->CreateLevel(nullptr, nullptr);
        ASSERT_NE(level, nullptr);
        // The scripts start before the view takes the level, because the view may post an event
        // while taking it, such as the one about skipped steps, and the blocks have to be
        // listening by then.
        level->StartScripts();
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(LevelText(scene), true);
    }
    // Looks in scene "s" whichever scene is open. It needs a level, so it can be called after Play
    // but not before.
    qe::CSceneObject* Object(const char* id) const
    {
        return m_View->GetLevel()->FindObjectByPath(std::string("s/") + id);
    }
    bool Hidden(const char* id) const { return Object(id)->HasFlag(qe::CSceneObject::kHidden); }
    // The markers the scripts have hidden, after the level's frames.
    std::vector<std::string> Reactions()
    {
        // An event has to pass from the event block to the action it unblocks and then to the hide
        // command, so several updates are run before looking.
        for (int frame = 0; frame < 3; ++frame)
            m_View->GetLevel()->Update();
        std::vector<std::string> hidden;
        // Nothing shows a marker again, so the list gathers what has happened since Play, and a
        // second event of the same kind leaves no new trace.
        for (const char* marker : kMarkers)
            if (Hidden(marker))
                hidden.emplace_back(marker);
        return hidden;
    }
    bool Click(IntVector point, int pass = kHit)
    {
        // The press's answer is ignored; whether the click was consumed is what the release
        // returns.
        static_cast<void>(m_View->OnMouseDown(point, 0, 0, pass));
        return m_View->OnMouseUp(point, 0, 0, pass);
    }
    CActiveObject& Held() { return *m_Window.m_Active; }

    double m_Now = 0.0;
    lk::test::TempDir m_Dir;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    std::unique_ptr<lk::core::CSettings> m_Template;
    CFakeGameWindow m_Window;
    boost::intrusive_ptr<CQuestView> m_View;
};

using Names = std::vector<std::string>;

TEST_F(ScenePlayTest, AClickGoesToTheSceneWithTheHeldItemOrDropsIt)
{
    Play();
    int remarks = 0;
    // Connected under this fixture as the key and disconnected below, because the hub outlives the
    // test while the handler refers to a local counter.
    game::CSignalHub::GetInstance().m_HeldItemUsed.Connect(this, [&](qe::CSceneObject&) { ++remarks; });
    const IntVector door{150, 150}, lock{350, 150}, empty{450, 300};
    // The two rows that run a script come last, since their effects stay: the door's script hides
    // the key that earlier rows hold, and the lock's hides the lock they click. A new row should
    // go before them.
    const struct
    {
        const char* name;
        bool busy;
        int pass;
        const char* held;
        IntVector at;
        bool consumed;
        int remarks;
        bool stillHeld;
        const char* hides;
    } cases[] = {
        {"a busy script lets the click fall through", true, kHit, nullptr, door, false, 0, false, nullptr},
        {"the broadcast pass does not click", false, kBroadcast, nullptr, door, false, 0, false, nullptr},
        {"nothing held, empty scenery: the layout's answer", false, kHit, nullptr, empty, false, 0, false, nullptr},
        {"an item held over empty scenery drops without a remark", false, kHit, "gem", empty, true, 0, false, nullptr},
        {"an object that wants another item: a remark, and the item drops", false, kHit, "key", lock, true, 1, false,
         nullptr},
        {"busy with an item held: it stays on the cursor", true, kHit, "key", lock, false, 0, true, nullptr},
        {"nothing held on the door", false, kHit, nullptr, door, true, 0, false, "key"},
        {"the matching item on the lock: the script decides what becomes of it", false, kHit, "gem", lock, true, 0,
         true, "lock"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Window.m_Busy = c.busy;
        // A null held name selects nothing, which gives the row an empty hand.
        Held().Select(c.held ? Object(c.held) : nullptr);
        remarks = 0;
        EXPECT_EQ(Click(c.at, c.pass), c.consumed);
        EXPECT_EQ(remarks, c.remarks);
        EXPECT_EQ(Held().GetSelected() != nullptr, c.stillHeld);
        // Empties the hand after the check, so that an item still held in this row does not reach
        // the next one.
        Held().Deselect();
        // Runs the level's frames for the commands the click has started; the list itself is not
        // needed here.
        Reactions();
        if (c.hides)
        {
            EXPECT_TRUE(Hidden(c.hides));
        }
    }
    game::CSignalHub::GetInstance().DisconnectAll(this);

    // Clickable, the layout takes the click nothing else took.
    std::unique_ptr<lk::core::CSettings> clickable = Template(R"(<quest_view_widget clickable="true"/>)");
    // Loaded into the same view, which keeps its level. The same click on empty ground with an
    // empty hand was not consumed in the table above; now it is.
    ASSERT_TRUE(m_View->LoadFromTemplate(clickable->GetFirstGroup(), nullptr));
    m_Window.m_Busy = false;
    EXPECT_TRUE(Click(empty));
}

TEST_F(ScenePlayTest, AHoverOverAScriptedObjectIsConsumed)
{
    Play();
    EXPECT_TRUE(m_View->OnMouseMove({150, 150}, 0, kHit));
    qe::CSceneObject* hit = nullptr;
    // Asks for the result the move left in the scene; the object found comes back through the
    // reference.
    EXPECT_EQ(m_View->GetCurrentScene()->GetHitResult(hit), qe::CScene::kHitNeedsNoItem);
    m_Window.m_Busy = true;
    EXPECT_TRUE(m_View->OnMouseMove({150, 150}, 0, kHit)) << "a busy game window does not stop hovering";
    EXPECT_FALSE(m_View->OnMouseMove({450, 300}, 0, kHit));
    // With an item held the analysis knows it.
    Held().Select(Object("key"));
    EXPECT_TRUE(m_View->OnMouseMove({350, 150}, 0, kHit));
    // The lock wants the gem and the key is held, so the scene names the object and still reports
    // a mismatch. The window is still busy here, which does not matter to a hover.
    EXPECT_EQ(m_View->GetCurrentScene()->GetHitResult(hit), qe::CScene::kHitNeedsOtherItem);
    EXPECT_EQ(hit, Object("lock"));
}

TEST_F(ScenePlayTest, ADragPansAWideSceneAndItsReleaseIsNoClick)
{
    Play("w");
    int scrolled = 0;
    game::CSignalHub::GetInstance().GetSceneScrolledSignal().Connect(this, [&](qe::CSceneView&) { ++scrolled; });
    // A reference, so the checks below read the camera's present place without fetching it again.
    const lk::misc::CViewController& camera = m_View->GetMainSceneView().GetCamera();
    // The scene is 1600 wide and the view 800, so the middle is 800. The camera can go from 400 to
    // 1200 before an edge of the scene would enter the view.
    EXPECT_FLOAT_EQ(camera.m_Pan.m_X, 800.0f) << "centred";
    bool clicked = false;
    // The view's release event stands for a click here: it does not fire for a release that ends a
    // drag.
    m_View->m_MouseUpEvent.AddHandler([&](IntVector) { clicked = true; });

    // A still press clicks.
    EXPECT_TRUE(m_View->OnDragGesture({400, 300}, 0.0f, 1, kHit));
    // The gesture has begun but not moved, so the release counts as a click. In the calls of this
    // test phase 1 begins a gesture, 2 moves it and 3 ends it.
    m_View->OnMouseUp({400, 300}, 0, 0, kHit);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(m_View->OnDragGesture({400, 300}, 0.0f, 3, kHit));

    // The scene follows the pointer: a move to the right shows more of the left.
    clicked = false;
    EXPECT_TRUE(m_View->OnDragGesture({400, 300}, 0.0f, 1, kHit));
    // The pointer goes 100 to the left, so the camera goes 100 to the right: 800 + 100 = 900.
    EXPECT_TRUE(m_View->OnDragGesture({300, 300}, 1.0f, 2, kHit));
    EXPECT_FLOAT_EQ(camera.m_Pan.m_X, 900.0f);
    EXPECT_EQ(scrolled, 1);
    // Measured from the last point and not from the start of the drag: 400 to the right takes 900
    // down to 500.
    EXPECT_TRUE(m_View->OnDragGesture({700, 300}, 1.0f, 2, kHit));
    EXPECT_FLOAT_EQ(camera.m_Pan.m_X, 500.0f);
    // Another 700 to the left gives 500 + 700 = 1200, just the limit.
    EXPECT_TRUE(m_View->OnDragGesture({0, 300}, 1.0f, 2, kHit));
    EXPECT_FLOAT_EQ(camera.m_Pan.m_X, 1200.0f) << "the scene keeps covering the view";
    EXPECT_TRUE(m_View->OnDragGesture({0, 300}, 1.0f, 2, kHit));
    // Three moves changed the pan, to 900, 500 and 1200; the fourth repeated the pointer's place.
    EXPECT_EQ(scrolled, 3) << "no signal when the camera stays";
    // The release is consumed even though it does not click, so nothing beneath the view takes it
    // for one.
    EXPECT_TRUE(m_View->OnMouseUp({0, 300}, 0, 0, kHit));
    EXPECT_FALSE(clicked) << "the release ends the drag";
    EXPECT_TRUE(m_View->OnDragGesture({0, 300}, 0.0f, 3, kHit));
    m_View->OnMouseUp({0, 300}, 0, 0, kHit);
    EXPECT_TRUE(clicked) << "the next release clicks";

    // A move without a began phase only starts the drag.
    EXPECT_FALSE(m_View->OnDragGesture({500, 300}, 1.0f, 2, kHit));
    // The move before gave the reference point of 500; from there 100 to the right takes 1200 down
    // to 1100.
    EXPECT_TRUE(m_View->OnDragGesture({600, 300}, 1.0f, 2, kHit));
    EXPECT_FLOAT_EQ(camera.m_Pan.m_X, 1100.0f);
    m_View->OnDragGesture({400, 300}, 0.0f, 0, kHit);

    // Over a miniscene drags are consumed and pan nothing; so are zoom gestures.
    m_View->OpenSceneByName(LevelText("m"), true);
    EXPECT_TRUE(m_View->OnDragGesture({400, 300}, 0.0f, 1, kHit));
    EXPECT_TRUE(m_View->OnDragGesture({300, 300}, 1.0f, 2, kHit));
    EXPECT_TRUE(m_View->OnGestureBit2000({300, 300}, 2.0f, 2, 2, kHit));
    // The pan from before the miniscene opened: the main scene under it was not touched by the
    // drag or the zoom.
    EXPECT_FLOAT_EQ(camera.m_Pan.m_X, 1100.0f);
    game::CSignalHub::GetInstance().DisconnectAll(this);
}

TEST_F(ScenePlayTest, AZoomGestureSwallowsTheNextTwoReleasesAndKeepsTheScale)
{
    Play("w");
    const lk::misc::CViewController& camera = m_View->GetMainSceneView().GetCamera();
    EXPECT_TRUE(m_View->OnGestureBit2000({400, 300}, 2.0f, 2, 2, kHit));
    // The gesture asks for a factor of 2 and is consumed, but equal limits leave the scale no room
    // to change.
    EXPECT_FLOAT_EQ(camera.m_Scale.m_X, 1.0f) << "the scale limits are equal";
    bool clicked = false;
    m_View->m_MouseUpEvent.AddHandler([&](IntVector) { clicked = true; });
    EXPECT_TRUE(m_View->OnMouseUp({400, 300}, 0, 0, kHit));
    // The second swallowed release. The count then runs out and the third one clicks; a view that
    // dropped just one would fail here.
    EXPECT_TRUE(m_View->OnMouseUp({400, 300}, 0, 0, kHit));
    EXPECT_FALSE(clicked);
    m_View->OnMouseUp({400, 300}, 0, 0, kHit);
    EXPECT_TRUE(clicked);
}

// A close button placed in the quest view closes its top miniscene, as Escape would close a window.
TEST_F(ScenePlayTest, ACloseButtonInTheViewClosesItsMiniscene)
{
    Play("s");
    m_View->OpenSceneByName(LevelText("m"), true);
    game::CMinisceneWidget* miniscenes = m_View->GetMinisceneWidget();
    ASSERT_NE(miniscenes, nullptr);
    ASSERT_EQ(miniscenes->GetSceneWidgets().size(), 1u);
    // The type has to be registered before its creator is looked up, since at() throws for a
    // missing name.
    game::RegisterCloseButtonType();
    const lk::gui::WidgetPtr made = lk::gui::GetWidgetCreators().at("close_button")();
    m_View->AddChild(made);
    // Pressed directly, without a mouse event, so the test covers what the button does and not how
    // it is hit. The cast to a reference throws if the creator made something other than a button.
    dynamic_cast<lk::gui::CButtonWidget&>(*made).OnPressed();
    // The close-up shrinks away, then it is gone.
    for (int frame = 0; frame < 200 && !miniscenes->GetSceneWidgets().empty(); ++frame)
    {
        Step(16);
        m_View->UpdateTree();
    }
    EXPECT_TRUE(miniscenes->GetSceneWidgets().empty());
    EXPECT_EQ(m_View->GetCurrentScene()->GetId(), LevelText("s"));
}

TEST_F(ScenePlayTest, MoveViewToScrollsEachFrameUntilArrival)
{
    Play("w");
    int scrolled = 0;
    game::CSignalHub::GetInstance().GetSceneScrolledSignal().Connect(this, [&](qe::CSceneView&) { ++scrolled; });
    // The rightmost place the camera may take in this scene, so the glide covers 400 units from
    // the centre.
    m_View->MoveViewTo({1200.0f, 300.0f});
    EXPECT_TRUE(m_View->IsCameraMoving());
    // The drag is consumed, yet it must not pan, or it would work against the glide.
    EXPECT_TRUE(m_View->OnDragGesture({400, 300}, 0.0f, 1, kHit)) << "drags wait for the glide";
    int frames = 0;
    while (m_View->IsCameraMoving() && frames < 2000)
    {
        Step(16);
        // Updates the view directly, once per clock step, so that the frame count and the number
        // of signals can be compared.
        m_View->OnUpdate();
        ++frames;
    }
    EXPECT_FALSE(m_View->IsCameraMoving());
    EXPECT_GT(frames, 1);
    // With n frames there are n - 1 signals: the last frame finds the camera arrived and ends the
    // glide without a move to tell of.
    EXPECT_EQ(scrolled, frames - 1) << "every frame but the one of arrival";
    // The glide may stop within two units of its target.
    EXPECT_NEAR(m_View->GetMainSceneView().GetCamera().m_Pan.m_X, 1200.0f, 2.0f);
    m_View->OnUpdate();
    EXPECT_EQ(scrolled, frames - 1);

    // Over a miniscene nothing glides; a glide cut short by a scene change does not hold the drags off.
    m_View->OpenSceneByName(LevelText("m"), true);
    m_View->MoveViewTo({400.0f, 300.0f});
    EXPECT_FALSE(m_View->IsCameraMoving());
    m_View->CloseAllMiniscenes(true, false);
    // Back in the wide scene the same request is accepted. It is left unfinished: the scene
    // changes before the view has had one update.
    m_View->MoveViewTo({400.0f, 300.0f});
    Step(16);
    m_View->OpenSceneByName(LevelText("s"), true);
    Step(16);
    // The update after the change has to drop the old glide; left running, it would hold off drags
    // in a scene that it does not belong to.
    m_View->OnUpdate();
    EXPECT_FALSE(m_View->IsCameraMoving());
    game::CSignalHub::GetInstance().DisconnectAll(this);
}

TEST_F(ScenePlayTest, TheInGameMenuAndTheRewardFreezeTheView)
{
    // The widgets are not added to the view or a window, so the view can learn of them just
    // through their events and ids.
    const auto layout = [](const char* id) {
        boost::intrusive_ptr<game::CLayoutWidget> widget(new game::CLayoutWidget(lk::String<char, 88>(id), 0, 0u));
        return widget;
    };
    const auto instantly = [](game::CLayoutWidget& widget, bool show) {
        game::GUIEffectPtr effect = show ? widget.CreateDefaultShowEffect() : widget.CreateDefaultCloseEffect();
        // With no duration the show or close is done within the call, so the flags can be checked
        // without running a frame.
        effect->m_Duration = 0.0f;
        if (show)
            widget.Show(effect);
        else
            widget.Close(effect);
    };
    // Keeps just the bits that belong to the freeze, so other flags of the view do not disturb the
    // comparison.
    const auto frozen = [this] { return m_View->GetFlags() & CQuestView::kFrozenFlags; };
    auto menu = layout("ingame_menu");
    auto reward = layout("hog_reward");
    auto other = layout("other");
    // The control: a widget with another id is shown and freezes nothing.
    instantly(*other, true);
    EXPECT_EQ(frozen(), 0u);
    instantly(*menu, true);
    EXPECT_EQ(frozen(), 0x62u);
    instantly(*menu, false);
    EXPECT_EQ(frozen(), 0u);
    instantly(*reward, true);
    EXPECT_EQ(frozen(), 0x62u);
    // Shown over the reward, which is still open. The freeze is one shared state and not a count
    // of its causes, so a single close lifts it.
    instantly(*menu, true);
    instantly(*menu, false);
    EXPECT_EQ(frozen(), 0u) << "closing the menu also ends the reward's freeze";
}

TEST_F(ScenePlayTest, TheScriptsHearTheHeldItemWidgetsAndTheProfile)
{
    boost::intrusive_ptr<game::CLayoutWidget> bell(new game::CLayoutWidget(lk::String<char, 88>("bell"), 0, 0u));
    // Fires the event under the widget's id, without a click; the script's reaction matches on
    // that name, "bell".
    const auto press = [&] { game::WidgetEvents::Pressed().FireWithName(bell, bell->GetId()); };
    game::CProfileManager& profiles = game::CProfileManager::GetInstance();
    auto profile = std::make_shared<game::CProfile>();
    game::ProfileOptions options = profile->GetOptions();
    // The options are a copy, so a change takes effect in the profile when they are set back.
    options.m_Difficulty = 1;
    profile->SetOptions(options);
    profiles.SelectProfile(profile);
    // Announces the change by hand, since setting the options does not by itself reach the
    // scripts; the test depends on the two being separate steps.
    const auto modified = [&] { game::kProfileModifiedPath.Get().Fire(profile.get()); };

    // Before the first level nothing is posted, and nothing is kept for later.
    press();
    modified();
    Play();
    EXPECT_EQ(Reactions(), Names{}) << "difficulty 1 keeps the steps, also when the level is taken";

    // The whole path "s/gem" is what the reaction compares, which the object supplies itself.
    Held().Select(Object("gem"));
    EXPECT_EQ(Reactions(), Names{"selected"});
    Held().Select(Object("gem"));
    EXPECT_EQ(Reactions(), (Names{"selected", "deselected"})) << "selected twice: dropped, then held again";
    // Any widget, in the view or not; a found object of a hidden-object scene.
    press();
    // The taking is fired for the key without a click in the scene. The reaction also asks for the
    // type "hog", which the view has to add to the event.
    game::SceneObjectTakenEvent().FireWithName(Object("key"), Object("key")->GetPath());
    modified();
    EXPECT_EQ(Reactions(), (Names{"selected", "deselected", "pressed", "taken"}));
    options.m_Difficulty = 2;
    profile->SetOptions(options);
    EXPECT_EQ(Reactions(), (Names{"selected", "deselected", "pressed", "taken"})) << "told at the next change";
    modified();
    boost::intrusive_ptr<game::CLayoutWidget> panel(new game::CLayoutWidget(lk::String<char, 88>("panel"), 0, 0u));
    game::GUIEffectPtr show = panel->CreateDefaultShowEffect();
    show->m_Duration = 0.0f;
    // Shown with a zero duration, so the shown event has been fired by the time the level is
    // updated.
    panel->Show(show);
    // "skiped" stands before "taken" though it came after it: the list follows the markers' order.
    EXPECT_EQ(Reactions(), (Names{"selected", "deselected", "pressed", "skiped", "taken", "shown"}));
}

// A slide panel's moves reach the scripts as slide events of its id.
TEST_F(ScenePlayTest, TheScriptsHearASlidePanelComeOutAndGoBack)
{
    boost::intrusive_ptr<game::CSlideWidget> drawer(new game::CSlideWidget());
    drawer->SetId(lk::String<char, 88>("drawer"));
    // Takes the event by reference, so one helper serves both directions and names the drawer as
    // the source each time.
    const auto fire = [&](game::SlideEvents& event) { event.FireWithName(drawer.get(), drawer->GetId()); };
    fire(game::SlideShownEvent());
    Play();
    EXPECT_EQ(Reactions(), Names{}) << "nothing before the level is kept for it";
    fire(game::SlideShownEvent());
    // Both this reaction and "shown" wait for a shown event. The widget named differs, so the
    // panel's marker stays visible here.
    EXPECT_EQ(Reactions(), Names{"slid_out"});
    fire(game::SlideHiddenEvent());
    EXPECT_EQ(Reactions(), (Names{"slid_out", "slid_in"}));
}

// A level taken is told that the steps are skipped on difficulties other than 1; without a profile it is not.
TEST_F(ScenePlayTest, TheStepsSkippedEventComesWithTheLevelOnOtherDifficulties)
{
    // A difficulty of -1 stands for no profile and leads to a null selection below. Together with
    // 1 it expects no event, while 2 and 3 do.
    const struct
    {
        int difficulty;
        Names reactions;
    } cases[] = {{-1, {}}, {1, {}}, {2, {"skiped"}}, {3, {"skiped"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        std::shared_ptr<game::CProfile> profile;
        if (c.difficulty >= 0)
        {
            profile = std::make_shared<game::CProfile>();
            game::ProfileOptions options = profile->GetOptions();
            options.m_Difficulty = static_cast<uint16_t>(c.difficulty);
            profile->SetOptions(options);
        }
        game::CProfileManager::GetInstance().SelectProfile(profile);
        // Each round takes a new level, so the markers start visible and a reaction cannot be left
        // over from the row before.
        Play();
        EXPECT_EQ(Reactions(), c.reactions);
    }
}

namespace
{
// Adds to the scene a held object with a real picture widget, under a parent set off from the
// origin, and textures whose sizes the test decides.
class ActiveObjectTest : public ScenePlayTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it creates the held object that is taken from the window below.
        ScenePlayTest::SetUp();
        // Registered before the template is loaded, which has to create an image_widget by its
        // type name.
        lk::gui::RegisterEngineWidgetTypes();
        lk::graphics::CTexture::SetProvider(&m_Pictures);
        // One picture is smaller than the template's box of 64 x 64 and the other wider, for the
        // two ways the picture is sized.
        m_Pictures.Add("small", 40, 40);
        m_Pictures.Add("wide", 100, 40);
        // Set at (-32, -32) with a size of 64, the box is centred on the widget's own origin,
        // which is what follows the pointer.
        m_ActiveTemplate =
            Template(R"(<active_object id="active_object"><image_widget id="cursor" hidden="true" x="-32" y="-32")"
                     R"( width="64" height="64"/></active_object>)");
        m_Parent = new lk::gui::CWidget();
        // The offset of 500 makes the parent's coordinates differ from the screen's: a pointer at
        // (300, 550) is (300, 50) in the parent.
        m_Parent->SetPositionXY(0.0f, 500.0f);
        m_Parent->SetSize(800.0f, 100.0f);
        // The same object the window holds, so selecting through either reaches the one hand.
        m_Active = m_Window.m_Active;
        m_Parent->AddChild(m_Active);
        ASSERT_TRUE(m_Active->LoadFromTemplate(m_ActiveTemplate->GetFirstGroup(), nullptr));
        ASSERT_NE(m_Active->GetPicture(), nullptr);
    }
    void TearDown() override
    {
        m_Parent.reset();
        m_Active.reset();
        ScenePlayTest::TearDown();
        // Cleared after the base's TearDown has destroyed the resource manager, and before the
        // fixture takes m_Pictures, which the provider points to, with it.
        lk::graphics::CTexture::SetProvider(nullptr);
    }
    // An image object of the scene showing the picture.
    qe::CImageObject* Image(const char* picture)
    {
        // Needs the level from Play. The object is shared, so a later call changes the picture of
        // the one already held.
        auto* object = dynamic_cast<qe::CImageObject*>(m_View->GetLevel()->FindObjectByPath("s/picture"));
        EXPECT_NE(object, nullptr);
        EXPECT_TRUE(object->SetImageId(LevelText(picture)));
        return object;
    }

    lk::test::CImageSizes m_Pictures;
    std::unique_ptr<lk::core::CSettings> m_ActiveTemplate;
    lk::gui::WidgetPtr m_Parent;
    boost::intrusive_ptr<CActiveObject> m_Active;
};
} // namespace

TEST_F(ActiveObjectTest, ThePictureTakesTheBoxOrItsOwnSizeAndFollowsThePointer)
{
    Play();
    lk::gui::CCursorManager& cursor = lk::gui::CCursorManager::Instance();
    // Set before anything is selected: the picture must appear at the pointer at once, without
    // waiting for a move.
    cursor.SetPosition({300, 550});
    lk::gui::CImageWidget& picture = *m_Active->GetPicture();
    EXPECT_TRUE(picture.IsHidden());
    // The 40 x 40 picture fits the box and the widget keeps 64 x 64; the one 100 wide does not
    // fit, and the widget takes its 100 x 40.
    const struct
    {
        const char* picture;
        lk::misc::FloatVector size;
    } cases[] = {{"small", {64.0f, 64.0f}}, {"wide", {100.0f, 40.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.picture);
        m_Active->Select(Image(c.picture));
        EXPECT_EQ(picture.GetSize(), c.size);
        EXPECT_FALSE(picture.IsHidden());
        EXPECT_EQ(m_Active->GetPosition(), (lk::misc::FloatVector{300.0f, 50.0f})) << "the pointer in the parent";
    }
    EXPECT_STREQ(m_Active->GetSelectedName().c_str(), "s/picture");
    // Moves that other widgets take still move the picture, in the broadcast pass, and are never taken.
    EXPECT_FALSE(m_Active->OnMouseMove(m_Active->ToLocalPoint({120, 30}), 0, kBroadcast));
    EXPECT_EQ(m_Active->GetPosition(), (lk::misc::FloatVector{120.0f, 30.0f}));
    // The same move in the hit pass is ignored, so a pointer event that arrives in both passes
    // moves the picture once.
    EXPECT_FALSE(m_Active->OnMouseMove(m_Active->ToLocalPoint({10, 10}), 0, kHit));
    EXPECT_EQ(m_Active->GetPosition(), (lk::misc::FloatVector{120.0f, 30.0f})) << "only the broadcast pass";

    // Using the item up hides its object in the scene, hides the picture and empties the hand, so
    // the second call has nothing to use and returns false.
    EXPECT_TRUE(m_Active->UseHeld());
    EXPECT_TRUE(m_View->GetLevel()->FindObjectByPath("s/picture")->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_TRUE(picture.IsHidden());
    EXPECT_STREQ(m_Active->GetSelectedName().c_str(), "");
    EXPECT_FALSE(m_Active->UseHeld());
    EXPECT_FALSE(m_Active->OnMouseMove(m_Active->ToLocalPoint({200, 30}), 0, kBroadcast));
    EXPECT_EQ(m_Active->GetPosition(), (lk::misc::FloatVector{120.0f, 30.0f})) << "nothing held: it stays";
}

TEST_F(ActiveObjectTest, DroppingFiresOnlyForAHeldObjectAndAClosingMinisceneDropsIt)
{
    Play();
    std::vector<std::string> journal;
    // Declared after the journal and so destroyed before it, which keeps the handlers from
    // outliving the list they write to.
    game::Listener listener;
    listener.On(game::kSceneObjectSelectedPath.Get(),
                [&](qe::CSceneObject* o) { journal.push_back(std::string("selected ") + o->GetPath().c_str()); });
    // Subscribed for the one path "s/gem", while the selection above is heard for whichever object
    // is taken.
    listener.On(game::kSceneObjectDeselectedPath.Get().Get(LevelText("s/gem")),
                [&](qe::CSceneObject* o) { journal.push_back(std::string("deselected ") + o->GetPath().c_str()); });
    m_Active->Deselect();
    EXPECT_TRUE(journal.empty()) << "nothing held, nothing told";
    m_Active->Select(Object("gem"));
    m_Active->Select(Object("gem"));
    // Selecting the held object again is a full change of hands: it is let go and taken anew, with
    // both events in that order.
    EXPECT_EQ(journal, (Names{"selected s/gem", "deselected s/gem", "selected s/gem"}));
    EXPECT_TRUE(m_Active->GetPicture()->IsHidden()) << "an area has no picture";
    journal.clear();
    m_View->OpenSceneByName(LevelText("m"), true);
    // Opening the miniscene leaves the item in the hand, so it can be used inside the close-up;
    // closing it is what drops the item.
    EXPECT_TRUE(journal.empty());
    m_View->CloseCurrentScene(true);
    EXPECT_EQ(journal, Names{"deselected s/gem"});
    EXPECT_EQ(m_Active->GetSelected(), nullptr);
}
} // namespace
