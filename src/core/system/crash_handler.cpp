/*
 * Turns a fatal signal into a report file and a copy of it on the log and stderr, then lets the
 * signal end the process. Installation does the work that needs allocation or locks and leaves the
 * results in globals: folder, UTC offset, alternate stack. The handler reads those globals,
 * formats into fixed stack buffers and writes to raw descriptors. An uncaught C++ exception takes
 * the same path: the terminate handler stores a reason and aborts, and SIGABRT brings it to the
 * signal handler. Code reached from the handler must keep to this style, because the fault may
 * have interrupted malloc or a held lock.
 */
#include "core/system/crash_handler.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

#include "core/diag/assertion.h"
#include "core/diag/log.h"
#include "core/fs/file_manager.h"

namespace lk::diag
{
namespace
{
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 100;
// Must hold every frame of the handler. With a PATH_MAX of 4096 its arrays alone take about 15 KB:
// 800 bytes of frames, the path, the header, the log line and the map buffer.
constexpr size_t kAltStackSize = 64 * 1024;

// Everything the handler reads is prepared at installation.
char g_Folder[PATH_MAX];
// Offset at the last InstallCrashHandler call; a later daylight saving change does not move it.
long g_UtcOffsetSeconds = 0;
// Empty unless OnTerminate ran; the handler prints it as a line of its own below the signal.
char g_Reason[512];
// The thread that writes the report; 0 while none does (a lock-free atomic is safe in a signal handler).
std::atomic<pid_t> g_ReportingThread{0};
bool g_Installed = false;
// A stack overflow leaves no room on the normal stack for a handler to run, so this memory is set
// aside for it.
alignas(16) char g_AltStack[kAltStackSize];

// Async-signal-safe text building: no allocation, no locale, no stdio. Text beyond the room is dropped.
template <size_t Room> struct ReportText
{
    char text[Room];
    size_t length = 0;

    void Add(const char* s)
    {
        // One byte stays reserved for the terminating zero, so text can be passed on as a C string
        // even after truncation.
        while (*s && length + 1 < sizeof(text))
            text[length++] = *s++;
        text[length] = 0;
    }
    // Digits come out lowest first, are padded with zeros up to width, and are then copied
    // backwards: 5 in base 10 with width 2 gives "05". A 64-bit value has at most 20 decimal
    // digits, so 24 places are enough for bases 10 and 16.
    void AddNumber(uint64_t value, unsigned base, int width, bool lowerCase = false)
    {
        const char* symbols = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
        char digits[24];
        int n = 0;
        do
        {
            digits[n++] = symbols[value % base];
            value /= base;
        } while (value != 0 && n < 24);
        while (n < width && n < 24)
            digits[n++] = '0';
        while (n > 0 && length + 1 < sizeof(text))
            text[length++] = digits[--n];
        text[length] = 0;
    }
    // Resumes after partial writes and after an interrupted call; on another error the rest is
    // dropped, since a crashing process has nowhere to report it.
    void WriteTo(int fd) const
    {
        size_t done = 0;
        while (done < length)
        {
            const ssize_t n = write(fd, text + done, length - done);
            if (n <= 0)
            {
                if (n < 0 && errno == EINTR)
                    continue;
                return;
            }
            done += static_cast<size_t>(n);
        }
    }
};

// The names the report gives a fault, after the system exceptions they stand for.
struct ExceptionName
{
    const char* name;
    uint32_t code;
};
constexpr ExceptionName kExceptionNames[] = {
    {"EXCEPTION_ACCESS_VIOLATION", 0xC0000005u},
    {"EXCEPTION_ARRAY_BOUNDS_EXCEEDED", 0xC000008Cu},
    {"EXCEPTION_BREAKPOINT", 0x80000003u},
    {"EXCEPTION_DATATYPE_MISALIGNMENT", 0x80000002u},
    {"EXCEPTION_FLT_DENORMAL_OPERAND", 0xC000008Du},
    {"EXCEPTION_FLT_DIVIDE_BY_ZERO", 0xC000008Eu},
    {"EXCEPTION_FLT_INEXACT_RESULT", 0xC000008Fu},
    {"EXCEPTION_FLT_INVALID_OPERATION", 0xC0000090u},
    {"EXCEPTION_FLT_OVERFLOW", 0xC0000091u},
    {"EXCEPTION_FLT_STACK_CHECK", 0xC0000092u},
    {"EXCEPTION_FLT_UNDERFLOW", 0xC0000093u},
    {"EXCEPTION_ILLEGAL_INSTRUCTION", 0xC000001Du},
    {"EXCEPTION_IN_PAGE_ERROR", 0xC0000006u},
    {"EXCEPTION_INT_DIVIDE_BY_ZERO", 0xC0000094u},
    {"EXCEPTION_INT_OVERFLOW", 0xC0000095u},
    {"EXCEPTION_INVALID_DISPOSITION", 0xC0000026u},
    {"EXCEPTION_NONCONTINUABLE_EXCEPTION", 0xC0000025u},
    {"EXCEPTION_PRIV_INSTRUCTION", 0xC0000096u},
    {"EXCEPTION_SINGLE_STEP", 0x80000004u},
    {"EXCEPTION_STACK_OVERFLOW", 0xC00000FDu},
};

// The exception code a signal stands for; 0 for a signal without one (an abort).
uint32_t ExceptionCodeOf(int sig, int code)
{
    switch (sig)
    {
    case SIGSEGV:
        return 0xC0000005u;
    case SIGBUS:
        // Only a misaligned address counts as misalignment; other bus errors, such as touching a
        // mapped file beyond its end, become the in-page error.
        return code == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? 0xC0000096u : 0xC000001Du;
    case SIGFPE:
        switch (code)
        {
        case FPE_INTDIV:
            return 0xC0000094u;
        case FPE_INTOVF:
            return 0xC0000095u;
        case FPE_FLTDIV:
            return 0xC000008Eu;
        case FPE_FLTOVF:
            return 0xC0000091u;
        case FPE_FLTUND:
            return 0xC0000093u;
        case FPE_FLTRES:
            return 0xC000008Fu;
        case FPE_FLTSUB:
            return 0xC000008Cu;
        // Covers FPE_FLTINV and a SIGFPE that carries no arithmetic code, for example one sent by
        // another process.
        default:
            return 0xC0000090u;
        }
    default:
        // No table entry has code 0, so ExceptionNameOf returns null and the report falls back to
        // "Unknown exception" with the signal number.
        return 0;
    }
}

// A fault at an address close to the interrupted stack pointer is the stack running into its guard page.
bool IsStackOverflow(int sig, const siginfo_t* info, const void* context)
{
    if (sig != SIGSEGV || info == nullptr || context == nullptr)
        return false;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    const auto sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    const auto sp = static_cast<uintptr_t>(uc->uc_mcontext.sp);
#else
    // A stack pointer of 0 means unknown: the test below then fails and the fault is reported as
    // an access violation.
    const uintptr_t sp = 0;
    (void)uc;
#endif
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    constexpr uintptr_t kNear = 64 * 1024;
    // Comparing by addition avoids unsigned wrap-around for small addresses. A null dereference
    // has address 0, and 0 + 65536 stays far below a usual stack pointer, so it is not taken for
    // an overflow.
    return sp != 0 && address + kNear >= sp && address <= sp + kNear;
}

const char* ExceptionNameOf(uint32_t code)
{
    for (const ExceptionName& entry : kExceptionNames)
    {
        if (entry.code == code)
            return entry.name;
    }
    return nullptr;
}

const char* SignalName(int sig)
{
    switch (sig)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return nullptr;
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian), without the C library's locks.
void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    // Moves the epoch to 0000-03-01. With years starting in March the leap day comes last, so
    // month lengths follow one formula. Day 0 becomes 719468: era 4, day 135080 of the era, year
    // 369 of the era, day 306 of that year, month index 10, which gives 1970-01-01.
    days += 719468;
    // Division truncates towards zero, so negative days are shifted first to round down to the
    // 400-year era of 146097 days.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, hence the added 1.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Builds the same name as MakeCrashReportName without stdio; the two formats must change together.
// The name stops at minutes, so a second crash in the same minute opens the same file and
// truncates it.
template <size_t Room> void AddReportName(ReportText<Room>& out)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t local = static_cast<int64_t>(now.tv_sec) + g_UtcOffsetSeconds;
    int64_t days = local / 86400;
    int64_t secs = local % 86400;
    // Keeps the time of day positive before 1970: a local time of -2600 s becomes day -1 and 83800
    // s, which is 23:16.
    if (secs < 0)
    {
        secs += 86400;
        --days;
    }
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    out.Add("crashdump-");
    out.AddNumber(static_cast<uint64_t>(year), 10, 1);
    out.Add("-");
    out.AddNumber(static_cast<uint64_t>(month), 10, 2);
    out.Add("-");
    out.AddNumber(static_cast<uint64_t>(day), 10, 2);
    out.Add("-");
    out.AddNumber(static_cast<uint64_t>(secs / 3600), 10, 2);
    out.Add("-");
    out.AddNumber(static_cast<uint64_t>(secs / 60 % 60), 10, 2);
    out.Add(".dmp");
}

// Copies through a stack buffer because the map's size is not known beforehand; a short or failed
// write ends the copy.
void CopyMemoryMap(int fd)
{
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(maps, buffer, sizeof(buffer))) > 0)
    {
        if (write(fd, buffer, static_cast<size_t>(n)) != n)
            break;
    }
    close(maps);
}

