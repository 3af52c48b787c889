// The user folder's file operations: what counts as a file, replacing renames, removals of what is gone, listings.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/fs/temp_tree.h"
#include "core/fs/user_files.h"
#include "core/misc/text.h"

namespace
{
// The functions under test take UTF-16 paths, while the temporary folder gives UTF-8.
std::u16string Wide(const std::string& path)
{
    return lk::Utf8ToWide(path);
}

// Does not create parent folders, so a test has to make them first.
void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Gives an empty string for a missing file.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(UserFilesTest, ExistsTellsFilesFromFoldersAndNothing)
{
    lk::test::TempDir dir;
    Put(dir / "a.prf", "x");
    std::filesystem::create_directory(dir / "b.prf");
    // The target "gone" is never created. FileExists and PathExists are told apart by such entries
    // and by the folder "b.prf".
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    EXPECT_TRUE(lk::fs::FileExists(Wide(dir / "a.prf")));
    EXPECT_FALSE(lk::fs::FileExists(Wide(dir / "b.prf")));
    EXPECT_FALSE(lk::fs::FileExists(Wide(dir / "none")));
    EXPECT_FALSE(lk::fs::FileExists(u""));
    EXPECT_TRUE(lk::fs::PathExists(Wide(dir / "b.prf")));
    // A link to nothing still stands in the way of a new file there.
    EXPECT_TRUE(lk::fs::PathExists(Wide(dir / "dangling")));
    EXPECT_FALSE(lk::fs::PathExists(Wide(dir / "none")));
}

TEST(UserFilesTest, RenameReplacesAndRemoveOfNothingSucceeds)
{
    lk::test::TempDir dir;
    Put(dir / "new", "new");
    Put(dir / "old", "old");
    // The source comes first here and the destination second, the reverse of CFileManager::Rename,
    // and an existing destination is replaced.
    EXPECT_TRUE(lk::fs::RenameFile(Wide(dir / "new"), Wide(dir / "old")));
    EXPECT_EQ(Read(dir / "old"), "new");
    EXPECT_FALSE(lk::fs::FileExists(Wide(dir / "new")));

    std::string reason;
    // The reason is optional; the call above leaves it out. On failure it has to be filled.
    EXPECT_FALSE(lk::fs::RenameFile(Wide(dir / "missing"), Wide(dir / "x"), &reason));
    EXPECT_FALSE(reason.empty());

    // The second removal finds nothing and still succeeds: what counts is that the file is gone
    // afterwards. An empty path is accepted in the same way.
    EXPECT_TRUE(lk::fs::RemoveFile(Wide(dir / "old")));
    EXPECT_TRUE(lk::fs::RemoveFile(Wide(dir / "old")));
    EXPECT_TRUE(lk::fs::RemoveFile(u""));
}

TEST(UserFilesTest, ListGivesTheFolderFilesOfTheSuffixSorted)
{
    lk::test::TempDir dir;
    // Near misses for ".prf": "a.prf.bp" has it in the middle and "prf" lacks the dot. "b" is made
    // before "a" so that the order of creation is not the expected one.
    for (const char* name : {"b.prf", "a.prf", "a.prf.bp", "c.save", "prf"})
        Put(dir / name, "x");
    // A folder with the right suffix must not be listed, nor a file one level down such as
    // "sub/e.prf".
    std::filesystem::create_directory(dir / "d.prf");
    std::filesystem::create_directory(dir / "sub");
    Put(dir / "sub/e.prf", "x");
    const std::vector<std::u16string> expected{Wide(dir / "a.prf"), Wide(dir / "b.prf")};
    // The entries are full paths and not bare names, and the comparison covers their order.
    EXPECT_EQ(lk::fs::ListFiles(Wide(dir.Path()), u".prf"), expected);
    // A missing folder gives an empty list, so callers cannot tell it from a folder without
    // matches.
    EXPECT_TRUE(lk::fs::ListFiles(Wide(dir / "none"), u".prf").empty());
}
