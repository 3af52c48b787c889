/*
 * Joins and converts path values, and tests names taken from data before they become part of a
 * path. Joining leaves separators inside the text as given; only GetSlashed, and GetNarrow through
 * it, turn '\' into '/', working on a copy. The Check functions wrap the plain tests and add a log
 * line on refusal, so both forms agree on a name.
 */
#include "core/fs/path.h"

#include <cstdio>

#include "core/diag/log.h"
#include "core/misc/text.h"

namespace lk::fs
{
namespace
{
bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}
} // namespace

CPath CPath::FromNarrow(const std::string& utf8, int32_t source)
{
    return CPath(lk::Utf8ToWide(utf8), source);
}

CPath CPath::Combine(const CPath& path, const std::u16string& name)
{
    CPath result = path;
    // A lone '/' is the root folder here, not a trailing separator.
    if (result.m_Text.size() > 1 && IsSeparator(result.m_Text.back()))
        result.m_Text.pop_back();
    // Tested again after the pop, because another separator may be left: "data/" becomes "data"
    // and gets a new '/', "data//" becomes "data/" and gets none; with "a" both give "data/a".
    if (!result.m_Text.empty() && !IsSeparator(result.m_Text.back()))
        result.m_Text += u'/';
    result.m_Text += name;
    return result;
}

CPath CPath::Concat(const CPath& path, const std::u16string& text)
{
    CPath result = path;
    result.m_Text += text;
    return result;
}

std::u16string CPath::GetSlashed() const
{
    std::u16string text = m_Text;
    for (char16_t& c : text)
    {
        if (c == u'\\')
            c = u'/';
    }
    return text;
}

std::string CPath::GetNarrow() const
{
    return lk::WideToUtf8(GetSlashed());
}

bool IsSafeRelativeName(const std::u16string& name)
{
    if (name.empty() || IsSeparator(name[0]))
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false;
    size_t start = 0;
    // Runs up to start == size, so the empty component after a final separator still ends the loop
    // cleanly. "a/.." splits at 0 and 2, and the second part is refused; "a..b" is one part of
    // four characters and passes.
    while (start <= name.size())
    {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.')
            return false;
        start = end + 1;
    }
    return true;
}

bool IsSafeRelativeName(const std::string& nameUtf8)
{
    return IsSafeRelativeName(lk::Utf8ToWide(nameUtf8));
}

bool IsSingleFolderName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
    {
        if (IsSeparator(c) || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool CheckSingleFolderName(const std::u16string& name, const char* channel)
{
    if (IsSingleFolderName(name))
        return true;
    // Control characters are shown by their codes: the line must stay one line.
    std::string shown;
    for (char c : lk::WideToUtf8(name))
    {
        // Where char is signed, the UTF-8 bytes of a non-ASCII letter are negative; without the
        // cast they would count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            char code[8];
            std::snprintf(code, sizeof(code), "\\x%02X", byte);
            shown += code;
        }
        else
            shown += c;
    }
    LK_LOG(channel, 3, "Refused the name '%s': it is not a single folder name", shown.c_str());
    return false;
}

bool CheckSafeRelativeName(const std::u16string& name, const char* channel)
{
    if (IsSafeRelativeName(name))
        return true;
    LK_LOG(channel, 3, "Refused the name '%s': it leaves its folder", lk::WideToUtf8(name).c_str());
    return false;
}
} // namespace lk::fs
