#pragma once
// Crash reports: a fatal signal (or std::terminate) writes "crashdump-<date>-<time>.dmp" with the signal, the
// fault address, the thread and the stack trace, copies the trace to the log, then lets the default action
// end the process.
#include <string>

namespace lk::diag
{
// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (on an alternate stack) and the
// terminate handler. The report folder is fixed here, because nothing may be created or looked up inside a
// signal handler: reportFolderUtf8, or the user data folder when it is empty. False when no folder is known.
[[nodiscard]] bool InstallCrashHandler(const std::string& reportFolderUtf8 = {});

// The report file name for a local time, "crashdump-%i-%02i-%02i-%02i-%02i.dmp" (tests).
std::string MakeCrashReportName(int year, int month, int day, int hour, int minute);
} // namespace lk::diag
