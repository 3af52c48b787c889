#pragma once
// Case-insensitive matching of ASCII keywords (link schemes, XML tag and attribute names); other bytes compare
// as they are, so UTF-8 text never matches by accident.
#include <cstddef>
#include <string_view>

namespace lk::misc
{

inline char AsciiToLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// keyword is given in lower case.
inline bool StartsWithNoCase(std::string_view text, std::string_view keyword)
{
    if (text.size() < keyword.size())
        return false;
    for (size_t i = 0; i < keyword.size(); ++i)
    {
        if (AsciiToLower(text[i]) != keyword[i])
            return false;
    }
    return true;
}

inline bool EqualsNoCase(std::string_view text, std::string_view keyword)
{
    return text.size() == keyword.size() && StartsWithNoCase(text, keyword);
}

} // namespace lk::misc
