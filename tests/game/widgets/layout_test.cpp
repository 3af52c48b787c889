// The game layout base: its template keys, the transitions Show, Hide and Close with their events and flags, the
// clickable rule of input, stretching with the parent, its own actions, overlay drawing and the widget type.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/widgets/layout.h"
#include "game/widgets/motions.h"
#include "gui/widget_types.h"
#include "gui/widgets/gui_draw_fixture.h"
#include "qe/actions/action.h"

using game::CLayoutWidget;
using game::GUIEffectPtr;
using lk::gui::CBaseWidget;
using lk::misc::IntVector;

namespace
{
using Layout = boost::intrusive_ptr<CLayoutWidget>;

// Builds layout widgets from small XML templates and checks their keys, transitions, input,
// stretching, actions and overlay drawing. Template parses the attributes, and Load hands them to
// a new layout and hooks its events, its own and the global ones of its id, to a single journal,
// so tests can compare the order of both kinds as one list. Frames moves the clock and then
// updates the tree, which is how a transition with a length reaches its end. Tests that need a
// parent add the layout to a plain widget and update from there.
std::unique_ptr<lk::core::CSettings> Template(const std::string& attributes)
{
    auto settings = std::make_unique<lk::core::CSettings>();
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<layout_widget id=\"w\" " + attributes + "/>";
    EXPECT_TRUE(settings->LoadXmlString(document.c_str()));
    return settings;
}

// An action that never ends by itself and notes a stop handler call.
class CEndlessAction : public qe::actions::CAction
{
public:
    explicit CEndlessAction(bool* stopHandled) : m_StopHandled(stopHandled) { SetDuration(qe::actions::kNoEnd); }
    // Lets a test tell a silent stop from one that runs the handler.
    void OnStop() override { *m_StopHandled = true; }
    void OnFinish() override {}

private:
    // Points at a variable of the test, which must outlive the action.
    bool* m_StopHandled;
};

// The clock is shared between tests, so it is reset once the base fixture stands and again before
// that is torn down.
class LayoutTest : public lk::test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        lk::test::RecordingDeviceTest::SetUp();
        lk::core::ResetTimeSystem();
    }
    void TearDown() override
    {
        lk::core::ResetTimeSystem();
        lk::test::RecordingDeviceTest::TearDown();
    }
    // A layout loaded from a template of the attributes; its events noted in m_Journal.
    Layout Load(const std::string& attributes, bool expectOk = true)
    {
        // Kept for the whole test, since a layout still gives out its template node after loading.
        m_Templates.push_back(Template(attributes));
        Layout layout(new CLayoutWidget());
        // A false result is expected where a key is bad; the layout is returned all the same, so
        // its values can be checked.
        EXPECT_EQ(layout->LoadFromTemplate(m_Templates.back()->GetFirstGroup(), nullptr), expectOk) << attributes;
        // Only after loading, because the global events are looked up by the id that the template
        // sets.
        Note(*layout);
        return layout;
    }
    void Note(CLayoutWidget& layout)
    {
        const std::pair<game::Event<>*, const char*> own[] = {
            {&layout.m_ShowingEvent, "showing"}, {&layout.m_ShownEvent, "shown"},
            {&layout.m_HidingEvent, "hiding"},   {&layout.m_HiddenEvent, "hidden"},
            {&layout.m_ClosingEvent, "closing"}, {&layout.m_ClosedEvent, "closed"}};
        // Each handler carries its own copy of the name, as it runs long after this table is gone.
        for (const auto& [event, name] : own)
            m_Listener.On(*event, [this, name = std::string(name)] { m_Journal.push_back(name); });
        const std::pair<game::CEvents<game::WidgetRef>*, const char*> global[] = {
            {&game::WidgetEvents::Showing(), "showing"}, {&game::WidgetEvents::Shown(), "shown"},
            {&game::WidgetEvents::Hiding(), "hiding"},   {&game::WidgetEvents::Hidden(), "hidden"},
            {&game::WidgetEvents::Closing(), "closing"}, {&game::WidgetEvents::Closed(), "closed"}};
        // Those of the widget's id only.
        for (const auto& [event, name] : global)
            m_Listener.On(event->Get(layout.GetId()), [this, name = std::string(name)](game::WidgetRef widget) {
                // The id is read from the widget passed along, so the entry "global shown w" also
                // proves that the right widget was sent.
                m_Journal.push_back(std::string("global ") + name + " " + widget->GetId().c_str());
            });
    }
    // Frames of the clock "qe_actions", each followed by an update of the tree.
    static void Frames(CBaseWidget& root, int count, int32_t ms = 100)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves first, so after n frames of 100 ms the tree has been updated at n *
            // 100.
            qe::actions::GetActionsClock()->Advance(ms);
            root.UpdateTree();
        }
    }

    std::vector<std::unique_ptr<lk::core::CSettings>> m_Templates;
    std::vector<std::string> m_Journal;
    // Declared last and so destroyed first, before the journal its handlers write to.
    game::Listener m_Listener;
};
} // namespace

