/*
 * Lets one process per name hold an exclusive file lock, and lets later starts signal it through a
 * Unix socket in the same folder. Acquire sets both paths before it tries the lock, so a start
 * that loses can go on to NotifyFirst. The winner replaces the socket file and collects signals
 * with PollNotify. Release gives up both and also runs from the destructor and at the start of
 * Acquire.
 */
#include "platform/sys/instance_guard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/sys/plat_log.h"

namespace lk::plat
{
namespace
{
bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The copy below includes the terminator, so a path exactly as long as the buffer is refused
    // too.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}
} // namespace

bool IsNotifyPeerAllowed(uint32_t peerUid, uint32_t ownUid)
{
    return peerUid == ownUid;
}

bool GetSocketPeerUid(int fd, uint32_t& uid)
{
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    uid = static_cast<uint32_t>(credentials.uid);
    return true;
}

std::string ToInstanceName(const std::string& product)
{
    std::string out = product;
    for (char& c : out)
    {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    if (out == "." || out == "..")
        out = "_";
    // A long name would not fit a file name or a socket address and would switch the check off: a readable
    // prefix and a hash of the whole name stand for it instead.
    constexpr size_t kMaxName = 64;
    constexpr size_t kPrefix = 40;
    if (out.size() <= kMaxName)
        return out;
    // FNV-1a over the unaltered name. Changing it would give a long name other paths, and two
    // builds running side by side would no longer see each other.
    uint64_t hash = 14695981039346656037ull;
    for (const char c : product)
    {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    size_t cut = kPrefix;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 sequence
    // Room for the dash, 16 hex digits and the terminator; a shortened name is thus at most 40 +
    // 17 = 57 bytes.
    char suffix[18];
    std::snprintf(suffix, sizeof(suffix), "-%016llx", static_cast<unsigned long long>(hash));
    return out.substr(0, cut) + suffix;
}

CInstanceGuard::~CInstanceGuard()
{
    Release();
}

bool CInstanceGuard::Acquire(const std::string& folder, const std::string& product)
{
    // Must come before the paths change, because Release unlinks the socket at the old path.
    Release();
    // Tells the two failures apart: false with m_Broken unset means another instance holds the
    // lock, with it set that the check could not be made.
    m_Broken = false;
    std::string base = folder;
    if (base.empty())
    {
        m_Broken = true;
        Log(3, "single instance: no private runtime folder");
        return false;
    }
    if (base.back() != '/')
        base.push_back('/');
    const std::string name = ToInstanceName(product);
    m_LockPath = base + name + "MutexLK";
    m_SocketPath = base + "Notify" + name;

    // O_NONBLOCK keeps the open from waiting on a pipe of that name, and O_CLOEXEC keeps a started
    // program from inheriting the descriptor and with it the lock.
    const int fd = open(m_LockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        const int error = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            close(fd);
        m_Broken = true;
        Log(3, "single instance: can not open the lock file '%s' (errno %d)", m_LockPath.c_str(), error);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved first, since close may change errno.
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK)
        {
            m_Broken = true;
            Log(3, "single instance: can not lock '%s' (errno %d)", m_LockPath.c_str(), error);
        }
        return false;
    }
    // From here on the answer is true: trouble with the socket only costs the signals, not the
    // lock.
    m_LockFd = fd;

    // Holding the lock, any socket file left there belongs to a dead instance.
    sockaddr_un address{};
    if (!FillAddress(m_SocketPath, address))
    {
        Log(2, "single instance: the notify socket path is too long, starts are not signalled");
        return true;
    }
    unlink(m_SocketPath.c_str());
    const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
    {
        Log(2, "single instance: notify socket failed (errno %d)", errno);
        return true;
    }
    // The mask leaves the socket file to its owner alone. It applies to the whole process, so it
    // is put back right after bind.
    const mode_t oldMask = umask(077);
    const bool bound = bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    umask(oldMask);
    if (!bound || listen(listenFd, 8) != 0)
    {
        Log(2, "single instance: can not listen on '%s' (errno %d)", m_SocketPath.c_str(), errno);
        close(listenFd);
        return true;
    }
    m_ListenFd = listenFd;
    return true;
}

bool CInstanceGuard::NotifyFirst()
{
    sockaddr_un address{};
    // The path is empty until Acquire has run with a folder.
    if (m_SocketPath.empty() || !FillAddress(m_SocketPath, address))
        return false;
    // Non-blocking: a running instance that stopped taking notifications must not hold this start up.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
    {
        const char byte = 1;
        sent = send(fd, &byte, 1, MSG_NOSIGNAL) == 1;
    }
    else
        Log(1, "single instance: the running instance does not listen (errno %d)", errno);
    close(fd);
    return sent;
}

bool CInstanceGuard::PollNotify()
{
    if (m_ListenFd < 0)
        return false;
    // All waiting connections are drained, so several starts between two polls give one true.
    bool notified = false;
    for (;;)
    {
        // The listening socket does not block, so an empty queue ends the loop with an error. The
        // byte sent is not read; the connection is the signal.
        const int fd = accept4(m_ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        uint32_t peerUid = 0;
        if (GetSocketPeerUid(fd, peerUid) && IsNotifyPeerAllowed(peerUid, static_cast<uint32_t>(geteuid())))
            notified = true;
        else
            Log(2, "single instance: ignored a notification from user %u", peerUid);
        close(fd);
    }
    return notified;
}

void CInstanceGuard::Release()
{
    // Set only after a successful bind and listen, so a start that lost does not remove the
    // winner's socket. The unlink comes before the lock is given up, or it could delete the next
    // holder's socket.
    if (m_ListenFd >= 0)
    {
        close(m_ListenFd);
        m_ListenFd = -1;
        unlink(m_SocketPath.c_str());
    }
    if (m_LockFd >= 0)
    {
        // The lock file stays: removing it could let two starters lock two different files.
        close(m_LockFd);
        m_LockFd = -1;
    }
}
} // namespace lk::plat
