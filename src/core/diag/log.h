#pragma once
// The one log of the process: every line carries the time since the log was opened, a channel and a level
// (0 detail, 1 information, 2 warning, 3 error).
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace lk::diag
{

class CLog
{
public:
    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Re-targets the log once; a second call does nothing and returns false.
    bool Open(const std::string& pathUtf8);
    bool Reopen(const std::string& pathUtf8, bool force);

    void Print(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintV(const char* channel, int level, const char* format, va_list args);
    // Wide format and wide arguments, formatted by the engine's wide formatter.
    void PrintW(const char* channel, int level, const char16_t* format, ...);
    void Flush();

    void SetMinLevel(int level) { m_MinLevel = level; }
    int GetMinLevel() const { return m_MinLevel; }
    bool IsOpened() const { return m_Opened; }

private:
    void WriteLine(const char* channel, int level, const char* text);

    std::FILE* m_File = nullptr;
    uint32_t m_StartTick = 0;
    int m_MinLevel = 0;
    bool m_Opened = false;
    // Worker threads log too: one line is written under the lock.
    std::recursive_mutex m_Lock;
};

CLog* GetLog();
void DestroyLog();

// Milliseconds of the process tick counter (monotonic), the origin of the log's line times.
uint32_t GetTickCount();

} // namespace lk::diag

// Short form used across the engine.
#define LK_LOG(channel, level, ...) ::lk::diag::GetLog()->Print(channel, level, __VA_ARGS__)
