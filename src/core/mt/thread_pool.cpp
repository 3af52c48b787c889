#include "core/mt/thread_pool.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace lk
{

void DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

} // namespace lk

namespace lk::mt
{

namespace
{
CThreadPool* g_ThreadPool = nullptr;
} // namespace

CThreadPool::CThreadPool()
{
    m_ThreadCount = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

CThreadPool::~CThreadPool()
{
    // Nothing is left to tell of a failed stop: the workers are wound down below either way.
    static_cast<void>(Stop());
    m_WorkEvent.Close();
    m_WorkerLock.Destroy();
    m_QueueLock.Destroy();
}

bool CThreadPool::MakeWorker(int32_t index, std::vector<Worker>& into)
{
    Worker worker;
    worker.state = std::make_unique<WorkerState>();
    worker.state->index = index;
    worker.state->pool = this;
    worker.thread = std::make_unique<CThread>();
    if (!worker.thread->Start(&CThreadPool::WorkerLoop, worker.state.get()))
        return false;
    into.push_back(std::move(worker));
    return true;
}

bool CThreadPool::Start()
{
    if (m_Started)
        return false;
    if (!m_WorkerLock.Enter())
        return false;
    bool ok = true;
    for (int32_t index = 0; index < m_ThreadCount && ok; ++index)
        ok = MakeWorker(index, m_Workers);
    m_WorkerLock.Leave();
    if (!ok)
    {
        // Wind down the workers that did start: a pool that is not started has none running.
        for (Worker& worker : m_Workers)
            worker.state->stop = true;
        for (Worker& worker : m_Workers)
            static_cast<void>(worker.thread->Join());
        m_WorkerLock.Enter();
        m_Workers.clear();
        m_WorkerLock.Leave();
        return false;
    }
    m_Started = true;
    return true;
}

bool CThreadPool::Stop()
{
    if (!m_Started)
        return false;
    // All stop flags first so that the idle workers' time-outs run out together.
    if (!m_WorkerLock.Enter())
        return false;
    for (Worker& worker : m_Workers)
        worker.state->stop = true;
    m_WorkerLock.Leave();
    for (Worker& worker : m_Workers)
    {
        if (!worker.thread->Join())
            return false;
    }
    for (Worker& worker : m_Retired)
        static_cast<void>(worker.thread->Join());

    if (m_QueueLock.Enter())
    {
        m_Queue.clear();
        m_WaitingIds.clear();
        m_QueueLock.Leave();
    }
    if (m_WorkerLock.Enter())
    {
        m_Workers.clear();
        m_Retired.clear();
        m_WorkerLock.Leave();
    }
    m_Started = false;
    return true;
}

bool CThreadPool::AddThreads(int32_t count)
{
    if (count <= 0)
        return false;
    if (!m_Started)
    {
        m_ThreadCount += count;
        return true;
    }
    if (!m_WorkerLock.Enter())
        return false;
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i)
        ok = MakeWorker(m_ThreadCount + i, m_Workers);
    m_ThreadCount = static_cast<int32_t>(m_Workers.size());
    m_WorkerLock.Leave();
    return ok;
}

bool CThreadPool::RemoveThreads(int32_t count)
{
    if (count <= 0 || count >= m_ThreadCount)
        return false;
    if (!m_Started)
    {
        m_ThreadCount -= count;
        return true;
    }
    if (!m_WorkerLock.Enter())
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        Worker worker = std::move(m_Workers.back());
        m_Workers.pop_back();
        worker.state->stop = true;
        m_Retired.push_back(std::move(worker));
    }
    m_ThreadCount -= count;
    m_WorkerLock.Leave();
    return true;
}

int32_t CThreadPool::Enqueue(CTask* task)
{
    if (!task)
    {
        DebugPrint("error can't enqueue empty task\n");
        return -1;
    }
    int32_t id = AtomicIncrement(&m_NextId);
    if (id == -1)
        id = AtomicIncrement(&m_NextId);
    if (!m_QueueLock.Enter())
        return -1;
    if (m_Queue.size() >= kMaxQueued)
    {
        m_QueueLock.Leave();
        return -1;
    }
    m_Queue.emplace_back(task, id);
    m_WaitingIds.insert(id);
    if (!m_QueueLock.Leave() || !m_WorkEvent.Set())
        return -1;
    return id;
}

