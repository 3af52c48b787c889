/*
 * Answers questions about the host from the standard library and the environment, and keeps no
 * state except the locale, which is chosen once and then shared. The interface language passes
 * through three layers: ParseUILanguage works on plain strings, GetUILanguageName feeds it the
 * environment, and GetUILanguage wraps the result in a fixed string. The Windows version is a
 * constant, so checks built on it do not depend on the machine.
 */
#include "core/system/system_info.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "core/diag/log.h"
#include "core/fs/file_access.h"

namespace lk::core
{
uint32_t GetProcessorCount()
{
    // The standard library returns 0 when it cannot tell the count.
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1u : static_cast<uint32_t>(count);
}

bool IsPathRelative(const std::u16string& path)
{
    return !lk::fs::IsAbsolutePath(path);
}

bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor)
{
    uint32_t ownMajor = 0;
    uint32_t ownMinor = 0;
    GetWindowsVersion(ownMajor, ownMinor);
    // Against 10.0, a request for 6.1 passes on the major number alone, 10.0 passes on equality
    // and 10.1 fails.
    return ownMajor > major || (ownMajor == major && ownMinor >= minor);
}

void GetWindowsVersion(uint32_t& major, uint32_t& minor)
{
    major = 10;
    minor = 0;
}

bool ParseUILanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang,
                     std::string& name)
{
    const char* value = nullptr;
    for (const char* candidate : {language, lcAll, lcMessages, lang})
    {
        // An empty variable counts as unset. The first set one is final: LC_ALL=C gives no
        // language even when LANG is de_DE.
        if (candidate && candidate[0])
        {
            value = candidate;
            break;
        }
    }
    if (!value)
        return false;
    // "de_AT.UTF-8@euro", or a LANGUAGE list "de_AT:de:en": the letters before the first separator.
    std::string letters;
    for (const char* p = value; *p && *p != '_' && *p != '.' && *p != '@' && *p != ':' && *p != '-'; ++p)
    {
        // std::isalpha is undefined for negative values, which a plain char can hold for bytes
        // beyond ASCII.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalpha(c))
            return false;
        letters.push_back(static_cast<char>(std::tolower(c)));
    }
    // This length check is what rejects "C" and "POSIX".
    if (letters.size() < 2 || letters.size() > 3)
        return false;
    name = letters;
    return true;
}

bool GetUILanguageName(char (&buffer)[64])
{
    std::string name;
    if (!ParseUILanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                         std::getenv("LANG"), name))
        return false;
    // At most three letters and the terminator, so the copy fits the buffer.
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

lk::String<char, 88> GetUILanguage()
{
    char buffer[64];
    if (!GetUILanguageName(buffer))
        return lk::String<char, 88>();
    return lk::String<char, 88>(buffer);
}

const std::locale& GetUserLocale()
{
    static const std::locale locale = [] {
        // The constructors throw for names the system has no data for; a classic locale is always there.
        try
        {
            std::locale user("");
            // "C" is a valid name and does not throw, so it has to be sorted out here to reach the
            // UTF-8 fallback.
            if (user.name() != "C" && user.name() != "POSIX")
                return user;
        }
        catch (const std::runtime_error&)
        {
            LK_LOG("core", 2, "the environment's locale is not installed; characters are classified as in C.UTF-8");
        }
        try
        {
            return std::locale("C.UTF-8");
        }
        catch (const std::runtime_error&)
        {
            LK_LOG("core", 2, "no UTF-8 locale is installed; only ASCII characters are classified");
            return std::locale::classic();
        }
    }();
    return locale;
}
} // namespace lk::core
