/*
 * Wraps the error_code forms of std::filesystem, so a failing system call ends as a false result
 * or a shorter list instead of an exception.
 */
#include "core/fs/user_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/misc/text.h"

namespace lk::fs
{
namespace
{
// Writes the reason only on failure; after a success the caller's string keeps its old text.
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
    // symlink_status does not follow a link, so a link whose target is gone counts here, while
    // FileExists follows it and answers false.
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
    std::vector<std::u16string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(Narrow(folder), error), end; !error && it != end; it.increment(error))
    {
        // Kept apart from the loop's error: an entry that can't be queried is skipped and the
        // listing goes on.
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        const std::u16string name = lk::Utf8ToWide(it->path().filename().string());
        // The length test comes first: with a name of 3 characters and a suffix of 5 the unsigned
        // subtraction would wrap.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(lk::Utf8ToWide(it->path().string()));
    }
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace lk::fs
