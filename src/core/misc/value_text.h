#pragma once
// The lenient value conversions of data XML (clips, particles, font geometry): a value is read as far as it makes
// sense and the rest of the text is ignored, so hand-edited data with trailing junk still loads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/misc/color.h"

namespace lk::misc
{

// The leading decimal integer (blanks, an optional sign, digits), 0 when there is none. Saturates at the limits
// of the signed 32-bit range.
int32_t ParseLeadingInt(std::string_view text);

// The leading decimal floating-point number (digits with an optional fraction and exponent; no hexadecimal,
// infinity or NaN forms), 0 when there is none. Values beyond the float range become the largest float.
float ParseLeadingFloat(std::string_view text);

// Up to count numbers separated by blanks, as the leading-number rule reads each; stops at the first text that
// is not a number, leaving the remaining values as they were. Returns how many were read.
size_t ParseFloatList(std::string_view text, float* values, size_t count);

// Up to count decimal integers separated by blanks, as the leading-number rule reads each; stops at the first text
// that is not a number, leaving the remaining values as they were. Returns how many were read.
size_t ParseIntList(std::string_view text, int32_t* values, size_t count);

// A colour written as "#" and four decimal numbers or "$" and four hexadecimal numbers, in the order alpha, red,
// green, blue, or as one decimal number whose 32 bits are 0xAARRGGBB. Missing numbers read as 0.
Color ParseColorText(std::string_view text);

// The strict reader of setting and template numbers: the whole text is one decimal number (an optional sign,
// digits, and for float and double a fraction and an exponent) that the type holds. Blanks, trailing text,
// hexadecimal, infinity, NaN and values beyond the type's range are refused (false, out unchanged).
template <class T> bool ParseDecimal(std::string_view text, T& out);

// Exactly count numbers, each read by ParseDecimal, separated by runs of blanks (none before the first or after
// the last); false, values unchanged, otherwise.
template <class T> bool ParseDecimalList(std::string_view text, T* values, size_t count);

// Only the exact text "true" is true.
inline bool IsTrueText(std::string_view text)
{
    return text == "true";
}

// A colour written as a decimal number whose 32 bits are 0xAARRGGBB (opaque colours are negative numbers; the
// unsigned spelling of the same bits is read too).
Color ParseArgbColor(std::string_view text);

constexpr Color ColorFromArgb(uint32_t argb)
{
    return Color(static_cast<uint16_t>((argb >> 16) & 0xFF), static_cast<uint16_t>((argb >> 8) & 0xFF),
                 static_cast<uint16_t>(argb & 0xFF), static_cast<uint16_t>(argb >> 24));
}

} // namespace lk::misc
