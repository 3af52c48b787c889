#pragma once
// Conversions between the engine's three text encodings, XML escaping, the engine's own wide printf and the
// short value-to-text operations used when values are written into XML and settings. Wide text is UTF-16
// (char16_t); the "ANSI code page" is UTF-8 on this platform.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/misc/int_vector.h"

namespace lk
{

// Each conversion takes the text up to its first zero character. Malformed input becomes U+FFFD.
std::u16string Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::u16string& text);
std::u16string AnsiToWide(const std::string& text);
// Replaces `out` by the conversion of the narrow text.
void AssignAnsiToWide(std::u16string& out, const std::string& text);
std::string WideToAnsi(const std::u16string& text);
std::string Utf8ToAnsi(const std::string& text);

// Control bytes become "&#xNN;", the five markup characters their entities; everything else is copied.
// The result is built in a per-thread buffer and returned as a copy.
std::string EscapeXml(const std::string& text);
std::string EscapeXmlW(const std::u16string& text);
std::string EscapeXmlAnsi(const std::string& text);

// The engine's wide formatter. Writes at most size - 1 characters and always terminates (size >= 1).
// Conversions: % c d i u o x X p s f (e E g G take a double and print nothing), flags - + blank # 0, width and
// precision (digits or *), lengths h l ll L: "l" takes a long and "ll" a long long for the integer conversions.
// "%s" takes a char16_t string. "%n" takes its pointer but stores nothing, so a format text from data can never
// write memory.
size_t FormatWide(char16_t* buffer, size_t size, const char16_t* format, ...);
// The same entry under its shorter name.
inline constexpr size_t (&FormatW)(char16_t*, size_t, const char16_t*, ...) = FormatWide;
// Returns the length of the resulting text.
size_t FormatWideV(char16_t* buffer, size_t size, const char16_t* format, va_list args);
// Returns buffer.
char16_t* FormatWideCore(char16_t* buffer, size_t size, const char16_t* format, va_list args);

// The smaller formatter: "%%", d i u (optional "0" flag and width; "l" takes a long, "ll" a long long), s
// (right-aligned in the width), f (through SnprintfW); a precision is skipped, any other conversion character
// printed as itself. Returns the length of the text.
size_t FormatWideSimple(char16_t* buffer, size_t size, const char16_t* format, ...);
size_t FormatWideSimpleV(char16_t* buffer, size_t size, const char16_t* format, va_list args);

// A wide snprintf with the C library's conversions and length modifiers ("%s" and "%c" take wide text,
// "%hs" a narrow one; "%n" takes its pointer and stores nothing). Widths and precisions are cut to the buffer's
// size. Returns the number of characters written, or -1 when the output did not fit (the buffer then holds the
// cut, terminated text) or the format is invalid.
int SnprintfW(char16_t* buffer, size_t count, const char16_t* format, ...);
int VSnprintfW(char16_t* buffer, size_t count, const char16_t* format, va_list args);

// Value to text. Each writes into a 256-byte per-thread buffer and returns it; the result stays valid until the
// next call on the same thread. Texts that would be longer are cut. Floats get 3 decimals when they have a
// fractional part, none otherwise.
const char* FloatToString(float value);
const char* IntToString(int32_t value);
const char* UIntToString(uint32_t value);
const char* Int64ToString(int64_t value);
const char* BoolToString(bool value);
const char* FloatPairToString(float a, float b);
const char* ShortPairToString(int16_t a, int16_t b);
const char* IntVectorToString(const misc::IntVector& value);
const char* Float4ToString(float a, float b, float c, float d);
const char* Float4ToString(const float (&values)[4]);
const char* Float8ToString(const float (&values)[8]);
// Components 0 to 255 packed as ((c3 << 8 | c0) << 8 | c1) << 8 | c2, printed as a signed 32-bit value.
const char* Short4ToString(const int16_t (&components)[4]);

// Seconds since 1970, stored in out (when given) and returned.
int64_t GetTimeNow(int64_t* out);
// Local time as "YYY.MM.DD.hh.mm.ss" with years since 1900 and the month counted from 0 (so 5 March 2026 is
// "0126.02.05..."). False when the time cannot be broken down.
[[nodiscard]] bool FormatTimeStamp(int64_t time, char* buffer, size_t size);
// Reads the six numbers back as local time (no daylight saving); false when the text or the time is invalid.
[[nodiscard]] bool ParseTimeStamp(int64_t& out, const char* text);
// The UTC date of a time in the user's short date format (at most 63 characters); true when text was produced.
[[nodiscard]] bool FormatDate(int32_t time, char* buffer, size_t size);

} // namespace lk
