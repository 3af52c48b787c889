#pragma once
// One running instance per product and user: an exclusive lock on "<product>MutexLK" in the user's private
// runtime folder, and a Unix-domain socket "Notify<product>" beside it on which the running instance hears
// that another start was attempted. The lock goes with the process, so a crashed instance never blocks.
#include <cstdint>
#include <string>

namespace lk::plat
{
class CInstanceGuard
{
public:
    CInstanceGuard() = default;
    ~CInstanceGuard();
    CInstanceGuard(const CInstanceGuard&) = delete;
    CInstanceGuard& operator=(const CInstanceGuard&) = delete;

    // folder: a folder only this user can write (with or without a trailing '/'). True when this process
    // is the first instance (it then listens for notifications); false when another holds the lock, and
    // also when the lock can't be taken because the folder is unusable (logged; the start is then allowed
    // by the caller's choice, see IsBroken).
    [[nodiscard]] bool Acquire(const std::string& folder, const std::string& product);
    // Whether the last Acquire failed for a reason other than another instance.
    bool IsBroken() const { return m_Broken; }
    bool IsHeld() const { return m_LockFd >= 0; }

    // Tells the running instance that a start was attempted; false when nobody listens.
    [[nodiscard]] bool NotifyFirst();
    // First instance: takes every pending notification; true when at least one came from this user.
    [[nodiscard]] bool PollNotify();
    // Stops listening and drops the lock.
    void Release();

    const std::string& GetLockPath() const { return m_LockPath; }
    const std::string& GetSocketPath() const { return m_SocketPath; }

private:
    std::string m_LockPath;
    std::string m_SocketPath;
    int m_LockFd = -1;
    int m_ListenFd = -1;
    bool m_Broken = false;
};

// A notification counts only from a process of the same user.
bool IsNotifyPeerAllowed(uint32_t peerUid, uint32_t ownUid);
// The user id of the process at the other end of a connected Unix-domain socket.
bool GetSocketPeerUid(int fd, uint32_t& uid);
// The product name as one file-name component of at most 64 bytes ('/' and control characters become '_';
// a longer name becomes a prefix of it and a hash of the whole).
std::string ToInstanceName(const std::string& product);
} // namespace lk::plat
