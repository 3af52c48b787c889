#include "core/diag/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "core/misc/text.h"
#include "platform/sys/plat_log.h"
#include "platform/sys/sys_paths.h"

namespace lk::diag
{

namespace
{
std::atomic<CLog*> g_Log{nullptr};
std::mutex g_LogCreation;

void PlatformSink(int level, const char* text)
{
    GetLog()->Print("platform", level, "%s", text);
}

// The log files lie in folders of the user, but a planted link or FIFO must still not redirect them or hold
// the open up: links are not followed, the open does not wait for a reader, and only a regular file is used.
// A log file is locked while it is written and only its holder starts it afresh. Another instance that finds
// the re-targeted log locked leaves it alone (busy); one that finds the start-up file locked (a running
// instance may write there for its whole run) appends to it. Appending writers never overwrite each other.
int OpenLogFile(const std::string& pathUtf8, bool* busy = nullptr, int* error = nullptr)
{
    if (busy)
        *busy = false;
    int dummy = 0;
    int& err = error ? *error : dummy;
    err = 0;
    const int fd = open(pathUtf8.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        err = errno;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        err = EINVAL;
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A file system without locks still gets its log, unguarded.
    const bool fresh = flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (!fresh && busy != nullptr)
    {
        *busy = true;
        err = EWOULDBLOCK;
        close(fd);
        return -1;
    }
    if (fresh && ftruncate(fd, 0) != 0)
    {
        err = errno;
        close(fd);
        return -1;
    }
    return fd;
}

bool IsSameFile(int fd, const std::string& pathUtf8)
{
    struct stat a;
    struct stat b;
    return fd >= 0 && fstat(fd, &a) == 0 && stat(pathUtf8.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}
} // namespace

uint32_t GetTickCount()
{
    // CLOCK_MONOTONIC is what steady_clock reads; the crash handler reads it the same way.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

CLog::CLog() : m_StartTick(GetTickCount())
{
    const std::string folder = lk::plat::GetPrivateTempFolder();
    if (!folder.empty())
    {
        m_Path = folder + "startup.lklog";
        m_File = OpenLogFile(m_Path);
    }
    m_Fd.store(m_File);
}

CLog::~CLog()
{
    WriteLine("log", 1, "log destroyed");
    CloseFile();
}

void CLog::CloseFile()
{
    WriteRepeats();
    m_Fd.store(-1);
    if (m_File >= 0)
        close(m_File);
    m_File = -1;
}

bool CLog::Open(const std::string& pathUtf8)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Opened)
        return false;
    // Re-targeting to the file already written: release its lock first.
    if (IsSameFile(m_File, pathUtf8))
        CloseFile();
    bool busy = false;
    int error = 0;
    const int file = OpenLogFile(pathUtf8, &busy, &error);
    if (file < 0 && busy)
    {
        // Another running instance writes there; this one stays on its current file.
        WriteLine("log", 2, ("log file '" + pathUtf8 + "' is in use by another process").c_str());
        return false;
    }
    if (file < 0)
    {
        // The lines that follow, errors above all, must not be lost: the current file goes on.
        const std::string text = "can not open the log file '" + pathUtf8 + "' (" + std::strerror(error) +
                                 "): the log stays on its current file";
        WriteLine("log", 3, text.c_str());
        return false;
    }
    m_StartTick.store(GetTickCount());
    CloseFile();
    m_File = file;
    m_Fd.store(m_File);
    m_Opened = true;
    m_Path = pathUtf8;
    WriteLine("log", 1, "log created");
    return true;
}

std::string CLog::GetPath()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Path;
}

bool CLog::Reopen(const std::string& pathUtf8, bool force)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (force)
        m_Opened = false;
    return Open(pathUtf8);
}

void CLog::Print(const char* channel, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintV(channel, level, format, args);
    va_end(args);
}

