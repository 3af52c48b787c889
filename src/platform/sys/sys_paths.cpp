/*
 * Finds the system and per-user folders from environment variables, the password database and
 * /proc, and creates folders where needed. Variables count only when they hold an absolute path;
 * otherwise the lookups fall back to a default or to an empty string, which callers must test for.
 * Trailing slashes are stripped before names are joined, so the results have no doubled separator
 * at the joint. The temporary folder is checked for owner and mode before it is handed out.
 */
#include "platform/sys/sys_paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sys/plat_log.h"

namespace lk::plat
{
namespace
{
std::string GetEnvAbsolute(const char* name)
{
    // A relative value would change its meaning with the current folder, so it is treated like an
    // unset one.
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

std::string StripTrailingSlashes(std::string path)
{
    // "/data//" becomes "/data"; a lone "/" stays, since stripping it would leave an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string GetHomeFolder()
{
    std::string home = GetEnvAbsolute("HOME");
    if (!home.empty())
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    char buffer[4096];
    // The call also returns 0 when the user has no entry; only result tells that case apart.
    if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &result) == 0 && result != nullptr && pw.pw_dir)
        return pw.pw_dir;
    return {};
}
} // namespace

std::string GetExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A result that fills the buffer may have been cut: no folder rather than a wrong one.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(buffer))
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

std::string GetCurrentFolder()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof(buffer)) == nullptr)
        return {};
    return buffer;
}

std::string GetUserDataHome()
{
    std::string dir = GetEnvAbsolute("XDG_DATA_HOME");
    if (!dir.empty())
        return StripTrailingSlashes(dir);
    const std::string home = GetHomeFolder();
    if (home.empty())
        return {};
    return StripTrailingSlashes(home) + "/.local/share";
}

std::vector<std::string> GetSystemDataDirs()
{
    std::vector<std::string> dirs;
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::string list = value && value[0] ? value : "/usr/local/share:/usr/share";
    size_t start = 0;
    // An entry runs to the next ':' or the end of the list. "/a::b:/c/" gives "/a" and "/c": the
    // empty and the relative entry are skipped.
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string dir = list.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(StripTrailingSlashes(dir));
        start = end + 1;
    }
    return dirs;
}

bool IsPrivateFolder(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, so a link to a private folder fails the test. Mode 0500
    // fails too, because the bits must be exactly 0700.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0777) == 0700;
}

std::string GetPrivateTempFolder()
{
    // Others must not be able to plant files (a FIFO that blocks an open) where fixed names are used.
    const std::string runtime = StripTrailingSlashes(GetEnvAbsolute("XDG_RUNTIME_DIR"));
    if (!runtime.empty())
    {
        if (IsPrivateFolder(runtime))
            return runtime == "/" ? runtime : runtime + "/";
        LogOnce("runtime-folder", 2, "XDG_RUNTIME_DIR '%s' is not a folder of this user with mode 0700: not used",
                runtime.c_str());
    }

    std::string base = StripTrailingSlashes(GetEnvAbsolute("TMPDIR"));
    if (base.empty())
        base = "/tmp";
    const std::string folder = (base == "/" ? std::string() : base) + "/lk-" + std::to_string(geteuid());
    // An existing folder is no error here, since it may come from an earlier run; the checks below
    // decide whether it is used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        LogOnce("temp-folder", 3, "Can not create the temporary folder '%s' (errno %d)", folder.c_str(), errno);
        return {};
    }
    // A folder of that name made by someone else (or a link planted there) must not receive our files.
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
    {
        LogOnce("temp-folder", 3, "The temporary folder '%s' is not a private folder of this user", folder.c_str());
        return {};
    }
    // A folder of our own with mode 0755 has the bits 055 open to others and is narrowed to 0700
    // rather than refused.
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
    {
        LogOnce("temp-folder", 3, "The temporary folder '%s' is open to other users", folder.c_str());
        return {};
    }
    return folder + "/";
}

bool MakeFolders(const std::string& path, mode_t mode)
{
    if (path.empty())
        return false;
    std::string current;
    size_t pos = 0;
    // Parents come first: "/a/b" makes "/a", then "/a/b". The empty piece before the first '/' is
    // skipped.
    while (pos <= path.size())
    {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        current = path.substr(0, next);
        if (!current.empty() && current != "." && current != "..")
        {
            if (mkdir(current.c_str(), mode) != 0 && errno != EEXIST)
                return false;
        }
        pos = next + 1;
    }
    struct stat st;
    // mkdir also reports EEXIST for a plain file, so only this test proves that the path is a
    // folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace lk::plat
