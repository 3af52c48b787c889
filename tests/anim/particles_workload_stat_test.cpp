// The particle workload statistics: the 32-frame window, the report's order and format, and the private,
// non-following creation of the report file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "anim/particles_workload_stat.h"

using lk::misc::anim::CParticlesWorkloadStat;

namespace
{
const std::string kHeaders = "==== Fillrate statistics ===\n\n==== Source pixels usage statistics ===\n";

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private temporary folder of the test's own, made the engine's temporary folder while it lives.
struct ParticlesWorkloadReport : ::testing::Test
{
    void SetUp() override
    {
        char pattern[] = "/tmp/lk-workload-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_HadOld = old != nullptr;
        if (m_HadOld)
            m_Old = old;
        setenv("XDG_RUNTIME_DIR", m_Folder.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_HadOld)
            setenv("XDG_RUNTIME_DIR", m_Old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_Folder);
        lk::misc::anim::DestroyParticlesWorkloadStat();
    }

    std::filesystem::path m_Folder;
    std::string m_Old;
    bool m_HadOld = false;
};
} // namespace

TEST(ParticlesWorkloadStat, WindowOfThirtyTwoFrames)
{
    CParticlesWorkloadStat stat;
    EXPECT_EQ(stat.FormatReport(), kHeaders);

    // One frame of drawing: area x count, averaged over 32 frames, until the 32nd frame begin after it.
    stat.RecordFill("sparks", 16.0f, 2);
    stat.RecordFill("sparks", 32.0f, 1);
    stat.RecordSource("sparks", 64.0f, 1);
    for (int tick = 0; tick < 32; ++tick)
    {
        EXPECT_FLOAT_EQ(stat.GetAverageFill(), 64.0f / 32) << tick;
        EXPECT_FLOAT_EQ(stat.GetAverageSource(), 2.0f) << tick;
        stat.Tick();
    }
    EXPECT_EQ(stat.GetAverageFill(), 0.0f);
    EXPECT_EQ(stat.GetAverageSource(), 0.0f);
    // An asset that stopped drawing keeps its line.
    EXPECT_EQ(stat.FormatReport(), "==== Fillrate statistics ===\n" + std::string(24, ' ') +
                                       "sparks - 0\n\n==== Source pixels usage statistics ===\n" +
                                       std::string(24, ' ') + "sparks - 0\n");
}

TEST(ParticlesWorkloadStat, ReportOrderAndFormat)
{
    CParticlesWorkloadStat stat;
    const std::string longName(35, 'n');
    // Averages over the window: a 10, b 5, sparks 1234.6 (rounded to 1235), the long name 64.
    stat.RecordFill("a", 320.0f, 1);
    stat.RecordFill("b", 160.0f, 1);
    stat.RecordFill("a", 0.0f, 7); // the same asset again, through the remembered entry
    stat.RecordFill("sparks", 1234.6f * 32, 1);
    stat.RecordFill(longName.c_str(), 64.0f * 32, 1);
    stat.RecordSource("b", 32.0f, 1);
    const std::string expected = "==== Fillrate statistics ===\n" + std::string(29, ' ') + "b - 5\n" +
                                 std::string(29, ' ') + "a - 10\n" + longName + " - 64\n" + std::string(24, ' ') +
                                 "sparks - 1235\n" + "\n==== Source pixels usage statistics ===\n" +
                                 std::string(29, ' ') + "b - 1\n";
    EXPECT_EQ(stat.FormatReport(), expected);
}

TEST_F(ParticlesWorkloadReport, ReportIsAPrivateFileThatNoLinkRedirects)
{
    CParticlesWorkloadStat* stat = lk::misc::anim::GetParticlesWorkloadStat();
    EXPECT_EQ(stat, lk::misc::anim::GetParticlesWorkloadStat());
    stat->RecordFill("sparks", 32.0f, 1);

    // A link planted at the report's name: its target must stay as it is.
    const std::filesystem::path report = m_Folder / "lk_particles_workload_stat.txt";
    const std::filesystem::path victim = m_Folder / "victim.txt";
    std::ofstream(victim) << "keep";
    std::filesystem::create_symlink(victim, report);

    ASSERT_TRUE(stat->WriteReport());
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(report));
    EXPECT_EQ(ReadFile(report), stat->FormatReport());
    EXPECT_EQ(std::filesystem::status(report).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Written again, the report is replaced.
    stat->Tick();
    stat->RecordFill("sparks", 64.0f, 1);
    ASSERT_TRUE(stat->WriteReport());
    EXPECT_EQ(ReadFile(report), stat->FormatReport());

    // A name that cannot be replaced by a file fails.
    std::filesystem::remove(report);
    std::filesystem::create_directory(report);
    std::filesystem::create_directory(report / "inside");
    EXPECT_FALSE(stat->WriteReport());
}
