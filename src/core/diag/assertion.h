#pragma once
// Assertion reports: one error line on channel "assert", and a back-trace from the assert level up.
// Execution continues after a report.
#include <string>

namespace lk::diag
{
// The message is formatted into 100 characters; the line is always logged at level 3.
void AssertFailed(int level, const char* format, const char* file, int line, ...);

// Wide texts, formatted by the engine's wide formatter into 100 characters. From the assert level up it also
// raises the C library's assertion failure after the back-trace, which reports it and ends the program.
void AssertFailedW(int level, const char16_t* format, const char16_t* file, int line, ...);

void SetAssertLevel(int level);
int GetAssertLevel();

// Logs the caller's stack on channel "backtrace" at level 0, outermost frame numbered 0.
void DumpBacktrace();

// A compiler's symbol or type name as written in the source; the name itself when it can't be demangled.
std::string DemangleName(const char* name);
} // namespace lk::diag
