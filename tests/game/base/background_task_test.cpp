// The worker's slots: which pushed tasks run, in which order, what is reported, locked work beside a running task,
// and an end that runs what is pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/base/background_task_thread.h"
#include "game/base/signal_hub.h"

using game::CBackgroundTaskThread;

namespace
{
// Records the tasks that ran and the completions reported.
struct Recorder
{
    std::mutex lock;
    std::vector<std::string> ran;
    std::vector<std::string> reported;

    CBackgroundTaskThread::Task Task(const std::string& name)
    {
        return [this, name] {
            const std::lock_guard<std::mutex> guard(lock);
            ran.push_back(name);
        };
    }
    std::vector<std::string> Ran()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return ran;
    }
};

// A task that holds the worker until it is let go.
struct Gate
{
    std::promise<void> entered;
    std::promise<void> release;
    CBackgroundTaskThread::Task Task(Recorder& recorder, const std::string& name)
    {
        return [this, &recorder, name] {
            entered.set_value();
            release.get_future().wait();
            const std::lock_guard<std::mutex> guard(recorder.lock);
            recorder.ran.push_back(name);
        };
    }
};

class BackgroundTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game::CSignalHub& hub = game::CSignalHub::GetInstance();
        hub.m_GameSaveDone.Connect(this, [this] { m_Recorder.reported.push_back("game"); });
        hub.m_ProfileSaveDone.Connect(this, [this] { m_Recorder.reported.push_back("profile"); });
    }
    void TearDown() override { game::CSignalHub::GetInstance().DisconnectAll(this); }

    Recorder m_Recorder;
};

