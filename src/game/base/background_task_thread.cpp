#include "game/base/background_task_thread.h"

#include <atomic>

#include "game/base/signal_hub.h"

namespace game
{
namespace
{
std::atomic<CBackgroundTaskThread*> g_Instance{nullptr};
} // namespace

CBackgroundTaskThread::CBackgroundTaskThread()
{
    m_Worker = std::thread([this] { Loop(); });
    g_Instance = this;
}

CBackgroundTaskThread::~CBackgroundTaskThread()
{
    CBackgroundTaskThread* self = this;
    g_Instance.compare_exchange_strong(self, nullptr);
    {
        const std::lock_guard<std::mutex> lock(m_SlotLock);
        m_Running = false;
    }
    m_Wake.notify_all();
    if (m_Worker.joinable())
        m_Worker.join();
}

CBackgroundTaskThread* CBackgroundTaskThread::GetInstance()
{
    return g_Instance;
}

void CBackgroundTaskThread::Push(Task task, int kind)
{
    {
        const std::lock_guard<std::mutex> lock(m_SlotLock);
        // A newer task of a kind replaces only the pending one of that kind: a game save never drops a pending
        // profile or settings save.
        if (kind >= 0 && kind <= 2)
            m_Slots[kind] = std::move(task);
    }
    m_Wake.notify_all();
}

void CBackgroundTaskThread::RunLocked(const Task& task)
{
    const std::lock_guard<std::recursive_mutex> lock(m_TaskLock);
    task();
}

bool CBackgroundTaskThread::TryRunLocked(const Task& task)
{
    std::unique_lock<std::recursive_mutex> lock(m_TaskLock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    task();
    return true;
}

void CBackgroundTaskThread::Wait()
{
    const std::lock_guard<std::recursive_mutex> lock(m_TaskLock);
}

void CBackgroundTaskThread::PostToMain(Task task)
{
    const std::lock_guard<std::mutex> lock(m_DoneLock);
    m_Posted.push_back(std::move(task));
}

void CBackgroundTaskThread::PollCompletion()
{
    std::vector<Task> posted;
    {
        const std::lock_guard<std::mutex> lock(m_DoneLock);
        posted.swap(m_Posted);
    }
    // Outside the lock: a posted callable may push or post again.
    for (const Task& task : posted)
        task();
    const std::lock_guard<std::mutex> lock(m_DoneLock);
    CSignalHub& hub = CSignalHub::GetInstance();
    if (m_Done0)
    {
        m_Done0 = false;
        CSignalHub::FireSignal(hub.m_GameSaveDone);
    }
    if (m_Done2)
    {
        m_Done2 = false;
        CSignalHub::FireSignal(hub.m_ProfileSaveDone);
    }
}

CBackgroundTaskThread::Task CBackgroundTaskThread::TakeSlot(Task& slot)
{
    const std::lock_guard<std::mutex> lock(m_SlotLock);
    Task task = std::move(slot);
    slot = nullptr;
    return task;
}

bool CBackgroundTaskThread::RunSlot(Task& slot)
{
    {
        const std::lock_guard<std::mutex> lock(m_SlotLock);
        if (!slot)
            return false;
    }
    // Taken under the task lock: a caller holding it (RunPendingNow) never sees a task leave its slot and run later.
    const std::lock_guard<std::recursive_mutex> lock(m_TaskLock);
    const Task task = TakeSlot(slot);
    if (!task)
        return false;
    task();
    return true;
}

void CBackgroundTaskThread::RunPendingNow(int kind)
{
    const std::lock_guard<std::recursive_mutex> lock(m_TaskLock);
    if (kind < 0 || kind > 2)
        return;
    if (const Task task = TakeSlot(m_Slots[kind]))
        task();
}

void CBackgroundTaskThread::Loop()
{
    for (;;)
    {
        bool stopping = false;
        {
            std::unique_lock<std::mutex> lock(m_SlotLock);
            m_Wake.wait(lock, [this] { return !m_Running || m_Slots[0] || m_Slots[1] || m_Slots[2]; });
            stopping = !m_Running;
        }
        bool ran = false;
        for (int kind = 0; kind < 3; ++kind)
        {
            if (!RunSlot(m_Slots[kind]))
                continue;
            ran = true;
            if (kind != 1)
            {
                const std::lock_guard<std::mutex> lock(m_DoneLock);
                (kind == 0 ? m_Done0 : m_Done2) = true;
            }
        }
        // Ending runs what was pending, and what those tasks pushed, before the thread leaves.
        if (stopping && !ran)
            return;
    }
}
} // namespace game