TEST_F(LayoutTest, TemplateKeys)
{
    // Attributes and the values they must leave. An empty fade_in is 0, a left out one 600. Keys
    // stand on their own: with "40" and "3.5" the load fails as a whole, yet 40 is taken and
    // fade_out stays at 600. A leading space, as in " 5", is enough to refuse a number.
    struct Case
    {
        const char* attributes;
        bool ok;
        int32_t fadeIn;
        int32_t fadeOut;
        bool clickable;
        bool overlay;
        bool stretch;
    };
    const Case cases[] = {
        {"", true, 600, 600, false, false, false},
        {"fade_in=\"\" fade_out=\"250\" clickable=\"true\" overlay=\"true\" stretch=\"true\"", true, 0, 250, true, true,
         true},
        // Only the exact text "true" counts.
        {"clickable=\"True\" overlay=\"1\" stretch=\"yes\"", true, 600, 600, false, false, false},
        // Not a number in its whole length: logged, the value stays.
        {"fade_in=\"12ms\" fade_out=\" 5\"", false, 600, 600, false, false, false},
        {"fade_in=\"40\" fade_out=\"3.5\"", false, 40, 600, false, false, false},
    };
    for (const Case& c : cases)
    {
        const Layout layout = Load(c.attributes, c.ok);
        EXPECT_EQ(layout->GetFadeIn(), c.fadeIn) << c.attributes;
        EXPECT_EQ(layout->GetFadeOut(), c.fadeOut) << c.attributes;
        EXPECT_EQ(layout->IsClickable(), c.clickable) << c.attributes;
        EXPECT_EQ(layout->IsOverlay(), c.overlay) << c.attributes;
        EXPECT_EQ(layout->IsStretch(), c.stretch) << c.attributes;
        // Holds for the failed loads too.
        EXPECT_NE(layout->GetTemplateNode(), nullptr);
    }
    EXPECT_EQ(CountInLog("\"fade_in\" is not a number: '12ms'"), 1u);
    EXPECT_EQ(CountInLog("\"fade_out\" is not a number: '3.5'"), 1u);
}

