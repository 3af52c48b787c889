/*
 * Formats pieces of text for the dump printers.
 */
#include "print_text.h"

#include <cstdarg>
#include <cstdio>

namespace qe::tools
{
void Add(std::string& out, const char* format, ...)
{
    // Bounds one call to 1023 characters; longer text is cut.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}

std::string Quoted(const CTextField& text)
{
    char hash[16];
    // Pads to four digits: 0x2A gives #002A.
    std::snprintf(hash, sizeof(hash), "#%04X", text.GetStoredHash());
    return "\"" + std::string(text.GetText()) + "\"" + hash;
}
} // namespace qe::tools
