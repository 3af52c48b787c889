/*
 * Wraps the standard thread, mutex and condition variable so that a failed thread start or join
 * comes back as false. An event is a flag and a validity mark under one mutex: Set raises the
 * flag, a successful wait clears it, and Close makes waiters return failure.
 */
#include "core/mt/thread.h"

#include <chrono>
#include <system_error>

namespace lk::mt
{

CThread::~CThread()
{
    // Destroying a joinable std::thread would end the program, so an unjoined one is detached and
    // may outlive this object.
    Close();
}

bool CThread::Start(ThreadFunction function, void* argument)
{
    if (m_Started)
        return false;
    try
    {
        m_Thread = std::thread(function, argument);
    }
    catch (const std::system_error&)
    {
        return false;
    }
    // Set only once the thread exists, so a failed start can be tried again.
    m_Started = true;
    return true;
}

bool CThread::Join()
{
    if (!m_Thread.joinable())
        return false;
    try
    {
        m_Thread.join();
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

pthread_t CThread::GetHandle()
{
    return m_Thread.joinable() ? m_Thread.native_handle() : pthread_t{};
}

void CThread::Close()
{
    if (m_Thread.joinable())
        m_Thread.detach();
}

bool CCriticalSection::Enter()
{
    if (!m_Initialised)
        return false;
    m_Mutex.lock();
    return true;
}

bool CCriticalSection::TryEnter()
{
    return m_Initialised && m_Mutex.try_lock();
}

bool CCriticalSection::Leave()
{
    if (!m_Initialised)
        return false;
    m_Mutex.unlock();
    return true;
}

void CEvent::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Valid = false;
        m_Signalled = false;
    }
    // Wakes all waiters, because each must see that the event is no longer valid.
    m_Cond.notify_all();
}

bool CEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Cond.wait(lock, [this] { return m_Signalled || !m_Valid; });
    if (!m_Valid)
        return false;
    // Cleared under the lock, so one Set releases one waiter; two Sets before a wait still release
    // only one.
    m_Signalled = false;
    return true;
}

int CEvent::WaitFor(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Valid)
        return 0;
    // Returns -1 on timeout, 0 once closed and 1 when signalled.
    if (!m_Cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Signalled || !m_Valid; }))
        return -1;
    if (!m_Valid)
        return 0;
    m_Signalled = false;
    return 1;
}

bool CEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Valid)
            return false;
        m_Signalled = true;
    }
    m_Cond.notify_one();
    return true;
}

bool CEvent::IsValid() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Valid;
}

int32_t AtomicIncrement(int32_t* value)
{
    // Wraps like the system's interlocked increment instead of overflowing.
    std::atomic_ref<int32_t> ref(*value);
    int32_t expected = ref.load();
    int32_t next;
    do
    {
        // Unsigned addition wraps 2147483647 to -2147483648. A failed exchange reloads expected,
        // so next is computed afresh.
        next = static_cast<int32_t>(static_cast<uint32_t>(expected) + 1u);
    } while (!ref.compare_exchange_weak(expected, next));
    return next;
}

void SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace lk::mt
