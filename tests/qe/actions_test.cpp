// Timed actions and the list that runs them, on a clock the tests set by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "gui/base_widget.h"
#include "qe/actions/action.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/group_actions.h"
#include "qe/actions/move_action.h"
#include "qe/area_object.h"
#include "qe/scene.h"

namespace qe::actions::test
{
namespace
{
// A delay that writes down what happens to it.
class CProbe : public CDelayAction
{
public:
    // The log is borrowed, not owned, so it must outlive the probe; the tests pass the fixture's
    // m_Log.
    CProbe(std::vector<std::string>* log, const char* name, uint32_t duration, lk::core::CTimeLine* clock)
        : CDelayAction(duration, clock), m_Log(log), m_Name(name)
    {
    }
    // The entry is written before the base call, so a finish caused by this very update lands
    // after it, as in "a.update", "a.finish".
    void Update() override
    {
        m_Log->push_back(m_Name + ".update");
        CDelayAction::Update();
    }
    void OnStop() override { m_Log->push_back(m_Name + ".stop"); }
    void OnFinish() override { m_Log->push_back(m_Name + ".finish"); }

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
};

struct CallbackLog
{
    std::vector<std::string>* log;
};

// The context is cast back without a check, so whoever registers this callback must pass a
// CallbackLog, as the tests do with &m_Callback.
void LogCallback(void* context, CAction* /*action*/)
{
    static_cast<CallbackLog*>(context)->log->push_back("callback");
}
} // namespace

class ActionsTest : public ::testing::Test
{
protected:
    // The time system is reset before the clock is created, so no time line or time from an
    // earlier test leaks in. m_Clock belongs to that system and has to be fetched again after each
    // reset.
    void SetUp() override
    {
        lk::core::ResetTimeSystem();
        m_Clock = lk::core::GetTimeSystem()->CreateTimeLine(lk::core::TimeLineName("test_clock"));
    }
    void TearDown() override { lk::core::ResetTimeSystem(); }

    // Only sets the clock. Actions notice the new time when the list, or the action itself, is
    // next updated.
    void At(int32_t ms) { m_Clock->m_Time = ms; }
    // Hands out a raw new object: put it straight into an ActionPtr, a list or a group, which then
    // keeps it.
    CProbe* Probe(const char* name, uint32_t duration) { return new CProbe(&m_Log, name, duration, m_Clock); }

    lk::core::CTimeLine* m_Clock = nullptr;
    std::vector<std::string> m_Log;
    CallbackLog m_Callback{&m_Log};
};

TEST_F(ActionsTest, ListRunsAddedActionsFromTheNextUpdateAndCallsBackOneUpdateAfterTheFinish)
{
    CActionList list;
    At(10);
    ActionPtr a = list.Add(Probe("a", 100), &LogCallback, &m_Callback, true);
    EXPECT_EQ(a->GetStartTime(), 10u);
    EXPECT_EQ(list.GetPendingCount(), 1u);

    // An action added by another during the walk waits for the next update.
    struct Adder : CDelayAction
    {
        // Lasts 1000 ms from time 10, so it is still running when the test ends at 111 and counts
        // among the active actions.
        Adder(CActionList* list, CAction* next, lk::core::CTimeLine* clock)
            : CDelayAction(1000, clock), m_List(list), m_Next(next)
        {
        }
        void Update() override
        {
            CDelayAction::Update();
            // Guards against a second Add on later updates. The pointer is cleared only after Add
            // has returned, so the action is still held while it is handed over.
            if (m_Next)
                m_List->Add(m_Next.get(), nullptr, nullptr, true);
            m_Next = nullptr;
        }
        CActionList* m_List;
        ActionPtr m_Next;
    };
    list.Add(new Adder(&list, Probe("b", 1000), m_Clock));
    At(20);
    // Both pending actions become active and run. The adder writes nothing to the log, so
    // "a.update" stands alone, and the one pending action left is "b".
    list.Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"a.update"}));
    EXPECT_EQ(list.GetPendingCount(), 1u);

    // "a" started at 10 and lasts 100, so 110 would still be within its time; 111 is the first
    // moment it counts as expired.
    At(111);
    list.Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"a.update", "a.update", "a.finish", "b.update"}));
    EXPECT_TRUE(a->IsFinished());
    m_Log.clear();
    // The clock has not moved: the callback comes from the finish noted in the previous update.
    // "a" then leaves the list, and the adder and "b" are the two still active.
    list.Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"callback", "b.update"}));
    EXPECT_EQ(list.GetActiveCount(), 2u);
}

