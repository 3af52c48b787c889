#pragma once
// Names and values from XML as fixed strings; what does not fit is logged, so this lives beside the log.
#include "core/misc/fixed_string.h"

namespace lk
{

namespace misc
{
struct XmlSpan;
}

namespace res
{
// Builds a narrow String from a text span (pointer and length, not zero-terminated). A span of N characters
// or more is logged on "xml" and cut to N-1 characters.
template <uint16_t N> String<char, N> SpanToString(const char* text, size_t length);

extern template String<char, 88> SpanToString<88>(const char*, size_t);
extern template String<char, 248> SpanToString<248>(const char*, size_t);

inline String<char, 88> AttributeToString(const char* text, size_t length)
{
    return SpanToString<88>(text, length);
}

// The form in which the XML reader hands out names and values.
String<char, 88> AttributeToString(const misc::XmlSpan& span);
} // namespace res

} // namespace lk
