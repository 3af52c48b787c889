// Widgets bound to scene objects, in a game window whose quest view shows a small level: where the widget stands over
// its objects, how it carries, turns, hides and fades them, when it binds, what its alpha hit test hits; and the drag
// piece: following the pointer, sliding along its area's edge, the release placed, home or left, and the area grid
// at fractional and negative sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/misc/float_to_int.h"
#include "core/settings/settings.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/base/game_interfaces.h"
#include "game/scene/box_object.h"
#include "game/scene/fake_game_window.h"
#include "game/scene/minigame.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_object_drag_widget.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/motions.h"
#include "qe/actions/action.h"
#include "qe/area_object.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"

namespace
{
using lk::test::CFakeGameWindow;
using game::CLayoutWidget;
using game::CQuestView;
using game::CSceneObjectDragWidget;
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;
using qe::LevelText;
using Widget = game::CSceneObjectWidget<CLayoutWidget>;

// The pass a test hands to the mouse handlers: kHit for an event under the pointer, kBroadcast for
// one that reaches the widget although it happened outside it.
constexpr int kHit = CBaseWidget::kHitTestPass;
constexpr int kBroadcast = CBaseWidget::kBroadcastPass;

// The root of the play: the quest view is its child.

// An area whose size runs backwards, as a mirrored object's may.
class CMirroredArea : public qe::CAreaObject
{
public:
    using qe::CAreaObject::CAreaObject;
    // Negates both components and leaves the points alone, so the 20-unit "mirrored" square
    // reports (-20, -20). A grid sized from it has to take the magnitude: the last test expects 20
    // x 20 cells.
    FloatVector GetSize() const override
    {
        const FloatVector size = qe::CAreaObject::GetSize();
        return {-size.x, -size.y};
    }
};

// Writes one point element per corner in the order given, with the six decimals of std::to_string,
// so 610.5 becomes 610.500000. The extra text goes into the start tag unescaped and has to be
// complete attributes.
std::string Polygon(const char* id, const std::vector<FloatVector>& points, const char* extra = "")
{
    std::string xml = std::string("<area id=\"") + id + "\" " + extra + ">";
    for (const FloatVector& p : points)
        xml += "<point offset=\"" + std::to_string(p.x) + " " + std::to_string(p.y) + "\"/>";
    return xml + "</area>";
}

// A square about its centre.
std::string Square(const char* id, float cx, float cy, float side, const char* extra = "")
{
    // Half the side lies on either side of the centre: "frame" at 300 with side 400 runs from 100
    // to 500, and "tiny" at 605.25 with side 10.5 runs from 600 to 610.5.
    const float h = side / 2.0f;
    return Polygon(id, {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}}, extra);
}

// A parse failure is recorded together with the text but does not stop the test, and the settings
// are returned either way. Callers pass the first group on by pointer, so they keep the returned
// owner alive beside it.
std::unique_ptr<lk::core::CSettings> Template(const std::string& xml)
{
    auto settings = std::make_unique<lk::core::CSettings>();
    EXPECT_TRUE(settings->LoadXmlString(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml).c_str())) << xml;
    return settings;
}

