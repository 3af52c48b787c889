#include "core/diag/log.h"

#include <chrono>
#include <vector>

#include "platform/sys/plat_log.h"

namespace lk::diag
{

namespace
{
CLog* g_Log = nullptr;
std::once_flag g_LogOnce;

void PlatformSink(int level, const char* text)
{
    GetLog()->Print("platform", level, "%s", text);
}
} // namespace

uint32_t GetTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CLog::CLog() : m_StartTick(GetTickCount())
{
}

CLog::~CLog()
{
    WriteLine("log", 1, "log destroyed");
    if (m_File)
        std::fclose(m_File);
}

bool CLog::Open(const std::string& pathUtf8)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Opened)
        return false;
    m_StartTick = GetTickCount();
    if (m_File)
        std::fclose(m_File);
    m_File = std::fopen(pathUtf8.c_str(), "wt");
    m_Opened = m_File != nullptr;
    Print("log", 1, "log created");
    return m_Opened;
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
    if (level < m_MinLevel)
        return;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof(small))
    {
        WriteLine(channel, level, small);
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    WriteLine(channel, level, big.data());
}

void CLog::WriteLine(const char* channel, int level, const char* text)
{
    if (level < m_MinLevel)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const uint32_t elapsed = GetTickCount() - m_StartTick;
    const int h = static_cast<int>(elapsed / 3600000u);
    const int m = static_cast<int>(elapsed / 60000u % 60u);
    const int s = static_cast<int>(elapsed / 1000u % 60u);
    const int ms = static_cast<int>(elapsed % 1000u);
    if (m_File)
    {
        std::fprintf(m_File, "[%02i:%02i:%02i:%03i][%s][%i]: %s\n", h, m, s, ms, channel, level, text);
        if (level >= 3)
            std::fflush(m_File);
    }
    if (level >= 3)
    {
        std::fprintf(stderr, "[%02i:%02i:%02i:%03i][%s][%i]: %s\n", h, m, s, ms, channel, level, text);
        std::fflush(stderr);
    }
}

void CLog::Flush()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_File)
        std::fflush(m_File);
    std::fflush(stderr);
}

CLog* GetLog()
{
    std::call_once(g_LogOnce, [] {
        g_Log = new CLog();
        lk::plat::SetLogSink(&PlatformSink);
    });
    return g_Log;
}

void DestroyLog()
{
    lk::plat::SetLogSink(nullptr);
    delete g_Log;
    g_Log = nullptr;
}

} // namespace lk::diag