TEST_F(LayoutTest, AngleTurnsAboutTheCentreAndALoadWithoutItTakesTheTurnBack)
{
    Layout layout = Load("width=\"100\" height=\"50\"");
    ASSERT_EQ(layout->GetSize(), (lk::misc::FloatVector{100.0f, 50.0f}));
    m_Templates.push_back(Template("width=\"100\" height=\"50\" angle=\"90\""));
    EXPECT_TRUE(layout->LoadFromTemplate(m_Templates.back()->GetFirstGroup(), nullptr));
    // 90 degrees are pi / 2, about (50, 25), the middle of 100 x 50.
    EXPECT_EQ(layout->GetTransform(), game::RotationAboutPoint(std::numbers::pi_v<float> / 2.0f, 50.0f, 25.0f));
    m_Templates.push_back(Template("width=\"100\" height=\"50\""));
    EXPECT_TRUE(layout->LoadFromTemplate(m_Templates.back()->GetFirstGroup(), nullptr));
    EXPECT_EQ(layout->GetTransform(), lk::misc::Matrix3x3());

    m_Templates.push_back(Template("width=\"100\" height=\"50\" angle=\"right\""));
    // A turn is set beforehand, so that the check below shows it taken away and not merely never
    // set.
    layout->SetTransform(game::RotationAboutPoint(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(layout->LoadFromTemplate(m_Templates.back()->GetFirstGroup(), nullptr));
    EXPECT_EQ(layout->GetTransform(), lk::misc::Matrix3x3()) << "a bad angle is no turn";
    EXPECT_EQ(CountInLog("\"angle\" is not a number: 'right'"), 1u);
}

TEST_F(LayoutTest, EmptyFadeInShowsAtOnceWithBothEventsBeforeShowReturns)
{
    Layout layout = Load("fade_in=\"\"");
    // Hidden beforehand, so that Show has a flag to clear.
    layout->AddFlags(CBaseWidget::kHidden);
    layout->Show();
    // No frame has run: with a fade of 0 the whole transition happens inside Show, the layout's
    // own event ahead of the global one each time.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"showing", "global showing w", "shown", "global shown w"}));
    EXPECT_EQ(layout->GetFlags() & (CBaseWidget::kHidden | CBaseWidget::kDisabled), 0u);
    // The effect has ended but stays in the list until an update, so front() has something to
    // return.
    EXPECT_TRUE(layout->GetEffects().front()->IsFinished());
}

TEST_F(LayoutTest, TransitionsDisableTheWidgetAndAnnounceTheirEnd)
{
    Layout layout = Load("fade_out=\"300\"");
    layout->AddFlags(CBaseWidget::kHidden);
    int callbacks = 0;
    GUIEffectPtr effect = layout->CreateDefaultShowEffect();
    // A callback the caller puts on the effect must survive Show, which also needs to learn of the
    // end; it runs before the shown events.
    effect->m_FinishCallback = [&] {
        ++callbacks;
        m_Journal.push_back("own callback");
    };
    layout->Show(effect);
    EXPECT_EQ(layout->GetFlags(), CBaseWidget::kDisabled) << "visible at once, no input while it grows in";
    // 500 of the default 600 ms, so only the start has been announced; the sixth frame ends it.
    Frames(*layout, 5);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"showing", "global showing w"}));
    Frames(*layout, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(m_Journal,
              (std::vector<std::string>{"showing", "global showing w", "own callback", "shown", "global shown w"}));
    EXPECT_EQ(layout->GetFlags(), 0u);

    // Hide keeps the widget disabled after its end; Close also closes it.
    m_Journal.clear();
    layout->Hide();
    EXPECT_EQ(layout->GetFlags(), CBaseWidget::kDisabled);
    // Three frames of 100 ms match the fade_out of 300 exactly.
    Frames(*layout, 3);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"hiding", "global hiding w", "hidden", "global hidden w"}));
    EXPECT_EQ(layout->GetFlags(), CBaseWidget::kDisabled | CBaseWidget::kHidden);

    m_Journal.clear();
    lk::gui::CWidget parent;
    parent.AddChild(layout);
    // The layout is already hidden here, and closing still runs its full length with both pairs of
    // events.
    layout->Close();
    Frames(parent, 3);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"closing", "global closing w", "closed", "global closed w"}));
    EXPECT_TRUE(layout->IsClosed());
    // The third frame closed the layout; it takes one more update for the parent to drop it.
    parent.UpdateTree();
    EXPECT_TRUE(parent.GetChildren().empty()) << "the parent lets a closed child go";
}

TEST_F(LayoutTest, ShowDuringHideCutsTheHideShort)
{
    Layout layout = Load("");
    layout->Hide();
    Frames(*layout, 2);
    layout->Show();
    // 200 + 1000 ms go past the end the hide would have had at 600 and past the end of the show,
    // so a hide still running would have left a "hidden" in the journal.
    Frames(*layout, 10);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"hiding", "global hiding w", "showing", "global showing w", "shown",
                                                   "global shown w"}));
    // Neither hidden nor disabled: nothing of the hide is applied after the show.
    EXPECT_EQ(layout->GetFlags(), 0u);
    EXPECT_EQ(layout->GetEffects().size(), 0u);
}