TEST_F(BackgroundTaskTest, SlotsRunByKindAndReportKindsZeroAndTwo)
{
    struct Row
    {
        const char* title;
        std::vector<std::pair<const char*, int>> pushes; // pushed while the worker is held
        std::vector<std::string> ran;
        std::vector<std::string> reported;
    };
    // The held task is of kind 2, so its completion is reported too.
    const Row rows[] = {
        {"kind 2 then kind 0: both run, kind 0 first",
         {{"profile", 2}, {"game", 0}},
         {"hold", "game", "profile"},
         {"game", "profile"}},
        {"kind 0 twice: the second replaces the first",
         {{"game a", 0}, {"game b", 0}},
         {"hold", "game b"},
         {"game", "profile"}},
        {"kind 1 then 2: both, kind 1 first", {{"all", 1}, {"profile", 2}}, {"hold", "all", "profile"}, {"profile"}},
        {"kind 3: nothing", {{"odd", 3}}, {"hold"}, {"profile"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        m_Recorder.ran.clear();
        m_Recorder.reported.clear();
        {
            CBackgroundTaskThread worker;
            EXPECT_EQ(CBackgroundTaskThread::GetInstance(), &worker);
            Gate gate;
            // Nothing ran yet: nothing to report.
            worker.PollCompletion();
            EXPECT_TRUE(m_Recorder.reported.empty());
            // The worker runs the hold task while the others are pushed behind it.
            worker.Push(gate.Task(m_Recorder, "hold"), 2);
            gate.entered.get_future().wait();
            for (const auto& [name, kind] : row.pushes)
                worker.Push(m_Recorder.Task(name), kind);
            EXPECT_FALSE(worker.TryRunLocked([] { ADD_FAILURE() << "ran beside a task"; }));
            gate.release.set_value();
            for (int i = 0; i < 500 && m_Recorder.Ran().size() < row.ran.size(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            worker.Wait();
            EXPECT_TRUE(worker.TryRunLocked([] {}));
            worker.PollCompletion();
            worker.PollCompletion();
        }
        EXPECT_EQ(m_Recorder.ran, row.ran);
        EXPECT_EQ(m_Recorder.reported, row.reported);
    }
    EXPECT_EQ(CBackgroundTaskThread::GetInstance(), nullptr);
}

TEST_F(BackgroundTaskTest, RunLockedWaitsAndTheEndRunsWhatIsPending)
{
    std::vector<std::string> order;
    std::mutex orderLock;
    {
        CBackgroundTaskThread worker;
        Gate gate;
        worker.Push(gate.Task(m_Recorder, "hold"), 0);
        gate.entered.get_future().wait();
        worker.Push(m_Recorder.Task("settings"), 1);
        worker.Push(m_Recorder.Task("profile"), 2);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            {
                const std::lock_guard<std::mutex> guard(orderLock);
                order.push_back("released");
            }
            gate.release.set_value();
        });
        worker.RunLocked([&] {
            const std::lock_guard<std::mutex> guard(orderLock);
            order.push_back("locked");
        });
        release.join();
        // The worker goes with both slots possibly still filled: they run before it is joined.
    }
    EXPECT_EQ(order, (std::vector<std::string>{"released", "locked"}));
    EXPECT_EQ(m_Recorder.ran, (std::vector<std::string>{"hold", "settings", "profile"}));
}

TEST(SignalHub, OrderAndDisconnectAll)
{
    game::CSignalHub& hub = game::CSignalHub::GetInstance();
    std::vector<std::string> calls;
    int a = 0;
    int b = 0;
    for (int i = 0; i < 3; ++i)
        hub.GetHogSignals().m_HogClicked.Connect(&a, [&calls, i] { calls.push_back("a" + std::to_string(i)); });
    hub.GetHogSignals().m_HogClicked.Connect(&b, [&calls] { calls.push_back("b"); });
    hub.GetHudSignals().TaskAdded.Connect(&a, [&calls](int32_t task, bool flag) {
        calls.push_back("task " + std::to_string(task) + (flag ? " on" : " off"));
    });
    game::CSignalHub::FireSignal(hub.GetHogSignals().m_HogClicked);
    game::CSignalHub::FireSignal<int32_t, bool>(hub.GetHudSignals().TaskAdded, 4, true);
    game::CSignalHub::FireSignal(hub.GetHogSignals().m_HogMissed); // nobody connected
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "a2", "b", "task 4 on"}));
    int nobody = 0;
    hub.DisconnectAll(&nobody);
    EXPECT_EQ(hub.GetHogSignals().m_HogClicked.GetEntries().size(), 4u);
    hub.DisconnectAll(&a);
    EXPECT_EQ(hub.GetHogSignals().m_HogClicked.GetEntries().size(), 1u);
    EXPECT_TRUE(hub.GetHudSignals().TaskAdded.GetEntries().empty());
    hub.DisconnectAll(&b);
}
} // namespace

// A save made at once after RunPendingNow (leaving play, the end of the game) is never followed by an older save
// that was still pending: the pending one runs on the caller, after the running task, and never again.
TEST_F(BackgroundTaskTest, RunPendingNowRunsThePendingTaskOfItsKindOnceOnTheCaller)
{
    CBackgroundTaskThread worker;
    Gate gate;
    worker.Push(gate.Task(m_Recorder, "hold"), 0);
    gate.entered.get_future().wait();
    worker.Push(m_Recorder.Task("older save"), 0);
    worker.Push(m_Recorder.Task("profile"), 2);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.release.set_value();
    });
    worker.RunPendingNow(0);
    worker.RunLocked(m_Recorder.Task("save now"));
    release.join();
    for (int i = 0; i < 500 && m_Recorder.Ran().size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    worker.Wait();
    const std::vector<std::string> ran = m_Recorder.Ran();
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran.front(), "hold");
    const auto at = [&](const char* name) {
        return std::count(ran.begin(), ran.end(), name) == 1 ? std::find(ran.begin(), ran.end(), name) - ran.begin()
                                                             : -1;
    };
    // The profile's task runs on the worker whenever it comes; the older save once, before the new one.
    EXPECT_GT(at("profile"), 0);
    EXPECT_GT(at("older save"), 0);
    EXPECT_GT(at("save now"), at("older save"));
}
