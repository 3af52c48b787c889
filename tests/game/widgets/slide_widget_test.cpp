// The slide widget on a hand-moved clock: hidden on attaching and on every parent resize, the timing of slides and
// their reversal, the template keys and their odd defaults, immediate slides, and the three companions (rise area,
// slide lock, rise button) steering the nearest slide widget above them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/widgets/slide_widget.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/widget_events.h"
#include "gui/layout_box.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"

using game::CSlideWidget;
using lk::misc::FloatVector;

namespace
{
using Slide = boost::intrusive_ptr<CSlideWidget>;

// A rise area over the top strip, a lock inside it; hidden, only the strip stays on the 800 x 600 window.
const char* const kCompanions = R"(
    <rise_area id="area" width="400" height="20" abs_pos="true"/>
    <slide_lock id="lock" x="300" y="0" width="20" height="20" abs_pos="true">
        <switch_widget id="states" abs_pos="true">
            <box_widget id="uncheck" width="20" height="20"/>
            <box_widget id="check" width="20" height="20"/>
        </switch_widget>
    </slide_lock>
    <rise_button id="toggle" x="0" y="50" width="20" height="20" abs_pos="true"/>)";

// Fixture for one panel at a time: Load builds it from template text, the test attaches it to
// m_Window, Frame moves the clock by milliseconds, and the subscriptions made in Note turn what
// the panel fires into short strings. A test reads those strings with Events, so it can check both
// that an event came and that nothing else did.
class SlideWidgetTest : public lk::test::WidgetInputTest
{
protected:
    // The widget types go in before any Load, because the children in kCompanions are created from
    // their element names.
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterSwitchWidgetType();
        game::RegisterRiseAreaType();
        game::RegisterRiseButtonType();
        game::RegisterSlideLockType();
        Note();
    }

    // A panel at (10, 300) of 400 x 100 with the keys given; its slide events noted in m_Events.
    Slide Load(const std::string& keys, const std::string& children = "", bool expectOk = true)
    {
        // The vector holds pointers, so a second Load may grow it without moving the earlier
        // documents; the context whose address the panel was given stays where it is until the
        // test ends.
        m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>(
            R"(<panel id="panel" x="10" y="300" width="400" height="100" )" + keys + ">" + children + "</panel>",
            "<T/>"));
        Slide slide(new CSlideWidget());
        // An expectation and not an assertion: a panel whose keys were refused is still returned,
        // and the bad-number cases go on to slide it.
        EXPECT_EQ(slide->LoadFromTemplate(m_Docs.back()->Element(), &m_Docs.back()->context), expectOk) << keys;
        return slide;
    }
    void Note()
    {
        // Each event is heard twice, through the general subscription and through the one under
        // the id "panel". One finished slide therefore leaves two entries, and their order in the
        // list is the order of delivery.
        m_Listener.On(game::SlideShownEvent(), [this](CSlideWidget*) { m_Events.push_back("shown"); });
        m_Listener.On(game::SlideShownEvent().Get(lk::String<char, 88>("panel")),
                      [this](CSlideWidget*) { m_Events.push_back("panel shown"); });
        m_Listener.On(game::SlideHiddenEvent(), [this](CSlideWidget*) { m_Events.push_back("hidden"); });
        m_Listener.On(game::SlideHiddenEvent().Get(lk::String<char, 88>("panel")),
                      [this](CSlideWidget*) { m_Events.push_back("panel hidden"); });
    }
    // Reading empties the list, so each call gives only what came since the one before. A call
    // whose result is dropped just clears the notices of the setup.
    std::string Events()
    {
        std::string text;
        for (const std::string& event : m_Events)
            text += (text.empty() ? "" : ", ") + event;
        m_Events.clear();
        return text;
    }

    std::vector<std::unique_ptr<lk::test::TemplateDocs>> m_Docs;
    std::vector<std::string> m_Events;
    // Declared after m_Events and so destroyed before it: the list its callbacks write to outlives
    // them.
    game::Listener m_Listener;
};

const char* const kFull = R"(hidden_x="0" hidden_y="200" action_time="1000")";
} // namespace