class SceneObjectWidgetTest : public ::testing::Test
{
protected:
    // An ASSERT that fails here leaves SetUp at once; gtest then skips the test body but still
    // runs TearDown, which therefore has to cope with members that were not filled yet.
    void SetUp() override
    {
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        // Registered before the level is created, because the "mirrored" object names this type in
        // its ctype attribute.
        qe::RegisterSceneObjectType(LevelText("mirrored_area"),
                                    [](qe::CScene* scene) { return std::make_unique<CMirroredArea>(scene); });
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the description reads it. The two scene files below rely on the same
        // thing.
        std::ofstream(m_Dir / "level.xml")
            << decl << R"(<level id="l"><scenes><scene id="s"/><scene id="m"/></scenes></level>)";
        // Objects a and b stand 200 units apart on one line and u lies off it, so a mean that
        // wrongly counts u shows. Object c sits in group g and is reached as "g.c"; tri has its
        // right angle at (400, 400).
        const std::string objects =
            Square("a", 100, 100, 50) + Square("b", 300, 100, 50) + Square("u", 100, 300, 20) +
            R"(<group id="g" guid="g1">)" + Square("c", 500, 100, 40) + "</group>" +
            Polygon("tri", {{400, 400}, {500, 400}, {400, 500}}) + Square("frame", 300, 300, 400) +
            Square("spot", 420, 420, 40, R"(object_flags="2")") + Square("tiny", 605.25f, 505.25f, 10.5f) +
            Square("mirrored", 650, 550, 20, R"(ctype="mirrored_area")");
        std::ofstream(m_Dir / "s.xml") << decl << R"(<scene id="s" guid="a" flags="1" size="800 600"><objects>)"
                                       << objects << "</objects><scripts/></scene>";
        std::ofstream(m_Dir / "m.xml") << decl << R"(<scene id="m" guid="c" flags="2" size="200 100"><objects>)"
                                       << Square("x", 100, 50, 30) << "</objects><scripts/></scene>";
        m_Description = std::make_unique<qe::CLevelDescription>();
        ASSERT_TRUE(m_Description->LoadFromPath(lk::fs::CPath::FromNarrow(m_Dir / "level.xml")));
        lk::test::RegisterMinisceneTemplateTypes();
        // The quest view's template carries a miniscene widget, which the view needs to open scene
        // "m" as a close-up over "s".
        m_ViewTemplate = Template(R"(<quest_view_widget id="quest_view">)" + lk::test::MinisceneWidgetXml(800, 600) +
                                  "</quest_view_widget>");
        m_Window = new CFakeGameWindow();
        m_Window->SetSize(800.0f, 600.0f);
        m_View = new CQuestView();
        ASSERT_TRUE(m_View->LoadFromTemplate(m_ViewTemplate->GetFirstGroup(), nullptr));
        m_Window->AddChild(m_View);
        m_View->SetSize(800.0f, 600.0f);
        m_View->SetGameWindow(m_Window.get());
        m_Window->m_View = m_View.get();
        game::SetGameWindowInterface(m_Window.get());
        // The puzzle's layout, away from the corner so that parent coordinates show.
        m_Container = new CLayoutWidget();
        m_Container->SetPositionXY(40.0f, 20.0f);
        m_Container->SetSize(700.0f, 500.0f);
        m_Window->AddChild(m_Container);

        std::unique_ptr<qe::CLevel> level = m_Description->CreateLevel(nullptr, nullptr);
        ASSERT_NE(level, nullptr);
        // Ownership of the level passes to the view. The scene looked up afterwards is borrowed
        // from that level, so m_Scene holds good as long as the view keeps it.
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(LevelText("s"), true);
        m_Scene = m_View->GetLevel()->FindScene(LevelText("s"));
        ASSERT_NE(m_Scene, nullptr);
    }
    void TearDown() override
    {
        // The global interface is cleared first, while the window it points to still exists. The
        // widgets go before their container, the view with its level before the description the
        // level was created from, and the time system last.
        game::SetGameWindowInterface(nullptr);
        m_Widgets.clear();
        m_Container.reset();
        m_View.reset();
        m_Window.reset();
        m_Description.reset();
        lk::res::CResourceManager::DestroyInstance();
        lk::core::ResetTimeSystem();
    }
    qe::CSceneObject* Object(const char* id) const { return m_Scene->FindObject(LevelText(id)); }
    // Returns a copy, so a position taken before a move keeps the old value to compare with. The
    // id has to exist in scene "s", since the result of the lookup is dereferenced unchecked.
    FloatVector At(const char* id) const { return Object(id)->GetPosition(); }
    // A widget of the class for the scene, in the container, loaded from a node of the attributes.
    template <class W> boost::intrusive_ptr<W> Load(const std::string& attributes, qe::CScene* scene = nullptr)
    {
        // Without a scene argument the widget works on "s", which is already open, so its objects
        // can be bound during loading. It joins the container first, so its position is worked out
        // in the container's coordinates.
        boost::intrusive_ptr<W> widget(new W(scene ? scene : m_Scene));
        m_Container->AddChild(widget);
        // The settings stay in the fixture until it is destroyed. The vector holds owners, so its
        // growth moves pointers and not the settings a widget was loaded from.
        m_Templates.push_back(Template("<piece " + attributes + "/>"));
        EXPECT_TRUE(widget->LoadFromTemplate(m_Templates.back()->GetFirstGroup(), nullptr)) << attributes;
        // This reference keeps the widget alive when the caller drops the returned pointer, as the
        // test of the lookup by id does. A test that needs a widget to die must not create it
        // here.
        m_Widgets.push_back(widget);
        return widget;
    }
    void Frames(int count, int32_t ms = 100)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the tree is updated, so an effect sees the new time in the
            // same frame: Frames(2) at the default step brings it 200 ms further.
            qe::actions::GetActionsClock()->Advance(ms);
            m_Window->UpdateTree();
        }
    }
    FloatVector Screen(FloatVector scene) { return m_View->SceneToScreenF(scene); }
    // A widget-local point over the scene point.
    IntVector Local(const CBaseWidget& widget, FloatVector scene)
    {
        // Reads the widget's place at the moment of the call. A dragged piece moves under the
        // pointer, so the local point has to be worked out anew for every event; one kept from
        // before a move would name another scene point.
        const FloatVector s = Screen(scene);
        const FloatVector abs = widget.GetAbsolutePosition(false);
        return {static_cast<int32_t>(std::lround(s.x - abs.x)), static_cast<int32_t>(std::lround(s.y - abs.y))};
    }

    // No test in this fixture changes it, so the time system stands still; the fades advance
    // through the actions clock in Frames.
    double m_Now = 0.0;
    lk::test::TempDir m_Dir;
    std::unique_ptr<qe::CLevelDescription> m_Description;
    std::unique_ptr<lk::core::CSettings> m_ViewTemplate;
    std::vector<std::unique_ptr<lk::core::CSettings>> m_Templates;
    boost::intrusive_ptr<CFakeGameWindow> m_Window;
    boost::intrusive_ptr<CQuestView> m_View;
    boost::intrusive_ptr<CLayoutWidget> m_Container;
    std::vector<lk::gui::WidgetPtr> m_Widgets;
    // Borrowed from the level the view owns, and left dangling once TearDown has released the
    // view.
    qe::CScene* m_Scene = nullptr;
};