TEST_F(ActionsTest, StoppedActionsGetOnStopAndNoCallbackAndStopAllDropsTheActiveOnesSilently)
{
    CActionList list;
    ActionPtr finished = list.Add(Probe("f", 100), &LogCallback, &m_Callback, true);
    list.Update();
    // Finish and Stop both happen between two updates. The stop wins: the next update reports
    // OnStop, skips the callback and removes the action. The log is cleared first, so that only
    // this update's entries are compared.
    finished->Finish();
    finished->Stop();
    m_Log.clear();
    list.Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"f.stop"}));
    EXPECT_TRUE(list.IsEmpty());

    // The update between the two Adds is what separates them: "a" has moved to the active actions,
    // while "p" is still pending when StopAll is called.
    ActionPtr active = list.Add(Probe("a", 100), &LogCallback, &m_Callback, true);
    list.Update();
    ActionPtr pending = list.Add(Probe("p", 100), &LogCallback, &m_Callback, true);
    m_Log.clear();
    list.StopAll();
    EXPECT_TRUE(active->IsStopped());
    EXPECT_FALSE(pending->IsStopped());
    EXPECT_EQ(list.GetActiveCount(), 0u);
    EXPECT_EQ(list.GetPendingCount(), 1u);
    // Neither "a.stop" nor "callback" shows up for the dropped action, and the pending one starts
    // as if nothing had happened.
    list.Update();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"p.update"}));

    // A callback that empties its own list ends the walk.
    struct Stopper
    {
        CActionList* list;
    } stopper{&list};
    // With duration 0 the probe is not yet expired at 500, its own start. It finishes at 501, and
    // the update after that makes the callback, which calls StopAll while the list is still
    // walking its actions.
    At(500);
    // The lambda captures nothing, so it can be passed as a plain function pointer; it reaches the
    // list through the context, which must stay alive until the callback has run.
    list.Add(
        Probe("s", 0), [](void* context, CAction*) { static_cast<Stopper*>(context)->list->StopAll(); }, &stopper,
        true);
    list.Update();
    At(501);
    list.Update();
    list.Update();
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(ActionsTest, DelayEndsAfterItsDurationAndMinusOneAtTheFirstUpdate)
{
    struct Case
    {
        uint32_t duration;
        int32_t start, update;
        bool finished;
    };
    // In the late-start case, start plus duration is 0x110000000, which in 32 bits wraps to
    // 0x10000000. A comparison against that sum would end the delay at 0x30000000, though only
    // 0x10000000 of its 0xF0000000 ms have passed.
    const Case cases[] = {
        {100, 0, 100, false}, // expired only past the end
        {100, 0, 101, true},
        {kFinishAtOnce, 0, 0, true}, // asked for, not by wrap-around
        {kFinishAtOnce, 5000, 5000, true},
        {0xF0000000, 0x20000000, 0x30000000, false}, // a late start does not wrap the end
        {0, 10, 10, false},
        {0, 10, 11, true},
    };
    for (const Case& c : cases)
    {
        At(c.start);
        ActionPtr delay(new CDelayAction(c.duration, m_Clock));
        // The 0 is not the start time; the delay counts from the clock's present time. In the case
        // {0, 10, 10} a start at 0 would already have expired by 10.
        delay->Start(0);
        At(c.update);
        delay->Update();
        EXPECT_EQ(delay->IsFinished(), c.finished) << c.duration << " at " << c.update;
    }
}

TEST_F(ActionsTest, DelayWithoutClockRunsOnQeActions)
{
    ActionPtr delay(new CDelayAction(50));
    // The fixture creates only "test_clock", and the lookup comes after the delay is built,
    // because building it has to be enough for "qe_actions" to exist.
    lk::core::CTimeLine* clock = lk::core::GetTimeSystem()->FindTimeLine(lk::core::TimeLineName("qe_actions"));
    // Without this check two null pointers would compare equal below and the test would pass with
    // no clock at all.
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(delay->GetClock(), clock);
    EXPECT_EQ(GetActionsClock(), clock);
}

