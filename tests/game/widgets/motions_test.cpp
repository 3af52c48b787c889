// Easing curves, the custom action and its completion wrapper, and the circle and rotate actions, on the
// "qe_actions" clock (and a level's clock) set by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/easing.h"
#include "game/widgets/motions.h"
#include "gui/base_widget.h"
#include "qe/actions/action.h"
#include "qe/image_object.h"
#include "qe/scene.h"

using game::CAction;
using game::CCircleAction;
using game::CCustomAction;
using game::CRotateAction;
using lk::misc::FloatVector;
using qe::actions::ActionPtr;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

// The curves are called directly with the share of time gone and the duration in milliseconds.
// QuadOut at 0.5 of 1000 ms is 0.75 - 1/1000 = 0.749. With no duration the division is avoided by
// giving 1, but Linear just returns its share, 0.3.
TEST(Easing, CurvesAreOffsetByOneMillisecondsShareAndGiveOneForNoDuration)
{
    struct Case
    {
        const char* curve;
        float (*ease)(float, float);
        float t;
        float d;
        float expected;
    };
    // The offset is not clamped, so a curve can start below zero: QuintIn at 0 of 500 ms gives
    // -1/500 = -0.002. A shorter duration makes it larger: CubicIn at 0.5 of 100 ms is 0.125 -
    // 0.01 = 0.115.
    const Case cases[] = {
        {"QuadIn", game::EaseQuadIn, 0.5f, 1000.0f, 0.249f},
        {"QuadOut", game::EaseQuadOut, 0.5f, 1000.0f, 0.749f},
        {"QuadOut", game::EaseQuadOut, 1.0f, 1000.0f, 0.999f},
        {"QuadOut", game::EaseQuadOut, 0.3f, 0.0f, 1.0f},
        {"QuintIn", game::EaseQuintIn, 0.5f, 1000.0f, 0.03025f},
        {"QuintOut", game::EaseQuintOut, 0.5f, 1000.0f, 0.96775f},
        {"QuintIn", game::EaseQuintIn, 0.0f, 500.0f, -0.002f},
        {"QuintOut", game::EaseQuintOut, 0.9f, 0.0f, 1.0f},
        // The one curve without the offset.
        {"QuartIn", game::EaseQuartIn, 0.5f, 1000.0f, 0.0625f},
        {"QuartOut", game::EaseQuartOut, 0.5f, 1000.0f, 0.9365f},
        {"CubicIn", game::EaseCubicIn, 0.5f, 100.0f, 0.115f},
        {"CubicOut", game::EaseCubicOut, 0.5f, 100.0f, 0.865f},
        {"SineIn", game::EaseSineIn, 1.0f, 1000.0f, 0.999f},
        {"SineOut", game::EaseSineOut, 1.0f, 1000.0f, 0.999f},
        {"CircIn", game::EaseCircIn, 1.0f, 1000.0f, 0.999f},
        {"CircOut", game::EaseCircOut, 0.0f, 1000.0f, -0.001f},
        // No special case at the ends.
        {"ExpoIn", game::EaseExpoIn, 0.0f, 1000.0f, 1.0f / 1024.0f - 0.001f},
        {"ExpoOut", game::EaseExpoOut, 1.0f, 1000.0f, 1.0f - 1.0f / 1024.0f - 0.001f},
        {"ExpoInOut", game::EaseExpoInOut, 0.0f, 0.0f, 1.0f},
        {"Linear", game::EaseLinear, 0.3f, 0.0f, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.ease(c.t, c.d), c.expected, 1e-6f) << c.curve << " (" << c.t << ", " << c.d << ")";

    // The second half of an InOut curve starts at 0.5, where both halves meet: 0.5 - 1/d.
    struct InOut
    {
        const char* curve;
        float (*ease)(float, float);
        float end; // at t = 1
    };
    // At 100 ms the offset is 0.01, hence the ends at 0.99. Expo also misses 1 by 1/2048, half of
    // the 1/1024 that ExpoOut misses, because each half of the curve covers half the height.
    const InOut inOuts[] = {
        {"Quad", game::EaseQuadInOut, 0.99f},   {"Cubic", game::EaseCubicInOut, 0.99f},
        {"Quart", game::EaseQuartInOut, 0.99f}, {"Quint", game::EaseQuintInOut, 0.99f},
        {"Sine", game::EaseSineInOut, 0.99f},   {"Expo", game::EaseExpoInOut, 1.0f - 1.0f / 2048.0f - 0.01f},
        {"Circ", game::EaseCircInOut, 0.99f},
    };
    // The largest float below 0.5 still falls in the first half. Its check has the wider tolerance
    // because the usual circular curve is vertical at the middle, where even this tiny step
    // changes the value by about 0.00017.
    const float justBefore = std::nextafter(0.5f, 0.0f);
    for (const InOut& c : inOuts)
    {
        EXPECT_NEAR(c.ease(0.5f, 100.0f), 0.49f, 1e-6f) << c.curve;
        EXPECT_NEAR(c.ease(justBefore, 100.0f), 0.49f, 1e-3f) << c.curve;
        EXPECT_NEAR(c.ease(1.0f, 100.0f), c.end, 1e-6f) << c.curve;
    }
}

// Time stands still unless a test sets it, so each expected value follows from the chosen
// milliseconds. The time system is reset on both sides of a test, so that a clock made in one,
// such as "level", does not reach the next.
class MotionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset comes before the time is set, or it would discard the 1000 the tests count
        // from.
        lk::core::ResetTimeSystem();
        At(1000);
    }
    void TearDown() override { lk::core::ResetTimeSystem(); }
    static void At(int32_t ms) { qe::actions::GetActionsClock()->m_Time = ms; }
};