void OnFatalSignal(int sig, siginfo_t* info, void* context)
{
    const auto thread = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t reporter = 0;
    // The first thread to swap 0 for its id becomes the reporter. On failure the exchange stores
    // the current owner in reporter, which tells a nested fault from a crash on another thread.
    if (!g_ReportingThread.compare_exchange_strong(reporter, thread))
    {
        // A fault while reporting: give up on the report and let the default action happen.
        if (reporter == thread)
        {
            // The signal being handled is blocked, so the raised one stays pending until the
            // return and then meets the default action.
            signal(sig, SIG_DFL);
            raise(sig);
            return;
        }
        // Another thread writes its report and then ends the process; this one must not end it before that.
        for (;;)
            pause();
    }

    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);

    ReportText<PATH_MAX> path;
    path.Add(g_Folder);
    AddReportName(path);

    ReportText<1024> header;
    const int signalCode = info ? info->si_code : 0;
    // The overflow test comes first, because ExceptionCodeOf would call every SIGSEGV an access
    // violation.
    const uint32_t code = IsStackOverflow(sig, info, context) ? 0xC00000FDu : ExceptionCodeOf(sig, signalCode);
    if (const char* name = ExceptionNameOf(code))
    {
        header.Add("Exception '");
        header.Add(name);
        header.Add("' (code 0x");
        header.AddNumber(code, 16, 1, true);
    }
    else
    {
        header.Add("Unknown exception (code 0x");
        // Here the code is the signal itself: an abort, signal 6 on Linux, prints as 0x6.
        header.AddNumber(static_cast<uint64_t>(sig), 16, 1, true);
    }
    header.Add(") at address 0x");
    header.AddNumber(reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16, 8);
    header.Add(" in thread ");
    header.AddNumber(static_cast<uint64_t>(thread), 16, 1);
    header.Add("\nSignal ");
    const char* signalName = SignalName(sig);
    if (signalName)
        header.Add(signalName);
    else
        header.AddNumber(static_cast<uint64_t>(sig), 10, 1);
    header.Add(" (si_code ");
    if (signalCode < 0)
        header.Add("-");
    // AddNumber takes unsigned values, so the sign is written separately. Widening before the
    // negation keeps INT_MIN from overflowing. An abort() on Linux usually shows as -6.
    header.AddNumber(static_cast<uint64_t>(signalCode < 0 ? -static_cast<int64_t>(signalCode) : signalCode), 10, 1);
    header.Add(")\n");
    if (g_Reason[0])
    {
        header.Add(g_Reason);
        header.Add("\n");
    }
    header.Add("\n");

    // O_NOFOLLOW makes the open fail if the name is a symbolic link, and 0600 keeps the memory
    // contents private to the user. Without a folder no file is tried, but the log and stderr
    // still get their copy.
    const int fd = g_Folder[0] ? open(path.text, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    if (fd >= 0)
    {
        header.WriteTo(fd);
        backtrace_symbols_fd(frames, count, fd);
        ReportText<64> maps;
        maps.Add("\nMemory map:\n");
        maps.WriteTo(fd);
        CopyMemoryMap(fd);
        close(fd);
    }

    // Best effort copy to the log: written straight to its descriptor, bypassing its buffer and lock.
    ReportText<1024 + PATH_MAX> line;
    CLog* log = FindLog();
    const int logFd = log ? log->GetFileDescriptor() : -1;
    // Milliseconds since the log started, split by hand below: 3725042 becomes 01:02:05:042.
    // Without a log it is 0 and only stderr gets the line.
    const uint32_t elapsed = log ? GetTickCount() - log->GetStartTick() : 0;
    line.Add("[");
    line.AddNumber(elapsed / 3600000u, 10, 2);
    line.Add(":");
    line.AddNumber(elapsed / 60000u % 60u, 10, 2);
    line.Add(":");
    line.AddNumber(elapsed / 1000u % 60u, 10, 2);
    line.Add(":");
    line.AddNumber(elapsed % 1000u, 10, 3);
    line.Add("][crash][3]: ");
    line.Add(header.text);
    line.Add(fd >= 0 ? "crash report '" : "crash report could not be written to '");
    line.Add(path.text);
    line.Add("', stack trace:\n");
    for (const int target : {logFd, STDERR_FILENO})
    {
        if (target < 0)
            continue;
        line.WriteTo(target);
        backtrace_symbols_fd(frames, count, target);
    }

    // The handler was reset on entry; the re-raised signal is delivered with the default action once we return.
    signal(sig, SIG_DFL);
    raise(sig);
}

