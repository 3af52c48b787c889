/*
 * Formats a message, logs it and, from a global level up, shows it in a box. Narrow and wide texts
 * take the same path and meet in ShowBox, which prefers an installed handler to the platform's
 * box.
 */
#include "core/diag/message_box.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "platform/sys/message_box.h"

namespace lk::diag
{
namespace
{
std::atomic<int> g_MessageBoxLevel{2};
std::atomic<MessageBoxHandler> g_Handler{nullptr};

int ShowBox(int level, const char* caption, const char* text)
{
    // Loaded once into a local, so a handler cleared by another thread in between can't turn null
    // before the call.
    if (MessageBoxHandler handler = g_Handler.load())
        return handler(level, caption, text);
    return lk::plat::ShowMessageBox(level, caption, text);
}
} // namespace

int ShowMessage(int level, const char* caption, const char* format, ...)
{
    char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    CLog* log = GetLog();
    log->Print("message", level, "caption: %s\nmessage: %s", caption, message);
    log->Flush();
    // With the starting level 2, a level 1 message ends here and a level 2 message gets its box.
    if (level < g_MessageBoxLevel.load())
        return 0;
    return ShowBox(level, caption, message);
}

int ShowMessageW(int level, const char16_t* caption, const char16_t* format, ...)
{
    char16_t message[2048];
    va_list args;
    va_start(args, format);
    lk::FormatWideV(message, 2048, format, args);
    va_end(args);

    CLog* log = GetLog();
    log->PrintW("message", level, u"caption: %ls\nmessage: %ls", caption, message);
    log->Flush();
    if (level < g_MessageBoxLevel.load())
        return 0;
    // The converted texts are temporaries that die after the call, so a handler must copy what it
    // keeps.
    return ShowBox(level, lk::WideToUtf8(caption).c_str(), lk::WideToUtf8(message).c_str());
}

void SetMessageBoxLevel(int level)
{
    g_MessageBoxLevel.store(level);
}

int GetMessageBoxLevel()
{
    return g_MessageBoxLevel.load();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    return g_Handler.exchange(handler);
}
} // namespace lk::diag
