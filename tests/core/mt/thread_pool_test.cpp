/*
 * Checks the worker pool from the outside: queue limit, run order, requeueing, cancelling,
 * stopping and resizing. The tests own their task objects and pass the pool raw pointers, so a
 * task has to be done with before its scope ends. Progress is read from atomic members of the
 * tasks and from the state the pool reports for an id: 2 waiting, 1 running, 0 finished or
 * removed. One task type counts its runs and returns at once; the other occupies a worker so that
 * a test can arrange the queue behind it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/mt/mt_test_util.h"
#include "core/mt/thread_pool.h"

using lk::mt::CThreadPool;
using lk::test::WaitUntil;

namespace
{
// Runs `repeats` more times after its first run; records the order of runs in a shared log.
class CRecordingTask : public CThreadPool::CTask
{
public:
    // The log and its lock go together: with a null log the lock is not touched, so both may be
    // null. Both are borrowed and must outlive the last run.
    CRecordingTask(int tag, int repeats, std::vector<int>* log, std::mutex* logLock)
        : m_Tag(tag), m_Repeats(repeats), m_Log(log), m_LogLock(logLock)
    {
    }

    bool Run(CThreadPool::WorkerState*) override
    {
        if (m_Log)
        {
            std::lock_guard<std::mutex> lock(*m_LogLock);
            m_Log->push_back(m_Tag);
        }
        // The increment comes first, so the number of the current run is compared. With m_Repeats
        // 3, runs 1 to 3 return true and run 4 returns false; with 0 the first run is also the
        // last.
        return ++m_Runs <= m_Repeats;
    }

    // Atomic and public because the test thread polls it while a worker increments it.
    std::atomic<int> m_Runs{0};

private:
    int m_Tag;
    int m_Repeats;
    std::vector<int>* m_Log;
    std::mutex* m_LogLock;
};

// Holds its worker until released, stopped or cancelled (bounded, so a broken pool cannot hang the test).
class CGateTask : public CThreadPool::CTask
{
public:
    bool Run(CThreadPool::WorkerState* state) override
    {
        ++m_Runs;
        m_Entered = true;
        // m_Entered is set before this wait, so a test that sees it knows the worker is occupied.
        // m_Open is not reset here, so after a release the repeated runs pass straight through.
        WaitUntil([&] { return m_Open.load() || CThreadPool::ShouldStop(state); });
        // Read separately because the wait does not tell whether the gate was opened or a stop was
        // requested.
        m_SawStop = CThreadPool::ShouldStop(state);
        return ++m_Repeats <= m_RepeatCount;
    }

    std::atomic<bool> m_Open{false};
    std::atomic<bool> m_Entered{false};
    std::atomic<bool> m_SawStop{false};
    std::atomic<int> m_Runs{0};
    std::atomic<int> m_Repeats{0};
    // A plain int, so it has to be set before the task is enqueued. With 2 the task runs three
    // times.
    int m_RepeatCount = 0;
};

// Gives a pool that is not yet started and has exactly the wanted size on any machine: with 8
// processors MakePool(1) removes 7 workers, with 2 processors MakePool(4) adds 2. An equal count
// makes no call, because the pool refuses to add or remove 0.
std::unique_ptr<CThreadPool> MakePool(int32_t workers)
{
    auto pool = std::make_unique<CThreadPool>();
    const int32_t count = pool->GetThreadCount();
    if (count > workers)
    {
        EXPECT_TRUE(pool->RemoveThreads(count - workers));
    }
    else if (count < workers)
    {
        EXPECT_TRUE(pool->AddThreads(workers - count));
    }
    return pool;
}
} // namespace

TEST(ThreadPool, HasOneWorkerPerProcessorAndKeepsTheLast)
{
    CThreadPool pool;
    // hardware_concurrency may return 0 when the count is unknown; the expected minimum is one
    // worker.
    const int32_t processors = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_EQ(pool.GetThreadCount(), processors);

    auto four = MakePool(4);
    // Removing all four would leave no worker, so the request is refused as a whole.
    EXPECT_FALSE(four->RemoveThreads(4));
    EXPECT_FALSE(four->RemoveThreads(0));
    EXPECT_FALSE(four->AddThreads(0));
    ASSERT_TRUE(four->Start());
    EXPECT_FALSE(four->Start());
    EXPECT_TRUE(four->AddThreads(2));
    EXPECT_EQ(four->GetThreadCount(), 6);
    // 4 + 2 - 5 leaves one worker, the smallest size allowed. Here the workers are already
    // running, unlike in MakePool.
    EXPECT_TRUE(four->RemoveThreads(5));
    EXPECT_EQ(four->GetThreadCount(), 1);

    // The remaining worker still runs tasks.
    CRecordingTask task(0, 0, nullptr, nullptr);
    const int32_t id = four->Enqueue(&task);
    ASSERT_GE(id, 0);
    // The counter goes up inside Run, while the worker is still using the task, so the state must
    // also reach 0 before the task counts as finished.
    EXPECT_TRUE(WaitUntil([&] { return task.m_Runs.load() == 1 && four->GetTaskState(id) == 0; }));
    EXPECT_TRUE(four->Stop());
    EXPECT_FALSE(four->Stop());
}

TEST(ThreadPool, NullTaskIsRefusedWithAMessage)
{
    CThreadPool pool;
    // The capture has to begin before the call, and the text is compared whole, newline included.
    testing::internal::CaptureStdout();
    EXPECT_EQ(pool.Enqueue(nullptr), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error can't enqueue empty task\n");
}

TEST(ThreadPool, QueueHoldsTenAndRunsThemFirstInFirstOut)
{
    // Filling the queue before Start means nothing drains it, so the tenth task fits and the
    // eleventh is refused without any timing involved. A single worker then makes the log order
    // equal the queue order; two workers could overlap and log out of order.
    auto pool = MakePool(1);
    std::vector<int> log;
    std::mutex logLock;
    std::vector<std::unique_ptr<CRecordingTask>> tasks;
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i)
    {
        tasks.push_back(std::make_unique<CRecordingTask>(i, 0, &log, &logLock));
        ids.push_back(pool->Enqueue(tasks.back().get()));
        EXPECT_EQ(ids.back(), i) << "ids count up from 0";
        EXPECT_EQ(pool->GetTaskState(ids.back()), 2);
    }
    CRecordingTask extra(99, 0, &log, &logLock);
    EXPECT_EQ(pool->Enqueue(&extra), -1);

    ASSERT_TRUE(pool->Start());
    for (int32_t id : ids)
    {
        bool waited = false;
        // Later ids may have finished before they are waited for; WaitTask has to return true for
        // those too.
        EXPECT_TRUE(lk::test::ReturnsInTime([&] { waited = pool->WaitTask(id); }));
        EXPECT_TRUE(waited);
    }
    std::lock_guard<std::mutex> lock(logLock);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(extra.m_Runs.load(), 0);
}

// Aimed at the moment between two runs: a task going back to the queue must not show state 0, or a
// waiter would take it for finished too early.
TEST(ThreadPool, RecurringTaskKeepsItsIdUntilItReturnsFalse)
{
    for (int round = 0; round < 10; ++round)
    {
        auto pool = MakePool(3);
        ASSERT_TRUE(pool->Start());
        std::vector<std::unique_ptr<CRecordingTask>> tasks;
        std::vector<int32_t> ids;
        for (int i = 0; i < 5; ++i)
        {
            tasks.push_back(std::make_unique<CRecordingTask>(i, 3, nullptr, nullptr));
            ids.push_back(pool->Enqueue(tasks.back().get()));
            ASSERT_GE(ids.back(), 0);
        }
        // Until its fourth run has ended, a task is always seen waiting or running, never finished.
        for (size_t i = 0; i < tasks.size(); ++i)
        {
            ASSERT_TRUE(WaitUntil([&] {
                const int32_t state = pool->GetTaskState(ids[i]);
                if (state == 0)
                    return true;
                EXPECT_TRUE(state == 1 || state == 2) << state;
                return false;
            }));
            // The first 0 seen ended the wait, so a smaller count here would mean the id was
            // reported finished between runs.
            EXPECT_EQ(tasks[i]->m_Runs.load(), 4);
        }
        EXPECT_TRUE(pool->Stop());
    }
}

TEST(ThreadPool, RequeueFromAWorkerIsNotDroppedWhenTheQueueIsFull)
{
    auto pool = MakePool(1);
    ASSERT_TRUE(pool->Start());
    CGateTask recurring;
    recurring.m_RepeatCount = 2;
    const int32_t id = pool->Enqueue(&recurring);
    // Before the gate is entered the recurring task could still fill one of the ten queue places,
    // and the tenth filler would be refused.
    ASSERT_TRUE(WaitUntil([&] { return recurring.m_Entered.load(); }));

    std::vector<std::unique_ptr<CRecordingTask>> fillers;
    for (int i = 0; i < 10; ++i)
    {
        fillers.push_back(std::make_unique<CRecordingTask>(i, 0, nullptr, nullptr));
        ASSERT_GE(pool->Enqueue(fillers.back().get()), 0);
    }
    CRecordingTask refused(0, 0, nullptr, nullptr);
    EXPECT_EQ(pool->Enqueue(&refused), -1);

    recurring.m_Open = true;
    EXPECT_TRUE(WaitUntil([&] { return pool->GetTaskState(id) == 0; }));
    EXPECT_EQ(recurring.m_Runs.load(), 3);
    // The counts are read without waiting, which relies on the requeued task going behind the
    // fillers: all ten run before its second run.
    for (auto& filler : fillers)
        EXPECT_EQ(filler->m_Runs.load(), 1);
}

TEST(ThreadPool, CancelRemovesWaitingTasksAndFlagsRunningOnes)
{
    auto pool = MakePool(1);
    ASSERT_TRUE(pool->Start());
    CGateTask running;
    const int32_t runningId = pool->Enqueue(&running);
    ASSERT_TRUE(WaitUntil([&] { return running.m_Entered.load(); }));
    CRecordingTask waiting(0, 0, nullptr, nullptr);
    const int32_t waitingId = pool->Enqueue(&waiting);
    EXPECT_EQ(pool->GetTaskState(runningId), 1);
    EXPECT_EQ(pool->GetTaskState(waitingId), 2);

    EXPECT_TRUE(pool->CancelTask(waitingId));
    EXPECT_EQ(pool->GetTaskState(waitingId), 0);
    EXPECT_TRUE(pool->CancelTask(runningId));
    // Cancelling a running task only requests a stop; the id reaches 0 once Run has returned,
    // hence the poll. The waiting task above is gone at once.
    EXPECT_TRUE(WaitUntil([&] { return pool->GetTaskState(runningId) == 0; }));
    EXPECT_TRUE(running.m_SawStop.load());
    // The gate was not opened, so the stop request is what let the task go.
    EXPECT_FALSE(running.m_Open.load());
    EXPECT_EQ(waiting.m_Runs.load(), 0);
    EXPECT_TRUE(pool->CancelTask(12345)) << "an unknown id is not an error";
}

TEST(ThreadPool, StopDropsWaitingTasksAndStartMakesFreshWorkers)
{
    auto pool = MakePool(1);
    ASSERT_TRUE(pool->Start());
    CGateTask busy;
    pool->Enqueue(&busy);
    ASSERT_TRUE(WaitUntil([&] { return busy.m_Entered.load(); }));
    CRecordingTask dropped(0, 5, nullptr, nullptr);
    const int32_t droppedId = pool->Enqueue(&dropped);
    EXPECT_TRUE(pool->Stop()); // the gate sees the stop flag and lets its worker end
    // Read without a wait, since Stop must not return before the worker has left its task.
    EXPECT_TRUE(busy.m_SawStop.load());
    EXPECT_FALSE(pool->IsStarted());
    EXPECT_EQ(pool->GetTaskState(droppedId), 0);
    EXPECT_EQ(dropped.m_Runs.load(), 0);

    ASSERT_TRUE(pool->Start());
    CRecordingTask after(0, 0, nullptr, nullptr);
    const int32_t id = pool->Enqueue(&after);
    EXPECT_TRUE(WaitUntil([&] { return pool->GetTaskState(id) == 0; }));
    EXPECT_EQ(after.m_Runs.load(), 1);
}

TEST(ThreadPool, ManyProducersAndRemovalsUnderLoad)
{
    for (int round = 0; round < 5; ++round)
    {
        auto pool = MakePool(4);
        ASSERT_TRUE(pool->Start());
        std::vector<std::unique_ptr<CRecordingTask>> tasks;
        for (int i = 0; i < 40; ++i)
            tasks.push_back(std::make_unique<CRecordingTask>(i, i % 3, nullptr, nullptr));
        std::atomic<int> accepted{0};
        std::vector<std::thread> producers;
        for (int p = 0; p < 4; ++p)
            producers.emplace_back([&, p] {
                for (int i = p; i < 40; i += 4)
                {
                    // Forty tasks compete for ten places, so a refused Enqueue is normal here and
                    // is tried again. Producer p takes tasks p, p + 4, p + 8 and so on, so no task
                    // is enqueued twice.
                    if (!WaitUntil([&] { return pool->Enqueue(tasks[static_cast<size_t>(i)].get()) >= 0; }))
                        return;
                    ++accepted;
                }
            });
        // Shrinks the pool from 4 workers to 2 while tasks arrive and repeat; a task held by a
        // leaving worker must not be lost.
        EXPECT_TRUE(pool->RemoveThreads(2));
        for (std::thread& producer : producers)
            producer.join();
        ASSERT_EQ(accepted.load(), 40);
        // Task 5 repeats 5 % 3 = 2 times, so it must reach 3 runs.
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(WaitUntil([&] { return tasks[static_cast<size_t>(i)]->m_Runs.load() == i % 3 + 1; })) << i;
        // Stops the workers while the tasks still exist: the last count can be seen before the
        // worker has left Run, and the tasks are destroyed before the pool.
        EXPECT_TRUE(pool->Stop());
    }
}

TEST(ThreadPool, SingletonIsCreatedOnceAndDestroyed)
{
    // Needs a process in which no earlier test left the global pool behind.
    EXPECT_EQ(lk::mt::GetThreadPool(), nullptr);
    lk::mt::CreateThreadPool();
    CThreadPool* pool = lk::mt::GetThreadPool();
    ASSERT_NE(pool, nullptr);
    lk::mt::CreateThreadPool();
    EXPECT_EQ(lk::mt::GetThreadPool(), pool);
    EXPECT_TRUE(pool->Start());
    // Destroys a pool that is still started; the second call below finds none and must do nothing.
    lk::mt::DestroyThreadPool();
    EXPECT_EQ(lk::mt::GetThreadPool(), nullptr);
    lk::mt::DestroyThreadPool();
}