TEST_F(SlideWidgetTest, AttachingAndResizingHideAtOnce)
{
    const Slide slide = Load(kFull);
    // A panel without a parent already counts as hidden, but nothing is fired until it is
    // attached.
    EXPECT_EQ(slide->GetState(), CSlideWidget::kHidden);
    EXPECT_EQ(Events(), "");
    m_Window->AddChild(slide);
    EXPECT_EQ(slide->GetPosition(), (FloatVector{10.0f, 500.0f}));
    EXPECT_EQ(slide->GetState(), CSlideWidget::kHidden);
    EXPECT_EQ(Events(), "hidden, panel hidden") << "once, the general subscribers first";

    // Shown first, so that the resize has something to undo; the hidden place stays (10, 500)
    // because the offset is in units and not a share of the window.
    slide->SlideIn(true);
    EXPECT_EQ(Events(), "shown, panel shown");
    m_Window->SetSize(1024, 768);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kHidden);
    EXPECT_EQ(slide->GetPosition(), (FloatVector{10.0f, 500.0f}));
    EXPECT_EQ(Events(), "hidden, panel hidden");
}

TEST_F(SlideWidgetTest, FullSlideAndReversalTakeTheirShareOfTheActionTime)
{
    const Slide slide = Load(kFull);
    m_Window->AddChild(slide);
    Events();
    slide->SlideIn(false);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kSlidingIn);
    Frame(500);
    // Half the time covers half the way: 500 - 0.2 * 500 = 400.
    EXPECT_NEAR(slide->GetPosition().y, 400.0f, 0.01f);
    Frame(500);
    EXPECT_EQ(slide->GetPosition(), (FloatVector{10.0f, 300.0f}));
    EXPECT_EQ(slide->GetState(), CSlideWidget::kSlidingIn) << "ends at the first update past its time";
    EXPECT_EQ(Events(), "");
    // At exactly 1000 ms the panel stands in its place but is still sliding. One more millisecond
    // takes the elapsed time past the end, and only then do the state change and the events come.
    Frame(1);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kShown);
    EXPECT_EQ(slide->GetPosition(), (FloatVector{10.0f, 300.0f}));
    EXPECT_EQ(Events(), "shown, panel shown");

    slide->SlideOut(true);
    Events();
    slide->SlideIn(false);
    Frame(400);
    // 500 - 0.2 * 400 = 420, so 80 units of the way back are left.
    EXPECT_NEAR(slide->GetPosition().y, 420.0f, 0.01f);
    slide->SlideOut(false);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kSlidingOut);
    // The reversed slide keeps the speed and not the full duration: 80 units at 0.2 per ms take
    // 400 ms. As before, the place is reached at that moment and the state follows an update
    // later.
    Frame(400);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kSlidingOut);
    EXPECT_NEAR(slide->GetPosition().y, 500.0f, 0.01f);
    Frame(1);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kHidden);
    EXPECT_EQ(slide->GetPosition(), (FloatVector{10.0f, 500.0f}));
    EXPECT_EQ(Events(), "hidden, panel hidden") << "the stopped slide-in never reports";
}

TEST_F(SlideWidgetTest, AnAnchoredPanelSlidesStraightBetweenItsLaidOutPlaces)
{
    m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>(
        R"(<panel id="panel" abs_pos="true" anchor="0.5 1, 0.5 1" x="0" y="0" width="400" height="100" )"
        R"(hidden_x="0" hidden_y="80" action_time="1000"/>)",
        "<T/>"));
    Slide slide(new CSlideWidget());
    ASSERT_TRUE(slide->LoadFromTemplate(m_Docs.back()->Element(), &m_Docs.back()->context));
    m_Window->AddChild(slide);
    // The anchor decides both places, so they are read from the panel after immediate moves
    // instead of being written down as numbers.
    const FloatVector hidden = slide->GetPosition();
    slide->SlideIn(true);
    const FloatVector shown = slide->GetPosition();
    ASSERT_NEAR(hidden.y - shown.y, 80.0f, 0.01f);
    // Back to the hidden place at once, so the timed slide below starts from there and has the
    // whole 80 units to go.
    slide->SlideOut(true);
    slide->SlideIn(false);
    // Halfway up and never off to the side: the move runs between the two laid-out places.
    Frame(500);
    EXPECT_NEAR(slide->GetPosition().x, shown.x, 0.01f);
    EXPECT_NEAR(slide->GetPosition().y, (hidden.y + shown.y) / 2.0f, 0.01f);
    Frame(500);
    Frame(1);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kShown);
    EXPECT_EQ(slide->GetPosition(), shown);
}