TEST_F(LayoutTest, DefaultCloseEffectIsTheMostDerivedShowEffectReversed)
{
    class CGrowingLayout : public CLayoutWidget
    {
    public:
        // Only the show effect is overridden; the close effect must pick it up through the virtual
        // call.
        GUIEffectPtr CreateDefaultShowEffect() override { return new game::CWindowAppearEffect(); }
    };
    const Layout plain = Load("fade_in=\"100\" fade_out=\"200\"");
    const GUIEffectPtr show = plain->CreateDefaultShowEffect();
    const GUIEffectPtr close = plain->CreateDefaultCloseEffect();
    EXPECT_EQ(show->m_Duration, 100.0f);
    // The close effect takes its length from fade_out, not from the show effect it is made from.
    EXPECT_EQ(close->m_Duration, 200.0f);
    EXPECT_EQ(show->m_AlphaStart, 0.0f);
    EXPECT_EQ(close->m_AlphaStart, 1.0f);
    EXPECT_EQ(close->m_AlphaEnd, 0.0f);
    // target gives null unless the stored function has exactly this type, so the type must match
    // the signature of the ease. Reversing turns the quadratic out into the quadratic in.
    EXPECT_EQ(*show->m_Easing.target<float (*)(float, float)>(), &game::EaseQuadOut);
    EXPECT_EQ(*close->m_Easing.target<float (*)(float, float)>(), &game::EaseQuadIn);

    const Layout growing(new CGrowingLayout());
    const GUIEffectPtr shrink = growing->CreateDefaultCloseEffect();
    EXPECT_NE(dynamic_cast<game::CWindowAppearEffect*>(shrink.get()), nullptr);
    EXPECT_EQ(shrink->m_ScaleStart, 1.0f);
    EXPECT_EQ(shrink->m_ScaleEnd, 0.0f);
    EXPECT_EQ(shrink->m_ShadeStart, 0.7f);
    // This layout was never loaded, so 600 is the default fade_out.
    EXPECT_EQ(shrink->m_Duration, 600.0f);
}

TEST_F(LayoutTest, ClickableLayoutTakesWhatItsWidgetLeaves)
{
    for (const bool clickable : {false, true})
    {
        Layout layout = Load(clickable ? "clickable=\"true\"" : "");
        layout->SetSize(100, 50);
        std::vector<std::string> points;
        m_Listener.On(layout->m_MouseDownEvent,
                      [&](IntVector p) { points.push_back(std::to_string(p.x) + "," + std::to_string(p.y)); });
        // In the hit test pass the return value says whether the press was taken, which only a
        // clickable layout does.
        EXPECT_EQ(layout->OnMouseDown({3, 4}, 0, 0, CBaseWidget::kHitTestPass), clickable);
        EXPECT_FALSE(layout->OnMouseDown({3, 4}, 0, 0, CBaseWidget::kBroadcastPass));
        // Two entries: the event is raised in both passes, whether or not the layout is clickable
        // or takes the press.
        EXPECT_EQ(points, (std::vector<std::string>{"3,4", "3,4"}));
        EXPECT_EQ(layout->OnMouseUp({3, 4}, 0, 0, CBaseWidget::kHitTestPass), clickable);
        EXPECT_EQ(layout->OnDragGesture({3, 4}, 1.0f, 1, CBaseWidget::kHitTestPass), clickable);
        EXPECT_FALSE(layout->OnGestureBit200({3, 4}, CBaseWidget::kBroadcastPass));
        // Moves: in the broadcast pass too, but only over the widget.
        EXPECT_EQ(layout->OnMouseMove({3, 4}, 0, CBaseWidget::kBroadcastPass), clickable);
        // x = 300 lies outside the width of 100, so even a clickable layout leaves the move alone.
        EXPECT_FALSE(layout->OnMouseMove({300, 4}, 0, CBaseWidget::kBroadcastPass));
    }
}