TEST_F(ActionsTest, ParallelLastsAsLongAsItsLongestChild)
{
    CActionList list;
    ActionPtr shorter = Probe("short", 300);
    ActionPtr parallel = new CParallelAction(shorter.get(), Probe("long", 500));
    // The longer of 300 and 500, not their sum. The clock on the next line comes from the
    // children, since the parallel is given none.
    EXPECT_EQ(parallel->GetDuration(), 500u);
    EXPECT_EQ(parallel->GetClock(), m_Clock);
    At(1);
    list.Add(parallel.get(), &LogCallback, &m_Callback, true);
    // Started at 1, the short child runs out past 301 and the long one past 501. So 302 finishes
    // only the first, and at 500 the parallel still has to wait.
    for (int32_t t : {100, 302, 303, 400, 500})
    {
        At(t);
        list.Update();
    }
    EXPECT_TRUE(shorter->IsFinished());
    EXPECT_FALSE(parallel->IsFinished());
    At(502);
    list.Update(); // the long child finishes
    list.Update(); // its callback finishes the parallel
    EXPECT_TRUE(parallel->IsFinished());
    // The parallel is itself an action on the list, so its own callback also comes one update
    // after its finish.
    list.Update();
    EXPECT_EQ(m_Log.back(), "callback");

    // A stopped child never counts as finished; stopping the parallel stops the children.
    ActionPtr a = Probe("a", 10), b = Probe("b", 10);
    ActionPtr stalled = new CParallelAction(a.get(), b.get());
    list.Add(stalled.get(), nullptr, nullptr, true);
    list.Update();
    b->Stop();
    At(1000);
    // Several updates at one time, because a child's finish needs a further update before it
    // reaches the parallel; a single one would prove nothing about the stall.
    for (int i = 0; i < 4; ++i)
        list.Update();
    EXPECT_FALSE(stalled->IsFinished());
    stalled->Stop();
    list.Update();
    // The 10 ms of "a" were long over at 1000, yet stopping the parallel marks it as stopped too.
    EXPECT_TRUE(a->IsStopped());
}

// A child that finishes at once takes no time of a parallel: the parallel lasts as long as its timed children, and a
// sequence around it starts its next child when that time has passed.
TEST_F(ActionsTest, ParallelWithAChildThatFinishesAtOnceLastsAsLongAsItsTimedChildren)
{
    CActionList list;
    ActionPtr parallel = new CParallelAction(Probe("now", kFinishAtOnce), Probe("timed", 300));
    // kFinishAtOnce is a marker, not a length, so it is left out of the maximum. Only when no
    // child has a real length does the parallel carry the marker itself, as the next check shows.
    EXPECT_EQ(parallel->GetDuration(), 300u);
    EXPECT_EQ(ActionPtr(new CParallelAction(Probe("a", kFinishAtOnce), Probe("b", kFinishAtOnce)))->GetDuration(),
              kFinishAtOnce);

    ActionPtr next = Probe("next", 100);
    ActionPtr sequence = new CSequenceAction(parallel.get(), next.get());
    EXPECT_EQ(sequence->GetDuration(), 400u);
    At(0);
    list.Add(sequence.get(), nullptr, nullptr, true);
    // Time stands still at 302 while the finish climbs: first the timed child, then the parallel,
    // then the sequence moving on to its next child.
    for (int32_t t : {100, 200, 302, 302, 302})
    {
        At(t);
        list.Update();
    }
    EXPECT_TRUE(parallel->IsFinished());
    EXPECT_FALSE(next->IsFinished());
    // Counted from the parallel's due time of 0 + 300, not from 302 when the finish was seen, so
    // late frames do not add up along a sequence.
    EXPECT_EQ(next->GetStartTime(), 300u);
    At(350);
    list.Update();
    EXPECT_FALSE(sequence->IsFinished());
    EXPECT_NE(std::find(m_Log.begin(), m_Log.end(), "next.update"), m_Log.end());
}

TEST_F(ActionsTest, SequenceCatchesUpWithoutStartingChildrenWhoseTimeHasPassed)
{
    CActionList list;
    ActionPtr first = Probe("first", 100), second = Probe("second", 100);
    ActionPtr sequence = new CSequenceAction(first.get(), second.get());
    EXPECT_EQ(sequence->GetDuration(), 200u);
    At(0);
    list.Add(sequence.get(), &LogCallback, &m_Callback, true);
    // One jump past both children, which were due at 100 and 200. The first update finishes
    // "first"; the second moves on to "second", finds its time over, and finishes it and the
    // sequence together.
    At(250);
    list.Update();
    EXPECT_TRUE(first->IsFinished());
    list.Update();
    EXPECT_TRUE(second->IsFinished());
    EXPECT_TRUE(sequence->IsFinished());
    // There is no "second.update": a child whose time has passed gets its finish without ever
    // running.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"first.update", "first.finish", "second.finish"}));
    list.Update();
    EXPECT_EQ(m_Log.back(), "callback");
}

