#pragma once
// The language of the user's interface as a lower-case ISO 639 name ("en", "de"), from the locale variables.
#include <string>

namespace lk::plat
{
// LC_ALL, then LC_MESSAGES, then LANG; "de_DE.UTF-8" gives "de". Empty for the C/POSIX locale or none.
std::string GetUserLanguageName();
} // namespace lk::plat