TEST_F(SlideWidgetTest, TemplateKeysGiveTheSlideItsLength)
{
    struct Case
    {
        const char* keys;
        bool ok;
        // Milliseconds until the first update past the slide's end; 0: at once, in the request.
        int32_t takes;
    };
    // An action time of "0" or an empty one acts like 1000 ms: still sliding after 1000, shown
    // after 1001. That differs from leaving the key out, where 1 ms is enough. Empty offsets leave
    // no distance to cover, so that slide ends inside the request whatever its action time.
    const Case cases[] = {
        // No action time: the slide ends at the first update in which time passes.
        {R"(hidden_y="200")", true, 1},
        {R"(hidden_y="200" action_time="0")", true, 1001},
        {R"(hidden_y="200" action_time="")", true, 1001},
        {R"(hidden_y="200" action_time="250")", true, 251},
        {R"(hidden_x="" hidden_y="" action_time="1000")", true, 0},
        // Not a number: logged, the value before (0 after construction) kept, so no speed.
        {R"(hidden_y="200" action_time="soon")", false, 0},
        {R"(hidden_x="far" action_time="1000")", false, 0},
    };
    for (const Case& c : cases)
    {
        const Slide slide = Load(c.keys, "", c.ok);
        m_Window->AddChild(slide);
        Events();
        slide->SlideIn(false);
        if (c.takes == 0)
        {
            EXPECT_EQ(slide->GetState(), CSlideWidget::kShown) << c.keys;
            EXPECT_EQ(Events(), "shown, panel shown") << c.keys;
        }
        else
        {
            // For the case that takes 1 this is Frame(0): an update in which no time passes must
            // not end the slide.
            Frame(c.takes - 1);
            EXPECT_NE(slide->GetState(), CSlideWidget::kShown) << c.keys;
            Frame(1);
            EXPECT_EQ(slide->GetState(), CSlideWidget::kShown) << c.keys;
            EXPECT_EQ(Events(), "shown, panel shown") << c.keys;
        }
        // The panel of this case is taken out of the window before the next one with the same id
        // and place comes in.
        slide->AddFlags(lk::gui::CBaseWidget::kClosed);
        m_Window->PurgeClosedChildren();
    }
}

TEST_F(SlideWidgetTest, RequestsDuringASlide)
{
    const Slide slide = Load(kFull);
    m_Window->AddChild(slide);
    Events();
    slide->SlideIn(false);
    Frame(300);
    slide->SlideIn(false);
    Frame(300);
    // 600 ms in all since the first request: 500 - 0.2 * 600 = 380.
    EXPECT_NEAR(slide->GetPosition().y, 380.0f, 0.01f) << "the second request changed nothing";
    slide->SlideIn(true);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kShown);
    EXPECT_EQ(slide->GetPosition(), (FloatVector{10.0f, 300.0f}));
    // The timed slide had 400 ms to go when the immediate request ended it; running well past that
    // point would bring out a second "shown".
    Frame(1000);
    EXPECT_EQ(Events(), "shown, panel shown") << "once: the stopped move does not finish";

    // Locked, no request moves it; a slide already running ends.
    slide->SlideOut(false);
    // The lock comes after the slide has started. It refuses the immediate SlideIn that follows,
    // yet the slide-out runs on to its end.
    slide->Lock(true);
    slide->SlideIn(true);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kSlidingOut);
    Frame(1001);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kHidden);
    slide->Lock(false);
    // One unlock more than there were locks: the count stops at 0 and does not become -1, which
    // would swallow the next lock.
    slide->Lock(false);
    EXPECT_EQ(slide->GetLockCount(), 0);
}