// The tolerance of a hundredth absorbs the float error of going from scene to screen and back, and
// is far below the one-unit steps the drag tests look at.
void ExpectNear(FloatVector actual, FloatVector expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

TEST_F(SceneObjectWidgetTest, StandsOverItsCheckedObjectsAndCarriesEveryObject)
{
    auto widget = Load<Widget>(R"(id="w" objects="a b" unchecked="u" center="false")");
    ASSERT_EQ(widget->GetBoundObjects().size(), 3u);
    // Both checked objects are 50 units square. A box around the two would be 250 wide, so this
    // also shows that the size is not their common extent.
    EXPECT_EQ(widget->GetSize(), (FloatVector{50.0f, 50.0f}));
    // The middle of the checked ones on the screen, less half the size, in the container's coordinates.
    const FloatVector middle = Screen({200.0f, 100.0f});
    // The unchecked u at (100, 300) has no say: counted in, it would pull the middle from (200,
    // 100) to about (166.7, 166.7). The last terms, 40 and 20, are the container's own position.
    ExpectNear(widget->GetPosition(), {middle.x - 25.0f - 40.0f, middle.y - 25.0f - 20.0f}, "position");

    const FloatVector a = At("a"), b = At("b"), u = At("u");
    const FloatVector p = widget->GetPosition();
    // Ten pixels on the screen turned into scene units, so the expected shift holds whatever scale
    // the view has.
    const FloatVector step = m_View->ScreenToSceneF({Screen(a).x + 10.0f, Screen(a).y});
    // No frame runs between this call and the checks: the objects have to be carried by the
    // position change itself.
    widget->SetPosition({p.x + 10.0f, p.y});
    const float dx = step.x - a.x;
    ExpectNear(At("a"), {a.x + dx, a.y}, "checked a");
    ExpectNear(At("b"), {b.x + dx, b.y}, "checked b");
    ExpectNear(At("u"), {u.x + dx, u.y}, "unchecked u");
    // The home positions stay where the objects were bound.
    ExpectNear(widget->GetBoundObjects()[0].m_Home, a, "home");
}

TEST_F(SceneObjectWidgetTest, BindsTheListedObjectsGroupChildrenOrItsOwnId)
{
    struct Case
    {
        const char* attributes;
        std::vector<const char*> bound;
        std::vector<bool> checked;
    };
    // Rows: a listed object with a group's child, the widget's own id when no list is given, an
    // unchecked list by itself, and names that fail at the object, at the child and at the group.
    // Unresolved names are dropped and the load still succeeds.
    const Case cases[] = {
        {R"(id="w" objects="a g.c")", {"a", "g.c"}, {true, true}},
        {R"(id="b")", {"b"}, {true}},
        {R"(id="w" unchecked="u")", {"u"}, {false}},
        {R"(id="w" objects="nothing g.none none.c")", {}, {}},
    };
    for (const Case& c : cases)
    {
        auto widget = Load<Widget>(c.attributes);
        const auto& bound = widget->GetBoundObjects();
        // Fatal, because the loop below indexes the expected lists by the bound count and would
        // run past a shorter one.
        ASSERT_EQ(bound.size(), c.bound.size()) << c.attributes;
        for (size_t i = 0; i < bound.size(); ++i)
        {
            EXPECT_EQ(bound[i].m_Object, Object(c.bound[i])) << c.attributes << " " << i;
            EXPECT_EQ(bound[i].m_Checked, c.checked[i]) << c.attributes << " " << i;
        }
    }
    // The first bound object is the one a puzzle asks a child widget for, whatever the widget's class.
    EXPECT_EQ(Load<Widget>(R"(id="first" objects="g.c a")")->GetFirstObject(), Object("g.c"));
    // The widgets of the table are still in the container and share ids such as "w", so the
    // lookups use ids of their own, "first" and "button".
    EXPECT_EQ(game::FindChildSceneObject(m_Container.get(), game::CMinigame::Name("first")), Object("g.c"));
    Load<game::CSceneObjectWidget<game::CUniversalButtonWidget>>(R"(id="button" objects="b")");
    EXPECT_EQ(game::FindChildSceneObject(m_Container.get(), game::CMinigame::Name("button")), Object("b"));
}

TEST_F(SceneObjectWidgetTest, HidesWithItsObjectsAndFadesThemInWithItsShowEffect)
{
    auto widget = Load<Widget>(R"(id="w" objects="a" unchecked="b" fade_in="400" fade_out="400")");
    widget->Hide();
    // 200 of the 400 ms have passed, so the alpha is strictly between its ends. Three more frames
    // make 500 ms, and the widget and both objects, the unchecked one too, carry the hidden flag.
    Frames(2);
    const float fading = Object("a")->GetAlpha();
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, 1.0f);
    Frames(3);
    EXPECT_TRUE(widget->IsHidden());
    EXPECT_TRUE(Object("a")->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_TRUE(Object("b")->HasFlag(qe::CSceneObject::kHidden));

    widget->Show();
    // Checked before a frame has run: the object has to be visible from the start of the fade, or
    // nothing of it would be seen.
    EXPECT_FALSE(Object("a")->HasFlag(qe::CSceneObject::kHidden));
    Frames(1);
    const float early = Object("b")->GetAlpha();
    // 300 of the 400 ms: brighter than after the first 100, but not yet full. The three frames
    // after that end the fade at 600 ms.
    Frames(2);
    EXPECT_GT(Object("b")->GetAlpha(), early);
    EXPECT_LT(Object("b")->GetAlpha(), 1.0f);
    Frames(3);
    EXPECT_TRUE(widget->GetEffects().empty());
    // Compared exactly, not nearly: the finished fade has to leave full alpha behind and not the
    // value of its last step.
    EXPECT_EQ(Object("a")->GetAlpha(), 1.0f);
    EXPECT_EQ(Object("b")->GetAlpha(), 1.0f);

    // A hidden widget binds its objects hidden.
    widget->AddFlags(CBaseWidget::kHidden);
    // Bound as unchecked on purpose: taking over the hidden state does not depend on the checked
    // flag.
    widget->AddObject(Object("u"), false);
    EXPECT_TRUE(Object("u")->HasFlag(qe::CSceneObject::kHidden));
}

TEST_F(SceneObjectWidgetTest, AnEffectOutlivingItsWidgetLeavesTheObjectsAlone)
{
    lk::gui::EffectPtr kept;
    {
        // Built by hand and not by Load, whose list would hold a reference and keep the widget
        // alive beyond this block.
        boost::intrusive_ptr<Widget> widget(new Widget(m_Scene));
        m_Container->AddChild(widget);
        widget->AddObject(Object("a"), true);
        widget->Show();
        kept = widget->GetEffects().front();
        Frames(1);
        // The container gives up its reference here and the local pointer goes at the closing
        // brace, so from then on just the kept effect is left. The frame after the removal runs
        // with the effect still held.
        m_Container->RemoveChild(widget);
        Frames(1);
    }
    // Set after the widget is gone, so a write by the effect on its way out would replace it. A
    // quarter is exact in binary, which allows the plain comparison.
    Object("a")->SetAlpha(0.25f);
    kept.reset();
    EXPECT_EQ(Object("a")->GetAlpha(), 0.25f);
}

TEST_F(SceneObjectWidgetTest, BindsWhenItsSceneOpensLaterAsAMiniscene)
{
    qe::CScene* mini = m_View->GetLevel()->FindScene(LevelText("m"));
    ASSERT_NE(mini, nullptr);
    auto widget = Load<Widget>(R"(id="w" objects="x")", mini);
    // The scene exists in the level but is not open, so there is no view to place the widget in
    // and nothing is bound yet. Opening it does the binding with no second load.
    EXPECT_TRUE(widget->GetBoundObjects().empty());
    EXPECT_EQ(widget->GetSceneView(), nullptr);
    m_View->OpenSceneByName(LevelText("m"), true);
    ASSERT_EQ(widget->GetBoundObjects().size(), 1u);
    EXPECT_EQ(widget->GetFirstObject(), mini->FindObject(LevelText("x")));
    EXPECT_EQ(widget->GetSceneView(), &m_View->GetSceneView(mini));
    // Closed, the view is forgotten; the binding stays.
    m_View->CloseMinisceneByName(LevelText("m"), true);
    EXPECT_EQ(widget->GetSceneView(), nullptr);
    EXPECT_EQ(widget->GetBoundObjects().size(), 1u);
}

TEST_F(SceneObjectWidgetTest, UseAlphaHitsOnlyThroughTheCheckedObjects)
{
    auto widget = Load<Widget>(R"(id="w" objects="tri" unchecked="b" center="false")");
    auto plain = Load<Widget>(R"(id="v" objects="tri" center="false" use_alpha="false")");
    // The long side of tri runs along x + y = 900. This point sums to 820 and lies inside; (478,
    // 478) sums to 956 and lies outside, though still within the box from 400 to 500.
    const IntVector inside = Local(*widget, {410.0f, 410.0f});
    // Inside the triangle's box, beyond its long side.
    const IntVector corner = Local(*widget, {478.0f, 478.0f});
    // The middle of the unchecked object: it is carried along but gives the pointer nothing to
    // hit.
    const IntVector overB = Local(*widget, At("b"));
    EXPECT_TRUE(widget->HitTest(inside));
    EXPECT_FALSE(widget->HitTest(corner));
    EXPECT_FALSE(widget->HitTest(overB));
    // With use_alpha off the same scene point hits, because the widget's rectangle alone decides.
    EXPECT_TRUE(plain->HitTest(Local(*plain, {478.0f, 478.0f})));
}

TEST_F(SceneObjectWidgetTest, AQuarterTurnTurnsTheObjectsAboutTheWidget)
{
    auto* centre = new lk::test::CBoxObject(m_Scene, {200.0f, 300.0f}, {40.0f, 40.0f});
    auto* arm = new lk::test::CBoxObject(m_Scene, {230.0f, 300.0f}, {10.0f, 10.0f});
    // The scene takes ownership here; the raw pointers stay usable for the checks because the
    // scene keeps the objects.
    m_Scene->InsertObjectOnTop(std::unique_ptr<qe::CSceneObject>(centre));
    m_Scene->InsertObjectOnTop(std::unique_ptr<qe::CSceneObject>(arm));
    m_Scene->ApplyObjectChanges();
    auto widget = Load<Widget>(R"(id="w" objects="" center="false")");
    widget->AddObject(centre, true);
    widget->AddObject(arm, false);
    const FloatVector size = widget->GetSize();
    // The size comes from the checked centre box alone, 40 x 40, so the pivot (20, 20) lies on
    // that box's middle. The arm's offset of (30, 0) turns into (0, 30), as the y axis points
    // down.
    widget->SetTransform(game::RotationAboutPoint(std::numbers::pi_v<float> / 2.0f, size.x / 2.0f, size.y / 2.0f));
    ExpectNear(centre->GetPosition(), {200.0f, 300.0f}, "centre");
    // Clockwise on the screen: right of the centre becomes below it.
    ExpectNear(arm->GetPosition(), {200.0f, 330.0f}, "arm");
    // The objects turn about themselves as well as about the pivot, so the picture keeps its shape
    // as a whole.
    EXPECT_NEAR(arm->GetAngle(), std::numbers::pi_v<float> / 2.0f, 1e-4f);
    EXPECT_NEAR(centre->GetAngle(), std::numbers::pi_v<float> / 2.0f, 1e-4f);
}

// The drag piece: a box of 20 at (200, 200) inside "frame" (100 to 500), its spot "spot" at (420, 420).
class DragWidgetTest : public SceneObjectWidgetTest
{
protected:
    // Adds a new box to the scene on each call and points m_Box at it; boxes of earlier calls stay
    // in the scene. The piece is bound at the given place, which becomes its home.
    boost::intrusive_ptr<CSceneObjectDragWidget> Piece(const std::string& attributes, FloatVector at = {200.0f, 200.0f})
    {
        m_Box = new lk::test::CBoxObject(m_Scene, at, {20.0f, 20.0f});
        m_Scene->InsertObjectOnTop(std::unique_ptr<qe::CSceneObject>(m_Box));
        m_Scene->ApplyObjectChanges();
        auto piece = Load<CSceneObjectDragWidget>(R"(id="p" objects="" center="false" )" + attributes);
        piece->AddObject(m_Box, true);
        // Both callbacks write into one list, so a test sees their order as well as whether they
        // came.
        piece->SetPlacedCallback([this] { m_Calls.emplace_back("placed"); });
        piece->SetReleasedCallback([this] { m_Calls.emplace_back("released"); });
        return piece;
    }
    // A press on the piece, moves to the scene points in turn, and a release there in the pass.
    void Drag(CSceneObjectDragWidget& piece, const std::vector<FloatVector>& path, int releasePass = kHit)
    {
        // The press lands on the middle of the box, so the pointer holds the piece where the piece
        // centres itself and the first move brings no jump.
        EXPECT_TRUE(piece.OnMouseDown(Local(piece, m_Box->GetPosition()), 0, 0, kHit));
        for (const FloatVector& to : path)
            EXPECT_TRUE(piece.OnMouseMove(Local(piece, to), 0, kHit));
        // Uses the last point of the path, so the path must not be empty. The pass applies to the
        // release alone; the press and the moves arrive in the hit pass.
        EXPECT_TRUE(piece.OnMouseUp(Local(piece, path.back()), 0, 0, releasePass));
    }

    // Owned by the scene; the latest box made by Piece.
    lk::test::CBoxObject* m_Box = nullptr;
    std::vector<std::string> m_Calls;
};

TEST_F(DragWidgetTest, WithoutAnAreaThePieceFollowsThePointerCentred)
{
    auto piece = Piece(R"(destination="spot")");
    // Without this the release would send the piece home, as the table test below checks.
    piece->SetStayWhereDropped(true);
    EXPECT_EQ(piece->m_EventMask, lk::gui::kEventMouseUp);
    ASSERT_TRUE(piece->OnMouseDown(Local(*piece, {200.0f, 200.0f}), 0, 0, kHit));
    EXPECT_TRUE(piece->IsDragging());
    // Raised above every object of the scene.
    for (const auto& object : m_Scene->GetObjects())
    {
        // The box itself is skipped, since its depth cannot be greater than its own.
        if (object.get() != m_Box)
        {
            EXPECT_GT(m_Box->GetZ(), object->GetZ());
        }
    }
    // Held while dragging, even far from its picture.
    EXPECT_TRUE(piece->HitTest({5000, 5000}));
    // The second point lies outside "frame", which no attribute names here, so nothing holds the
    // piece back.
    for (const FloatVector to : {FloatVector{250.0f, 210.0f}, FloatVector{700.0f, 40.0f}})
    {
        EXPECT_TRUE(piece->OnMouseMove(Local(*piece, to), 0, kHit));
        ExpectNear(m_Box->GetPosition(), to, "follows");
    }
    EXPECT_TRUE(piece->OnMouseUp(Local(*piece, {700.0f, 40.0f}), 0, 0, kHit));
    EXPECT_FALSE(piece->IsDragging());
    ExpectNear(m_Box->GetPosition(), {700.0f, 40.0f}, "left where dropped");
    // The spot covers 400 to 440 on both axes and the drop at (700, 40) misses it, so just the
    // release is told.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"released"}));
}

TEST_F(DragWidgetTest, BeyondTheAreaThePieceSlidesAlongTheEdgeAndHoldsThere)
{
    auto piece = Piece(R"(area="frame")");
    ASSERT_EQ(piece->GetArea(), Object("frame"));
    // One cell for each unit of the 400 x 400 frame.
    EXPECT_EQ(piece->GetAreaCache().size(), 400u * 400u);
    ASSERT_TRUE(piece->OnMouseDown(Local(*piece, {200.0f, 200.0f}), 0, 0, kHit));
    ASSERT_TRUE(piece->OnMouseMove(Local(*piece, {300.0f, 200.0f}), 0, kHit));
    ExpectNear(m_Box->GetPosition(), {300.0f, 200.0f}, "inside");
    // Above the frame: the box (half side 10) stops at its top edge, under the pointer's x.
    ASSERT_TRUE(piece->OnMouseMove(Local(*piece, {320.0f, 40.0f}), 0, kHit));
    const FloatVector edge = m_Box->GetPosition();
    EXPECT_NEAR(edge.x, 320.0f, 1.0f);
    // The frame's top at 100 plus half the box, 10. The tolerance of one unit allows for the
    // grid's whole cells.
    EXPECT_NEAR(edge.y, 110.0f, 1.0f);
    // Farther out it holds.
    ASSERT_TRUE(piece->OnMouseMove(Local(*piece, {320.0f, 10.0f}), 0, kHit));
    ExpectNear(m_Box->GetPosition(), edge, "holds");
    // Into the corner beyond the frame: along the edge to the allowed place nearest the pointer (the box is sampled
    // every 3 units, so its last samples reach the edge a little before its side does).
    ASSERT_TRUE(piece->OnMouseMove(Local(*piece, {600.0f, 30.0f}), 0, kHit));
    // The frame's right edge at 500 less half the box.
    EXPECT_NEAR(m_Box->GetPosition().x, 490.0f, 3.0f);
    EXPECT_NEAR(m_Box->GetPosition().y, 110.0f, 1.0f);
    // The first place is outside altogether. The second has its centre inside, but the box would
    // reach to 505, past the edge at 500: the whole box has to fit.
    for (const FloatVector candidate : {FloatVector{50.0f, 50.0f}, FloatVector{495.0f, 300.0f}})
        EXPECT_FALSE(piece->IsMoveAllowed(lk::misc::TruncateToInt(candidate)));
    EXPECT_TRUE(piece->IsMoveAllowed({300, 300}));
}

TEST_F(DragWidgetTest, OnlyAReleaseOverTheDestinationPlacesThePiece)
{
    struct Case
    {
        const char* name;
        bool blocked;
        FloatVector releaseAt;
        int pass;
        bool placed;
    };
    // The last row releases in the broadcast pass and is still placed: the place of the release
    // decides, not the pass. The blocked row shows that such a piece can be dragged but not
    // placed.
    const Case cases[] = {
        {"over the spot", false, {420.0f, 420.0f}, kHit, true},
        {"elsewhere", false, {300.0f, 300.0f}, kHit, false},
        {"blocked over the spot", true, {420.0f, 420.0f}, kHit, false},
        {"outside the widget, over the spot", false, {420.0f, 420.0f}, kBroadcast, true},
    };
    for (const Case& c : cases)
    {
        m_Calls.clear();
        qe::CSceneObject* spot = Object("spot");
        // Set afresh in every round, since a placed piece clears the spot's flags and would
        // otherwise leave the next row nothing to detect.
        spot->SetFlags(qe::CSceneObject::kHidden | qe::CSceneObject::kDisabled);
        auto piece = Piece(R"(destination="spot" area="frame")");
        piece->SetBlocked(c.blocked);
        Drag(*piece, {{300.0f, 300.0f}, c.releaseAt}, c.pass);
        EXPECT_FALSE(piece->IsDragging()) << c.name;
        EXPECT_EQ(piece->IsHidden(), c.placed) << c.name;
        EXPECT_EQ(m_Box->HasFlag(qe::CSceneObject::kHidden), c.placed) << c.name;
        EXPECT_EQ(spot->GetFlags() == 0, c.placed) << c.name;
        // The placed callback runs before the released one, and the latter comes in both outcomes.
        // A handler of the release can count on the placing being done.
        const std::vector<std::string> calls =
            c.placed ? std::vector<std::string>{"placed", "released"} : std::vector<std::string>{"released"};
        EXPECT_EQ(m_Calls, calls) << c.name;
        // Home again, centred on where its object was bound.
        ExpectNear(m_Box->GetPosition(), {200.0f, 200.0f}, c.name);
        // Takes the piece out before the next round adds another with the same id; the fixture's
        // list still holds it until TearDown.
        m_Container->RemoveChild(piece);
    }
}

TEST_F(DragWidgetTest, APressWithAHiddenObjectIsAPlainLayoutPress)
{
    auto piece = Piece(R"(area="frame")");
    // Hidden after the binding, so the press finds a bound object that cannot be seen. Its depth
    // must stay as it was, since raising it is part of starting a drag.
    m_Box->SetFlags(qe::CSceneObject::kHidden);
    const float z = m_Box->GetZ();
    EXPECT_FALSE(piece->OnMouseDown({5, 5}, 0, 0, kHit));
    EXPECT_FALSE(piece->IsDragging());
    EXPECT_EQ(m_Box->GetZ(), z);
    EXPECT_FALSE(piece->OnMouseMove({8, 5}, 0, kHit));
    // The release of a press that started nothing is the layout's.
    EXPECT_FALSE(piece->OnMouseUp({8, 5}, 0, 0, kBroadcast));
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(DragWidgetTest, FractionalAndMirroredAreasKeepEveryCellInsideTheGrid)
{
    struct Case
    {
        const char* area;
        FloatVector centre;
        size_t cells;
    };
    // The side of 10.5 is rounded up to 11 cells, and the reported -20 counts as 20.
    const Case cases[] = {{"tiny", {605.25f, 505.25f}, 11u * 11u}, {"mirrored", {650.0f, 550.0f}, 20u * 20u}};
    for (const Case& c : cases)
    {
        auto piece = Piece(std::string("area=\"") + c.area + "\"", c.centre);
        // Every place of the box and around it is asked for: none may fall outside the grid.
        m_Box->SetSize(2.0f, 2.0f);
        EXPECT_EQ(piece->GetAreaCache().size(), c.cells) << c.area;
        // Twelve units each way reach past both areas, whose half sides are 5.25 and 10. The
        // answers are dropped: the calls are here to ask for cells on and beyond every border.
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx)
                static_cast<void>(piece->IsMoveAllowed(
                    {static_cast<int32_t>(c.centre.x) + dx, static_cast<int32_t>(c.centre.y) + dy}));
        // The fraction is cut, so 605.25 asks for 605, still inside the area with the 2-unit box.
        // Piece's box of 20 could not fit into "tiny" at all.
        EXPECT_TRUE(piece->IsMoveAllowed(lk::misc::TruncateToInt(c.centre))) << c.area;
        EXPECT_FALSE(piece->IsMoveAllowed({static_cast<int32_t>(c.centre.x) + 30, static_cast<int32_t>(c.centre.y)}))
            << c.area;
        // The search from a refused pointer stays inside the grid too.
        ASSERT_TRUE(piece->OnMouseDown(Local(*piece, c.centre), 0, 0, kHit));
        // Forty units out on both axes is refused for either area, which starts the search for an
        // allowed place; the move is consumed all the same.
        EXPECT_TRUE(piece->OnMouseMove(Local(*piece, {c.centre.x + 40.0f, c.centre.y + 40.0f}), 0, kHit));
        EXPECT_TRUE(piece->OnMouseUp(Local(*piece, c.centre), 0, 0, kHit));
        m_Container->RemoveChild(piece);
    }
}
} // namespace