void CLog::PrintV(const char* channel, int level, const char* format, va_list args)
{
    // A dropped line costs one comparison: nothing is formatted.
    if (level < m_MinLevel.load(std::memory_order_relaxed))
        return;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof(small))
    {
        WriteLine(channel, level, small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    WriteLine(channel, level, big.data(), static_cast<size_t>(n));
}

void CLog::PrintW(const char* channel, int level, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintWV(channel, level, format, args);
    va_end(args);
}

void CLog::PrintWV(const char* channel, int level, const char16_t* format, va_list args)
{
    if (level < m_MinLevel.load() || format == nullptr)
        return;
    // The wide formatter reports a text that did not fit; the line itself has no limit, so the buffer grows.
    std::u16string text(512, u'\0');
    for (;;)
    {
        va_list copy;
        va_copy(copy, args);
        const int n = lk::VSnprintfW(text.data(), text.size(), format, copy);
        va_end(copy);
        if (n >= 0)
        {
            text.resize(static_cast<size_t>(n));
            break;
        }
        if (text.size() >= (1u << 20))
        {
            text.resize(std::char_traits<char16_t>::length(text.c_str()));
            break;
        }
        text.assign(text.size() * 4, u'\0');
    }
    WriteLine(channel, level, lk::WideToUtf8(text).c_str());
}

namespace
{
// "[hh:mm:ss:mmm][channel][level]: " for the time since the log's start tick.
int FormatPrefix(char* out, size_t size, uint32_t elapsed, const char* channel, int level)
{
    const int h = static_cast<int>(elapsed / 3600000u);
    const int m = static_cast<int>(elapsed / 60000u % 60u);
    const int s = static_cast<int>(elapsed / 1000u % 60u);
    const int ms = static_cast<int>(elapsed % 1000u);
    return std::snprintf(out, size, "[%02i:%02i:%02i:%03i][%s][%i]: ", h, m, s, ms, channel, level);
}

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}
} // namespace

void CLog::WriteLine(const char* channel, int level, const char* text)
{
    WriteLine(channel, level, text, std::strlen(text));
}

void CLog::WriteLine(const char* channel, int level, const char* text, size_t length)
{
    if (level < m_MinLevel.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Errors reach the standard error stream also when no file could be opened at all.
    if (m_File < 0 && level < 3)
        return;
    // A line repeated many times at once (one per record of a large file, say) would bury the others.
    const std::string_view line(text, length);
    if (level == m_LastLevel && m_LastText == line && m_LastChannel == channel)
    {
        ++m_Repeats;
        return;
    }
    WriteRepeats();
    m_LastChannel = channel;
    m_LastLevel = level;
    m_LastText.assign(line);
    WriteRaw(channel, level, text, length);
}

void CLog::WriteRepeats()
{
    if (m_Repeats > 0)
    {
        char text[96];
        const int n = std::snprintf(text, sizeof(text), "(the line above came %llu times in a row)",
                                    static_cast<unsigned long long>(m_Repeats + 1));
        WriteRaw(m_LastChannel.c_str(), m_LastLevel, text, n > 0 ? static_cast<size_t>(n) : 0);
    }
    m_Repeats = 0;
    m_LastLevel = -1;
    m_LastText.clear();
    m_LastChannel.clear();
}

void CLog::WriteRaw(const char* channel, int level, const char* text, size_t length)
{
    const uint32_t elapsed = GetTickCount() - m_StartTick.load();
    char small[1024];
    const int prefix = FormatPrefix(small, sizeof(small), elapsed, channel, level);
    if (prefix < 0)
        return;
    const size_t total = static_cast<size_t>(prefix) + length + 1;
    std::vector<char> big;
    char* line = small;
    if (total > sizeof(small))
    {
        big.resize(total + 1);
        FormatPrefix(big.data(), big.size(), elapsed, channel, level);
        line = big.data();
    }
    std::memcpy(line + prefix, text, length);
    line[total - 1] = '\n';
    // One write call hands the whole line to the kernel: nothing waits in a buffer of the process, so a run
    // ended by a signal (a second SIGTERM ends it at once) or read while it runs shows every line logged.
    if (m_File >= 0)
        WriteAll(m_File, line, total);
    if (level >= 3)
        WriteAll(STDERR_FILENO, line, total);
}

void CLog::Flush()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    WriteRepeats();
    // Lines are written whole when logged; only the standard error stream of other writers may hold bytes.
    std::fflush(stderr);
}

int FilePrintf(std::FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(stream, format, args);
    va_end(args);
    return n;
}

CLog* GetLog()
{
    CLog* log = g_Log.load(std::memory_order_acquire);
    if (log)
        return log;
    std::lock_guard<std::mutex> guard(g_LogCreation);
    log = g_Log.load();
    if (log == nullptr)
    {
        log = new CLog();
        g_Log.store(log, std::memory_order_release);
        lk::plat::SetLogSink(&PlatformSink);
    }
    return log;
}

CLog* FindLog()
{
    return g_Log.load(std::memory_order_acquire);
}

void DestroyLog()
{
    std::lock_guard<std::mutex> guard(g_LogCreation);
    lk::plat::SetLogSink(nullptr);
    delete g_Log.exchange(nullptr);
}

} // namespace lk::diag