TEST_F(ActionsTest, SequenceStartsEachChildWhenTheOneBeforeWasDue)
{
    CActionList list;
    ActionPtr first = Probe("first", 100), second = Probe("second", 100), third = Probe("third", 100);
    ActionPtr sequence = new CSequenceAction(first.get(), second.get(), third.get());
    At(10);
    list.Add(sequence.get(), nullptr, nullptr, true);
    At(115);
    list.Update();
    // The first update finishes "first", due at 110; this one lets the sequence react and start
    // "second".
    list.Update();
    EXPECT_EQ(second->GetStartTime(), 110u); // not the frame's 115
    EXPECT_EQ(static_cast<CSequenceAction*>(sequence.get())->GetCurrentIndex(), 1u);

    // Stopping the sequence stops only the running child.
    sequence->Stop();
    list.Update();
    EXPECT_TRUE(second->IsStopped());
    EXPECT_FALSE(third->IsStopped());
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(ActionsTest, AlphaFadesLinearlyOrBackAndForthAndEndsOnItsTarget)
{
    lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    ActionPtr fade = new CAlphaAction(widget.get(), 0.0f, 1.0f, 400);
    EXPECT_EQ(fade->GetClock(), GetActionsClock());
    auto* alpha = static_cast<CAlphaAction*>(fade.get());
    EXPECT_FLOAT_EQ(alpha->GetAlphaAt(100), 0.25f);
    EXPECT_FLOAT_EQ(alpha->GetAlphaAt(400), 1.0f);

    // The last argument is the length of one leg, the 1000 the whole duration. Legs alternate
    // between 1 to 0 and back, so 275 lies 75 ms into the third leg, and 1 - 0.75 gives 0.25.
    ActionPtr pulse = new CAlphaAction(widget.get(), 1.0f, 0.0f, 1000, 100);
    auto* repeating = static_cast<CAlphaAction*>(pulse.get());
    EXPECT_FLOAT_EQ(repeating->GetAlphaAt(50), 0.5f);
    EXPECT_FLOAT_EQ(repeating->GetAlphaAt(100), 0.0f);
    EXPECT_FLOAT_EQ(repeating->GetAlphaAt(150), 0.5f);
    EXPECT_FLOAT_EQ(repeating->GetAlphaAt(200), 1.0f);
    EXPECT_FLOAT_EQ(repeating->GetAlphaAt(275), 0.25f);

    // On a widget: the alpha channel of its colour, the rest kept.
    widget->SetColor(lk::misc::Color(10, 20, 30, 255));
    lk::core::CTimeLine* clock = GetActionsClock();
    clock->m_Time = 1000;
    // Start applies the first value at once, without waiting for an update: the alpha drops from
    // 255 to 0.
    fade->Start(0);
    EXPECT_EQ(widget->GetColor(), lk::misc::Color(10, 20, 30, 0));
    clock->m_Time = 1200;
    fade->Update();
    // Halfway, 0.5 x 255 is 127.5, which is cut to 127 rather than rounded.
    EXPECT_EQ(widget->GetColor().a, 127);
    clock->m_Time = 1401;
    fade->Update();
    EXPECT_TRUE(fade->IsFinished());
    EXPECT_EQ(widget->GetColor(), lk::misc::Color(10, 20, 30, 255));

    // On a scene object: its fade factor, on its level's clock.
    CScene scene;
    scene.SetClock(m_Clock);
    CAreaObject object(&scene);
    ActionPtr hide = new CAlphaAction(&object, 1.0f, 0.0f, 500);
    EXPECT_EQ(hide->GetClock(), m_Clock);
    At(0);
    hide->Start(0);
    EXPECT_FLOAT_EQ(object.GetAlpha(), 1.0f);
    At(200);
    hide->Update();
    // 200 of 500 ms have passed, so the alpha is 1 - 0.4.
    EXPECT_FLOAT_EQ(object.GetAlpha(), 0.6f);
}

TEST_F(ActionsTest, MovesFollowTheirFormulaAndEndOnTheEndPoint)
{
    lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    lk::core::CTimeLine* clock = GetActionsClock();
    clock->m_Time = 0;

    // By speed: 0.5 units per ms over 100 units lasts 200 ms.
    widget->SetPositionXY(0.0f, 0.0f);
    // The distance is the length of (60, 80), which is 100, and 100 / 0.5 gives 200 ms. At 100 ms
    // the widget is halfway, at (30, 40).
    ActionPtr bySpeed = new CMoveAction(widget.get(), {60.0f, 80.0f}, MoveSpeed{0.5f});
    EXPECT_EQ(bySpeed->GetDuration(), 200u);
    bySpeed->Start(0);
    clock->m_Time = 100;
    bySpeed->Update();
    EXPECT_FLOAT_EQ(widget->GetPosition().x, 30.0f);
    EXPECT_FLOAT_EQ(widget->GetPosition().y, 40.0f);
    clock->m_Time = 201;
    bySpeed->Update();
    EXPECT_TRUE(bySpeed->IsFinished());
    // Compared exactly: the last update must put the widget on the end point itself, not on a
    // computed point near it.
    EXPECT_EQ(widget->GetPosition(), (lk::misc::FloatVector{60.0f, 80.0f}));
    EXPECT_EQ(ActionPtr(new CMoveAction(widget.get(), {0.0f, 0.0f}, MoveSpeed{0.0f}))->GetDuration(), kNoEnd);

    // By duration under an acceleration: at the end point at the duration, past the middle at half of it.
    ActionPtr fall = new CMoveAction(widget.get(), {0.0f, 0.0f}, {0.0f, 100.0f}, 1000, {0.0f, 0.0002f});
    auto* move = static_cast<CMoveAction*>(fall.get());
    EXPECT_NEAR(move->GetPointAt(1000).y, 100.0f, 1e-3f);
    EXPECT_NEAR(move->GetPointAt(500).y, 25.0f, 1e-3f);

    // 46 seconds and more: t x t is past 2^31.
    const uint32_t longMs = 60000;
    ActionPtr slow = new CMoveAction(widget.get(), {0.0f, 0.0f}, {0.0f, 3600.0f}, longMs, {0.0f, 0.000002f});
    auto* slowMove = static_cast<CMoveAction*>(slow.get());
    EXPECT_NEAR(slowMove->GetPointAt(longMs).y, 3600.0f, 0.05f);
    const double t = 50000.0;
    const double expected = slowMove->GetVelocity().y * t + 0.000002 * t * t / 2.0;
    EXPECT_NEAR(slowMove->GetPointAt(50000).y, expected, 0.05);
    // 46000² is just below 2^31 and 50000² is above it, so a product that wrapped in 32 bits would
    // make the later point fall behind the earlier one.
    EXPECT_GT(slowMove->GetPointAt(50000).y, slowMove->GetPointAt(46000).y);

    // Without a start point: from where the target stands; the start places it there.
    widget->SetPositionXY(5.0f, 5.0f);
    ActionPtr fromHere = new CMoveAction2(widget.get(), {5.0f, 105.0f}, 100);
    // Moved after construction to show when the start point is taken: the action keeps the (5, 5)
    // it read in its constructor and puts the widget back there on Start.
    widget->SetPositionXY(0.0f, 0.0f);
    fromHere->Start(0);
    EXPECT_EQ(widget->GetPosition(), (lk::misc::FloatVector{5.0f, 5.0f}));
}

TEST_F(ActionsTest, MoveAlongThePathSolvesItsDurationFromSpeedAndAcceleration)
{
    struct Case
    {
        float distance, speed, acceleration;
        uint32_t duration;
    };
    // Two cases turn on braking. At speed 1 and -0.01 the target stops after 1 / 0.02 = 50 units,
    // so 100 is out of reach. A distance of 10 is reached at about 10.56 ms, cut to 10, and again
    // on the way back at about 189 ms.
    const Case cases[] = {
        {100.0f, 0.5f, 0.0f, 200},      // no acceleration: d / s
        {100.0f, 0.0f, 0.0f, kNoEnd},   // never there
        {100.0f, 0.0f, 0.02f, 100},     // from rest: d = m T^2 / 2
        {100.0f, 1.0f, -0.01f, kNoEnd}, // stops before the end: no solution
        {10.0f, 1.0f, -0.01f, 10},      // braking: the first time the end is reached, not the return
        {100.0f, -1.0f, 0.0f, kNoEnd},  // going away
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMoveAction2::SolveDuration(c.distance, c.speed, c.acceleration), c.duration)
            << c.distance << " " << c.speed << " " << c.acceleration;

    lk::gui::WidgetPtr widget(new lk::gui::CWidget());
    // The acceleration is a single number along the path. The path points straight down the y
    // axis, so it becomes (0, 0.02), and at 50 ms the point is 0.02 x 50² / 2 = 25.
    ActionPtr move = new CMoveAction2(widget.get(), {0.0f, 0.0f}, {0.0f, 100.0f}, MoveSpeed{0.0f}, 0.02f);
    auto* accelerated = static_cast<CMoveAction2*>(move.get());
    EXPECT_EQ(move->GetDuration(), 100u);
    EXPECT_FLOAT_EQ(accelerated->GetAcceleration().y, 0.02f);
    EXPECT_NEAR(accelerated->GetPointAt(50).y, 25.0f, 1e-4f);
}
} // namespace qe::actions::test
