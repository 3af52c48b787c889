#pragma once
// The system folders the engine needs, in UTF-8 (the platform's own path encoding).
#include <string>
#include <sys/types.h>
#include <vector>

namespace lk::plat
{
// The folder of the running program's file, ending with '/'; empty when /proc/self/exe can't be read.
std::string GetExecutableFolder();

// The current folder, without a trailing '/'; empty when it can't be read.
std::string GetCurrentFolder();

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::string GetUserDataHome();

// The folders of $XDG_DATA_DIRS (absolute entries only), or /usr/local/share and /usr/share.
std::vector<std::string> GetSystemDataDirs();

// A temporary folder only the current user can write, ending with '/': $XDG_RUNTIME_DIR when it is a
// folder of the user with mode 0700, else "lk-<uid>" under $TMPDIR or /tmp, created 0700 and checked (a real folder,
// owned by the user, no access for others). Empty when no such folder can be had.
std::string GetPrivateTempFolder();

// True when the path is a real folder (not a link) owned by the current user and closed to everyone else
// (mode 0700).
bool IsPrivateFolder(const std::string& path);

// Creates the folder and its missing parents with the given mode; an existing folder counts as success.
[[nodiscard]] bool MakeFolders(const std::string& path, mode_t mode);
} // namespace lk::plat
