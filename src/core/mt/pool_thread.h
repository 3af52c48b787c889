#pragma once
// The lock, sleep and thread of the audio source pool and its streaming thread.
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/mt/thread.h"

namespace lk::sound
{

// A bare recursive lock, set up and torn down explicitly by its owner.
class CPoolLock
{
public:
    void Init() {}
    void Destroy() {}
    void Enter() { m_Mutex.lock(); }
    [[nodiscard]] bool TryEnter() { return m_Mutex.try_lock(); }
    void Leave() { m_Mutex.unlock(); }

private:
    std::recursive_mutex m_Mutex;
};

// Holds a pool lock for a scope.
class CPoolLockGuard
{
public:
    explicit CPoolLockGuard(CPoolLock& lock) : m_Lock(lock) { m_Lock.Enter(); }
    ~CPoolLockGuard() { m_Lock.Leave(); }
    CPoolLockGuard(const CPoolLockGuard&) = delete;
    CPoolLockGuard& operator=(const CPoolLockGuard&) = delete;

private:
    CPoolLock& m_Lock;
};

void PoolSleep(uint32_t ms);
// Starts a thread on the function; its owner joins it before what the thread uses goes. Not joinable when the
// thread cannot be made.
[[nodiscard]] std::thread StartPoolThread(lk::mt::ThreadFunction function, void* argument);

} // namespace lk::sound
