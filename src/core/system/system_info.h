#pragma once
// Small questions about the machine and the user's session.
#include <cstdint>
#include <locale>
#include <string>

#include "core/misc/fixed_string.h"

namespace lk::core
{
// Processors the thread pool may use (at least 1).
uint32_t GetProcessorCount();
// A path is absolute when it starts with '/' or '\' or a drive letter and colon (data written on Windows).
bool IsPathRelative(const std::u16string& path);
// The system reports itself as Windows 10.0: the highest version any check of the engine asks for.
bool IsWindowsVersionAtLeast(uint32_t major, uint32_t minor);
void GetWindowsVersion(uint32_t& major, uint32_t& minor);

// The ISO 639 name (for example "en") of the user interface language into a 64-byte buffer, from the
// first set of LANGUAGE, LC_ALL, LC_MESSAGES and LANG; false and the buffer untouched when there is none
// ("C" and "POSIX" name no language).
bool GetUILanguageName(char (&buffer)[64]);
// The same name, empty when there is none.
lk::String<char, 88> GetUILanguage();
// The language part of locale settings as the environment gives them (null or empty for unset).
[[nodiscard]] bool ParseUILanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang,
                     std::string& name);
// The locale the environment names for character classification; an environment of the plain "C" or "POSIX"
// locale (or a name the system does not know) gets "C.UTF-8", so that letters beyond ASCII are letters.
const std::locale& GetUserLocale();
} // namespace lk::core
