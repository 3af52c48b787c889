/*
 * Checks how file names are resolved over an ordered list of sources, where the all-users folder
 * at index 0 is asked before the working folder at index 1. Files of the same name hold different
 * text in each folder, so the text read tells which source answered. The sources are made on first
 * use after a Reset, so a test sets the environment and file modes first and then asks. The tests
 * go through lookups, listings, refused names and modes, and folders that are absent or become
 * known late.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "core/diag/log.h"
#include "core/fs/engine_folders_fixture.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"

namespace
{
using lk::fs::CPath;
using lk::fs::FileData;
using lk::test::CountOf;
using lk::test::WriteWholeFile;

// An all-users layer ("common") and a working folder ("work") holding files of the same names.
class FileAccessTest : public lk::test::EngineFoldersTest
{
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the folders and drops the old singletons. The
        // variable can still be set afterwards, as the sources are made only when a test first
        // asks for them.
        EngineFoldersTest::SetUp();
        m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "common");
        WriteWholeFile(m_Dir / "common/a.xml", "common a");
        WriteWholeFile(m_Dir / "common/sub/x.xml", "common x");
        WriteWholeFile(m_Dir / "work/a.xml", "work a");
        WriteWholeFile(m_Dir / "work/only.xml", "work only");
        WriteWholeFile(m_Dir / "work/sub/y.xml", "work y");
        WriteWholeFile(m_Dir / "outside.txt", "outside");
        // Sets the modes outright, because a permissive umask could leave the folders writable by
        // the group or others, and such a layer is refused.
        for (const char* folder : {"common", "common/sub"})
            chmod((m_Dir / folder).c_str(), 0755);
    }
    std::string Read(const CPath& path, int32_t index = -1)
    {
        FileData data;
        if (!lk::fs::GetFileAccess()->ReadFile(path, data, index))
        {
            // A failed read must not leave a pointer behind, since the caller has nothing to
            // release.
            EXPECT_EQ(data.data, nullptr);
            return "<none>";
        }
        EXPECT_EQ(data.kind, lk::fs::kFileDataMapped);
        // Copied before the release, after which the mapped bytes can no longer be used.
        std::string text(reinterpret_cast<const char*>(data.data), data.size);
        lk::fs::ReleaseFileData(&data);
        return text;
    }
};

TEST_F(FileAccessTest, SourcesAnswerInTheirOrder)
{
    lk::fs::CFileAccess* access = lk::fs::GetFileAccess();
    ASSERT_EQ(access->GetSourceCount(), 2);
    EXPECT_EQ(access->GetSource(0)->GetSourceId(), lk::fs::kSourceCommonAppDataDir);
    EXPECT_EQ(access->GetSource(1)->GetSourceId(), lk::fs::kSourceWorkingDir);
    EXPECT_EQ(access->GetSource(2), nullptr);

    EXPECT_EQ(Read(CPath(u"a.xml")), "common a");
    EXPECT_EQ(Read(CPath(u"only.xml")), "work only");
    // The all-users folder was asked first and logged its failed open.
    EXPECT_EQ(CountOf(LogText(), "open \"" + m_Dir / "common/only.xml\""), 1u);
    EXPECT_EQ(Read(CPath(u"missing.xml")), "<none>");
    EXPECT_TRUE(access->Exists(CPath(u"only.xml")));
    EXPECT_FALSE(access->Exists(CPath(u"missing.xml")));

    // A fixed source: by index, or by the path's own source field.
    EXPECT_EQ(Read(CPath(u"a.xml"), 1), "work a");
    EXPECT_EQ(Read(CPath(u"a.xml", 1)), "work a");
    // A source field in the path that names no source makes the read fail, unlike the index
    // argument in the next line, which is ignored when out of range.
    EXPECT_EQ(Read(CPath(u"a.xml", 2)), "<none>");
    EXPECT_EQ(Read(CPath(u"a.xml"), 7), "common a") << "an index beyond the registry fixes nothing";
    EXPECT_TRUE(access->ExistsIn(CPath(u"only.xml"), {0, 1}));
    EXPECT_FALSE(access->ExistsIn(CPath(u"only.xml"), {0}));
    FileData data;
    // The order of the list counts, not that of the registry: with 1 in front, the working
    // folder's file wins.
    EXPECT_TRUE(access->ReadFileIn(CPath(u"a.xml"), data, {1, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.size), "work a");
    lk::fs::ReleaseFileData(&data);

    EXPECT_EQ(access->FindSourceFor(CPath(u"only.xml"))->GetSourceId(), lk::fs::kSourceWorkingDir);
    EXPECT_EQ(access->FindSourceFor(CPath(u"a.xml"))->GetSourceId(), lk::fs::kSourceCommonAppDataDir);
    // An absolute path belongs to no registered source but is still found, so it gets the
    // unspecified source; null is left for files that do not exist.
    EXPECT_EQ(access->FindSourceFor(CPath::FromNarrow(m_Dir / "outside.txt"))->GetSourceId(),
              lk::fs::kSourceUnspecified);
    EXPECT_EQ(access->FindSourceFor(CPath(u"missing.xml")), nullptr);
}

TEST_F(FileAccessTest, AbsolutePathsBypassTheSources)
{
    EXPECT_EQ(Read(CPath::FromNarrow(m_Dir / "work/a.xml")), "work a");
    EXPECT_EQ(Read(CPath::FromNarrow(m_Dir / "work/a.xml"), 0), "work a") << "not sent to the all-users folder";
    EXPECT_EQ(Read(CPath::FromNarrow(m_Dir / "outside.txt")), "outside");
}

TEST_F(FileAccessTest, NamesLeavingTheSourceFoldersAreRefused)
{
    // outside.txt does exist one level above both folders, so without the refusal this read would
    // succeed. The second name goes down into "sub" first and then climbs out, so looking at the
    // start of a name is not enough.
    EXPECT_EQ(Read(CPath(u"../outside.txt")), "<none>");
    EXPECT_EQ(Read(CPath(u"sub/../../outside.txt")), "<none>");
    EXPECT_NE(LogText().find("[CFileAccess][3]: Refused the name '../outside.txt'"), std::string::npos);
}

TEST_F(FileAccessTest, ListingsJoinTheSourcesAllUsersFirst)
{
    std::vector<std::string> paths;
    for (const auto& entry : lk::fs::GetFileAccess()->FindFiles(CPath(u"sub"), u"*.xml", false))
        paths.push_back(entry.path.GetNarrow());
    // Files of the working folder are listed relative to it, with "./" in front, and those of the
    // all-users folder with their full path.
    EXPECT_EQ(paths, (std::vector<std::string>{m_Dir / "common/sub/x.xml", "./sub/y.xml"}));

    std::vector<std::string> inWork;
    for (const auto& entry : lk::fs::GetFileAccess()->FindFilesIn(CPath(), u"*", true, {1}))
        inWork.push_back(entry.path.GetNarrow());
    EXPECT_EQ(inWork, (std::vector<std::string>{"./a.xml", "./only.xml", "./sub/y.xml"})) << "files only";
}

TEST_F(FileAccessTest, WritableAllUsersFilesAreRefused)
{
    struct Case
    {
        const char* what;
        const char* path;
        mode_t mode;
    };
    for (const Case& c : {Case{"file writable by others", "common/a.xml", 0666},
                          Case{"file writable by the group", "common/a.xml", 0664},
                          Case{"layer root writable by others", "common", 0777}})
    {
        SCOPED_TRACE(c.what);
        // Drops the sources and starts the log again, so that the refusal found below belongs to
        // this case.
        Reset();
        chmod((m_Dir / c.path).c_str(), c.mode);
        // A refused file counts as absent in its layer, and the read goes on to the working
        // folder.
        EXPECT_EQ(Read(CPath(u"a.xml")), "work a");
        EXPECT_FALSE(lk::fs::GetFileAccess()->Exists(CPath(u"a.xml"), 0));
        EXPECT_NE(LogText().find("[CFileAccess][3]: Refused '" + m_Dir / "common/a.xml"), std::string::npos);
        // Puts the normal mode back, 0755 for the folder and 0644 for the file, so that the next
        // case differs in one mode only.
        chmod((m_Dir / c.path).c_str(), std::string(c.path) == "common" ? 0755 : 0644);
    }

    // Here only the subfolder is open to others: its x.xml drops out of the listing, while the
    // working folder's y.xml stays.
    chmod((m_Dir / "common/sub").c_str(), 0777);
    const auto entries = lk::fs::GetFileAccess()->FindFiles(CPath(u"sub"), u"*.xml", false);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path.GetNarrow(), "./sub/y.xml");
    chmod((m_Dir / "common/sub").c_str(), 0755);
    EXPECT_EQ(Read(CPath(u"a.xml")), "common a");
}

TEST_F(FileAccessTest, WithoutAllUsersFolderOnlyTheWorkingFolderIsAsked)
{
    Reset();
    m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "absent");
    lk::fs::CFileAccess* access = lk::fs::GetFileAccess();
    ASSERT_EQ(access->GetSourceCount(), 2) << "the working folder keeps its position";
    EXPECT_EQ(access->GetSource(1)->GetSourceId(), lk::fs::kSourceWorkingDir);
    EXPECT_EQ(Read(CPath(u"a.xml")), "work a");
    EXPECT_EQ(Read(CPath(u"a.xml", 1)), "work a");
    EXPECT_FALSE(access->Exists(CPath(u"a.xml"), 0)) << "the absent layer does not serve the working folder";
    std::vector<std::string> paths;
    for (const auto& entry : access->FindFiles(CPath(u"sub"), u"*.xml", false))
        paths.push_back(entry.path.GetNarrow());
    EXPECT_EQ(paths, (std::vector<std::string>{"./sub/y.xml"})) << "listed once";

    // A custom folder is added at the end, as index 2. It is asked last, and sub/x.xml is found
    // there because the working folder has no such file.
    access->AddCustomFolder(CPath::FromNarrow(m_Dir / "common"));
    EXPECT_EQ(access->GetSource(2)->GetSourceId(), lk::fs::kSourceCustomDir);
    EXPECT_EQ(Read(CPath(u"sub/x.xml")), "common x");
    access->AddDefaultSource(lk::fs::kSourceGamePacks);
    EXPECT_EQ(access->GetSourceCount(), 3) << "the game packs have not registered a source";
}

// The registry may be used before the description named company and product: the data-folder sources then have
// no files, and serve their folders once these are known.
TEST_F(FileAccessTest, DataFolderSourcesFindTheirFoldersWhenFirstNeeded)
{
    Reset();
    m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "late");
    // Kept across the change of the product folders below: the same source object has to find its
    // folder later, without being made again.
    lk::fs::FileAccessProxyPtr user = lk::fs::GetDefaultSource(lk::fs::kSourceAppDataDir);
    EXPECT_FALSE(user->Exists(CPath(u"a.xml"))) << "no base folder: the working folder is not served";
    EXPECT_EQ(Read(CPath(u"a.xml")), "work a");

    // The folder appears after the registry has already answered "work a". There is no Reset in
    // between, so "late a" shows that a missing folder is not remembered as missing.
    WriteWholeFile(m_Dir / "late/a.xml", "late a");
    chmod((m_Dir / "late").c_str(), 0755);
    WriteWholeFile(m_Dir / "home/Co/Game/u.xml", "user u");
    lk::fs::GetFileManager()->SetProductFolders(u"Co", u"Game");
    EXPECT_EQ(Read(CPath(u"a.xml")), "late a");
    FileData data;
    ASSERT_TRUE(user->ReadFile(CPath(u"u.xml"), data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.size), "user u");
    lk::fs::ReleaseFileData(&data);
}
} // namespace
