#pragma once
// Thin wrappers over the standard thread primitives for the engine's few threads. Calls on a destroyed lock
// or closed event are harmless: they report false.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace lk::mt
{

using ThreadFunction = void (*)(void* argument);

class CThread
{
public:
    CThread() = default;
    // A thread still running when the object goes runs on detached.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // False when this object has started a thread already or the thread cannot be made.
    [[nodiscard]] bool Start(ThreadFunction function, void* argument);
    // Waits without time-out; false when there is no thread or it is the calling thread.
    [[nodiscard]] bool Join();
    bool IsStarted() const { return m_Started; }
    // The system handle of the thread (0 when not started or closed).
    pthread_t GetHandle();
    // Lets go of the thread without waiting for it.
    void Close();

private:
    std::thread m_Thread;
    bool m_Started = false;
};

// Recursive, as the thread that holds it may enter it again.
class CCriticalSection
{
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Destroy() { m_Initialised = false; }
    bool Enter();
    [[nodiscard]] bool TryEnter();
    bool Leave();
    bool IsInitialised() const { return m_Initialised; }

private:
    std::recursive_mutex m_Mutex;
    std::atomic<bool> m_Initialised{true};
};

// Auto-reset event, initially not signalled: releasing one waiter resets it.
class CEvent
{
public:
    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Invalidates the event; waiters are released with a failure.
    void Close();
    bool Wait();
    // 1 when signalled, -1 on time-out, 0 when the event is not valid.
    int WaitFor(uint32_t ms);
    bool Set();
    bool IsValid() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_Signalled = false;
    bool m_Valid = true;
};

// The incremented value.
int32_t AtomicIncrement(int32_t* value);
void SleepMs(uint32_t ms);

} // namespace lk::mt
