/*
 * Checks the motion controllers from the single PID value up to the pan and zoom view built on
 * them. Time reaches them in one way: the test moves a clock, ticks the process-wide time system,
 * and the controllers' timers pick up the new time. A frame is therefore Step followed by Update,
 * and an Update without a Step in between moves nothing. The view tests mostly apply changes at
 * once, except where the glide itself or its end is the subject.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/time/hand_clock.h"
#include "core/time/pid.h"
#include "core/time/pid_view_controller.h"
#include "core/time/time_system.h"

using lk::misc::CPid;
using lk::misc::CPidParams;
using lk::misc::CPidPoint;
using lk::misc::CViewController;

using lk::test::CHandClock;

namespace
{
// Every controller hangs on the process-wide time system; this one runs on a clock the test moves.
class PidTest : public ::testing::Test
{
protected:
    PidTest()
    {
        // The clock keeps a pointer to m_Now, which is already initialized when the constructor
        // body runs.
        lk::core::ResetTimeSystem(std::make_unique<CHandClock>(&m_Now));
        Step(20); // past the initial offset
    }
    // Drops the clock before m_Now goes away, since the process-wide system outlives the fixture.
    ~PidTest() override { lk::core::ResetTimeSystem(); }

    // The tick must follow the move: timers learn of the new time through it, not from the clock.
    void Step(double ms)
    {
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
    }

    double m_Now = 0.0;
};

// A maxStep of 0 leaves the time step uncapped. The output limits keep their defaults.
CPidParams Params(float kp, float ki, float kd, float tolerance, int32_t maxStep = 0)
{
    CPidParams params;
    params.kp = kp;
    params.ki = ki;
    params.kd = kd;
    params.tolerance = tolerance;
    params.maxStep = maxStep;
    return params;
}
} // namespace

TEST_F(PidTest, UpdateFollowsTheDiscreteFormula)
{
    struct Case
    {
        const char* what;
        CPidParams params;
        double frame;
        float expected;
    };
    // The proportional term alone would give 1 * 10 = 10, which the limits cut to 5.
    CPidParams limited = Params(1.0f, 0.0f, 0.0f, 0.0f);
    limited.minimum = 5.0f;
    limited.maximum = -5.0f; // limits in either order
    const Case cases[] = {
        // e = 10, integral 0 + 0.01 * 10 * 10 = 1, derivative 2 * 10 / 10
        {"all three terms", Params(0.5f, 0.01f, 2.0f, 0.0f), 10, 5.0f + 1.0f + 2.0f},
        {"step capped at max step", Params(0.0f, 1.0f, 0.0f, 0.0f, 100), 250, 100.0f * 10.0f},
        {"no cap at 0", Params(0.0f, 1.0f, 0.0f, 0.0f, 0), 250, 250.0f * 10.0f},
        {"output limits", limited, 10, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CPid<float> pid(c.params, 10.0f, 0.0f);
        // The controller has to exist before the step, so that its own timer receives the frame.
        // With the cap at 100, the 250 ms frame integrates 100 * 10 = 1000 instead of 2500.
        Step(c.frame);
        pid.Update(0.0f);
        EXPECT_FLOAT_EQ(pid.GetOutput(), c.expected);
        EXPECT_FALSE(pid.IsDone());
    }
}

TEST_F(PidTest, NothingHappensWhileItsTimerStands)
{
    CPid<float> pid(Params(0.5f, 0.01f, 0.0f, 0.0f), 10.0f, 3.0f);
    pid.Update(0.0f);
    EXPECT_EQ(pid.GetOutput(), 3.0f) << "starts where the value stands";
    Step(16);
    pid.Update(0.0f);
    const float output = pid.GetOutput();
    // No time has passed since the last update, so even a different input must not change the
    // output.
    pid.Update(7.0f);
    EXPECT_EQ(pid.GetOutput(), output);
    pid.GetTimer()->Pause(true);
    Step(16);
    pid.Update(7.0f);
    EXPECT_EQ(pid.GetOutput(), output) << "a paused timer pauses the motion";
}

TEST_F(PidTest, OwnsItsTimerAndCopiesCloneIt)
{
    auto* system = lk::core::GetTimeSystem();
    // Counted before a controller exists, so timers owned by others don't matter. Each of the two
    // controllers then adds one, and leaving the scope takes both away.
    const size_t before = system->m_Timers.size();
    {
        CPid<float> pid(Params(0.5f, 0.0f, 0.0f, 0.0f), 1.0f, 0.0f);
        Step(30);
        CPid<float> copy(pid);
        EXPECT_NE(copy.GetTimer(), pid.GetTimer());
        EXPECT_EQ(copy.GetTimer()->m_Time, pid.GetTimer()->m_Time);
        EXPECT_EQ(system->m_Timers.size(), before + 2);
    }
    EXPECT_EQ(system->m_Timers.size(), before);
}

TEST_F(PidTest, PointGlidesPerAxisAndSnapsToTheTarget)
{
    CPidPoint point(0.0f, 100.0f);
    point.m_Params = Params(0.005f, 0.01f, 0.01f, 2.0f, 100);
    point.SetTarget({300.0f, -50.0f});
    EXPECT_EQ(point.GetTarget().x, 300.0f);
    int frames = 0;
    // The bound turns a controller that never settles into a failure instead of a hang. Within the
    // tolerance of 2 the point jumps to the exact target, hence the exact comparisons afterwards.
    while (!point.IsIdle() && frames < 5000)
    {
        Step(16);
        point.Update();
        ++frames;
    }
    ASSERT_TRUE(point.IsIdle()) << "no convergence";
    EXPECT_EQ(point.m_X, 300.0f);
    EXPECT_EQ(point.m_Y, -50.0f);
    EXPECT_GT(frames, 2) << "a glide, not a jump";
}

TEST_F(PidTest, LineModeMovesAlongAStraightLine)
{
    CPidPoint point(10.0f, 20.0f);
    point.m_LineMode = true;
    point.m_Params = Params(0.005f, 0.01f, 0.01f, 2.0f, 100);
    // The distance is sqrt(1 + 1), about 1.41, which is below the tolerance of 2.
    point.SetTarget({11.0f, 21.0f});
    EXPECT_TRUE(point.IsIdle()) << "closer than the tolerance: no motion";

    // The way is (30, 40), so its length is 50 and its direction (0.6, 0.8).
    point.SetTarget({40.0f, 60.0f});
    ASSERT_FALSE(point.IsIdle());
    EXPECT_NEAR(point.GetTarget().x, 40.0f, 1e-3f);
    EXPECT_NEAR(point.GetTarget().y, 60.0f, 1e-3f);
    // Copied while in motion. The original then runs to its end, and the copy must still have its
    // own way to go.
    CPidPoint copy(point);
    for (int frame = 0; frame < 5000 && !point.IsIdle(); ++frame)
    {
        Step(16);
        point.Update();
        // On the line from (10, 20) with direction (3, 4) / 5.
        EXPECT_NEAR((point.m_X - 10.0f) * 4.0f, (point.m_Y - 20.0f) * 3.0f, 1e-2f);
    }
    ASSERT_TRUE(point.IsIdle());
    EXPECT_NEAR(point.m_X, 40.0f, 1e-3f);
    EXPECT_NEAR(point.m_Y, 60.0f, 1e-3f);
    EXPECT_FALSE(copy.IsIdle()) << "copies carry their own controllers";

    // A value set directly after a stop stays where it was put.
    copy.Stop();
    copy.m_X = 5.0f;
    Step(16);
    copy.Update();
    EXPECT_EQ(copy.m_X, 5.0f);
}

TEST_F(PidTest, ViewClampScaleKeepsTheContentCoveringTheViewport)
{
    CViewController view;
    struct Case
    {
        float minScale;
        float maxScale;
        float in;
        float out;
        bool changed;
    };
    // Content as large as the viewport: fit 1; content twice as large below: fit 0.5.
    view.m_ContentWidth = 2048.0f;
    view.m_ContentHeight = 1536.0f;
    const Case cases[] = {
        {2.0f, 1.0f, 0.2f, 1.0f, true}, // bounds swapped: clamps between 1 and 2
        {2.0f, 1.0f, 1.5f, 1.5f, false}, {2.0f, 1.0f, 3.0f, 2.0f, true},
        {0.1f, 4.0f, 0.2f, 0.5f, true}, // the fit wins over a smaller minimum
        {0.1f, 4.0f, 5.0f, 4.0f, true},
    };
    // ClampScale corrects its argument in place and returns whether it had to. The fit is 1024 /
    // 2048 = 0.5, so a minimum of 0.1 is raised to 0.5 and an input of 0.2 comes out as 0.5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        view.m_MinScaleX = view.m_MinScaleY = c.minScale;
        view.m_MaxScaleX = view.m_MaxScaleY = c.maxScale;
        CViewController::Vec2 scale{c.in, c.in};
        EXPECT_EQ(view.ClampScale(scale), c.changed);
        EXPECT_FLOAT_EQ(scale.x, c.out);
        EXPECT_FLOAT_EQ(scale.y, c.out);
    }
}

TEST_F(PidTest, ViewUserOperationsOnlyInScaleTypeTwoAndUnlocked)
{
    for (int32_t type : {0, 1, 2})
    {
        for (bool locked : {false, true})
        {
            // The one combination in which user operations take effect; the other five must ignore
            // them.
            if (type == 2 && !locked)
                continue;
            CViewController view;
            view.m_ScaleType = type;
            view.m_Locked = locked;
            view.m_MaxScaleX = view.m_MaxScaleY = 4.0f;
            // The last argument true applies an operation at once, so a change would show without
            // a step.
            view.ZoomAt({100.0f, 100.0f}, 2.0f, true);
            view.PanBy({50.0f, 0.0f}, true);
            view.Fling({100.0f, 0.0f}, 1.0f, true);
            view.CenterOn({0.0f, 0.0f}, true);
            EXPECT_EQ(view.m_Scale.m_X, 1.0f);
            // Still the starting pan, half of the 1024 wide viewport.
            EXPECT_EQ(view.m_Pan.m_X, 512.0f);
            EXPECT_FALSE(view.m_Changed);
            EXPECT_TRUE(view.m_Scale.IsIdle() && view.m_Pan.IsIdle());
        }
    }
}

TEST_F(PidTest, ViewZoomKeepsThePointUnderTheCursorAndPanStopsAtTheEdges)
{
    CViewController view;
    view.m_ScaleType = 2;
    view.m_MaxScaleX = view.m_MaxScaleY = 4.0f;
    const CViewController::Vec2 cursor{256.0f, 192.0f};
    // The content point below the cursor before the zoom; the zoomed transform must map it back to
    // the cursor.
    const CViewController::Vec2 under = view.GetTransform(false).Inverse(cursor);
    view.ZoomAt(cursor, 2.0f, true);
    EXPECT_EQ(view.m_Scale.m_X, 2.0f);
    // Passing true also clears m_Changed, which the check below relies on.
    const CViewController::Vec2 now = view.GetTransform(true).Apply(under);
    EXPECT_FLOAT_EQ(now.x, cursor.x);
    EXPECT_FLOAT_EQ(now.y, cursor.y);
    EXPECT_FALSE(view.m_Changed) << "consumed";

    // Pan is the content point shown at the viewport's centre. At scale 2 the viewport spans 512
    // by 384 content units, so the centre stays 256 from the left edge and 192 from the bottom
    // one: (256, 576).
    view.PanBy({-10000.0f, 10000.0f}, true);
    EXPECT_FLOAT_EQ(view.m_Pan.m_X, 1024.0f * 0.5f / 2.0f) << "left edge meets the viewport's";
    EXPECT_FLOAT_EQ(view.m_Pan.m_Y, 768.0f - 768.0f * 0.5f / 2.0f) << "bottom edge meets the viewport's";
    EXPECT_TRUE(view.m_Changed);

    const float panX = view.m_Pan.m_X;
    // The pan stands at the left limit, so a fling towards positive x has room to move.
    view.Fling({0.005f, 0.0f}, 1.0f, true);
    EXPECT_EQ(view.m_Pan.m_X, panX) << "too slow to fling";
    view.Fling({1.0f, 0.0f}, 1.0f, true);
    EXPECT_GT(view.m_Pan.m_X, panX);
}

TEST_F(PidTest, ViewApplyScaleTypeFitsTheWorkArea)
{
    CViewController view;
    view.m_ScaleType = 1;
    view.m_ContentWidth = 2048.0f;
    view.m_ContentHeight = 1536.0f;
    view.m_MinScaleX = view.m_MinScaleY = 0.1f;
    view.m_WorkAreaX = 1000.0f;
    view.m_WorkAreaY = 700.0f;
    view.m_WorkAreaWidth = 200.0f;
    view.m_WorkAreaHeight = 100.0f;
    // At scale 0.5 the viewport shows exactly the whole 2048 by 1536 content, which leaves the
    // content's centre as the one possible pan.
    view.ApplyScaleType(true);
    EXPECT_FLOAT_EQ(view.m_Scale.m_X, 0.5f);
    EXPECT_FLOAT_EQ(view.m_Scale.m_Y, 0.5f);
    // The work area's centre (1100, 750) would uncover the viewport's edges: clamped to the content.
    EXPECT_FLOAT_EQ(view.m_Pan.m_X, 1024.0f);
    EXPECT_FLOAT_EQ(view.m_Pan.m_Y, 768.0f);
    EXPECT_TRUE(view.m_Changed);
}

TEST_F(PidTest, ViewRestCallbackFiresOncePerMotion)
{
    CViewController view;
    view.m_ScaleType = 2;
    view.m_MaxScaleX = view.m_MaxScaleY = 2.0f;
    int rests = 0;
    view.m_RestCallback = [&] { ++rests; };
    // Being idle is not enough to fire the callback; a motion has to end first.
    for (int frame = 0; frame < 10; ++frame)
    {
        Step(16);
        view.Update();
    }
    EXPECT_EQ(rests, 0) << "nothing moved";

    // With false the zoom glides, so the target scale is reached over several updates.
    view.ZoomAt({700.0f, 500.0f}, 2.0f, false);
    ASSERT_FALSE(view.m_Scale.IsIdle());
    CViewController copy(view);
    EXPECT_FALSE(copy.m_RestCallback) << "the callback is not copied";
    int frames = 0;
    // Scale and pan may settle in different frames; the motion is over when both are idle.
    while (!(view.m_Scale.IsIdle() && view.m_Pan.IsIdle()) && frames < 10000)
    {
        Step(16);
        view.Update();
        ++frames;
    }
    ASSERT_LT(frames, 10000) << "the glide never came to rest";
    EXPECT_EQ(rests, 1);
    EXPECT_FLOAT_EQ(view.m_Scale.m_X, 2.0f);
    for (int frame = 0; frame < 10; ++frame)
    {
        Step(16);
        view.Update();
    }
    EXPECT_EQ(rests, 1);

    // The callback is now emptied after its call, which is also what ends the loop below. Zooming
    // by 0.5 from scale 2 asks for scale 1 and so starts a new motion.
    view.m_CallbackOnce = true;
    view.ZoomAt({512.0f, 384.0f}, 0.5f, false);
    for (int frame = 0; frame < 10000 && view.m_RestCallback; ++frame)
    {
        Step(16);
        view.Update();
    }
    EXPECT_EQ(rests, 2);
    EXPECT_FALSE(view.m_RestCallback) << "dropped after its one call";
}
