#include "res/strings_factory.h"

#include <cstdio>

#include "core/misc/text.h"

namespace lk::res
{
CStringsFactory::CStringsFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Strings", "Strings.2"}) {}

const char16_t* CStringsFactory::GetString(int32_t id)
{
    if (id == 0)
        return u"$";
    if (m_ExtSource)
    {
        if (const char16_t* text = m_ExtSource->GetString(id))
            return text;
    }
    // No string table is loaded yet: every other id is missing.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "! string %i is not found !", id);
    m_NotFound = Utf8ToWide(buffer);
    return m_NotFound.c_str();
}

void CStringsFactory::SetExtStringsSource(std::shared_ptr<IExtStringsSource> source)
{
    m_ExtSource = std::move(source);
}

std::u16string CStringsFactory::ExpandStringReferences(const std::u16string& text)
{
    std::u16string result;
    bool open = false;
    int32_t number = 0;
    size_t i = 0;
    while (i < text.size())
    {
        char16_t c = text[i];
        if (open)
        {
            if (c >= u'0' && c <= u'9')
            {
                number = static_cast<int32_t>(static_cast<uint32_t>(number) * 10u + static_cast<uint32_t>(c - u'0'));
                ++i;
                continue;
            }
            result += GetString(number);
            open = false;
            continue; // the closing unit is handled again
        }
        if (c != u'$')
        {
            result += c;
            ++i;
        }
        else if (i + 1 < text.size() && text[i + 1] == u'$')
        {
            result += u'$';
            i += 2;
        }
        else
        {
            open = true;
            number = 0;
            ++i;
        }
    }
    if (open)
        result += GetString(number);
    return result;
}

std::u16string CStringsFactory::ExpandStringReferences(const std::string& text)
{
    return ExpandStringReferences(Utf8ToWide(text));
}

std::u16string CStringsFactory::ExpandStringReferences(const char* text)
{
    if (!text)
        return std::u16string();
    return ExpandStringReferences(std::string(text));
}
} // namespace lk::res
