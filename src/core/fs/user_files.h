#pragma once
// The game's own files in the user's folder (profiles, saves, settings): plain operations on full paths that never
// throw. A failure gives false, and its reason when one is asked for.
#include <string>
#include <vector>

namespace lk::fs
{
// The path as the system takes it (UTF-8).
std::string Narrow(const std::u16string& path);
// A regular file is at the path (false for an empty path, a folder or nothing).
bool FileExists(const std::u16string& path);
// Anything is at the path.
bool PathExists(const std::u16string& path);
// Moves the file, replacing what stands at the target.
bool RenameFile(const std::u16string& from, const std::u16string& to, std::string* reason = nullptr);
// A file that is not there counts as removed.
bool RemoveFile(const std::u16string& path, std::string* reason = nullptr);
// Full paths of the regular files directly in the folder whose names end with the suffix, sorted.
std::vector<std::u16string> ListFiles(const std::u16string& folder, const std::u16string& suffix);
} // namespace lk::fs