TEST_F(SlideWidgetTest, RiseAreaAndLockPinThePanel)
{
    const Slide slide = Load(R"(hidden_y="80" action_time="100")", kCompanions);
    m_Window->AddChild(slide);
    const auto lock = slide->FindChildAs<CSlideWidget::CLock>(lk::String<char, 88>("lock"), false);
    const auto states = slide->FindChildAs<game::CSwitchWidget>(lk::String<char, 88>("states"), true);
    ASSERT_TRUE(lock && states);
    EXPECT_STREQ(states->GetShownChild()->GetId().c_str(), "uncheck");
    Events();

    // The hidden panel's top is at 300 + 80 = 380, so the area covers y 380 to 400 and this point
    // is inside it. Entering starts the slide-in and adds one lock, which does not hold up the
    // slide just started.
    Move({50, 390}); // into the strip left on screen
    EXPECT_EQ(slide->GetState(), CSlideWidget::kSlidingIn);
    EXPECT_EQ(slide->GetLockCount(), 1);
    Frame(101);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kShown);
    // With the panel shown at (10, 300) the lock covers x 310 to 330 and y 300 to 320. The count
    // of 2 after the click is the area's lock plus that of the checked slide lock.
    Move({315, 305});
    Down({315, 305});
    Up({315, 305});
    EXPECT_TRUE(lock->IsChecked());
    EXPECT_STREQ(states->GetShownChild()->GetId().c_str(), "check");
    EXPECT_EQ(slide->GetLockCount(), 2);
    // Above the panel, so the pointer leaves the area and the area's lock goes. The one left
    // belongs to the slide lock and keeps the panel shown.
    Move({50, 200});
    EXPECT_EQ(slide->GetLockCount(), 1);
    Frame(101);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kShown) << "pinned";

    Move({315, 305});
    Down({315, 305});
    Up({315, 305});
    EXPECT_FALSE(lock->IsChecked());
    // Already 0 with the pointer still over the strip, so the move away that follows finds no lock
    // to take off and leaves the panel shown.
    EXPECT_EQ(slide->GetLockCount(), 0);
    Move({50, 200});
    Frame(101);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kShown) << "unpinning does not slide it out";
    // A fresh visit to the strip, now at y 300 to 320, and a fresh exit: this time leaving hides
    // the panel. The area's own lock has to be off before its slide-out is asked for, or the
    // request would be refused.
    Move({50, 305});
    Move({50, 200});
    Frame(101);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kHidden);
    EXPECT_EQ(slide->GetLockCount(), 0);

    // Hidden while locked elsewhere: the area's slide-in is refused before it adds its lock.
    slide->Lock(true);
    Move({50, 390});
    Frame(101);
    EXPECT_EQ(slide->GetState(), CSlideWidget::kHidden);
    // One lock from the test and one from the area, which adds its own even though the panel did
    // not move.
    EXPECT_EQ(slide->GetLockCount(), 2);
}

TEST_F(SlideWidgetTest, RiseButtonTogglesAndCompanionsWithoutAPanelDoNothing)
{
    const Slide slide = Load(R"(hidden_y="80" action_time="100")", kCompanions);
    m_Window->AddChild(slide);
    const auto button = slide->FindChildAs<CSlideWidget::CRiseButton>(lk::String<char, 88>("toggle"), false);
    ASSERT_TRUE(button);
    // No time passes between these presses, so the second and third meet a slide still running and
    // turn it round. The press after Frame(101) covers the other case, a panel at rest and shown.
    const int32_t expected[] = {CSlideWidget::kSlidingIn, CSlideWidget::kSlidingOut, CSlideWidget::kSlidingIn};
    for (int32_t state : expected)
    {
        button->ToggleSlide();
        EXPECT_EQ(slide->GetState(), state);
    }
    Frame(101);
    button->ToggleSlide();
    EXPECT_EQ(slide->GetState(), CSlideWidget::kSlidingOut);

    // Under a plain widget: nothing happens, the lock stays unchecked.
    lk::test::TemplateDocs docs(
        std::string("<box_widget id=\"plain\" width=\"400\" height=\"100\">") + kCompanions + "</box_widget>", "<T/>");
    lk::gui::WidgetPtr plain = lk::gui::CreateWidget("box_widget");
    ASSERT_TRUE(plain->LoadFromTemplate(docs.Element(), &docs.context));
    m_Window->AddChild(plain);
    // The companions are called directly, without pointer input, to reach the path on which the
    // search upwards ends without a slide widget.
    plain->FindChildAs<CSlideWidget::CRiseButton>(lk::String<char, 88>("toggle"), false)->ToggleSlide();
    plain->FindChildAs<CSlideWidget::CRiseArea>(lk::String<char, 88>("area"), false)->OnOver();
    const auto lock = plain->FindChildAs<CSlideWidget::CLock>(lk::String<char, 88>("lock"), false);
    lock->OnPressed();
    EXPECT_FALSE(lock->IsChecked());

    // A copy of the panel: its lock pins the copy, not the source.
    const auto copy = boost::static_pointer_cast<CSlideWidget>(lk::gui::CloneWidgetTree(*slide));
    m_Window->AddChild(copy);
    const auto copiedLock = copy->FindChildAs<CSlideWidget::CLock>(lk::String<char, 88>("lock"), false);
    ASSERT_TRUE(copiedLock);
    copiedLock->OnPressed();
    EXPECT_TRUE(copiedLock->IsChecked());
    EXPECT_EQ(copy->GetLockCount(), 1);
    EXPECT_EQ(slide->GetLockCount(), 0);
}
