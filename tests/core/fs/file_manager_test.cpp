/*
 * Runs the engine's file manager against real files and checks return values, what is left on disk
 * and the text of the log. Relative paths resolve inside the "work" subfolder of the temporary
 * folder, so a test prepares files with the plain helpers under m_Dir / "work/..." and then names
 * them to the manager without that prefix. Open files and mappings come from two shared pools, and
 * their counts show whether what was taken has been given back. Calls that take two paths expect
 * the destination first and the source second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/diag/log.h"
#include "core/fs/engine_folders_fixture.h"
#include "core/fs/file_manager.h"
#include "core/misc/text.h"

namespace
{
using lk::fs::CFileManager;
using lk::fs::CPath;
using lk::fs::FileData;
using lk::test::CountOf;
using lk::test::ReadWholeFile;
using lk::test::WriteWholeFile;

CPath P(const std::string& utf8)
{
    return CPath::FromNarrow(utf8);
}

// A fresh file manager and log per test, working inside a temporary folder.
class FileManagerTest : public lk::test::EngineFoldersTest
{
protected:
    // The pointer is fetched after the base set-up, so that it refers to the manager this test
    // works with and not to an earlier one.
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        m_Fm = lk::fs::GetFileManager();
    }
    // Flattens a listing into strings so that one comparison covers names, order and kind. Folders
    // get the suffix "|dir", and the order of the entries is kept, so a wrongly sorted listing
    // fails too.
    std::vector<std::string> Names(const std::vector<lk::fs::FileEntry>& entries)
    {
        std::vector<std::string> names;
        for (const auto& e : entries)
            names.push_back(e.path.GetNarrow() + (e.IsFolder() ? "|dir" : ""));
        return names;
    }

    // Borrowed from the global accessor; the tests do not delete it.
    CFileManager* m_Fm = nullptr;
};

TEST_F(FileManagerTest, WriteThenReadSeekAndSize)
{
    // The ".." is not folded away in the text: "saves/../note.bin" would then be "note.bin" and
    // the open would succeed. It has to fail because "saves" is missing.
    lk::fs::FileDescription* out = m_Fm->Open(P("saves/../note.bin"), lk::fs::kOpenWriteNew);
    EXPECT_EQ(out, nullptr) << "the folder does not exist yet";
    out = m_Fm->Open(P("note.bin"), lk::fs::kOpenWriteNew);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(m_Fm->Write(out, "hello world", 11), 11u);
    // A null source writes nothing and reports 0 bytes, so the file stays at the 11 bytes that are
    // checked below.
    EXPECT_EQ(m_Fm->Write(out, nullptr, 3), 0u);
    m_Fm->Close(out);

    lk::fs::FileDescription* in = m_Fm->Open(P("note.bin"), lk::fs::kOpenRead);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(m_Fm->GetSize(in), 11u);
    char buffer[32] = {};
    // Origin 2 counts from the end: 11 - 5 puts the position at 6, the "w". The read asks for 32
    // bytes and gets the 5 that remain, and the zero-filled buffer ends the string.
    ASSERT_TRUE(m_Fm->Seek(in, -5, 2));
    EXPECT_EQ(m_Fm->Read(in, buffer, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "world");
    ASSERT_TRUE(m_Fm->Seek(in, 0, 0));
    // A position before the start of the file is refused.
    EXPECT_FALSE(m_Fm->Seek(in, -1, 0));
    EXPECT_EQ(m_Fm->Write(in, "x", 1), 0u) << "opened for reading only";
    m_Fm->Close(in);
    EXPECT_EQ(m_Fm->GetFileSizeByPath(P("./note.bin")), 11u);

    // A caller may pass on the null of a failed open: reads and sizes give 0, seeking gives false,
    // and closing must simply return.
    EXPECT_EQ(m_Fm->Read(nullptr, buffer, 4), 0u);
    EXPECT_FALSE(m_Fm->Seek(nullptr, 0, 0));
    EXPECT_EQ(m_Fm->GetSize(nullptr), 0u);
    m_Fm->Close(nullptr);
}

TEST_F(FileManagerTest, MissingFileLogsOneOpenLine)
{
    EXPECT_EQ(m_Fm->Open(P("missing.xml"), lk::fs::kOpenRead), nullptr);
    // Fails with the same log text as the open above, so the log folds the two into one line and a
    // count of 2. Another message logged between them would break the pair.
    EXPECT_EQ(m_Fm->GetFileSizeByPath(P("missing.xml")), 0u);
    // One line for each, the second written as the first's count.
    const std::string log = LogText();
    // 2 is the "not found" code on both systems, ENOENT on Linux and ERROR_FILE_NOT_FOUND on
    // Windows.
    EXPECT_EQ(CountOf(log, "[CFileManager][3]: open \"missing.xml\". GetLastError = 2\n"), 1u);
    EXPECT_EQ(CountOf(log, "[CFileManager][3]: (the line above came 2 times in a row)\n"), 1u);
    EXPECT_FALSE(m_Fm->Exists(P("missing.xml")));
    EXPECT_FALSE(m_Fm->IsDirectory(P("missing.xml")));
    EXPECT_TRUE(m_Fm->IsDirectory(P(m_Dir.Path())));
    EXPECT_FALSE(m_Fm->IsDirectory(P(m_Dir / "log.lklog")));
    EXPECT_TRUE(m_Fm->Exists(P(m_Dir / "log.lklog")));
}

TEST_F(FileManagerTest, MappingAndEmptyFile)
{
    WriteWholeFile(m_Dir / "work/data.bin", "mapped bytes");
    WriteWholeFile(m_Dir / "work/empty.bin", "");
    FileData data;
    ASSERT_TRUE(m_Fm->MapFile(P("data.bin"), data));
    EXPECT_EQ(data.kind, lk::fs::kFileDataMapped);
    ASSERT_EQ(data.size, 12u);
    EXPECT_EQ(std::memcmp(data.data, "mapped bytes", 12), 0);
    // One mapped file holds an element of each pool until it is released, so both counts go from 0
    // to 1 and back to 0.
    EXPECT_EQ(CFileManager::GetMappingPool()->GetUsedCount(), 1u);
    EXPECT_EQ(CFileManager::GetFilePool()->GetUsedCount(), 1u);
    EXPECT_EQ(lk::fs::ReleaseFileData(&data), 0u);
    // Release also clears the caller's record, so no pointer into the unmapped memory is left in
    // it.
    EXPECT_EQ(data.data, nullptr);
    EXPECT_EQ(data.kind, 0);
    EXPECT_EQ(CFileManager::GetMappingPool()->GetUsedCount(), 0u);
    EXPECT_EQ(CFileManager::GetFilePool()->GetUsedCount(), 0u);

    FileData empty;
    // A length of 0 cannot be mapped by mmap. The file is reported as empty, and the missing
    // "mmap" line checked below shows that no failed mapping was logged. The file element taken on
    // the way has to go back to its pool as well.
    EXPECT_FALSE(m_Fm->MapFile(P("empty.bin"), empty));
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_NE(LogText().find("[CFileManager][3]: empty file \"empty.bin\""), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("mmap CreateFileMapping"), std::string::npos);
    EXPECT_EQ(CFileManager::GetMappingPool()->GetUsedCount(), 0u);
    EXPECT_EQ(CFileManager::GetFilePool()->GetUsedCount(), 0u);
    // Here the file is missing altogether, so this failure must not leave a mapping element in use
    // either.
    EXPECT_FALSE(m_Fm->MapFile(P("nothing.bin"), empty));
    EXPECT_EQ(CFileManager::GetMappingPool()->GetUsedCount(), 0u);
}

// The kind stored in the record decides how its bytes are given back, so each kind is released
// here and both the result and the record are checked afterwards.
TEST_F(FileManagerTest, ReleaseByKind)
{
    EXPECT_EQ(lk::fs::ReleaseFileData(nullptr), 0x80000002u);

    static const uint8_t kPackBytes[4] = {1, 2, 3, 4};
    // A record that has a pointer but the kind kFileDataNone does not say how to free it. It is
    // refused with an error code and keeps its pointer and size.
    FileData invalid{kPackBytes, 4, lk::fs::kFileDataNone};
    EXPECT_EQ(lk::fs::ReleaseFileData(&invalid), 0x80000006u);
    EXPECT_EQ(invalid.data, kPackBytes) << "left unchanged";
    EXPECT_EQ(invalid.size, 4u);

    // A pack view only points into memory that belongs to the pack. Release clears the record and
    // leaves the bytes alone; here they are a static array, which must not be passed to a
    // deallocator.
    FileData packView{kPackBytes, 4, lk::fs::kFileDataPackView};
    EXPECT_EQ(lk::fs::ReleaseFileData(&packView), 0u);
    EXPECT_EQ(packView.data, nullptr);
    EXPECT_EQ(kPackBytes[3], 4) << "the pack's bytes are not freed";

    // Heap kinds: the sanitizers catch a mismatched or double release.
    for (int32_t kind : {lk::fs::kFileDataHeap, lk::fs::kFileDataHeapArray})
    {
        FileData heap;
        ASSERT_TRUE(lk::fs::AllocateFileData(heap, 64, kind));
        // Unmapping must ignore heap memory. If it freed or cleared the record, the release below
        // would free twice or leak.
        m_Fm->UnmapFile(heap);
        EXPECT_NE(heap.data, nullptr) << "UnmapFile only releases mappings";
        EXPECT_EQ(lk::fs::ReleaseFileData(&heap), 0u);
        EXPECT_EQ(heap.data, nullptr);
        EXPECT_EQ(heap.size, 0u);
        EXPECT_EQ(heap.kind, 0);
        // The first release left null data and kind 0, so a second one succeeds and does nothing.
        // That differs from the refused record above, which still had a pointer.
        EXPECT_EQ(lk::fs::ReleaseFileData(&heap), 0u) << "an empty record releases nothing";
    }
    FileData wrongKind;
    // Mapped records come from MapFile; asking the allocator for that kind fails.
    EXPECT_FALSE(lk::fs::AllocateFileData(wrongKind, 8, lk::fs::kFileDataMapped));
}

TEST_F(FileManagerTest, ListingIsSortedByNameFiltersByMaskAndSkipsHiddenEntries)
{
    for (const char* name : {"b.xml", "A.xml", "c.txt", "_u.xml", ".hidden.xml", "sub/d.xml", "sub/e.txt", "Zed/z.XML",
                             ".hid/h.xml", "sub/.inner/i.xml"})
        WriteWholeFile(m_Dir / "work/" + name, "x");

    // An empty folder path lists the working folder, with "./" in front of the names. Sorting
    // ignores letter case as if the names were upper case: "_" (95) comes after "B" (66), while in
    // lower case it would come before "b" (98).
    EXPECT_EQ(Names(m_Fm->FindFiles(CPath(), u"*.xml", false, true)),
              (std::vector<std::string>{"./A.xml", "./b.xml", "./_u.xml"}));
    // Without recursion, ".inner" is left out because it is hidden, and its content is not looked
    // at.
    EXPECT_EQ(Names(m_Fm->FindFiles(CPath(u"sub"), u"*", false, false)),
              (std::vector<std::string>{"sub/d.xml", "sub/e.txt"}));
    // "*.*" is every name, with or without a dot.
    for (const char16_t* mask : {u"*", u"*.*"})
        EXPECT_EQ(Names(m_Fm->FindFiles(CPath(u"."), mask, false, false)),
                  (std::vector<std::string>{"./A.xml", "./b.xml", "./c.txt", "./sub|dir", "./Zed|dir", "./_u.xml"}));
    // "?" stands for exactly one character, so "_u.xml" drops out. The mask ignores letter case,
    // which lets "z.XML" in. "i.xml" and "h.xml" would match as well, but they lie in hidden
    // folders, which the recursion does not enter. The folder "./" does not gain a second slash.
    EXPECT_EQ(Names(m_Fm->FindFiles(CPath(u"./"), u"?.xml", true, true)),
              (std::vector<std::string>{"./A.xml", "./b.xml", "./sub/d.xml", "./Zed/z.XML"}));

    // The 7 given with the folder is expected on the path of the found entry too, and a trailing
    // backslash serves as the separator.
    const auto withSource = m_Fm->FindFiles(CPath(u"sub\\", 7), u"*.TXT", false, true);
    ASSERT_EQ(withSource.size(), 1u);
    EXPECT_EQ(withSource[0].path, CPath(u"sub\\e.txt", 7));
}

// A listing that finds nothing is noted below the errors' level, which reaches the console.
TEST_F(FileManagerTest, ListingWithoutMatchLogsAndStillDescends)
{
    WriteWholeFile(m_Dir / "work/top/inner/x.png", "x");
    // "top" itself holds no .png file, only the folder "inner". The search must go on into it
    // although nothing matched on the first level.
    EXPECT_EQ(Names(m_Fm->FindFiles(CPath(u"top"), u"*.png", true, true)),
              (std::vector<std::string>{"top/inner/x.png"}));
    // The line is written for each folder without a match, so it appears for "top" even though the
    // search as a whole finds a file.
    EXPECT_NE(LogText().find("[1]: FindFirstFileW for path and mask \"top/*.png\". GetLastError = 2"), std::string::npos);
    EXPECT_TRUE(m_Fm->FindFiles(CPath(u"nowhere"), u"*", true, false).empty());
    EXPECT_NE(LogText().find("[1]: FindFirstFileW for path and mask \"nowhere/*\""), std::string::npos);

    // "*" matches the folder's own entries: an empty folder is listed without an error, unlike a mask that
    // matches nothing (copying a tree with an empty folder logs no error).
    std::filesystem::create_directories(m_Dir / "work/empty/void");
    // The one entry is the folder "void". Going into it finds nothing, and with "*" that is not
    // worth a log line.
    EXPECT_EQ(m_Fm->FindFiles(CPath(u"empty"), u"*", true, false).size(), 1u);
    EXPECT_TRUE(m_Fm->CopyFolder(CPath(u"copy"), CPath(u"empty")));
    EXPECT_TRUE(m_Fm->IsDirectory(CPath(u"copy/void")));
    // Checked after both the listing and the copy, so neither of them may have logged the empty
    // folder.
    EXPECT_EQ(LogText().find("empty/void/*"), std::string::npos);
    EXPECT_TRUE(m_Fm->FindFiles(CPath(u"empty/void"), u"*.png", false, true).empty());
    EXPECT_NE(LogText().find("[1]: FindFirstFileW for path and mask \"empty/void/*.png\""), std::string::npos);
}

TEST_F(FileManagerTest, FoldersAreCreatedAndCopiesNeverOverwrite)
{
    EXPECT_TRUE(m_Fm->CreateFolders(P("a/b/c")));
    // Folders that exist already count as success, so callers need not check first.
    EXPECT_TRUE(m_Fm->CreateFolders(P("a/b/c")));
    EXPECT_TRUE(m_Fm->IsDirectory(P(m_Dir / "work/a/b/c")));
    EXPECT_TRUE(m_Fm->CreatePrivateFolders(P(m_Dir / "private/x")));
    struct stat st;
    ASSERT_EQ(stat((m_Dir / "private/x").c_str(), &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    WriteWholeFile(m_Dir / "work/src.txt", "new");
    WriteWholeFile(m_Dir / "work/out/dst.txt", "old");
    // The destination exists, so the copy fails and the old content stays, as the next check
    // shows.
    EXPECT_FALSE(m_Fm->CopyFile(P("out/dst.txt"), P("src.txt")));
    EXPECT_EQ(ReadWholeFile(m_Dir / "work/out/dst.txt"), "old");
    // Missing parent folders of the destination are created on the way.
    EXPECT_TRUE(m_Fm->CopyFile(P("deep/er/copy.txt"), P("src.txt")));
    EXPECT_EQ(ReadWholeFile(m_Dir / "work/deep/er/copy.txt"), "new");
    // A bare file name has no parent folder to create and must still work.
    EXPECT_TRUE(m_Fm->CopyFile(P("plain.txt"), P("src.txt")));
    EXPECT_FALSE(m_Fm->CopyFile(P("plain2.txt"), P("none.txt")));

    WriteWholeFile(m_Dir / "work/tree/one.txt", "1");
    WriteWholeFile(m_Dir / "work/tree/sub/two.txt", "2");
    std::filesystem::create_directories(m_Dir / "work/tree/emptysub");
    // Slashes at the end of either folder do not matter, and folders without files are copied as
    // well.
    EXPECT_TRUE(m_Fm->CopyFolder(P("copy/"), P("tree/")));
    EXPECT_EQ(ReadWholeFile(m_Dir / "work/copy/sub/two.txt"), "2");
    EXPECT_TRUE(m_Fm->IsDirectory(P("copy/emptysub")));
    // The folders that exist already are no obstacle; the files in them are. The copy reports
    // failure and logs the pair of names it could not copy.
    EXPECT_FALSE(m_Fm->CopyFolder(P("copy"), P("tree"))) << "files exist already";
    EXPECT_NE(LogText().find("Can not copy file 'tree/one.txt' to 'copy/one.txt'."), std::string::npos);
}

TEST_F(FileManagerTest, RemoveTreeRemovesLinksNotTheirTargets)
{
    WriteWholeFile(m_Dir / "outside/keep.txt", "keep");
    WriteWholeFile(m_Dir / "work/tree/a.txt", "a");
    WriteWholeFile(m_Dir / "work/tree/sub/deeper/b.txt", "b");
    WriteWholeFile(m_Dir / "work/tree/.hidden", "h");
    // One link to a folder and one to a file, both leading out of the tree. Following either while
    // deleting would destroy "outside/keep.txt".
    ASSERT_EQ(symlink((m_Dir / "outside").c_str(), (m_Dir / "work/tree/sub/link").c_str()), 0);
    ASSERT_EQ(symlink((m_Dir / "outside/keep.txt").c_str(), (m_Dir / "work/tree/filelink").c_str()), 0);

    EXPECT_TRUE(m_Fm->RemoveTree(P("tree")));
    // The tree can only be gone if the hidden file was removed too, since a folder that still has
    // entries cannot be deleted.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "work/tree"));
    EXPECT_EQ(ReadWholeFile(m_Dir / "outside/keep.txt"), "keep");

    // A link to a folder given as the tree itself is removed as a link.
    ASSERT_EQ(symlink((m_Dir / "outside").c_str(), (m_Dir / "work/dirlink").c_str()), 0);
    EXPECT_TRUE(m_Fm->RemoveTree(P("dirlink")));
    EXPECT_EQ(ReadWholeFile(m_Dir / "outside/keep.txt"), "keep");
    // Removing a tree that does not exist is a failure, unlike creating folders that already do.
    EXPECT_FALSE(m_Fm->RemoveTree(P("gone")));
}

// Plain POSIX rename silently replaces an existing file, so the refusal has to come from the
// manager.
TEST_F(FileManagerTest, RenameDoesNotReplace)
{
    WriteWholeFile(m_Dir / "work/a.txt", "a");
    WriteWholeFile(m_Dir / "work/b.txt", "b");
    EXPECT_FALSE(m_Fm->Rename(P("b.txt"), P("a.txt")));
    EXPECT_EQ(ReadWholeFile(m_Dir / "work/b.txt"), "b");
    EXPECT_TRUE(m_Fm->Rename(P("c.txt"), P("a.txt")));
    EXPECT_EQ(ReadWholeFile(m_Dir / "work/c.txt"), "a");
    EXPECT_FALSE(m_Fm->Exists(P("a.txt")));
}

TEST_F(FileManagerTest, LookupsFallBackToAnotherLetterCaseLoggedOnce)
{
    WriteWholeFile(m_Dir / "work/Data/Level1.XML", "level");
    FileData data;
    // Both the folder and the file differ in case from the names on disk, so each part of the path
    // has to be matched by itself.
    ASSERT_TRUE(m_Fm->MapFile(P("data/level1.xml"), data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.size), "level");
    lk::fs::ReleaseFileData(&data);
    // Backslashes are turned into slashes as well, so both differences can occur in one path.
    EXPECT_TRUE(m_Fm->Exists(P("DATA\\LEVEL1.xml")));
    EXPECT_TRUE(m_Fm->IsDirectory(P("data")));
    EXPECT_EQ(m_Fm->GetFileSizeByPath(P("data/level1.xml")), 5u);
    // The folder is returned as the caller wrote it, "data", but the file name is the real one
    // from the disk.
    EXPECT_EQ(Names(m_Fm->FindFiles(CPath(u"data"), u"*.xml", false, true)),
              (std::vector<std::string>{"data/Level1.XML"}));
    // This spelling was looked up by MapFile and again by GetFileSizeByPath, yet the note may
    // appear only once.
    EXPECT_EQ(CountOf(LogText(), "'data/level1.xml' found as 'Data/Level1.XML'"), 1u);

    // A new file goes into the existing folder of another case.
    lk::fs::FileDescription* out = m_Fm->Open(P("DATA/new.txt"), lk::fs::kOpenWriteNew);
    ASSERT_NE(out, nullptr);
    m_Fm->Close(out);
    // Checked with the exact name: a second folder "DATA" beside the existing one would not
    // satisfy this.
    EXPECT_TRUE(std::filesystem::exists(m_Dir / "work/Data/new.txt"));
}

TEST_F(FileManagerTest, OfSeveralNamesInAnotherCaseTheFirstInListingOrderIsFound)
{
    // All 16 letter cases of "abcd.dat", made in listing order ("ABCD" first): neither a hashed directory nor
    // one that returns its newest entry first then happens to give the answer.
    for (unsigned bits = 16; bits-- > 0;)
    {
        // Each bit stands for one letter, the highest for the first. 15 gives "ABCD", 10 (binary
        // 1010) gives "AbCd" and 0 gives "abcd". Each file contains its own name, so the mapped
        // content tells which one was chosen.
        std::string name = "abcd";
        for (size_t i = 0; i < 4; ++i)
            if (bits & (8u >> i))
                name[i] = static_cast<char>(name[i] - 'a' + 'A');
        WriteWholeFile(m_Dir / "work/" + name + ".dat", name);
    }
    // A name that exists as given is that file, whatever other cases exist.
    for (const auto& [name, found] : {std::pair{"abcd.DAT", "ABCD"}, std::pair{"aBcD.Dat", "ABCD"},
                                      std::pair{"abcd.dat", "abcd"}, std::pair{"aBcD.dat", "aBcD"}})
    {
        FileData data;
        // No file has the extension "DAT", so "abcd.DAT" needs the fallback and gets "ABCD", the
        // first in order. "aBcD.dat" exists as written and is taken directly.
        ASSERT_TRUE(m_Fm->MapFile(P(name), data)) << name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.size), found) << name;
        lk::fs::ReleaseFileData(&data);
    }
}

TEST_F(FileManagerTest, CreatingNeverFollowsALinkAtTheName)
{
    WriteWholeFile(m_Dir / "outside/victim.txt", "keep");
    ASSERT_EQ(symlink((m_Dir / "outside/victim.txt").c_str(), (m_Dir / "work/planted.txt").c_str()), 0);
    // Opening through the link would write to the file outside, so the open has to fail while
    // something stands at that name.
    EXPECT_EQ(m_Fm->Open(P("planted.txt"), lk::fs::kOpenWriteNew), nullptr);
    EXPECT_EQ(ReadWholeFile(m_Dir / "outside/victim.txt"), "keep");
    EXPECT_NE(LogText().find("open \"planted.txt\""), std::string::npos);
    // Reading through a link stays possible: game data may be linked in.
    lk::fs::FileDescription* in = m_Fm->Open(P("planted.txt"), lk::fs::kOpenRead);
    ASSERT_NE(in, nullptr);
    m_Fm->Close(in);
}

TEST_F(FileManagerTest, PoolsHoldTheirSizesAndGrowWithAWarning)
{
    ASSERT_EQ(CFileManager::GetFilePool()->GetFreeCount(), 1024u);
    ASSERT_EQ(CFileManager::GetMappingPool()->GetFreeCount(), 256u);

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // 1,025 files are held open at once, and the process needs some descriptors of its own, so a
    // hard limit below 1400 skips the test.
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 1400)
        GTEST_SKIP() << "the descriptor limit is too low for 1,025 open files";
    const rlimit saved = limit;
    // Only the soft limit is raised, and not above the hard one. From here on use EXPECT and not
    // ASSERT: an early return would leave the raised limit in place for the tests that follow.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(limit.rlim_max, 4096);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    WriteWholeFile(m_Dir / "work/f.bin", "0123");
    std::vector<lk::fs::FileDescription*> files;
    // One more than the 1,024 prepared elements, so the last open makes the pool grow. That must
    // give a usable file and a single warning.
    for (int i = 0; i < 1025; ++i)
        files.push_back(m_Fm->Open(P("f.bin"), lk::fs::kOpenRead));
    EXPECT_EQ(std::count(files.begin(), files.end(), nullptr), 0);
    char c = 0;
    EXPECT_EQ(m_Fm->Read(files.back(), &c, 1), 1u);
    EXPECT_EQ(CountOf(LogText(), "[StaticElementContainer][2]: no free element for type \"lk::fs::FileDescription\""),
              1u);
    for (auto* f : files)
        m_Fm->Close(f);
    // The added element stays in the pool after use: 1,024 + 1.
    EXPECT_EQ(CFileManager::GetFilePool()->GetFreeCount(), 1025u);

    // One more than the 256 prepared mappings. Each also takes a file element, and 257 of those
    // fit without further growth.
    std::vector<FileData> maps(257);
    for (auto& m : maps)
        EXPECT_TRUE(m_Fm->MapFile(P("f.bin"), m));
    EXPECT_NE(LogText().find("no free element for type \"lk::fs::MemMappingDescription\""), std::string::npos);
    for (auto& m : maps)
        lk::fs::ReleaseFileData(&m);
    EXPECT_EQ(CFileManager::GetMappingPool()->GetUsedCount(), 0u);
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(FileManagerTest, ThreadsShareThePools)
{
    WriteWholeFile(m_Dir / "work/f.bin", "0123");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // 4 threads map and release 200 times each, 800 rounds in all. An element lost or handed
        // out twice would show in the counts below.
        threads.emplace_back([this] {
            for (int i = 0; i < 200; ++i)
            {
                FileData data;
                if (m_Fm->MapFile(P("f.bin"), data))
                    lk::fs::ReleaseFileData(&data);
            }
        });
    }
    // The counts are only meaningful once the threads have ended, and the threads use the fixture
    // through "this".
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(CFileManager::GetFilePool()->GetUsedCount(), 0u);
    EXPECT_EQ(CFileManager::GetMappingPool()->GetUsedCount(), 0u);
    // At most 4 files are open at the same time, so the pool has no reason to grow beyond 1,024.
    EXPECT_EQ(CFileManager::GetFilePool()->GetFreeCount(), 1024u);
}

TEST_F(FileManagerTest, WorkingAndExecutableFolders)
{
    EXPECT_EQ(m_Fm->GetWorkingFolder().GetNarrow(), std::filesystem::current_path().string());
    // The working folder belongs to the whole process, which is why the standard library sees the
    // change as well.
    EXPECT_TRUE(m_Fm->SetWorkingFolder(P(m_Dir.Path())));
    EXPECT_EQ(std::filesystem::current_path().string(), m_Dir.Path());
    EXPECT_FALSE(m_Fm->SetWorkingFolder(P(m_Dir / "missing")));
    // "/" binds tighter than "+", so the full path is built before the text around it is joined
    // on.
    EXPECT_NE(LogText().find("SetCurrentDirectoryW for path \"" + m_Dir / "missing" + "\". GetLastError = 2"),
              std::string::npos);

    const std::string exe = m_Fm->GetExecutableFolder().GetNarrow();
    ASSERT_FALSE(exe.empty());
    // The slash at the end is part of the result, so a file name can be appended directly, as the
    // last check does.
    EXPECT_EQ(exe.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(exe + "test_core"));
}

TEST_F(FileManagerTest, GrantingAccessChangesNothing)
{
    std::filesystem::create_directories(m_Dir / "home/Company");
    chmod((m_Dir / "home/Company").c_str(), 0700);
    // The call may only write its log line. The mode 0700 set above must still be there
    // afterwards.
    m_Fm->GrantFullAccess(P(m_Dir / "home/Company"), true);
    struct stat st;
    ASSERT_EQ(stat((m_Dir / "home/Company").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(LogText().find("Access rights of '" + m_Dir / "home/Company" + "' are left unchanged"),
              std::string::npos);
}
} // namespace
