#pragma once
// What the level and script printers share: printf-style appending and the form of a stored text.
#include <string>

#include "qe/level_reader.h"

namespace qe::tools
{
void Add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "text"#HASH with the stored hash.
std::string Quoted(const CTextField& text);
} // namespace qe::tools
