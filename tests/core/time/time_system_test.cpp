/*
 * Checks how clock time becomes whole-millisecond deltas and travels through a tree of time lines
 * down to timers. A tick takes the clock's distance from its start, subtracts an offset that grows
 * with pauses, and hands the difference from the last tick to the root line. Each line scales its
 * delta by its speed and passes the result on to its child lines and timers. The system also
 * registers lines and timers, so creating, moving, cloning and destroying them must keep its sets
 * and those of the lines in step.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/time/hand_clock.h"
#include "core/time/time_system.h"

using lk::core::CTimeLine;
using lk::core::CTimer;
using lk::core::CTimeSystem;

using lk::test::CHandClock;

namespace
{
class TimeSystemTest : public ::testing::Test
{
protected:
    TimeSystemTest() : m_System(std::make_unique<CHandClock>(&m_Now)) {}

    // Takes a time counted from the clock's start at 1000, not a step from the last tick.
    void TickAt(double ms)
    {
        m_Now = 1000.0 + ms;
        m_System.Tick();
    }

    // Declared before m_System because the system's clock points to it: it is initialized first
    // and destroyed last.
    double m_Now = 1000.0;
    CTimeSystem m_System;
};
} // namespace

TEST_F(TimeSystemTest, FirstTickIsShortenedByTheInitialOffset)
{
    // The offset starts at 20 ms, so 50 on the clock gives 50 - 20 = 30.
    TickAt(50.0);
    EXPECT_EQ(m_System.m_FrameDelta, 30);
    EXPECT_EQ(m_System.GetTime(), 30);
    EXPECT_EQ(m_System.m_Elapsed, 30);
    EXPECT_EQ(lk::core::g_FrameTimeStamp, 30u);
}

TEST_F(TimeSystemTest, TickWithinTheInitialOffsetGoesBackwards)
{
    // 5 - 20 = -15. The delta and the elapsed time are signed and keep it, while the unsigned time
    // stamp wraps around.
    TickAt(5.0);
    EXPECT_EQ(m_System.m_FrameDelta, -15);
    EXPECT_EQ(m_System.m_Elapsed, -15);
    EXPECT_EQ(lk::core::g_FrameTimeStamp, static_cast<uint32_t>(-15));
}

TEST_F(TimeSystemTest, FractionalMillisecondsCarryOverWithoutDrift)
{
    // Uses up the initial offset exactly, so the frames below start from an elapsed time of 0.
    TickAt(20.0);
    int32_t sum = 0;
    // 600 frames at 60 per second last 10000 ms. Whole deltas have to mix 16 and 17 to reach that
    // sum.
    for (int frame = 1; frame <= 600; ++frame)
    {
        TickAt(20.0 + frame * (1000.0 / 60.0));
        sum += m_System.m_FrameDelta;
    }
    // 600 frames of 16.67 ms: 16 ms deltas alone would lose 400 ms.
    EXPECT_NEAR(sum, 10000, 1);
    EXPECT_NEAR(m_System.GetTime(), 10000, 1);
}

TEST_F(TimeSystemTest, SpeedsMultiplyDownTheTreeAndPausesFreezeSubtrees)
{
    struct Case
    {
        float lineSpeed;
        float timerSpeed;
        int32_t ms;
        int32_t lineDelta;
        int32_t timerDelta;
    };
    // Products are cut towards zero at each level, and the timer scales the line's already cut
    // delta: 33 * 0.5 = 16.5 becomes 16, then 16 * 2 = 32, not 33. Likewise -3 * 1.5 = -4.5
    // becomes -4.
    const Case cases[] = {
        {0.5f, 2.0f, 33, 16, 32}, {1.0f, 1.0f, 33, 33, 33}, {2.0f, 0.5f, 33, 66, 33},
        {0.0f, 3.0f, 33, 0, 0},   {0.3f, 1.0f, 10, 3, 3},   {1.5f, 1.0f, -3, -4, -4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lineSpeed);
        CTimeLine* line = m_System.CreateTimeLine("", nullptr);
        line->m_Speed = c.lineSpeed;
        CTimer* timer = line->CreateTimer();
        timer->m_Speed = c.timerSpeed;
        // Advancing the line directly keeps the clock and the root out of the result.
        line->Advance(c.ms);
        EXPECT_EQ(line->m_Delta, c.lineDelta);
        EXPECT_EQ(line->m_Time, c.lineDelta);
        EXPECT_EQ(timer->m_Delta, c.timerDelta);
        EXPECT_EQ(timer->m_Time, c.timerDelta);
        line->Destroy();
    }

    CTimeLine* line = m_System.CreateTimeLine("", nullptr);
    line->m_Speed = 0.5f;
    // The paused line sits between a running one and a child that is not paused itself. The child
    // must still get 0, as a paused line passes no time down.
    CTimeLine* paused = m_System.CreateTimeLine("", line);
    CTimeLine* below = m_System.CreateTimeLine("", paused);
    CTimer* pausedTimer = line->CreateTimer();
    pausedTimer->m_Time = 7;
    pausedTimer->Pause(true);
    paused->Pause(true);
    line->Advance(33);
    EXPECT_EQ(paused->m_Delta, 0);
    EXPECT_EQ(below->m_Delta, 0);
    EXPECT_EQ(below->m_Time, 0);
    EXPECT_EQ(pausedTimer->m_Delta, 0);
    EXPECT_EQ(pausedTimer->m_Time, 7);
}

TEST_F(TimeSystemTest, PauseCountsNestAndNeverGoBelowZero)
{
    CTimeLine* line = m_System.CreateTimeLine("", nullptr);
    CTimer* timer = line->CreateTimer();
    // A resume without a pause must leave the count at 0; a negative count would swallow the next
    // pause.
    line->Pause(false);
    timer->Pause(false);
    EXPECT_EQ(line->m_PauseCount, 0);
    EXPECT_EQ(timer->m_PauseCount, 0);
    line->Pause(true);
    line->Pause(true);
    // Two pauses less one resume leave a count of 1, so the first Advance adds nothing. The second
    // resume sets the line going again.
    line->Pause(false);
    line->Advance(10);
    EXPECT_EQ(line->m_Time, 0);
    line->Pause(false);
    line->Advance(10);
    EXPECT_EQ(line->m_Time, 10);
}

TEST_F(TimeSystemTest, NestedPauseAllResumesWithoutAJump)
{
    TickAt(100.0);
    ASSERT_EQ(m_System.GetTime(), 80);
    m_System.PauseAll(true);
    m_System.PauseAll(true);
    m_Now = 1000.0 + 5000.0;
    m_System.PauseAll(false);
    EXPECT_EQ(m_System.m_PauseOffset, 20.0f) << "the first resume of two changes nothing";
    EXPECT_EQ(m_System.GetRoot()->m_PauseCount, 1);
    // The last resume moves the offset so that elapsed time goes on from where it stood: 5000 - 80
    // = 4920. The tick at 5010 then gives 5010 - 4920 = 90, a delta of 10 instead of a jump of
    // several seconds.
    m_System.PauseAll(false);
    EXPECT_EQ(m_System.m_PauseOffset, 5000.0f - 80.0f);
    EXPECT_EQ(m_System.m_Elapsed, 80);
    TickAt(5010.0);
    EXPECT_EQ(m_System.m_FrameDelta, 10);
    EXPECT_EQ(m_System.GetTime(), 90);
}

TEST_F(TimeSystemTest, TicksWhilePausedAdvanceNothingAndResumeAtCountZeroChangesNothing)
{
    TickAt(100.0);
    // A resume that ends no pause swallows no time, even when the clock has moved since the last tick.
    m_Now = 1000.0 + 150.0;
    // Recomputing the offset here would give 150 - 80 = 70 and lose the 50 ms since the last tick.
    // With the offset still 20, the tick at 160 reaches 140, a delta of 60.
    m_System.PauseAll(false);
    EXPECT_EQ(m_System.m_PauseOffset, 20.0f);
    EXPECT_EQ(m_System.m_Elapsed, 80);
    TickAt(160.0);
    EXPECT_EQ(m_System.m_FrameDelta, 60);
    m_System.PauseAll(true);
    TickAt(300.0);
    EXPECT_EQ(m_System.m_FrameDelta, 0);
    EXPECT_EQ(m_System.GetTime(), 140);
    // The clock still stands at 300 and elapsed time at 140, so the offset becomes 160 and the
    // tick at 310 yields 150.
    m_System.PauseAll(false);
    TickAt(310.0);
    EXPECT_EQ(m_System.m_FrameDelta, 10);
}

TEST_F(TimeSystemTest, TimersCloneAndMoveBetweenLines)
{
    CTimeLine* a = m_System.CreateTimeLine("a", nullptr);
    CTimeLine* b = m_System.CreateTimeLine("b", nullptr);
    CTimer* timer = a->CreateTimer();
    EXPECT_EQ(timer->m_TimeLine, a);
    timer->m_Time = 123;
    timer->m_Speed = 1.5f;
    timer->Pause(true);

    // A clone takes over time, speed and pause count. The argument chooses its line; without one
    // it joins the line of the original.
    CTimer* clone = timer->Clone(b);
    EXPECT_EQ(clone->m_TimeLine, b);
    EXPECT_EQ(clone->m_Time, 123);
    EXPECT_EQ(clone->m_PauseCount, 1);
    EXPECT_EQ(clone->m_Speed, 1.5f);
    EXPECT_EQ(timer->Clone()->m_TimeLine, a);

    // Moving a timer changes the sets of both lines but not its registration with the system.
    clone->SetTimeLine(a);
    EXPECT_EQ(b->m_Timers.count(clone), 0u);
    EXPECT_EQ(a->m_Timers.count(clone), 1u);
    EXPECT_TRUE(m_System.HasTimer(clone));

    EXPECT_EQ(m_System.CreateTimer(nullptr)->m_TimeLine, m_System.GetRoot());

    const size_t before = m_System.m_Timers.size();
    // Destroying has to clear two places: the system's set and the set of the line the timer is on
    // now.
    clone->Destroy();
    EXPECT_EQ(m_System.m_Timers.size(), before - 1);
    EXPECT_EQ(a->m_Timers.count(clone), 0u);
    m_System.DestroyTimer(clone); // already gone: ignored
    EXPECT_EQ(m_System.m_Timers.size(), before - 1);
}

TEST_F(TimeSystemTest, DestroyingALineTakesItsTimersAndDescendants)
{
    CTimeLine* line = m_System.CreateTimeLine("level", nullptr);
    CTimeLine* child = m_System.CreateTimeLine("child", line);
    m_System.CreateTimeLine("", child)->CreateTimer();
    line->CreateTimer();
    child->CreateTimer();
    // The root counts as well: root, level, child and the grandchild make 4.
    ASSERT_EQ(m_System.m_TimeLines.size(), 4u);
    ASSERT_EQ(m_System.m_Timers.size(), 3u);

    // The whole subtree goes, so just the root is left, and the name of a destroyed descendant no
    // longer finds anything.
    line->Destroy();
    EXPECT_EQ(m_System.m_TimeLines.size(), 1u);
    EXPECT_TRUE(m_System.m_Timers.empty());
    EXPECT_TRUE(m_System.GetRoot()->m_Children.empty());
    EXPECT_EQ(m_System.FindTimeLine("child"), nullptr);
    m_System.DestroyTimeLine(line); // already gone: ignored

    m_System.DestroyTimeLine(m_System.GetRoot());
    EXPECT_TRUE(m_System.HasTimeLine(m_System.GetRoot())) << "the root stays";
}

TEST_F(TimeSystemTest, DestroyingALineRemovesOnlyItsOwnNameEntry)
{
    CTimeLine* first = m_System.CreateTimeLine("game", nullptr);
    // Names need not be unique. The name leads to the line created last, while the first one stays
    // alive.
    CTimeLine* second = m_System.CreateTimeLine("game", nullptr);
    EXPECT_EQ(m_System.FindTimeLine("game"), second);
    // The entry now belongs to the second line. Removing it by name alone would make that line
    // impossible to find.
    first->Destroy();
    EXPECT_EQ(m_System.FindTimeLine("game"), second);
    second->Destroy();
    EXPECT_EQ(m_System.FindTimeLine("game"), nullptr);
    EXPECT_EQ(m_System.FindTimeLine(""), nullptr);
}

TEST_F(TimeSystemTest, ChildrenAreFoundByNameAndMoveWithSetParent)
{
    CTimeLine* a = m_System.CreateTimeLine("a", nullptr);
    CTimeLine* b = m_System.CreateTimeLine("b", nullptr);
    CTimeLine* qe = m_System.CreateTimeLine("qe_actions", a);
    EXPECT_EQ(a->FindChild("qe_actions"), qe);
    EXPECT_EQ(a->FindChild(""), nullptr);
    EXPECT_EQ(b->FindChild("qe_actions"), nullptr);
    // Moves the line from one parent's children to the other's; it stays registered throughout.
    qe->SetParent(b);
    EXPECT_EQ(a->FindChild("qe_actions"), nullptr);
    EXPECT_EQ(b->FindChild("qe_actions"), qe);
    EXPECT_TRUE(m_System.HasTimeLine(qe));

    // Names are cut to 23 characters; this one has 31.
    CTimeLine* longName = m_System.CreateTimeLine("a_name_longer_than_twenty_three", nullptr);
    EXPECT_EQ(longName->m_Name.size(), 23u);
}

TEST_F(TimeSystemTest, CloneCopiesTheWholeSubtree)
{
    CTimeLine* line = m_System.CreateTimeLine("src", nullptr);
    line->m_Speed = 0.5f;
    line->m_Time = 40;
    line->Pause(true);
    CTimer* timer = line->CreateTimer();
    timer->m_Time = 9;
    CTimeLine* child = m_System.CreateTimeLine("kid", line);
    child->CreateTimer();

    // The copy becomes a child of the line being copied. If the children were walked with the copy
    // among them, the copying would feed on itself, so the clone must end up with one child, not
    // two.
    CTimeLine* clone = line->Clone(line); // under itself: must not walk into the copy
    EXPECT_EQ(clone->m_Parent, line);
    EXPECT_TRUE(clone->m_Name.empty());
    EXPECT_EQ(clone->m_Speed, 0.5f);
    EXPECT_EQ(clone->m_Time, 40);
    EXPECT_EQ(clone->m_PauseCount, 1);
    ASSERT_EQ(clone->m_Timers.size(), 1u);
    EXPECT_EQ((*clone->m_Timers.begin())->m_Time, 9);
    ASSERT_EQ(clone->m_Children.size(), 1u);
    EXPECT_EQ((*clone->m_Children.begin())->m_Timers.size(), 1u);
    // The copies carry no names, so the lookup still leads to the original child.
    EXPECT_EQ(m_System.FindTimeLine("kid"), child);

    EXPECT_EQ(line->Clone()->m_Parent, m_System.GetRoot());
}

TEST(TimeSystemSingleton, IsMadeOnFirstUseAndCanBeReset)
{
    lk::core::CTimeSystem* first = lk::core::GetTimeSystem();
    EXPECT_EQ(first, lk::core::GetTimeSystem());
    double now = 0.0;
    // Replaces the shared instance, so the pointer held in first must not be used from here on.
    lk::core::ResetTimeSystem(std::make_unique<CHandClock>(&now));
    // 70 less the initial offset of 20 gives the 50 expected below.
    now = 70.0;
    lk::core::GetTimeSystem()->Tick();
    EXPECT_EQ(lk::core::GetTimeSystem()->GetTime(), 50);
    // The clock points to the local variable, so it has to be dropped before the test returns.
    lk::core::ResetTimeSystem();
}
