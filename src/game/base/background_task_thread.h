#pragma once
// The worker that writes saves and profiles beside the main thread. It is no queue: it holds at most one pending
// task of each of three kinds (0 the game save, 1 every profile and the settings, 2 the current profile); a new
// task replaces only a pending task of its own kind, and every filled slot runs, in the order 0, 1, 2. While a
// task runs the worker holds the task lock, which the main thread takes to read or capture state without
// overlapping a write. Completions of kinds 0 and 2 reach the main thread once a frame through the signal hub.
//
// The owner (the application) makes it and ends it: ending runs every filled slot, then joins the thread.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace game
{
class CBackgroundTaskThread
{
public:
    using Task = std::function<void()>;

    CBackgroundTaskThread();
    // Runs what is still pending, then joins the worker.
    ~CBackgroundTaskThread();
    CBackgroundTaskThread(const CBackgroundTaskThread&) = delete;
    CBackgroundTaskThread& operator=(const CBackgroundTaskThread&) = delete;

    // The worker of the running application; null when there is none.
    static CBackgroundTaskThread* GetInstance();

    // Stores the task in the slot of its kind (0, 1 or 2), replacing a pending task of that kind; other kinds
    // store nothing.
    void Push(Task task, int kind);
    // Runs the callable on the calling thread under the task lock, waiting for a running task.
    void RunLocked(const Task& task);
    // Runs the callable under the task lock when no task runs; false (nothing run) when one does.
    bool TryRunLocked(const Task& task);
    // Returns once no task runs.
    void Wait();
    // After a running task, runs the pending task of the kind on the calling thread; none of that kind pushed
    // before runs after this returns (a save made next is not overwritten by an older one).
    void RunPendingNow(int kind);
    // True on the worker itself, which holds the task lock while a task runs.
    bool IsWorker() const { return std::this_thread::get_id() == m_Worker.get_id(); }
    // From a task: runs the callable on the main thread at the next PollCompletion, before the hub hears of the
    // task, so that what a task tells (events, listeners) never runs on the worker.
    void PostToMain(Task task);
    // Main thread, once a frame: runs what tasks posted, then tells the hub of finished tasks of kinds 0 and 2.
    void PollCompletion();

private:
    void Loop();
    // Runs the task of the slot if there is one; true when it ran.
    bool RunSlot(Task& slot);
    Task TakeSlot(Task& slot);

    // Recursive: a caller already holding it (RunLocked) may save at once, which takes it again.
    std::recursive_mutex m_TaskLock;
    bool m_Running = true;
    std::condition_variable m_Wake;
    std::mutex m_SlotLock;
    Task m_Slots[3];
    std::mutex m_DoneLock;
    bool m_Done0 = false;
    bool m_Done2 = false;
    std::vector<Task> m_Posted;
    std::thread m_Worker;
};
} // namespace game
