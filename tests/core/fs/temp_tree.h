/*
 * Gives tests files and variables that undo themselves: both classes clean up in their
 * destructors, so a test that leaves early through an ASSERT is covered too. The functions use
 * only the standard library, which lets a test check the result of engine code by independent
 * means.
 */
#pragma once
// Test helpers: a private temporary folder removed at the end, environment overrides restored at the end,
// and whole-file reads.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace lk::test
{
// Owns one folder on disk. Copying is disabled because each copy would remove the same folder.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string. The folder it
        // makes has mode 0700.
        std::string pattern = (std::filesystem::temp_directory_path() / "lk-test-XXXXXX").string();
        m_Path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    // Returns plain text, so the result can be joined with "+". The "/" is evaluated first.
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Sets environment variables for the test's lifetime.
class EnvOverride
{
public:
    // A variable that was not set before is removed again and not left empty, since programs may
    // tell the two apart.
    ~EnvOverride()
    {
        for (const auto& [name, value] : m_Saved)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value)
    {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name)
    {
        Save(name);
        unsetenv(name.c_str());
    }

private:
    // Keeps only the value from before the first change. With "1" at the start, Set to "2" and
    // then "3" still restores "1".
    void Save(const std::string& name)
    {
        if (m_Saved.count(name))
            return;
        const char* value = std::getenv(name.c_str());
        m_Saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> m_Saved;
};

// A missing file gives an empty string, just like an empty one, so check for existence where the
// difference matters.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names in a folder, sorted: what a save left beside its file.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator has no fixed order, so without sorting a comparison could fail by
    // chance.
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces existing content. The temporary stream is closed at the end of its statement, so the
// data is written before the function returns.
inline void WriteWholeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}
} // namespace lk::test
