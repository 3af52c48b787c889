#pragma once
// Conversions between the engine's three text encodings. Wide text is UTF-16 (char16_t); the
// "ANSI code page" is UTF-8 on this platform.
#include <string>

namespace lk
{
std::u16string Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::u16string& text);
} // namespace lk
