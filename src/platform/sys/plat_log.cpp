/*
 * Formats the platform layer's messages and passes them to the installed sink, keeping the newest
 * error text for callers that ask for it later.
 */
#include "platform/sys/plat_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace lk::plat
{
namespace
{
std::atomic<LogSink> g_Sink{nullptr};
std::mutex g_LastErrorLock;
std::string g_LastError;

void LogV(int level, const char* format, va_list args)
{
    char text[1024];
    // Longer messages are cut to 1023 bytes and still terminated.
    std::vsnprintf(text, sizeof(text), format, args);
    if (level >= 3)
    {
        // The lock ends with this block, so a sink may call GetLastErrorText without blocking
        // itself.
        std::lock_guard<std::mutex> guard(g_LastErrorLock);
        g_LastError = text;
    }
    if (LogSink sink = g_Sink.load())
        sink(level, text);
    else if (level >= 2)
        std::fprintf(stderr, "[platform][%i]: %s\n", level, text);
}
} // namespace

std::string GetLastErrorText()
{
    std::lock_guard<std::mutex> guard(g_LastErrorLock);
    return g_LastError;
}

void SetLogSink(LogSink sink)
{
    g_Sink.store(sink);
}

void Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(level, format, args);
    va_end(args);
}

void LogOnce(const char* key, int level, const char* format, ...)
{
    static std::mutex lock;
    static std::set<std::string> seen;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The key alone decides: a later message with another text under the same key is dropped.
        if (!seen.insert(key).second)
            return;
    }
    va_list args;
    va_start(args, format);
    LogV(level, format, args);
    va_end(args);
}
} // namespace lk::plat