// Runs as ordinary code, not in a signal handler, so formatting and allocating are allowed here.
// The reason must be stored before abort(), whose SIGABRT starts the report.
void OnTerminate()
{
    std::snprintf(g_Reason, sizeof(g_Reason), "std::terminate called");
    // Null when terminate was called with no exception in flight; the plain text above then stays.
    if (std::type_info* type = abi::__cxa_current_exception_type())
        std::snprintf(g_Reason, sizeof(g_Reason), "Unhandled C++ exception of type '%s'",
                      DemangleName(type->name()).c_str());
    std::abort();
}
} // namespace

std::string MakeCrashReportName(int year, int month, int day, int hour, int minute)
{
    char name[64];
    std::snprintf(name, sizeof(name), "crashdump-%i-%02i-%02i-%02i-%02i.dmp", year, month, day, hour, minute);
    return name;
}

// May be called again: the folder and the UTC offset are refreshed, while the handlers are
// registered once.
bool InstallCrashHandler(const std::string& reportFolderUtf8)
{
    std::string folder = reportFolderUtf8;
    if (folder.empty())
        folder = lk::fs::GetFileManager()->GetUserDataFolder().GetNarrow();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // The report's file name must fit after the folder in a path the system accepts.
    if (folder.size() + sizeof("crashdump-2026-12-16-16-30.dmp") + 16 > sizeof(g_Folder))
    {
        LK_LOG("core", 3, "Crash report folder '%s' is too long", folder.c_str());
        folder.clear();
    }
    // The extra byte copies the terminating zero. If no folder was found, one from an earlier call
    // stays in force.
    if (!folder.empty())
        std::memcpy(g_Folder, folder.c_str(), folder.size() + 1);
    else if (g_Folder[0])
        LK_LOG("core", 2, "No user data folder: crash reports stay in '%s'", g_Folder);
    else
        LK_LOG("core", 2, "No user data folder: crash reports are not written");

    // Local time in the handler is UTC plus the offset of now: localtime takes locks.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    g_UtcOffsetSeconds = local.tm_gmtoff;

    // The first backtrace() loads the unwinder library; that must not happen inside the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    if (!g_Installed)
    {
        stack_t stack{};
        stack.ss_sp = g_AltStack;
        stack.ss_size = sizeof(g_AltStack);
        // The alternate stack is registered for the calling thread only.
        if (sigaltstack(&stack, nullptr) != 0)
            LK_LOG("core", 2, "sigaltstack failed (errno %d): stack overflows are not reported", errno);

        // The struct keyword is needed because sigaction also names a function; the empty braces
        // zero all fields.
        struct sigaction action
        {
        };
        action.sa_sigaction = &OnFatalSignal;
        // SA_SIGINFO supplies the fault address and registers, SA_ONSTACK selects the alternate
        // stack, and SA_RESETHAND gives a repeat of the same signal the default action.
        action.sa_flags = static_cast<int>(SA_SIGINFO | SA_ONSTACK | SA_RESETHAND);
        // Nothing else is blocked while the handler runs, so a different fatal signal raised
        // during reporting enters it again and is caught by the thread check.
        sigemptyset(&action.sa_mask);
        for (const int sig : kSignals)
            sigaction(sig, &action, nullptr);
        std::set_terminate(&OnTerminate);
        g_Installed = true;
    }
    LK_LOG("core", 1, "Crash reports go to '%s'", g_Folder);
    return g_Folder[0] != 0;
}
} // namespace lk::diag
