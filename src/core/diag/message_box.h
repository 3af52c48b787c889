#pragma once
// User-facing message boxes; every message is logged too. Boxes are shown from the message-box level up.
namespace lk::diag
{
// Formats the message (cut to 2,047 characters), logs "caption: ...\nmessage: ..." on channel "message",
// flushes the log and, from the message-box level up, shows the box and waits for it to be closed.
// Returns the box's result (1 for OK), or 0 when no box was shown.
int ShowMessage(int level, const char* caption, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The same for wide texts: the message is formatted by the engine's wide formatter into 2,048 characters.
int ShowMessageW(int level, const char16_t* caption, const char16_t* format, ...);

void SetMessageBoxLevel(int level);
int GetMessageBoxLevel();

// Who draws the boxes: the platform's SDL box by default (logged only, never blocking, without a display).
// Tests install their own. Returns the previous handler; nullptr restores the default.
using MessageBoxHandler = int (*)(int level, const char* captionUtf8, const char* textUtf8);
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
} // namespace lk::diag
