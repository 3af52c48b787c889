#include "core/io/shell_open.h"

#include "core/diag/log.h"
#include "core/misc/ascii.h"
#include "core/misc/text.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace lk::misc
{
namespace
{

bool SpawnXdgOpen(const std::string& argument)
{
    char program[] = "xdg-open";
    std::string arg = argument;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the launcher when it ends so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::atomic<ShellLauncher> g_Launcher{nullptr};

} // namespace

int32_t CheckShellOpenTarget(const std::string& target, std::string& argument)
{
    if (target.empty())
        return kShellOpenFileNotFound;
    for (const char c : target)
    {
        // Control characters have no place in a link or a file name given to a launcher.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return kShellOpenRefused;
    }
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://") ||
        StartsWithNoCase(target, "mailto:"))
    {
        if (target.find(' ') != std::string::npos)
            return kShellOpenRefused;
        argument = target;
        return kShellOpenStarted;
    }
    // Anything else that looks like an address (a scheme before ':') is refused: javascript:, file:, ...
    const size_t colon = target.find(':');
    const size_t slash = target.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return kShellOpenRefused;

    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved) == nullptr)
        return kShellOpenFileNotFound;
    struct stat info;
    if (stat(resolved, &info) != 0)
        return kShellOpenFileNotFound;
    // A program or script would be run by the default handler: only documents and folders are opened.
    if (!S_ISDIR(info.st_mode) && (!S_ISREG(info.st_mode) || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0))
        return kShellOpenRefused;
    argument = resolved;
    return kShellOpenStarted;
}

void SetShellLauncher(ShellLauncher launcher)
{
    g_Launcher = launcher;
}

int32_t ShellOpen(const std::u16string& target)
{
    const std::string utf8 = lk::WideToUtf8(target);
    std::string argument;
    const int32_t check = CheckShellOpenTarget(utf8, argument);
    if (check != kShellOpenStarted)
    {
        LK_LOG("core", 3, "ShellOpen refused '%s' (%d)", utf8.c_str(), check);
        return check;
    }
    const ShellLauncher launcher = g_Launcher.load();
    if (!(launcher != nullptr ? launcher(argument) : SpawnXdgOpen(argument)))
    {
        LK_LOG("core", 3, "ShellOpen could not start xdg-open for '%s'", utf8.c_str());
        return kShellOpenNoLauncher;
    }
    return kShellOpenStarted;
}

} // namespace lk::misc
