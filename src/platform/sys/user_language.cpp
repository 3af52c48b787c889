/*
 * Reads the language from the first locale variable that is set and not empty.
 */
#include "platform/sys/user_language.h"

#include <cctype>
#include <cstdlib>

namespace lk::plat
{
std::string GetUserLanguageName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value == nullptr || value[0] == 0)
            continue;
        std::string language;
        for (const char* c = value; *c && std::isalpha(static_cast<unsigned char>(*c)); ++c)
            language += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        // This ends the search: with LC_ALL=C the result is empty even when LANG names a language.
        if (language == "c" || language == "posix" || language.size() < 2 || language.size() > 3)
            return {};
        return language;
    }
    return {};
}
} // namespace lk::plat
