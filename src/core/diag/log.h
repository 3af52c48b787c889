#pragma once
// The one log of the process: every line carries the time since the log was opened, a channel and a level
// (0 detail, 1 information, 2 warning, 3 error). It starts in "startup.lklog" in the temporary folder and is
// re-targeted once, by the application, to "log.lklog" in the user data folder. A line that comes again at once
// (same channel, level and text) is written once; its count follows in one line when another line comes, at a
// flush and when the file is closed.
#include <atomic>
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

    // Re-targets the log once; a second call does nothing and returns false. When the file can't be opened
    // the log stays on its current file (an error line says so) and a later Open may try another path.
    [[nodiscard]] bool Open(const std::string& pathUtf8);
    // With force, re-targets even after a successful Open.
    [[nodiscard]] bool Reopen(const std::string& pathUtf8, bool force);

    void Print(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintV(const char* channel, int level, const char* format, va_list args);
    // Wide format and wide arguments, formatted by the engine's wide formatter.
    void PrintW(const char* channel, int level, const char16_t* format, ...);
    void PrintWV(const char* channel, int level, const char16_t* format, va_list args);
    void Flush();

    void SetMinLevel(int level) { m_MinLevel.store(level); }
    int GetMinLevel() const { return m_MinLevel.load(); }
    bool IsOpened() const { return m_Opened; }
    // The file written now; empty when there is none.
    std::string GetPath();

    // For the crash handler, which may only write to a descriptor: -1 when there is no file.
    int GetFileDescriptor() const { return m_Fd.load(); }
    uint32_t GetStartTick() const { return m_StartTick.load(); }

private:
    void WriteLine(const char* channel, int level, const char* text);
    void WriteLine(const char* channel, int level, const char* text, size_t length);
    // Writes the whole line (time, channel, level, text, line break) with one write call to the file, and to the
    // error stream for errors.
    void WriteRaw(const char* channel, int level, const char* text, size_t length);
    // The count of the last line's repeats, when it came again.
    void WriteRepeats();
    void CloseFile();

    int m_File = -1;
    std::string m_Path;
    std::atomic<uint32_t> m_StartTick{0};
    std::atomic<int> m_MinLevel{0};
    bool m_Opened = false;
    std::atomic<int> m_Fd{-1};
    // The last line written and how often it came again since.
    std::string m_LastChannel;
    int m_LastLevel = -1;
    std::string m_LastText;
    uint64_t m_Repeats = 0;
    // Worker threads log too: each line is written under the lock, so lines keep their order across a re-target.
    std::recursive_mutex m_Lock;
};

// The log, created on first use.
CLog* GetLog();
// The log when it exists, without creating it (the crash handler may not allocate).
CLog* FindLog();
// Writes "log destroyed", closes and deletes the log; the next GetLog creates a new one (tests).
void DestroyLog();

// fprintf to a given stream.
int FilePrintf(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Milliseconds of the process tick counter (monotonic), the origin of the log's line times.
uint32_t GetTickCount();

} // namespace lk::diag

// Short form used across the engine.
#define LK_LOG(channel, level, ...) ::lk::diag::GetLog()->Print(channel, level, __VA_ARGS__)
