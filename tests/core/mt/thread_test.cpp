/*
 * Exercises the threading primitives one at a time: an event that resets itself, a recursive lock,
 * a thread that is started and joined, an atomic increment, and a frame limiter driven by a ticker
 * thread. Timed event waits answer 1 for signalled, -1 for timed out and 0 for failure, and a
 * timeout of 0 turns a wait into a plain query. Where other threads take part, their results come
 * back through atomics or are read after a join.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "core/mt/frame_limiter.h"
#include "core/mt/mt_test_util.h"
#include "core/mt/pool_thread.h"
#include "core/mt/thread.h"

using namespace std::chrono;
using lk::mt::CEvent;

TEST(Event, ResetsItselfWhenAWaiterIsReleased)
{
    CEvent event;
    EXPECT_TRUE(event.IsValid());
    EXPECT_EQ(event.WaitFor(0), -1) << "created not signalled";
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Set());
    // This wait consumes the signal left by both sets, so the next one times out.
    EXPECT_EQ(event.WaitFor(0), 1);
    EXPECT_EQ(event.WaitFor(0), -1) << "two sets do not add up";
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait());
    EXPECT_EQ(event.WaitFor(0), -1);
}

TEST(Event, WaitForTimesOutAfterTheGivenTime)
{
    CEvent event;
    const auto start = steady_clock::now();
    EXPECT_EQ(event.WaitFor(50), -1);
    // One millisecond of slack allows for rounding between the wait's timer and this clock.
    EXPECT_GE(steady_clock::now() - start, milliseconds(49));
}

TEST(Event, ClosedEventFailsEveryCall)
{
    CEvent event;
    event.Set();
    event.Close();
    EXPECT_FALSE(event.IsValid());
    // 0 and not -1: a closed event fails at once instead of timing out.
    EXPECT_EQ(event.WaitFor(10), 0);
    EXPECT_FALSE(event.Wait());
    EXPECT_FALSE(event.Set());
}

TEST(Event, OneSetReleasesOneWaiterAcrossThreads)
{
    for (int round = 0; round < 20; ++round)
    {
        CEvent event;
        std::atomic<int> released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                // The ten-second limit lets the joins below finish even if a signal is lost.
                if (event.WaitFor(10000) == 1)
                    ++released;
            });
        for (int i = 0; i < 3; ++i)
        {
            event.Set();
            // The next Set is held back until this release is counted. Sets do not add up, so
            // three in a row might release a single waiter.
            ASSERT_TRUE(lk::test::WaitUntil([&] { return released.load() == i + 1; }));
        }
        for (std::thread& waiter : waiters)
            waiter.join();
        EXPECT_EQ(released.load(), 3);
    }
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    lk::mt::CCriticalSection lock;
    ASSERT_TRUE(lock.Enter());
    EXPECT_TRUE(lock.Enter());
    EXPECT_TRUE(lock.TryEnter());
    bool otherGot = true;
    // Tried on another thread because the owner would get in recursively. The join comes before
    // otherGot is read, so a plain bool is enough.
    std::thread([&] { otherGot = lock.TryEnter(); }).join();
    EXPECT_FALSE(otherGot);
    EXPECT_TRUE(lock.Leave());
    EXPECT_TRUE(lock.Leave());
    // Three successful entries, TryEnter included, need three leaves before another thread can get
    // in.
    EXPECT_TRUE(lock.Leave());
    std::thread([&] {
        otherGot = lock.TryEnter();
        if (otherGot)
            lock.Leave();
    }).join();
    EXPECT_TRUE(otherGot);

    lock.Destroy();
    EXPECT_FALSE(lock.IsInitialised());
    EXPECT_FALSE(lock.Enter());
    EXPECT_FALSE(lock.TryEnter());
    EXPECT_FALSE(lock.Leave());
}

TEST(Thread, StartsOnceAndJoins)
{
    lk::mt::CThread thread;
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_FALSE(thread.Join()) << "nothing to join";
    std::atomic<int> runs{0};
    // Captures nothing, so it converts to a plain function pointer; the counter travels through
    // the void argument.
    auto body = [](void* argument) { ++*static_cast<std::atomic<int>*>(argument); };
    ASSERT_TRUE(thread.Start(body, &runs));
    EXPECT_TRUE(thread.IsStarted());
    // A second start is refused until the first has been joined, and the count of 1 below shows
    // that the body did not run again.
    EXPECT_FALSE(thread.Start(body, &runs));
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(runs.load(), 1);
    thread.Close();
}

TEST(Thread, AtomicIncrementCountsEveryCallAndWraps)
{
    int32_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                lk::mt::AtomicIncrement(&counter);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);

    int32_t top = INT32_MAX;
    // The new value is returned, and going past the top wraps to the lowest value.
    EXPECT_EQ(lk::mt::AtomicIncrement(&top), INT32_MIN);
    int32_t minusOne = -2;
    EXPECT_EQ(lk::mt::AtomicIncrement(&minusOne), -1);
}

TEST(Thread, PoolThreadIsJoinedByItsOwnerAndPoolLockIsRecursive)
{
    std::atomic<bool> done{false};
    std::thread thread =
        lk::sound::StartPoolThread([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &done);
    ASSERT_TRUE(thread.joinable());
    // The caller owns the returned thread. It must be joined before done, which lives on this
    // stack, goes away.
    thread.join();
    EXPECT_TRUE(done.load()) << "joined after the function ran";

    lk::sound::CPoolLock lock;
    lock.Init();
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter());
    lock.Leave();
    lock.Leave();
    lock.Destroy();
}

TEST(FrameLimiter, IntervalIsWholeMillisecondsAndAboveAThousandStops)
{
    struct Case
    {
        uint32_t fps;
        uint32_t interval;
    };
    // The interval is 1000 / fps rounded down: 60 gives 16 and 30 gives 33. 1001 gives 0, which
    // means stopped, and a rate of 0 is treated the same way instead of dividing.
    const Case cases[] = {{60, 16}, {1000, 1}, {30, 33}, {1, 1000}, {1001, 0}, {0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fps);
        lk::mt::CFrameLimiter limiter;
        limiter.SetFps(c.fps);
        EXPECT_EQ(limiter.GetInterval(), c.interval);
        EXPECT_EQ(limiter.IsTicking(), c.interval != 0);
    }

    lk::mt::CFrameLimiter limiter;
    limiter.SetFps(1000);
    ASSERT_TRUE(limiter.IsTicking());
    // The same stop reached from a running limiter, where a live ticker has to be ended.
    limiter.SetFps(1001);
    EXPECT_FALSE(limiter.IsTicking());
    EXPECT_EQ(limiter.GetInterval(), 0u);
}

TEST(FrameLimiter, StopWhenNeverStartedDoesNothingAndWaitReturnsAtOnce)
{
    lk::mt::CFrameLimiter limiter;
    limiter.Stop();
    EXPECT_FALSE(limiter.IsTicking());
    limiter.Wait(); // no event: must not block
}

TEST(FrameLimiter, RateChangeKeepsTheTickerAndWaitsAreReleased)
{
    lk::mt::CFrameLimiter limiter;
    limiter.SetFps(60);
    const std::thread::id ticker = limiter.GetTickerId();
    limiter.SetFps(30);
    // An equal id shows that the new rate was taken over by the running thread, not by a restarted
    // one.
    EXPECT_EQ(limiter.GetTickerId(), ticker);
    EXPECT_EQ(limiter.GetInterval(), 33u);

    // The main loop's side runs on a helper so that a limiter that never ticks fails instead of hanging.
    limiter.SetFps(500);
    // At 500 frames a second the interval is 2 ms, so ten waits take about 20 ms, far below the
    // helper's limit.
    EXPECT_TRUE(lk::test::ReturnsInTime([&] {
        for (int i = 0; i < 10; ++i)
            limiter.Wait();
    }));
}

TEST(FrameLimiter, StartsAndStopsRepeatedly)
{
    lk::mt::CFrameLimiter limiter;
    for (int round = 0; round < 30; ++round)
    {
        limiter.SetFps(1000);
        // Odd rounds tick once in 1000 ms, even rounds once in 4 ms, so the stop meets both a long
        // and a short sleep.
        limiter.SetFps(round % 2 ? 1 : 250); // slow rates must not hold up the stop
        const auto start = steady_clock::now();
        limiter.Stop();
        EXPECT_LT(steady_clock::now() - start, seconds(5));
        EXPECT_FALSE(limiter.IsTicking());
        // With the ticker gone nothing would signal this wait, so it must return at once.
        limiter.Wait();
    }
}

TEST(FrameLimiter, GlobalLimiterExists)
{
    EXPECT_EQ(&lk::mt::GetFrameLimiter(), &lk::mt::GetFrameLimiter());
    // Holds only while no other test in the process has set a rate on the shared limiter.
    EXPECT_EQ(lk::mt::GetFrameLimiter().GetInterval(), 0u);
}
