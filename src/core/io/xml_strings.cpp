/*
 * Copies unterminated XML text spans into fixed-size strings, logging those that do not fit.
 */
#include "core/io/xml_strings.h"

#include "core/diag/log.h"
#include "core/misc/xml_reader.h"

#include <string>

namespace lk
{

namespace res
{
template <uint16_t N> String<char, N> SpanToString(const char* text, size_t length)
{
    if (!text)
        length = 0;
    // One of the N characters is the terminator: 87 fit into a String of 88, while 88 are logged.
    if (length >= N)
    {
        const std::string whole(text, length);
        LK_LOG("xml", 3, "String length '%s' is too long, must be %d chars", whole.c_str(), static_cast<int>(N));
    }
    String<char, N> out;
    out.AssignCount(text, length);
    return out;
}

// The template's body is visible only here, so another size needs its own instantiation.
template String<char, 88> SpanToString<88>(const char*, size_t);
template String<char, 248> SpanToString<248>(const char*, size_t);

String<char, 88> AttributeToString(const misc::XmlSpan& span)
{
    return SpanToString<88>(span.text, span.length);
}
} // namespace res

} // namespace lk