TEST_F(LayoutTest, StretchedLayoutFollowsItsParentUntilClosed)
{
    lk::gui::CWidget parent;
    parent.SetSize(800, 600);
    // The empty fade_out makes Close end at once, so the test needs no frames.
    Layout layout = Load("stretch=\"true\" fade_out=\"\"");
    layout->SetSize(10, 10);
    EXPECT_EQ(layout->GetSize(), (lk::misc::FloatVector{10.0f, 10.0f})) << "without a parent the size stays";
    parent.AddChild(layout);
    EXPECT_EQ(layout->GetSize(), (lk::misc::FloatVector{800.0f, 600.0f}));
    // With a parent present a size of its own is overruled by the parent's.
    layout->SetSize(20, 20);
    EXPECT_EQ(layout->GetSize(), (lk::misc::FloatVector{800.0f, 600.0f}));
    parent.SetSize(1024, 768);
    EXPECT_EQ(layout->GetSize(), (lk::misc::FloatVector{1024.0f, 768.0f}));
    layout->Close();
    ASSERT_TRUE(layout->IsClosed());
    parent.SetSize(300, 200);
    layout->SetFlags(0); // to read the size it kept
    EXPECT_EQ(layout->GetSize(), (lk::misc::FloatVector{1024.0f, 768.0f})) << "a closed layout no longer follows";
}

TEST_F(LayoutTest, ActionsRunInTheUpdateAndClearingTheParentStopsThemSilently)
{
    lk::gui::CWidget parent;
    Layout layout = Load("");
    parent.AddChild(layout);
    bool stopHandled = false;
    // The test holds its own reference, so the action can still be asked after the layout has let
    // it go.
    const qe::actions::ActionPtr action(new CEndlessAction(&stopHandled));
    layout->GetActions().Add(action.get());
    parent.UpdateTree();
    EXPECT_EQ(layout->GetActions().GetActiveCount(), 1u);
    layout->ClearParent();
    EXPECT_TRUE(action->IsStopped());
    EXPECT_EQ(layout->GetActions().GetActiveCount(), 0u);
    // One more update, in case the stop handler were only put off until then.
    layout->UpdateTree();
    EXPECT_FALSE(stopHandled);
}

TEST(LayoutWidgetType, RegisteredAsLayoutWidget)
{
    game::RegisterLayoutWidgetType();
    const lk::gui::WidgetPtr widget = lk::gui::CreateWidget(lk::String<char, 88>("layout_widget"));
    // A null result covers both a name that is not registered and a widget of another type.
    EXPECT_NE(dynamic_cast<CLayoutWidget*>(widget.get()), nullptr);
}

namespace
{
// Notes whether clipping was off while it drew.
class CClipNotingWidget : public lk::gui::CWidget
{
public:
    explicit CClipNotingWidget(std::vector<bool>* notes) : m_Notes(notes) {}
    // Reads the flag at the moment the child draws, as it is switched back before RenderTree
    // returns.
    void Draw(lk::graphics::CRenderer& renderer) override { m_Notes->push_back(renderer.m_NoClip); }

private:
    std::vector<bool>* m_Notes;
};

// Adds nothing to the drawing fixture; it only gives the test a suite of its own.
class LayoutDrawTest : public lk::test::WidgetDrawTest
{
};
} // namespace

TEST_F(LayoutDrawTest, OverlayDrawsItsChildrenWithoutClipping)
{
    std::vector<bool> notes;
    for (const char* overlay : {"false", "true"})
    {
        auto settings = Template(std::string("overlay=\"") + overlay + "\"");
        Layout layout(new CLayoutWidget());
        ASSERT_TRUE(layout->LoadFromTemplate(settings->GetFirstGroup(), nullptr));
        layout->SetSize(50, 50);
        layout->AddChild(new CClipNotingWidget(&notes));
        RecordFrame([&] { layout->RenderTree(m_Renderer); });
        // The renderer is shared by both rounds, so a flag left on would spoil the drawing that
        // follows.
        EXPECT_FALSE(m_Renderer.m_NoClip) << "switched back after the drawing";
    }
    // One note for each round: clipping stays on under a plain layout and is off under an overlay.
    // The length also shows that the child was drawn once each time.
    EXPECT_EQ(notes, (std::vector<bool>{false, true}));
}