bool CThreadPool::IsRunning(int32_t id)
{
    auto runs = [id](const Worker& worker) { return worker.state->currentId == id; };
    return std::any_of(m_Workers.begin(), m_Workers.end(), runs) ||
           std::any_of(m_Retired.begin(), m_Retired.end(), runs);
}

// The waiting and running checks are made under the queue lock, inside which a task moves between the two
// (taken by a worker, queued again after its run): a recurring task is never seen as finished between runs.
int32_t CThreadPool::GetTaskState(int32_t id)
{
    if (!m_QueueLock.Enter())
        return TASK_LOCK_FAILED;
    if (IsWaiting(id))
    {
        m_QueueLock.Leave();
        return TASK_WAITING;
    }
    if (!m_WorkerLock.Enter())
    {
        m_QueueLock.Leave();
        return TASK_LOCK_FAILED;
    }
    const bool running = IsRunning(id);
    m_WorkerLock.Leave();
    m_QueueLock.Leave();
    return running ? TASK_RUNNING : TASK_NONE;
}

bool CThreadPool::CancelTask(int32_t id)
{
    if (!m_QueueLock.Enter())
        return false;
    if (IsWaiting(id))
    {
        m_Queue.remove_if([id](const std::pair<CTask*, int32_t>& entry) { return entry.second == id; });
        m_WaitingIds.erase(id);
        m_QueueLock.Leave();
        return true;
    }
    if (!m_WorkerLock.Enter())
    {
        m_QueueLock.Leave();
        return false;
    }
    for (std::vector<Worker>* list : {&m_Workers, &m_Retired})
    {
        for (Worker& worker : *list)
        {
            if (worker.state->currentId == id)
                worker.state->cancel = true;
        }
    }
    m_WorkerLock.Leave();
    m_QueueLock.Leave();
    return true;
}

bool CThreadPool::WaitTask(int32_t id)
{
    for (;;)
    {
        const int32_t state = GetTaskState(id);
        if (state == TASK_LOCK_FAILED)
            return false;
        if (state == TASK_NONE)
            return true;
        SleepMs(1);
    }
}

void CThreadPool::WorkerLoop(void* argument)
{
    WorkerState* state = static_cast<WorkerState*>(argument);
    state->pool->RunWorker(state);
}

// The worker hands the id from running back to waiting inside one queue-lock section.
void CThreadPool::Requeue(WorkerState* state, CTask* task, int32_t id, bool atFront)
{
    if (!m_QueueLock.Enter())
        std::abort();
    if (atFront)
        m_Queue.emplace_front(task, id);
    else
        m_Queue.emplace_back(task, id);
    m_WaitingIds.insert(id);
    state->currentId = -1;
    m_QueueLock.Leave();
    m_WorkEvent.Set();
}

void CThreadPool::RunWorker(WorkerState* state)
{
    while (!state->stop)
    {
        CTask* task = nullptr;
        int32_t id = -1;
        if (!m_QueueLock.Enter())
            std::abort();
        if (!m_Queue.empty())
        {
            task = m_Queue.front().first;
            id = m_Queue.front().second;
            m_Queue.pop_front();
            m_WaitingIds.erase(id);
            state->currentId = id;
            state->cancel = false;
        }
        m_QueueLock.Leave();
        if (!task)
        {
            if (m_WorkEvent.WaitFor(50) == 0)
                std::abort();
            continue;
        }
        if (state->stop)
        {
            // Not run: back to the front of the queue. A stopping pool empties the queue anyway; a pool that
            // only removed this worker lets another one run it.
            Requeue(state, task, id, true);
            break;
        }
        if (task->Run(state))
        {
            // Queued again even when the queue is full: the task was admitted already, and dropping it here
            // would make it vanish while its owner is told it finished. The bound holds for new tasks only.
            Requeue(state, task, id, false);
        }
        else
        {
            state->currentId = -1;
        }
    }
}

void CreateThreadPool()
{
    if (!g_ThreadPool)
        g_ThreadPool = new CThreadPool();
}

void DestroyThreadPool()
{
    delete g_ThreadPool;
    g_ThreadPool = nullptr;
}

CThreadPool* GetThreadPool()
{
    return g_ThreadPool;
}

} // namespace lk::mt
