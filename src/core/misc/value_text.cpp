/*
 * Turns text into numbers and colours in two styles. The lenient readers skip leading blanks, take
 * the number they find and ignore what follows it; the list forms hand a position from one read to
 * the next and report how many values they got. The strict ParseDecimal family accepts a text only
 * when all of it is well formed and in the target type's range, and leaves the output untouched
 * otherwise. Digits are converted by std::from_chars or by hand, so the locale has no influence.
 */
#include "core/misc/value_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace lk::misc
{
namespace
{

// Plain comparisons also cope with bytes above 0x7F, which may be negative as char and must not be
// passed to std::isspace.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t SkipBlanks(std::string_view text, size_t i)
{
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// The leading integer at i (after blanks), saturated to the 64-bit range; false when there is none.
bool ReadInteger(std::string_view text, int64_t& out)
{
    size_t i = SkipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // A lone sign is not a number, and a blank between sign and digits also ends the attempt.
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
        if (magnitude > kLimit)
            magnitude = kLimit + 1; // stays saturated for the rest of the digits
    }
    if (negative)
        out = magnitude > kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    else
        out = magnitude > kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
    return true;
}

// The float at text[i] (after blanks); i moves past it. False, i unchanged, when no number starts there.
bool ReadFloat(std::string_view text, size_t& i, float& out)
{
    // Works on a copy of the position, so a failed attempt leaves i as it was.
    size_t p = SkipBlanks(text, i);
    const size_t start = p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;
    // Only decimal forms: the conversion below would also take "inf", "nan" and hexadecimal digits.
    const bool digitFirst = p < text.size() && IsDigit(text[p]);
    // The point needs a digit behind it: ".5" is a number, "." and "-." are not.
    const bool pointFirst = p + 1 < text.size() && text[p] == '.' && IsDigit(text[p + 1]);
    if (!digitFirst && !pointFirst)
        return false;
    // from_chars takes no plus sign.
    const char* first = text.data() + (text[start] == '+' ? start + 1 : start);
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too small underflows to zero; too large saturates. The exponent's sign tells which.
        const std::string_view number(first, static_cast<size_t>(result.ptr - first));
        const size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : DBL_MAX;
        if (text[start] == '-')
            value = -value;
    }
    else if (result.ec != std::errc())
        return false;
    // Casting a double outside the float range is undefined, so it is clamped first: 1e39 becomes
    // FLT_MAX.
    if (value > FLT_MAX)
        out = FLT_MAX;
    else if (value < -FLT_MAX)
        out = -FLT_MAX;
    else
        out = static_cast<float>(value);
    // The position ends right behind the number, so "1.5.5" read as a list gives 1.5 and then 0.5.
    i = static_cast<size_t>(result.ptr - text.data());
    return true;
}

// The integer at text[i] (after blanks) in the base; i moves past it. False, i unchanged, when none starts there.
bool ReadListInteger(std::string_view text, size_t& i, int base, int64_t& out)
{
    size_t p = SkipBlanks(text, i);
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    uint64_t magnitude = 0;
    // The sign is already consumed and the target is unsigned, so a second sign as in "--5" is
    // refused here. Base 16 takes no "0x" prefix: "0x1F" reads as 0 and stops at the x.
    const auto result = std::from_chars(text.data() + p, text.data() + text.size(), magnitude, base);
    if (result.ec == std::errc::invalid_argument)
        return false;
    // On overflow from_chars leaves the value alone but still moves ptr past all the digits, so a
    // list goes on at the next item.
    if (result.ec == std::errc::result_out_of_range)
        magnitude = std::numeric_limits<uint64_t>::max();
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // Limiting the magnitude first means the negation below cannot overflow; the lowest result is
    // one above the int64_t minimum.
    const int64_t value = magnitude > kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
    out = negative ? -value : value;
    i = static_cast<size_t>(result.ptr - text.data());
    return true;
}

int32_t Saturate32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// Text behind the digits is ignored, so "12px" gives 12. A text without a number gives 0, which
// the caller cannot tell from a real 0.
int32_t ParseLeadingInt(std::string_view text)
{
    int64_t value = 0;
    if (!ReadInteger(text, value))
        return 0;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float ParseLeadingFloat(std::string_view text)
{
    size_t i = 0;
    float value = 0.0f;
    return ReadFloat(text, i, value) ? value : 0.0f;
}

// Stops at the first item that is not a number; elements from there on keep their old values. Only
// blanks are skipped between items, so "1 2,3" returns 2.
size_t ParseFloatList(std::string_view text, float* values, size_t count)
{
    size_t i = 0;
    size_t read = 0;
    while (read < count && ReadFloat(text, i, values[read]))
        ++read;
    return read;
}

// Stops like ParseFloatList, but pins each item to the 32-bit range: 3000000000 is stored as
// 2147483647.
size_t ParseIntList(std::string_view text, int32_t* values, size_t count)
{
    size_t i = 0;
    size_t read = 0;
    int64_t value = 0;
    while (read < count && ReadListInteger(text, i, 10, value))
        values[read++] = Saturate32(value);
    return read;
}

Color ParseColorText(std::string_view text)
{
    const size_t start = SkipBlanks(text, 0);
    if (start < text.size() && (text[start] == '#' || text[start] == '$'))
    {
        // '#' introduces decimal channels and '$' hexadecimal ones; a text with neither mark is
        // read as one packed number.
        const int base = text[start] == '#' ? 10 : 16;
        // Channels missing from the text stay 0, because a failed read does not touch its element.
        int64_t channels[4] = {0, 0, 0, 0};
        size_t i = start + 1;
        for (int64_t& channel : channels)
        {
            if (!ReadListInteger(text, i, base, channel))
                break;
        }
        const auto channel = [](int64_t value) { return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 255)); };
        // The first number in the text becomes the last argument: "$FF 80 0 300" gives Color(128,
        // 0, 255, 255), with 0x300 clamped to 255.
        return Color(channel(channels[1]), channel(channels[2]), channel(channels[3]), channel(channels[0]));
    }
    return ParseArgbColor(text);
}

