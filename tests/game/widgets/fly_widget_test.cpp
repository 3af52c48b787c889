// The fly widget on a hand-moved clock: its template under the node's own keys, a flight's move, turn about the
// centre and fade, the callback while still attached, the close after it, and a second flight replacing the first.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "game/widgets/fly_widget.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"

using game::CFlyWidget;
using lk::misc::FloatVector;

namespace
{
using Fly = boost::intrusive_ptr<CFlyWidget>;
using Id = lk::String<char, 88>;

// Flies a widget loaded from a node and a template document, steps the clock by frames and checks
// where it is, how it is turned, how opaque it is and when it reports its end. Load keeps the
// parsed documents alive and puts the widget on the fixture's window, and Fly then starts the
// movement. Landing and reporting the end fall in different updates, so the tests call
// SettleFrames before they expect a callback or a closed widget.
constexpr float kPi = std::numbers::pi_v<float>;

// The sample's shape: the look in the template, the node naming it.
const char* const kTemplates = R"(<T>
    <fly_widget_template id="other" move_time="50"/>
    <fly_widget_template id="fly_widget_template">
        <image_widget id="object" stretch_type="no"/>
    </fly_widget_template>
    <fly_widget_template id="slow" fade_in="100" move_time="2000" rotate_angle="90" alpha_range="0.5 0.25"/>
</T>)";

class FlyWidgetTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        lk::gui::RegisterEngineWidgetTypes();
        // Fly gives the widget the size of its picture, so the name "coin" needs a size here: 40 x
        // 20, which puts the centre at (20, 10).
        m_Sizes.Add("coin", 40, 20);
    }

    Fly Load(const std::string& keys)
    {
        // The widget loads from the document's element and context by pointer, so the document
        // stays in m_Docs; the unique_ptr keeps its address fixed when the vector grows. The
        // default template key is added only if the caller names none, or the node would carry the
        // attribute twice.
        m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>(
            R"(<fly_widget id="fly_widget" )" +
                (keys.find("template=") == std::string::npos ? std::string(R"(template="fly_widget_template" )") : "") +
                keys + "/>",
            kTemplates));
        Fly fly(new CFlyWidget());
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
        // void.
        EXPECT_TRUE(fly->LoadFromTemplate(m_Docs.back()->Element(), &m_Docs.back()->context)) << keys;
        m_Window->AddChild(fly);
        return fly;
    }
    static float Alpha(const CFlyWidget& fly) { return static_cast<float>(fly.GetColor().a) / 255.0f; }
    // atan2 gives angles from -pi to pi, so three quarters of a clockwise turn read as -pi / 2.
    static float Angle(const CFlyWidget& fly) { return std::atan2(fly.GetTransform().m12, fly.GetTransform().m11); }
    // The widget's centre as its parent sees it.
    static FloatVector Centre(const CFlyWidget& fly)
    {
        const FloatVector size = fly.GetSize();
        // ToParentPoint works in whole pixels, so half sizes are cut to integers; the tests allow
        // one pixel for this.
        const lk::misc::IntVector p =
            fly.ToParentPoint({static_cast<int32_t>(size.x / 2.0f), static_cast<int32_t>(size.y / 2.0f)});
        return {static_cast<float>(p.x), static_cast<float>(p.y)};
    }
    bool Attached(const Fly& fly) const { return fly->GetParent() == m_Window.get(); }
    // Action lists tell of an end at their next update, nested ones a frame later each: a few short frames.
    void SettleFrames()
    {
        for (int i = 0; i < 3; ++i)
            Frame(1);
    }

    std::vector<std::unique_ptr<lk::test::TemplateDocs>> m_Docs;
};

