#pragma once
// Background tasks on a fixed set of workers, one per processor. A task whose Run returns true is queued
// again under the same id (the video decoders work that way). The pool never deletes tasks.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/mt/thread.h"

namespace lk
{
// printf-style output to standard output.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace lk

namespace lk::mt
{

class CThreadPool
{
public:
    // One per worker; written by the pool, polled by the worker and its task.
    struct WorkerState
    {
        std::atomic<bool> stop{false};
        // The running task was cancelled; cleared when the worker takes a new task.
        std::atomic<bool> cancel{false};
        std::atomic<int32_t> currentId{-1};
        int32_t index = 0;
        CThreadPool* pool = nullptr;
    };

    class CTask
    {
    public:
        virtual ~CTask() = default;
        // True: queue the task again under the same id.
        [[nodiscard]] virtual bool Run(WorkerState* state) = 0;
    };

    enum TaskState : int32_t
    {
        TASK_NONE = 0,
        TASK_RUNNING = 1,
        TASK_WAITING = 2,
        TASK_LOCK_FAILED = 3,
    };

    // New enqueues are refused while this many tasks wait.
    static constexpr size_t kMaxQueued = 10;

    CThreadPool();
    ~CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;

    [[nodiscard]] bool Start();
    [[nodiscard]] bool Stop();
    bool IsStarted() const { return m_Started; }
    int32_t GetThreadCount() const { return m_ThreadCount; }
    [[nodiscard]] bool AddThreads(int32_t count);
    // The last worker is never removed.
    [[nodiscard]] bool RemoveThreads(int32_t count);

    // The task's id, or -1 (null task, full queue).
    int32_t Enqueue(CTask* task);
    int32_t GetTaskState(int32_t id);
    bool CancelTask(int32_t id);
    // Polls every millisecond until the id is neither waiting nor running.
    [[nodiscard]] bool WaitTask(int32_t id);
    static bool ShouldStop(const WorkerState* state) { return state->stop || state->cancel; }

private:
    struct Worker
    {
        std::unique_ptr<WorkerState> state;
        std::unique_ptr<CThread> thread;
    };

    static void WorkerLoop(void* argument);
    void RunWorker(WorkerState* state);
    void Requeue(WorkerState* state, CTask* task, int32_t id, bool atFront);
    [[nodiscard]] bool MakeWorker(int32_t index, std::vector<Worker>& into);
    // Under the queue lock.
    bool IsWaiting(int32_t id) const { return m_WaitingIds.count(id) != 0; }
    bool IsRunning(int32_t id);

    std::vector<Worker> m_Workers;
    // Removed workers finish on their own; they are joined before the pool goes.
    std::vector<Worker> m_Retired;
    std::list<std::pair<CTask*, int32_t>> m_Queue;
    std::set<int32_t> m_WaitingIds;
    CCriticalSection m_QueueLock;
    CCriticalSection m_WorkerLock;
    CEvent m_WorkEvent;
    int32_t m_NextId = -1;
    int32_t m_ThreadCount = 1;
    bool m_Started = false;
};

void CreateThreadPool();
void DestroyThreadPool();
CThreadPool* GetThreadPool();

} // namespace lk::mt
