/*
 * Checks which folders the file manager derives from environment variables for user data, shared
 * data and temporary files. The tests change variables between calls on the same manager and
 * expect a new answer, so the values must not be remembered from an earlier call. An empty path is
 * the answer when no folder qualifies.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "platform/sys/sys_paths.h"

namespace
{
using lk::fs::CPath;

// The manager is destroyed before and after each test, so the product names set in one do not
// reach the next. The variables are restored and the folder removed after TearDown, when the
// members are destroyed.
class ShellFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A value from the environment of the person running the tests would take the place of the
        // system folders.
        m_Env.Unset("LK_COMMON_DATA_DIR");
        lk::fs::DestroyFileManager();
    }
    void TearDown() override { lk::fs::DestroyFileManager(); }

    lk::test::TempDir m_Dir;
    lk::test::EnvOverride m_Env;
};

TEST_F(ShellFoldersTest, UserDataFolderIsNamedAfterCompanyAndProduct)
{
    // The slash at the end is dropped: the result below is ".../data".
    m_Env.Set("XDG_DATA_HOME", m_Dir / "data/");
    lk::fs::CFileManager* fm = lk::fs::GetFileManager();
    EXPECT_EQ(fm->GetAppDataFolder().GetNarrow(), m_Dir / "data");
    EXPECT_TRUE(fm->GetUserDataFolder().IsEmpty()) << "unknown until the product is set";
    fm->SetProductFolders(u"Lantern Works", u"Lantern Keep");
    EXPECT_EQ(fm->GetUserDataFolder().GetNarrow(), m_Dir / "data/Lantern Works/Lantern Keep");
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "data")) << "asking does not create it";

    m_Env.Unset("XDG_DATA_HOME");
    m_Env.Set("HOME", m_Dir / "home");
    EXPECT_EQ(fm->GetAppDataFolder().GetNarrow(), m_Dir / "home/.local/share");
    // A relative value is treated as if it were not set, so the answer stays the one derived from
    // HOME.
    m_Env.Set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(fm->GetAppDataFolder().GetNarrow(), m_Dir / "home/.local/share");
}

TEST_F(ShellFoldersTest, CommonFolderIsTheFirstExistingSystemLayerAndNeverCreated)
{
    lk::fs::CFileManager* fm = lk::fs::GetFileManager();
    fm->SetProductFolders(u"Co", u"Game");
    std::filesystem::create_directories(m_Dir / "second/Co/Game");
    std::filesystem::create_directories(m_Dir / "third/Co/Game");
    // Joins to "<dir>/first:<dir>/second:<dir>/third", since "/" binds tighter than "+". "first"
    // does not exist, so "second" is chosen although "third" would fit too.
    m_Env.Set("XDG_DATA_DIRS", m_Dir / "first:" + m_Dir / "second:" + m_Dir / "third");
    EXPECT_EQ(fm->GetCommonDataFolder().GetNarrow(), m_Dir / "second/Co/Game");
    // This one takes the first entry as it is, without looking whether it exists.
    EXPECT_EQ(fm->GetCommonAppDataFolder().GetNarrow(), m_Dir / "first");

    m_Env.Set("XDG_DATA_DIRS", m_Dir / "first");
    EXPECT_TRUE(fm->GetCommonDataFolder().IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "first"));

    // The variable names the product's folder itself; company and product are not appended. The
    // folder must exist here too, as the last check shows.
    m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "third/Co/Game");
    EXPECT_EQ(fm->GetCommonDataFolder().GetNarrow(), m_Dir / "third/Co/Game");
    m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "none");
    EXPECT_TRUE(fm->GetCommonDataFolder().IsEmpty());
}

TEST_F(ShellFoldersTest, TemporaryFolderIsPrivateToTheUser)
{
    lk::fs::CFileManager* fm = lk::fs::GetFileManager();
    m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
    EXPECT_EQ(fm->GetTempFolder().GetNarrow(), m_Dir.Path() + "/");

    // A runtime folder others may write into is not used: the private folder under TMPDIR is.
    m_Env.Set("TMPDIR", m_Dir.Path());
    // The name carries the effective user id, for example "lk-1000" for user 1000, so that users
    // sharing TMPDIR get separate folders.
    const std::string own = m_Dir / ("lk-" + std::to_string(geteuid()));
    lk::test::TempDir runtime;
    m_Env.Set("XDG_RUNTIME_DIR", runtime.Path());
    // Any right for the group or for others rules the folder out: 0750 lets the group read and
    // 0701 lets others pass through, although neither lets them write.
    for (const mode_t mode : {0777u, 0750u, 0701u})
    {
        chmod(runtime.Path().c_str(), mode);
        EXPECT_EQ(fm->GetTempFolder().GetNarrow(), own + "/") << std::oct << mode;
    }
    chmod(runtime.Path().c_str(), 0700);

    m_Env.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(fm->GetTempFolder().GetNarrow(), own + "/");
    struct stat st;
    // lstat looks at the entry itself, so a link to some other folder with mode 0700 would not
    // pass for it.
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Opened up by someone: closed again before use.
    chmod(own.c_str(), 0777);
    EXPECT_EQ(fm->GetTempFolder().GetNarrow(), own + "/");
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted under the expected name is refused.
    lk::test::TempDir other;
    std::filesystem::create_directories(other / "target");
    m_Env.Set("TMPDIR", other.Path());
    const std::string planted = other / ("lk-" + std::to_string(geteuid()));
    ASSERT_EQ(symlink((other / "target").c_str(), planted.c_str()), 0);
    // The result is empty instead of the link's target, so a caller has to be ready for having no
    // temporary folder.
    EXPECT_TRUE(fm->GetTempFolder().IsEmpty());
}
} // namespace