TEST_F(FlyWidgetTest, TemplateThenTheNodesOwnKeys)
{
    // One node and what the loaded widget must report. The "slow" template holds move_time 2000
    // and rotate_angle 90, yet the widget keeps 1000 and 360, while its fade_in of 100 does pass
    // over. A node's own fade_in of 300 wins over that 100. An empty move_time means 0, a left out
    // one 1000.
    struct Case
    {
        const char* keys;
        int32_t moveTime;
        int32_t rotateAngle;
        float from;
        float to;
        bool object;
        int32_t fadeIn;
    };
    // The flight's own keys are the node's: a template gives the look and the layout keys.
    const Case cases[] = {
        {"", 1000, 360, 1.0f, 0.0f, true, 600},
        {R"(template="slow")", 1000, 360, 1.0f, 0.0f, false, 100},
        {R"(template="slow" fade_in="300" move_time="300" alpha_range="1 1")", 300, 360, 1.0f, 1.0f, false, 300},
        {R"(template="missing" rotate_angle="-720" alpha_range="0.5 0.25")", 1000, -720, 0.5f, 0.25f, false, 600},
        {R"(move_time="")", 0, 360, 1.0f, 0.0f, true, 600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        const Fly fly = Load(c.keys);
        EXPECT_EQ(fly->GetId(), Id("fly_widget"));
        EXPECT_EQ(fly->GetMoveTime(), c.moveTime);
        EXPECT_EQ(fly->GetRotateAngle(), c.rotateAngle);
        EXPECT_FLOAT_EQ(fly->GetAlphaFrom(), c.from);
        EXPECT_FLOAT_EQ(fly->GetAlphaTo(), c.to);
        EXPECT_EQ(fly->GetObject() != nullptr, c.object);
        EXPECT_EQ(fly->GetFadeIn(), c.fadeIn);
        EXPECT_TRUE(fly->IsHidden()) << "hidden until it flies";
    }
}

TEST_F(FlyWidgetTest, DefaultsFlyASecondTurningOnceClockwiseAndFadingOutThenLandExactly)
{
    const Fly fly = Load("");
    int calls = 0;
    const FloatVector start{100.0f, 50.0f};
    const FloatVector target{500.0f, 450.0f};
    fly->Fly(Id("coin"), start, target, [&] { ++calls; });
    EXPECT_FALSE(fly->IsHidden());
    EXPECT_EQ(fly->GetSize(), (FloatVector{40.0f, 20.0f})) << "the picture's size";
    EXPECT_EQ(fly->GetPosition(), start);

    struct Moment
    {
        // Milliseconds since the start of the flight, not a step.
        int32_t at;
        float alpha;
        float angle;
    };
    // Turning about its centre, the centre follows the straight path.
    const Moment moments[] = {{250, 0.75f, kPi / 2.0f}, {500, 0.5f, kPi}, {750, 0.25f, -kPi / 2.0f}};
    int32_t now = 0;
    for (const Moment& m : moments)
    {
        SCOPED_TRACE(m.at);
        // Frame takes a step, so the time already passed is subtracted: each of the three moments
        // is 250 ms on.
        Frame(m.at - now);
        now = m.at;
        const float share = static_cast<float>(m.at) / 1000.0f;
        EXPECT_NEAR(Alpha(*fly), m.alpha, 0.01f);
        // remainder brings the difference to the nearest whole turn, so that pi and -pi count as
        // the same angle at 500 ms.
        EXPECT_NEAR(std::remainder(Angle(*fly) - m.angle, 2.0f * kPi), 0.0f, 0.01f);
        const FloatVector centre = Centre(*fly);
        // At 250 ms the share is 0.25, so x is 100 + 20 + 400 * 0.25 = 220.
        EXPECT_NEAR(centre.x, start.x + 20.0f + (target.x - start.x) * share, 1.0f);
        EXPECT_NEAR(centre.y, start.y + 10.0f + (target.y - start.y) * share, 1.0f);
    }
    Frame(250);
    EXPECT_EQ(fly->GetPosition(), target) << "lands exactly";
    EXPECT_NEAR(Centre(*fly).x, target.x + 20.0f, 1.0f);
    EXPECT_EQ(fly->GetColor().a, 0);
    // The frame that lands the widget does not run the callback yet.
    EXPECT_EQ(calls, 0);
    SettleFrames();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fly->IsClosed());
    Frame(16);
    EXPECT_FALSE(Attached(fly)) << "the parent lets it go";
    EXPECT_EQ(calls, 1);
}