Color ParseArgbColor(std::string_view text)
{
    int64_t value = 0;
    if (!ReadInteger(text, value))
        value = 0;
    // Keeping the low 32 bits makes signed and unsigned spellings meet: -16777216 and 4278190080
    // both give 0xFF000000.
    return ColorFromArgb(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
}

template <class T> bool ParseDecimal(std::string_view text, T& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no plus sign, and for floating types also "inf", "nan" and their kin: only a digit (or a
    // point and a digit) may follow the sign.
    const char* digits = first;
    if (first != last && *first == '+')
        digits = ++first;
    else if (first != last && *first == '-')
        ++digits;
    // For unsigned types "-5" gets past this check, but from_chars then refuses the minus sign.
    const bool digitFirst = digits != last && IsDigit(*digits);
    const bool pointFirst = std::is_floating_point_v<T> && last - digits >= 2 && *digits == '.' && IsDigit(digits[1]);
    if (!digitFirst && !pointFirst)
        return false;
    T value{};
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(first, last, value, std::chars_format::general);
    else
        result = std::from_chars(first, last, value, 10);
    // A ptr short of the end means a tail, like the x in "12x"; a value out of range, like 300 for
    // uint8_t, shows up in ec.
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    if constexpr (std::is_floating_point_v<T>)
    {
        if (!std::isfinite(value))
            return false;
    }
    out = value;
    return true;
}

// Needs exactly count numbers with blanks between them, but none before the first or after the
// last. With count 0 only an empty text passes.
template <class T> bool ParseDecimalList(std::string_view text, T* values, size_t count)
{
    // Items are collected here first, so a bad one late in the list leaves the caller's values
    // unchanged.
    std::vector<T> read(count);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            const size_t next = SkipBlanks(text, at);
            // The previous item ended at a blank or at the end of the text, so no progress here
            // means too few items.
            if (next == at)
                return false;
            at = next;
        }
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        if (!ParseDecimal(text.substr(at, end - at), read[i]))
            return false;
        at = end;
    }
    // Catches extra items and trailing blanks: "1 2 3" with count 2 stops at position 3 of 5.
    if (at != text.size())
        return false;
    std::copy(read.begin(), read.end(), values);
    return true;
}

// The template bodies live in this source, so each type used elsewhere has to be instantiated
// here; another one would fail to link.
template bool ParseDecimalList(std::string_view, int32_t*, size_t);
template bool ParseDecimalList(std::string_view, uint32_t*, size_t);
template bool ParseDecimalList(std::string_view, float*, size_t);

template bool ParseDecimal(std::string_view, int8_t&);
template bool ParseDecimal(std::string_view, uint8_t&);
template bool ParseDecimal(std::string_view, int16_t&);
template bool ParseDecimal(std::string_view, uint16_t&);
template bool ParseDecimal(std::string_view, int32_t&);
template bool ParseDecimal(std::string_view, uint32_t&);
template bool ParseDecimal(std::string_view, int64_t&);
template bool ParseDecimal(std::string_view, uint64_t&);
template bool ParseDecimal(std::string_view, float&);
template bool ParseDecimal(std::string_view, double&);

} // namespace lk::misc
