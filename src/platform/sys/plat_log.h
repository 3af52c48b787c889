#pragma once
// The platform layer sits below the engine's log: it reports through a sink the engine installs.
#include <string>

namespace lk::plat
{
using LogSink = void (*)(int level, const char* text);

void SetLogSink(LogSink sink);
// printf-style; goes to the sink, or to the standard error stream while none is installed.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The text of the last error (level 3 and up) the layer reported: the reason a caller tells the user.
std::string GetLastErrorText();
// Logs the message only the first time this key is seen (for capabilities the machine lacks).
void LogOnce(const char* key, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
} // namespace lk::plat
