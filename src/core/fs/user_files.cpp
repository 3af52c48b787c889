#include "core/fs/user_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/misc/text.h"

namespace lk::fs
{
namespace
{
bool Report(const std::error_code& error, std::string* reason)
{
    if (!error)
        return true;
    if (reason)
        *reason = error.message();
    return false;
}
} // namespace

std::string Narrow(const std::u16string& path)
{
    return lk::WideToUtf8(path);
}

bool FileExists(const std::u16string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(Narrow(path), error);
}

bool PathExists(const std::u16string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(std::filesystem::symlink_status(Narrow(path), error));
}

bool RenameFile(const std::u16string& from, const std::u16string& to, std::string* reason)
{
    std::error_code error;
    std::filesystem::rename(Narrow(from), Narrow(to), error);
    return Report(error, reason);
}

bool RemoveFile(const std::u16string& path, std::string* reason)
{
    if (path.empty())
        return true;
    std::error_code error;
    std::filesystem::remove(Narrow(path), error);
    return Report(error, reason);
}

std::vector<std::u16string> ListFiles(const std::u16string& folder, const std::u16string& suffix)
{
    // The folder's entries as the system lists them: the profiles' folder is listed at every start and menu, and
    // a name is compared in UTF-8 before anything is converted.
    std::vector<std::u16string> files;
    const std::string path = Narrow(folder);
    const std::string ending = Narrow(suffix);
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return files;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string_view name(entry->d_name);
        if (name.size() < ending.size() || name.substr(name.size() - ending.size()) != ending)
            continue;
        std::string full = path;
        if (full.back() != '/')
            full.push_back('/');
        full.append(name);
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info
            {
            };
            regular = ::stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            files.push_back(lk::Utf8ToWide(full));
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace lk::fs