TEST_F(FlyWidgetTest, AnAlphaRangeOfOneToOneStaysOpaque)
{
    const Fly fly = Load(R"(alpha_range="1 1")");
    fly->Fly(Id("coin"), {0.0f, 0.0f}, {100.0f, 0.0f}, nullptr);
    // Five frames of 250 ms run past the flight's 1000 ms, so the end is checked as well as the
    // way.
    for (int i = 0; i < 5; ++i)
    {
        Frame(250);
        EXPECT_EQ(fly->GetColor().a, 255) << i;
    }
    SettleFrames();
    EXPECT_EQ(fly->GetColor().a, 255);
    EXPECT_TRUE(fly->IsClosed());
}

TEST_F(FlyWidgetTest, AnEmptyMoveTimeFinishesAtTheFirstUpdate)
{
    const Fly fly = Load(R"(move_time="")");
    bool called = false;
    fly->Fly(Id("coin"), {0.0f, 0.0f}, {300.0f, 200.0f}, [&] { called = true; });
    // Even a flight of no length does not end inside Fly; it needs an update.
    EXPECT_FALSE(called);
    Frame(1);
    EXPECT_EQ(fly->GetPosition(), (FloatVector{300.0f, 200.0f}));
    SettleFrames();
    EXPECT_TRUE(called);
    EXPECT_TRUE(fly->IsClosed());
}

TEST_F(FlyWidgetTest, TheCallbackRunsWhileAttachedAndOpen)
{
    const Fly fly = Load("");
    // Both flags start as the opposite of what is expected, so a callback that never runs fails
    // the test.
    bool attached = false;
    bool closed = true;
    fly->Fly(Id("coin"), {0.0f, 0.0f}, {10.0f, 10.0f}, [&] {
        attached = Attached(fly);
        closed = fly->IsClosed();
    });
    Frame(1000);
    SettleFrames();
    EXPECT_TRUE(attached);
    EXPECT_FALSE(closed);
}

TEST_F(FlyWidgetTest, ASecondFlightReplacesTheFirstWhichEndsWithoutItsCallback)
{
    const Fly fly = Load("");
    int first = 0;
    int second = 0;
    fly->Fly(Id("coin"), {0.0f, 0.0f}, {100.0f, 0.0f}, [&] { ++first; });
    Frame(500);
    fly->Fly(Id("coin"), {0.0f, 300.0f}, {0.0f, 400.0f}, [&] { ++second; });
    EXPECT_EQ(fly->GetPosition(), (FloatVector{0.0f, 300.0f}));
    // 500 + 600 ms is past the first flight's end at 1000, but only 600 ms into the second.
    Frame(600);
    SettleFrames();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0) << "the second flight counts its second from its own start";
    EXPECT_FALSE(fly->IsClosed());
    // With the three settling frames of 1 ms this makes 1003 ms of the second flight, just past
    // its end.
    Frame(400);
    SettleFrames();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(fly->GetPosition(), (FloatVector{0.0f, 400.0f}));
}

TEST_F(FlyWidgetTest, AFlightTakenOffItsParentBeforeAnyUpdateLetsTheWidgetGo)
{
    const Fly fly = Load("");
    // Counted after Load, so it includes the test's pointer and the window's reference.
    const uint8_t held = fly->GetRefCount();
    bool called = false;
    fly->Fly(Id("coin"), {0.0f, 0.0f}, {10.0f, 10.0f}, [&] { called = true; });
    EXPECT_GT(fly->GetRefCount(), held) << "the flight's actions hold the widget";
    ASSERT_TRUE(m_Window->RemoveChild(fly));
    m_Window->PurgeClosedChildren();
    // One less than before: the window's reference is gone, and so are those of the actions,
    // although no frame ever updated them.
    EXPECT_EQ(fly->GetRefCount(), held - 1) << "only the test's own reference is left";
    EXPECT_FALSE(called);
}
} // namespace
