/*
 * Checks small utilities against known values and real files: checksums, gzip, replacing files
 * through a temporary, quad mapping, key translation and opening links or documents. The file
 * tests share a fixture with its own temporary folder, and many end by listing that folder, so
 * that a leftover temporary fails the test as surely as wrong contents do. A safe write runs Open,
 * Write, then Commit or Abort, and the target changes only at Commit. The quad tests map points
 * forward and back and compare. The shell tests install a fake launcher, which is process-wide,
 * and remove it at the end.
 */
#include "core/io/file_crc.h"
#include "core/io/gzip.h"
#include "core/io/safe_file.h"
#include "core/io/shell_open.h"
#include "core/misc/crc32.h"
#include "core/misc/quad.h"
#include "core/misc/text.h"
#include "core/misc/virtual_keys.h"

#include "core/fs/temp_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using lk::misc::FloatVector;

// The test framework builds a new fixture object for each test, so each starts with its own m_Dir.
// Path gives the UTF-16 form that the checksum, gzip and shell functions take, while Put and Get
// work on the same names directly.
class UtilsFiles : public ::testing::Test
{
protected:
    std::u16string Path(const std::string& name) const { return lk::Utf8ToWide(m_Dir / name); }
    void Put(const std::string& name, const std::string& bytes) const { lk::test::WriteWholeFile(m_Dir / name, bytes); }
    std::string Get(const std::string& name) const { return lk::test::ReadWholeFile(m_Dir / name); }

    lk::test::TempDir m_Dir;
};

TEST(Crc32, StartsAtZeroWithoutFinalInversion)
{
    // With a zero start and no final inversion, no bytes give 0. The value for "abc" therefore
    // differs from the common CRC-32, which zlib computes as 0x352441C2.
    EXPECT_EQ(lk::misc::Crc32("", 0), 0u);
    EXPECT_EQ(lk::misc::Crc32("abc", 3), 0xCA6598D0u);
}

TEST_F(UtilsFiles, FileChecksum)
{
    Put("abc.bin", "abc");
    Put("empty.bin", "");
    EXPECT_EQ(lk::misc::GetFileCrc32(Path("abc.bin")), 0xCA6598D0u);
    // An empty file and a missing one give the same result, and it is not the 0 that Crc32 gives
    // for no bytes.
    EXPECT_EQ(lk::misc::GetFileCrc32(Path("empty.bin")), 0xFFFFFFFFu);
    EXPECT_EQ(lk::misc::GetFileCrc32(Path("missing.bin")), 0xFFFFFFFFu);
}

TEST_F(UtilsFiles, GzipRoundTrip)
{
    // The numbers repeat every 1000 lines, which take 8890 bytes, so the 20000 lines make 177800
    // bytes: five full 32 KiB steps and a partial sixth. The repetition also makes sure that the
    // packed file is smaller.
    std::string data;
    for (int i = 0; i < 20000; ++i)
        data += "line " + std::to_string(i * 7919 % 1000) + "\n"; // several 32 KiB steps
    Put("plain.txt", data);
    ASSERT_TRUE(lk::misc::GzipFile(Path("plain.txt"), Path("packed.gz")));
    const std::string packed = Get("packed.gz");
    ASSERT_GE(packed.size(), 2u);
    // 0x1F 0x8B is the signature that opens every gzip stream.
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1F);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8B);
    EXPECT_LT(packed.size(), data.size());
    ASSERT_TRUE(lk::misc::GunzipFile(Path("packed.gz"), Path("unpacked.txt")));
    EXPECT_EQ(Get("unpacked.txt"), data);
    EXPECT_EQ(lk::test::FolderNames(m_Dir.Path()),
              (std::vector<std::string>{"packed.gz", "plain.txt", "unpacked.txt"}));
}

