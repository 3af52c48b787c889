#pragma once
// Opening a document or an address with the desktop's default application. Only http, https and mailto
// links and existing local files that are not programs are opened, always by running xdg-open with the
// target as its one argument (never through a shell).
#include <cstdint>
#include <string>

namespace lk::misc
{

// Results in the shell's convention: above 32 means success.
enum : int32_t
{
    kShellOpenFileNotFound = 2,
    kShellOpenRefused = 5,
    kShellOpenNoLauncher = 31,
    kShellOpenStarted = 42,
};

// Checks a target; on success gives the argument to hand to the launcher (links unchanged, files as their
// absolute path) and returns kShellOpenStarted, else the failure code.
int32_t CheckShellOpenTarget(const std::string& targetUtf8, std::string& argument);

// Starts the launcher with one argument; true when it was started.
using ShellLauncher = bool (*)(const std::string& argument);
// Replaces the launcher (tests); null restores the default, which spawns xdg-open.
void SetShellLauncher(ShellLauncher launcher);

int32_t ShellOpen(const std::u16string& target);

} // namespace lk::misc
