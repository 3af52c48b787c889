#include "core/diag/assertion.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <string>

#include "core/diag/log.h"
#include "core/misc/text.h"

namespace lk::diag
{
namespace
{
std::atomic<int> g_AssertLevel{4};
constexpr int kMaxFrames = 100;
} // namespace

__attribute__((noinline)) void AssertFailed(int level, const char* format, const char* file, int line, ...)
{
    char message[100];
    va_list args;
    va_start(args, line);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    GetLog()->Print("assert", 3, "Assertion failed \"%s\", file \"%s\" line %i", message, file, line);
    if (level >= g_AssertLevel.load())
        DumpBacktrace();
}

__attribute__((noinline)) void AssertFailedW(int level, const char16_t* format, const char16_t* file, int line, ...)
{
    char16_t message[100];
    va_list args;
    va_start(args, line);
    lk::FormatWideV(message, 100, format, args);
    va_end(args);
    GetLog()->PrintW("assert", 3, u"Assertion failed \"%ls\", file \"%ls\" line %i", message, file, line);
    if (level < g_AssertLevel.load())
        return;
    DumpBacktrace();
    GetLog()->Flush();
    const std::string narrowMessage = lk::WideToUtf8(message);
    const std::string narrowFile = lk::WideToUtf8(file ? file : u"");
    // The C library's own report and end, written out: its assertion entry is hidden in NDEBUG builds, and
    // this failure ends the program in every build type.
    std::fprintf(stderr, "%s:%d: AssertFailedW: Assertion `%s' failed.\n", narrowFile.c_str(), line,
                 narrowMessage.c_str());
    std::fflush(stderr);
    std::abort();
}

void SetAssertLevel(int level)
{
    g_AssertLevel.store(level);
}

int GetAssertLevel()
{
    return g_AssertLevel.load();
}

__attribute__((noinline)) void DumpBacktrace()
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // This function and the assertion that called it are not shown. Tools that wrap backtrace() (sanitizers) add
    // a frame of their own in front, so this function's frame is looked up rather than assumed first.
    int first = 2;
    for (int i = 0; i < count && i < 4; ++i)
    {
        Dl_info info{};
        if (dladdr(frames[i], &info) != 0 && info.dli_saddr == reinterpret_cast<void*>(&DumpBacktrace))
        {
            first = i + 2;
            break;
        }
    }
    CLog* log = GetLog();
    log->Print("backtrace", 0, "Backtrace() returned %d addresses:", count - first);
    for (int i = first; i < count; ++i)
    {
        const int number = count - i - 1;
        Dl_info info{};
        if (dladdr(frames[i], &info) != 0 && info.dli_sname != nullptr)
        {
            const auto address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(info.dli_saddr) & 0xFFFFFFFFu);
            log->Print("backtrace", 0, "\t%d %s - 0x%0X", number, DemangleName(info.dli_sname).c_str(), address);
        }
        else
        {
            log->Print("backtrace", 0, "\t%d \"unknown address\"", number);
        }
    }
}

std::string DemangleName(const char* name)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && demangled ? demangled : name;
    std::free(demangled);
    return result;
}
} // namespace lk::diag