TEST_F(UtilsFiles, GzipFailuresAreReportedAndLeaveNothing)
{
    Put("plain.txt", "some text");
    EXPECT_FALSE(lk::misc::GzipFile(Path("missing.txt"), Path("out.gz")));
    // The two destinations fail for different reasons: a folder that is not there, and one under
    // /proc, where no folder can be created.
    EXPECT_FALSE(lk::misc::GzipFile(Path("plain.txt"), Path("no_folder/out.gz")));
    EXPECT_FALSE(lk::misc::GzipFile(Path("plain.txt"), u"/proc/lk_no_such_dir/out.gz"));
    EXPECT_FALSE(lk::misc::GunzipFile(Path("missing.gz"), Path("out.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "out.gz"));

    // A stream cut short fails and keeps the previous destination.
    ASSERT_TRUE(lk::misc::GzipFile(Path("plain.txt"), Path("packed.gz")));
    std::string packed = Get("packed.gz");
    // A gzip stream ends in an 8-byte trailer with the checksum and length. Cutting 6 bytes leaves
    // the compressed data whole and only the trailer short, so the failure shows after all the
    // text has been decoded. Output written straight to out.txt would have destroyed "previous" by
    // then.
    Put("cut.gz", packed.substr(0, packed.size() - 6));
    Put("out.txt", "previous");
    EXPECT_FALSE(lk::misc::GunzipFile(Path("cut.gz"), Path("out.txt")));
    EXPECT_EQ(Get("out.txt"), "previous");
    EXPECT_EQ(lk::test::FolderNames(m_Dir.Path()),
              (std::vector<std::string>{"cut.gz", "out.txt", "packed.gz", "plain.txt"}));
}

TEST_F(UtilsFiles, SafeReplaceWritesAFreshTemporaryOfItsOwn)
{
    Put("victim.txt", "keep");
    // A hard link planted at a name a save could pick is never written through.
    ASSERT_EQ(link((m_Dir / "victim.txt").c_str(), (m_Dir / "save.xml.tmp").c_str()), 0);

    // Two saves of one file at once: each keeps its own temporary, and each replaces the file whole.
    lk::misc::CSafeFileWriter first;
    lk::misc::CSafeFileWriter second;
    // Both writers are open before either commits. If they shared one temporary, the second Open
    // or Write would spoil the first one's bytes, and the first Commit would take away the file
    // the second still needs. The later Commit wins.
    ASSERT_TRUE(first.Open(m_Dir / "save.xml"));
    ASSERT_TRUE(second.Open(m_Dir / "save.xml"));
    EXPECT_TRUE(first.Write("first", 5));
    EXPECT_TRUE(second.Write("second", 6));
    EXPECT_TRUE(first.Commit());
    EXPECT_EQ(Get("save.xml"), "first");
    EXPECT_TRUE(second.Commit());
    EXPECT_EQ(Get("save.xml"), "second");
    // The hard link shares its data with victim.txt, so anything written through save.xml.tmp
    // would show here.
    EXPECT_EQ(Get("victim.txt"), "keep");

    // An abandoned save leaves nothing behind and the file as it was.
    lk::misc::CSafeFileWriter dropped;
    ASSERT_TRUE(dropped.Open(m_Dir / "save.xml"));
    EXPECT_TRUE(dropped.Write("lost", 4));
    dropped.Abort();
    EXPECT_EQ(Get("save.xml"), "second");
    EXPECT_EQ(lk::test::FolderNames(m_Dir.Path()),
              (std::vector<std::string>{"save.xml", "save.xml.tmp", "victim.txt"}));
}

// Writes that were interrupted (the process ended between open and commit) leave their temporaries; the next
// write of that file removes them, but not a temporary another writer holds, nor files that only look alike.
TEST_F(UtilsFiles, SafeWriterRemovesStaleTemporariesOfItsFile)
{
    Put("save.xml", "old");
    for (int i = 0; i < 3; ++i)
    {
        // The write is broken off in a child process because a writer that goes out of scope here
        // would clean up after itself. _exit runs no destructors, so the temporary stays, and
        // neither the child's copy of m_Dir nor the test framework's shutdown code runs.
        const pid_t pid = fork();
        if (pid == 0)
        {
            lk::misc::CSafeFileWriter writer;
            _exit(writer.Open(m_Dir / "save.xml") && writer.Write("half", 4) ? 0 : 1);
        }
        int status = 0;
        // Waiting for each child makes sure that it has ended and holds nothing when the next one
        // starts.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Three near misses: the temporary pattern with another file's name, a middle part of three
    // characters instead of six, and a matching name that is a symbolic link.
    Put("other.xml.abcdef.tmp", "another file's");
    Put("save.xml.abc.tmp", "not our name");
    ASSERT_EQ(symlink((m_Dir / "save.xml").c_str(), (m_Dir / "save.xml.zzzzzz.tmp").c_str()), 0);
    lk::misc::CSafeFileWriter busy;
    ASSERT_TRUE(busy.Open(m_Dir / "save.xml"));
    // Everything is old enough to be taken for stale.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
    {
        // Setting the time follows a link, so it would change save.xml and not the link itself.
        if (!entry.is_symlink())
            std::filesystem::last_write_time(entry.path(), old);
        left.push_back(entry.path().filename());
    }
    // save.xml, three leftovers, two lookalike files, the link and busy's temporary make 8. The
    // count also proves that the later opens spared leftovers that were still fresh.
    ASSERT_EQ(left.size(), 8u);

    lk::misc::CSafeFileWriter next;
    ASSERT_TRUE(next.Open(m_Dir / "save.xml"));
    ASSERT_TRUE(next.Write("new", 3));
    ASSERT_TRUE(next.Commit());
    EXPECT_EQ(Get("save.xml"), "new");
    const std::vector<std::string> names = lk::test::FolderNames(m_Dir.Path());
    // Of the 8 names the three leftovers go. busy's temporary stays although it is just as old, so
    // age alone does not decide; once busy aborts, 4 names remain.
    EXPECT_EQ(names.size(), 5u) << "the three stale temporaries are gone";
    for (const char* kept : {"save.xml", "other.xml.abcdef.tmp", "save.xml.abc.tmp", "save.xml.zzzzzz.tmp"})
        EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
    busy.Abort();
    EXPECT_EQ(lk::test::FolderNames(m_Dir.Path()).size(), 4u);
}

// Whatever stood at the name (a link to a world-writable or set-id file, a set-id file, a private file in an open
// folder), the replacement is a plain new file of its folder: 0600 in a private folder, 0644 under the umask 022 in
// an open one. A link's target keeps its bytes and its mode.
TEST_F(UtilsFiles, ReplacementsTakeTheModeOfANewFileInTheirFolder)
{
    // The umask belongs to the whole process and comes from the environment, so it is fixed here
    // to make the expected modes exact.
    const mode_t umaskBefore = umask(022);
    struct Case
    {
        const char* name;
        mode_t folder;
        mode_t before; // 0: nothing there
        bool link;
        mode_t after;
    };
    // Each expected mode is 0666 limited by the folder's bits and by the umask. For 0750 that is
    // 0666 & 0750 = 0640, which 022 leaves alone; for 0700 it is 0600. The old file's mode plays
    // no part.
    const Case cases[] = {
        {"a link to a world-writable file", 0700, 0666, true, 0600},
        {"a link to a set-id file", 0700, 04755, true, 0600},
        {"a set-id file", 0700, 06755, false, 0600},
        {"a new file", 0700, 0, false, 0600},
        {"a private file in an open folder", 0755, 0600, false, 0644},
        {"a world-writable file in an open folder", 0755, 0666, false, 0644},
        {"a file in a folder of its group", 0750, 0660, false, 0640},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = m_Dir / ("f" + std::to_string(n++));
        std::filesystem::create_directory(folder);
        // chmod sets the mode exactly, whereas the mode given at creation is filtered by the
        // umask.
        ASSERT_EQ(chmod(folder.c_str(), c.folder), 0);
        const std::filesystem::path target = folder / "player.prf";
        const std::filesystem::path other = m_Dir / ("other" + std::to_string(n));
        if (c.before != 0)
        {
            lk::test::WriteWholeFile(c.link ? other : target, "old");
            ASSERT_EQ(chmod((c.link ? other : target).c_str(), c.before), 0);
            if (c.link)
                std::filesystem::create_symlink(other, target);
        }
        lk::misc::CSafeFileWriter writer;
        ASSERT_TRUE(writer.Open(target));
        ASSERT_TRUE(writer.Write("new", 3));
        ASSERT_TRUE(writer.Commit());
        struct stat st;
        // lstat looks at the name itself. stat would follow a link and report a regular file even
        // if the link had survived.
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the name holds the new file, not the link";
        // The mask 07777 takes in the set-id bits, which 0777 would hide.
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_EQ(lk::test::ReadWholeFile(target), "new");
        if (c.link)
        {
            ASSERT_EQ(stat(other.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.before) << "the link's target is left alone";
            EXPECT_EQ(lk::test::ReadWholeFile(other), "old");
        }
    }
    umask(umaskBefore);
}

void ExpectPoint(const FloatVector& p, float x, float y, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-3f) << what;
    EXPECT_NEAR(p.y, y, 1e-3f) << what;
}

TEST(Quad, MapToQuadCornersAndCentre)
{
    // The corners go round the quad: q0 is (0,0), q1 (1,0), q2 (1,1) and q3 (0,1). The centre is
    // the mean of the four: x = (10+110+110+10)/4 = 60 and y = (20+20+70+70)/4 = 45.
    const FloatVector rect[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    ExpectPoint(lk::misc::MapToQuad(rect, {0, 0}), 10, 20, "q0");
    ExpectPoint(lk::misc::MapToQuad(rect, {1, 0}), 110, 20, "q1");
    ExpectPoint(lk::misc::MapToQuad(rect, {1, 1}), 110, 70, "q2");
    ExpectPoint(lk::misc::MapToQuad(rect, {0, 1}), 10, 70, "q3");
    ExpectPoint(lk::misc::MapToQuad(rect, {0.5f, 0.5f}), 60, 45, "centre");
    const FloatVector skew[4] = {{0, 0}, {10, 0}, {12, 10}, {-5, 6}};
    ExpectPoint(lk::misc::MapToQuad(skew, {1, 1}), 12, 10, "skewed q2");
}

TEST(Quad, MapFromQuad)
{
    const FloatVector rect[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    for (int i = 0; i < 4; ++i)
    {
        const FloatVector uv = lk::misc::MapFromQuad(rect, rect[i]);
        EXPECT_EQ(uv.x, (i == 1 || i == 2) ? 1.0f : 0.0f) << i;
        EXPECT_EQ(uv.y, (i >= 2) ? 1.0f : 0.0f) << i;
    }
    // The rectangle is 100 by 50, so u = (35-10)/100 = 0.25 and v = (60-20)/50 = 0.8. A point left
    // of it, at x = 0, gives a negative u: the result is not clamped to the quad.
    const FloatVector inside = lk::misc::MapFromQuad(rect, {35, 60});
    EXPECT_NEAR(inside.x, 0.25f, 1e-4f);
    EXPECT_NEAR(inside.y, 0.8f, 1e-4f);
    EXPECT_LT(lk::misc::MapFromQuad(rect, {0, 40}).x, 0.0f);

    // A skewed quad maps back through its forward mapping.
    const FloatVector skew[4] = {{0, 0}, {10, 0}, {12, 10}, {-5, 6}};
    const FloatVector there = lk::misc::MapToQuad(skew, {0.3f, 0.6f});
    const FloatVector back = lk::misc::MapFromQuad(skew, there);
    EXPECT_NEAR(back.x, 0.3f, 1e-3f);
    EXPECT_NEAR(back.y, 0.6f, 1e-3f);
}

TEST(Quad, TrapezoidMapsBack)
{
    // Top and bottom edges parallel: the edge equation for u is linear and must still be solved.
    const FloatVector trapezoid[4] = {{0, 0}, {10, 0}, {8, 10}, {2, 10}};
    for (const FloatVector uv : {FloatVector{0.25f, 0.5f}, FloatVector{0.8f, 0.1f}, FloatVector{0.5f, 0.9f}})
    {
        const FloatVector back = lk::misc::MapFromQuad(trapezoid, lk::misc::MapToQuad(trapezoid, uv));
        EXPECT_NEAR(back.x, uv.x, 1e-4f);
        EXPECT_NEAR(back.y, uv.y, 1e-4f);
    }
}

TEST(Quad, NoRealRootGivesAFiniteParameter)
{
    // Far outside this quad the edge equation has no real root (negative discriminant): the vertex of the
    // parabola, -M / 2H, is given instead of the square root of a negative number.
    const FloatVector skew[4] = {{0, 0}, {10, 0}, {12, 10}, {-5, 6}};
    // The two edges are passed in the same direction, q0 to q1 and q3 to q2, hence skew[3] before
    // skew[2]. For this point the equation is 40u² + 42u + 66 = 0 with discriminant 1764 - 10560,
    // below zero, so the vertex is -42/80 = -0.525.
    const float u = lk::misc::GetQuadParameter(skew[0], skew[1], skew[3], skew[2], {-6, -6});
    EXPECT_TRUE(std::isfinite(u));
    EXPECT_NEAR(u, -0.525f, 1e-3f);
}

TEST(VirtualKeys, Table)
{
    // Letters and digits keep their value, and other known keys get codes from 10000 up. The ends
    // of a run pin it: 112 to 123 gives 10015 to 10015 + 11 = 10026. The last row holds keys
    // without a translation, which give 0; 124 lies just past the run and 1000 is far above the
    // other inputs.
    const std::vector<std::pair<uint32_t, int32_t>> cases = {
        {65, 65},    {90, 90},    {48, 48},    {57, 57},     {37, 10000},  {39, 10001},  {38, 10002},  {40, 10003},
        {36, 10004}, {35, 10005}, {33, 10006}, {34, 10007},  {45, 10008},  {46, 10009},  {32, 10010},  {8, 10011},
        {13, 10012}, {9, 10013},  {27, 10014}, {112, 10015}, {123, 10026}, {191, 10027}, {189, 10029}, {187, 10030},
        {16, 0},     {97, 0},     {124, 0},    {0, 0},       {1000, 0},
    };
    for (const auto& [vk, key] : cases)
        EXPECT_EQ(lk::core::TranslateVirtualKey(vk), key) << vk;
}

// The launcher is handed nothing but the argument, so RecordLaunch has to leave its record in a
// global.
std::vector<std::string> g_Launched;

bool RecordLaunch(const std::string& argument)
{
    g_Launched.push_back(argument);
    return true;
}

TEST_F(UtilsFiles, ShellOpenOpensOnlyLinksAndDocuments)
{
    g_Launched.clear();
    lk::misc::SetShellLauncher(RecordLaunch);
    Put("doc.txt", "text");
    Put("tool.sh", "#!/bin/sh\n");
    // The folder must exist, or "sub/../doc.txt" could not be resolved.
    std::filesystem::create_directory(m_Dir / "sub");
    std::filesystem::permissions(m_Dir / "tool.sh", std::filesystem::perms::owner_all);

    // Results above 32 mean success, as with ShellExecute on Windows.
    EXPECT_GT(lk::misc::ShellOpen(u"https://example.com/a?b=c"), 32);
    EXPECT_GT(lk::misc::ShellOpen(u"HTTP://example.com"), 32);
    EXPECT_GT(lk::misc::ShellOpen(u"mailto:someone@example.com"), 32);
    EXPECT_GT(lk::misc::ShellOpen(Path("doc.txt")), 32);
    EXPECT_GT(lk::misc::ShellOpen(Path("sub/../doc.txt")), 32);

    // The refused targets cover other schemes, blanks and line breaks in a link, an empty string,
    // a missing file, a file with execute permission and a name that a command could take for an
    // option.
    const std::vector<std::u16string> refused = {
        u"file;rm -rf",
        u"javascript:alert(1)",
        u"file:///etc/passwd",
        u"ftp://example.com",
        u"https://a b",
        u"https://a\nb",
        u"",
        Path("missing.txt"),
        Path("tool.sh"),
        u"-x",
    };
    for (const auto& target : refused)
        EXPECT_LE(lk::misc::ShellOpen(target), 32) << lk::WideToUtf8(target);

    const std::string doc = std::filesystem::canonical(m_Dir / "doc.txt").string();
    // Exactly five launches show that no refused target reached the launcher. Links arrive as
    // given, even in capitals, while both spellings of the document arrive as one canonical path.
    EXPECT_EQ(g_Launched, (std::vector<std::string>{"https://example.com/a?b=c", "HTTP://example.com",
                                                    "mailto:someone@example.com", doc, doc}));
    lk::misc::SetShellLauncher(nullptr);
}

TEST(ShellOpen, FailedLaunchIsReported)
{
    lk::misc::SetShellLauncher([](const std::string&) { return false; });
    EXPECT_EQ(lk::misc::ShellOpen(u"https://example.com"), lk::misc::kShellOpenNoLauncher);
    lk::misc::SetShellLauncher(nullptr);
}

} // namespace