// The start itself hands out 0. With QuadOut, 250 of 1000 ms gives 1 - 0.75 * 0.75 - 0.001 =
// 0.4365, and the full 1000 ms gives 0.999. Only the update past the duration hands out 1,
// bypassing the curve.
TEST_F(MotionsTest, CustomActionHandsZeroThenEasedValuesThenExactlyOne)
{
    struct Case
    {
        game::Easing easing;
        std::vector<float> expected;
    };
    // Without an easing function the plain share of time is handed on.
    const Case cases[] = {
        {game::EaseQuadOut, {0.0f, 0.4375f - 0.001f, 0.749f, 0.999f, 1.0f}},
        {nullptr, {0.0f, 0.25f, 0.5f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        // The case before left the clock at 2001.
        At(1000);
        std::vector<float> values;
        ActionPtr action = new CCustomAction(1000, [&](float v) { values.push_back(v); });
        static_cast<CCustomAction&>(*action).m_Easing = c.easing;
        action->Start(0);
        for (int32_t at : {1250, 1500, 2000, 2001})
        {
            At(at);
            action->Update();
        }
        // At 2000 the time has not run out yet: the curve's own last value comes before the final 1.
        ASSERT_EQ(values.size(), c.expected.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ(values[i], c.expected[i]) << i;
        // Compared exactly, since EXPECT_FLOAT_EQ would also accept a neighbouring float.
        EXPECT_EQ(values.back(), 1.0f);
        EXPECT_EQ(static_cast<CCustomAction&>(*action).GetValue(), 1.0f);
    }
}

TEST_F(MotionsTest, CompletionFollowsTheFinalValueAndAStoppedActionNeverCallsBack)
{
    std::vector<std::string> journal;
    qe::actions::CActionList list;
    // The name is captured by value because the callbacks run after this lambda has returned; the
    // journal is captured by reference and outlives the list.
    auto make = [&](const char* name) {
        return new CAction<CCustomAction>(
            500u, [&journal, name](float v) { journal.push_back(std::string(name) + " " + std::to_string(v)); },
            [&journal, name](CAction<CCustomAction>& done) {
                journal.push_back(std::string(name) + " done at " + std::to_string(done.GetValue()));
            });
    };
    ActionPtr finished = list.Add(make("a"), nullptr, nullptr, true);
    ActionPtr stopped = list.Add(make("b"), nullptr, nullptr, true);
    // Drops whatever was noted while adding, so that the journal begins with the first update.
    journal.clear();
    // 200 of 500 ms, so both actions note 0.4.
    At(1200);
    list.Update();
    stopped->Stop();
    // 501 ms is past the duration. "a" notes its final 1 and then its completion, which can
    // already read that value; "b" was stopped and notes neither.
    At(1501);
    list.Update();
    // One more update must not repeat the completion.
    At(1600);
    list.Update();
    EXPECT_EQ(journal, (std::vector<std::string>{"a 0.400000", "b 0.400000", "a 1.000000", "a done at 1.000000"}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(MotionsTest, CircleActionRunsAlongTheArcAndEndsExactlyOnItsEndPoint)
{
    lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    widget->SetPositionXY(110.0f, 100.0f);
    // From where the widget stands, a quarter turn about (100, 100): radius 10, from angle 0 to pi/2.
    ActionPtr action = new CCircleAction(widget.get(), FloatVector{100.0f, 100.0f}, 90, 1000);
    const auto& circle = static_cast<const CCircleAction&>(*action);
    // Radius and start angle are known before the start, as they are taken from the widget's
    // position at construction.
    EXPECT_FLOAT_EQ(circle.GetRadius(), 10.0f);
    EXPECT_FLOAT_EQ(circle.GetStartAngle(), 0.0f);
    action->Start(0);
    // Half the time is 45 degrees along the arc, about (107.07, 107.07).
    At(1500);
    action->Update();
    EXPECT_FLOAT_EQ(widget->GetPosition().x, 100.0f + 10.0f * std::cos(kPi / 4.0f));
    EXPECT_FLOAT_EQ(widget->GetPosition().y, 100.0f + 10.0f * std::sin(kPi / 4.0f));
    At(2001);
    action->Update();
    EXPECT_TRUE(action->IsFinished());
    EXPECT_EQ(widget->GetPosition(), (FloatVector{100.0f, 110.0f}));

    // The explicit arc in degrees on a scene object; no duration runs for 1 ms; started and finished at once, it
    // stands on the end point.
    qe::CScene scene;
    qe::CImageObject object(&scene);
    ActionPtr instant = new CCircleAction(&object, FloatVector{0.0f, 0.0f}, 0, 180, 0, 5.0f);
    EXPECT_EQ(instant->GetDuration(), 1u);
    // No clock was set on this scene, so the action runs on the common one; the rotate test below
    // sets one and gets that instead.
    EXPECT_EQ(instant->GetClock(), qe::actions::GetActionsClock());
    instant->Start(0);
    // The object was never placed on the circle; the start moves it to angle 0 at radius 5.
    EXPECT_EQ(object.GetPosition(), (FloatVector{5.0f, 0.0f}));
    instant->Finish();
    // Finishing needs no clock time. The float nearest to pi has a sine slightly off zero, hence
    // the tolerance.
    EXPECT_NEAR(object.GetPosition().x, -5.0f, 1e-6f);
    EXPECT_NEAR(object.GetPosition().y, 0.0f, 1e-6f);
}

TEST_F(MotionsTest, RotateActionTurnsASceneObjectAboutThePivot)
{
    lk::core::CTimeLine* levelClock = lk::core::GetTimeSystem()->CreateTimeLine(lk::core::TimeLineName("level"));
    levelClock->m_Time = 0;
    qe::CScene scene;
    scene.SetClock(levelClock);
    qe::CImageObject object(&scene);

    struct Case
    {
        const char* title;
        float angle;      // the object's angle when the action starts
        float startAngle; // as the action reads it
    };
    // Three quarters of a turn is read as a quarter turn back, 3pi/2 - 2pi = -pi/2: the same
    // direction, but the later angles count from there.
    const Case cases[] = {{"facing right", 0.0f, 0.0f}, {"turned three quarters", 3.0f * kPi / 2.0f, -kPi / 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        levelClock->m_Time = 0;
        object.SetPosition(200.0f, 100.0f);
        object.SetAngle(0.0f);
        ActionPtr action = new CRotateAction(&object, FloatVector{100.0f, 100.0f}, 180, 1000);
        // The clock comes from the object's scene, so moving the "qe_actions" clock would not turn
        // this object.
        EXPECT_EQ(action->GetClock(), levelClock);
        // Turned between construction and start: the start counts.
        object.SetAngle(c.angle);
        action->Start(0);
        EXPECT_NEAR(static_cast<CRotateAction&>(*action).GetStartAngle(), c.startAngle, 1e-6f);
        // No time gone: nothing moves.
        action->Update();
        EXPECT_EQ(object.GetPosition(), (FloatVector{200.0f, 100.0f}));
        // Two updates in one millisecond turn once.
        levelClock->m_Time = 500;
        // Half of the 180 degrees carries (200, 100) about (100, 100) to (100, 200). Each update
        // turns by the time since the one before, so the second finds nothing left to do.
        action->Update();
        action->Update();
        EXPECT_NEAR(object.GetPosition().x, 100.0f, 1e-4f);
        EXPECT_NEAR(object.GetPosition().y, 200.0f, 1e-4f);
        EXPECT_NEAR(object.GetAngle(), c.startAngle + kPi / 2.0f, 1e-6f);
        levelClock->m_Time = 1001;
        action->Update();
        EXPECT_TRUE(action->IsFinished());
        EXPECT_NEAR(object.GetPosition().x, 0.0f, 1e-4f);
        EXPECT_NEAR(object.GetPosition().y, 100.0f, 1e-4f);
        EXPECT_FLOAT_EQ(object.GetAngle(), c.startAngle + 3.1415927f);
    }

    // About another object, with the finish callback before the wrapper's completion.
    qe::CImageObject other(&scene);
    // The pivot is now the position of another object, with the turned one 10 to its right.
    other.SetPosition(0.0f, 0.0f);
    object.SetPosition(10.0f, 0.0f);
    object.SetAngle(0.0f);
    std::vector<std::string> journal;
    // Kept under its full type because SetFinishCallback is not reached through ActionPtr.
    auto* action = new CAction<CRotateAction>(&object, &other, 90, 100u,
                                              [&](CAction<CRotateAction>&) { journal.push_back("completion"); });
    action->SetFinishCallback([&](CRotateAction&) { journal.push_back("finish"); });
    // Owns the action before it starts, so it lasts through both callbacks.
    ActionPtr keep = action;
    action->Start(0);
    // No time has passed, yet the whole quarter turn is made: (10, 0) goes to (0, 10).
    action->Finish();
    EXPECT_EQ(journal, (std::vector<std::string>{"finish", "completion"}));
    EXPECT_NEAR(object.GetPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(object.GetPosition().y, 10.0f, 1e-5f);
}

// A widget turns through its transform while its position stays. The angle here is a float in
// radians, whereas the whole numbers in the other tests are degrees.
TEST_F(MotionsTest, RotateActionTurnsAWidgetAboutAPointOfItself)
{
    lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    widget->SetPositionXY(50.0f, 60.0f);
    // The pivot (60, 60) is (10, 0) of the widget; the turn adds to the angle its transform already has.
    ActionPtr action = new CRotateAction(widget.get(), FloatVector{60.0f, 60.0f}, kPi / 2.0f, 1000);
    EXPECT_EQ(static_cast<CRotateAction&>(*action).GetPivot(), (FloatVector{10.0f, 0.0f}));
    EXPECT_EQ(action->GetClock(), qe::actions::GetActionsClock());
    // Set after construction, so the action has to read the angle 0.5 when it starts.
    widget->SetTransform(game::RotationAboutPoint(0.5f, 0.0f, 0.0f));
    action->Start(0);
    At(2001);
    action->Update();
    EXPECT_TRUE(action->IsFinished());
    // Only the angle of the earlier transform is carried over, not its centre (0, 0): the result
    // is one rotation by the sum about the action's pivot, not a product of two matrices.
    const lk::misc::Matrix3x3 expected = game::RotationAboutPoint(0.5f + kPi / 2.0f, 10.0f, 0.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(widget->GetTransform().Data()[i], expected.Data()[i], 1e-6f) << i;
    EXPECT_EQ(widget->GetPosition(), (FloatVector{50.0f, 60.0f}));
}

TEST(RotationAboutPoint, KeepsThePointAndTurnsTheRestClockwiseOnScreen)
{
    const lk::misc::Matrix3x3 m = game::RotationAboutPoint(kPi / 2.0f, 10.0f, 20.0f);
    // Points are row vectors here, so the shift sits in the third row, m31 and m32.
    auto apply = [&](float x, float y) {
        return FloatVector{x * m.m11 + y * m.m21 + m.m31, x * m.m12 + y * m.m22 + m.m32};
    };
    const FloatVector centre = apply(10.0f, 20.0f);
    EXPECT_NEAR(centre.x, 10.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 20.0f, 1e-4f);
    // +x turns towards +y.
    const FloatVector right = apply(20.0f, 20.0f);
    // (20, 20) lies 10 to the right of the fixed point and lands 10 below it, as y grows downwards
    // on screen.
    EXPECT_NEAR(right.x, 10.0f, 1e-4f);
    EXPECT_NEAR(right.y, 30.0f, 1e-4f);
}
} // namespace
