#pragma once
// Unicode text on the desktop's clipboard.
#include <string>

namespace lk::core
{
// Clears the text first; false when the clipboard holds no text or can't be read.
bool GetClipboardText(std::u16string& text);
[[nodiscard]] bool SetClipboardText(const std::u16string& text);
} // namespace lk::core
