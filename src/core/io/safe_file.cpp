#include "core/io/safe_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lk::misc
{
namespace
{
constexpr int kNameAttempts = 100;
constexpr size_t kSuffixLength = 6;
// A temporary this young may be one another writer has just made and not yet locked.
constexpr time_t kStaleAfterSeconds = 2;

bool IsSuffixSymbol(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Temporaries of this target that a write left behind when it was interrupted: named as Open names them,
// regular files of this user, older than a moment and locked by no writer (a writer holds the lock on its
// temporary until it is renamed or dropped, and the lock goes with the process).
void RemoveStaleTemporaries(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string_view name(entry->d_name);
        if (name.size() != base.size() + 1 + kSuffixLength + 4 || name.substr(0, base.size()) != base ||
            name[base.size()] != '.' || name.substr(name.size() - 4) != ".tmp")
            continue;
        bool named = true;
        for (size_t i = 0; i < kSuffixLength; ++i)
            named = named && IsSuffixSymbol(name[base.size() + 1 + i]);
        struct stat st;
        if (!named || ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || now - st.st_mtime < kStaleAfterSeconds)
            continue;
        const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// What a new file of the folder gets (before the umask): read and write for its owner, read for the group and the
// others only where the folder lets them in, so a file of a private folder is private. Never an execute or set-id
// bit, whatever file stood at the name before.
mode_t NewFileMode(const std::string& target)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return 0600;
    mode_t mode = 0600;
    if ((st.st_mode & S_IXGRP) != 0)
        mode |= 0040;
    if ((st.st_mode & S_IXOTH) != 0)
        mode |= 0004;
    return mode;
}

// Six letters or digits, as mkstemp makes them.
std::string RandomSuffix()
{
    static constexpr char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::atomic<uint64_t> s_Counter{0};
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof(bits), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bits)))
    {
        // No random bytes yet: the clock and a counter still differ between attempts.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        bits = static_cast<uint64_t>(now) * 0x9E3779B97F4A7C15u + s_Counter.fetch_add(1) +
               static_cast<uint64_t>(::getpid());
    }
    std::string suffix;
    for (int i = 0; i < 6; ++i)
    {
        suffix += kSymbols[bits % (sizeof(kSymbols) - 1)];
        bits /= sizeof(kSymbols) - 1;
    }
    return suffix;
}
} // namespace

CSafeFileWriter::~CSafeFileWriter()
{
    Abort();
}

bool CSafeFileWriter::Open(const std::string& pathUtf8)
{
    Abort();
    m_Error = 0;
    m_Target = pathUtf8;
    RemoveStaleTemporaries(pathUtf8);
    // The replacement is a new file of the folder: the mode of what it replaces (a link's target, a set-id file)
    // is never taken over.
    const mode_t mode = NewFileMode(pathUtf8);
    // A new name for every save, made only if nothing exists there yet: a file or link planted beside the
    // target is never written through, and two saves of one file never share their temporary.
    for (int attempt = 0; attempt < kNameAttempts && m_Fd < 0; ++attempt)
    {
        const std::string temp = pathUtf8 + "." + RandomSuffix() + ".tmp";
        m_Fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (m_Fd >= 0)
        {
            m_Temp = temp;
            // Marks it as being written: a later writer of the same file leaves it alone.
            ::flock(m_Fd, LOCK_EX | LOCK_NB);
        }
        else if (errno != EEXIST)
            break;
    }
    if (m_Fd < 0)
    {
        m_Error = errno;
        return false;
    }
    return true;
}

bool CSafeFileWriter::Write(const void* data, size_t size)
{
    if (m_Fd < 0 || m_Error != 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t n = ::write(m_Fd, p, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            Fail();
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The rename lives in the folder's entry list: without syncing the folder, a crash right after a commit could
// bring the old file back.
void CSafeFileWriter::SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    static_cast<void>(::fsync(fd));
    ::close(fd);
}

bool CSafeFileWriter::Commit(Sync sync)
{
    if (m_Fd < 0 || m_Error != 0)
    {
        Abort();
        return false;
    }
    if (sync != Sync::kNone && ::fsync(m_Fd) != 0)
    {
        Fail();
        Abort();
        return false;
    }
    const int fd = m_Fd;
    m_Fd = -1;
    if (::close(fd) != 0)
    {
        Fail();
        Abort();
        return false;
    }
    if (::rename(m_Temp.c_str(), m_Target.c_str()) != 0)
    {
        Fail();
        Abort();
        return false;
    }
    m_Temp.clear();
    if (sync == Sync::kFull)
        SyncFolderOf(m_Target);
    return true;
}

void CSafeFileWriter::Abort()
{
    if (m_Fd >= 0)
    {
        ::close(m_Fd);
        m_Fd = -1;
    }
    if (!m_Temp.empty())
    {
        ::unlink(m_Temp.c_str());
        m_Temp.clear();
    }
}

void CSafeFileWriter::Fail()
{
    if (m_Error == 0)
        m_Error = errno != 0 ? errno : EIO;
}

} // namespace lk::misc
