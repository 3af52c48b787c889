/*
 * Crashes a forked child on purpose and then checks, from the parent, how the child died and what
 * the installed crash handler left on disk. The small functions at the top each cause one kind of
 * crash, and a parameterized test pairs them with the signal and report text they must produce.
 * The later tests vary the report folder and check the file name. Since a child's memory is lost
 * with it, the parent learns results only through the exit status, the child's standard error and
 * files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "core/system/crash_handler.h"

// Kept out of line with frame pointers so that the report's stack trace shows them by name.
extern "C" __attribute__((noinline, optimize("no-omit-frame-pointer"))) void LkCrashTestWriteThroughBadPointer()
{
    // Read through a volatile so the compiler cannot see (and warn about) the bad address.
    volatile uintptr_t address = 16;
    // Address 16 is 0x10, which the BadPointer case expects in the report header as "0x0+10".
    volatile int* bad = reinterpret_cast<volatile int*>(address);
    *bad = 1;
}

// The division itself must fault, not be reported by the undefined-behaviour checks first.
extern "C" __attribute__((noinline, no_sanitize_undefined)) void LkCrashTestDivideByZero()
{
    // Volatile operands keep the compiler from working out the division beforehand, so it is
    // executed and raises SIGFPE.
    volatile int zero = 0;
    volatile int seven = 7;
    volatile int result = seven / zero;
    (void)result;
}

// Each call keeps a large frame alive until the stack runs out.
extern "C" __attribute__((noinline)) int LkCrashTestRecurse(int depth)
{
    // At over 4096 bytes a call, an 8 MiB stack is used up in fewer than 2048 calls. Volatile
    // keeps the buffer from being optimized away.
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    // Gives the function a way to return. A depth of 2^30 would need 4 TiB of stack, so the
    // overflow comes long before.
    if (depth > (1 << 30))
        return frame[0];
    // Reading the frame after the call keeps this from becoming a tail call, which would reuse one
    // frame and never overflow.
    return LkCrashTestRecurse(depth + 1) + frame[0];
}

// Adapts the recursion to the plain void() signature of CrashCase. The report is expected to name
// the recursing function, not this one.
extern "C" void LkCrashTestOverflowStack()
{
    LkCrashTestRecurse(0);
}

__attribute__((noinline)) void LkCrashTestThrow()
{
    throw std::runtime_error("nobody catches this");
}

// The exception ends at this noexcept frame, which calls std::terminate.
extern "C" __attribute__((noinline, optimize("no-omit-frame-pointer"))) void LkCrashTestThrowUncaught() noexcept
{
    LkCrashTestThrow();
}

namespace
{
using lk::test::ReadWholeFile;

// Returns every entry whatever its name, so a count of one also proves that nothing else was left
// in the folder. The order is unspecified.
std::vector<std::string> ListReports(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The header is a regular expression, while the function is searched for as plain text.
struct CrashCase
{
    const char* name;
    void (*crash)();
    int signal;
    const char* header;
    const char* function;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const CrashCase& c, std::ostream* os)
{
    *os << c.name;
}

class CrashHandlerTest : public ::testing::TestWithParam<CrashCase>
{
};

TEST_P(CrashHandlerTest, ReportNamesSignalAndCrashingFunction)
{
    // A forked child (not a re-run program) so that it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const CrashCase& c = GetParam();
    lk::test::TempDir dir;
    lk::test::EnvOverride env;
    env.Set("XDG_RUNTIME_DIR", dir.Path());
    const std::string reports = dir / "reports";
    // Must exist before the crash, because the handler does not create a missing report folder.
    std::filesystem::create_directory(reports);

    // The block runs only in the child. It reopens the log inside the temporary folder, then
    // installs the handler, then crashes. The empty pattern accepts any error output.
    EXPECT_EXIT(
        {
            lk::diag::DestroyLog();
            static_cast<void>(lk::diag::GetLog()->Open(dir / "log.lklog"));
            static_cast<void>(lk::diag::InstallCrashHandler(reports));
            c.crash();
        },
        testing::KilledBySignal(c.signal), "");

    const std::vector<std::string> names = ListReports(reports);
    // Stops the test on any other count, since names[0] is used below.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(crashdump-\d{4}-\d{2}-\d{2}-\d{2}-\d{2}\.dmp)")));
    struct stat st;
    ASSERT_EQ(stat((reports + "/" + names[0]).c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string report = ReadWholeFile(reports + "/" + names[0]);
    EXPECT_TRUE(std::regex_search(report, std::regex(c.header))) << report.substr(0, 400);
    EXPECT_NE(report.find(c.function), std::string::npos) << report.substr(0, 3000);
    EXPECT_NE(report.find("Memory map:"), std::string::npos);

    // The trace is copied to the log as well.
    const std::string log = ReadWholeFile(dir / "log.lklog");
    EXPECT_NE(log.find("][crash][3]: "), std::string::npos) << log;
    // In the log the header follows other text, so the leading "^" of the pattern is cut off.
    EXPECT_TRUE(std::regex_search(log, std::regex(std::string(c.header).substr(1)))) << log;
    EXPECT_NE(log.find(c.function), std::string::npos);
}

// An uncaught exception ends in abort, hence SIGABRT and its number 6 as the code.
// "LkCrashTestThrow" is also the start of "LkCrashTestThrowUncaught", so either frame satisfies
// that search.
INSTANTIATE_TEST_SUITE_P(
    Signals, CrashHandlerTest,
    ::testing::Values(CrashCase{"BadPointer", &LkCrashTestWriteThroughBadPointer, SIGSEGV,
                                R"(^Exception 'EXCEPTION_ACCESS_VIOLATION' \(code 0xc0000005\) at address 0x0+10 )"
                                R"(in thread [0-9A-F]+\nSignal SIGSEGV \(si_code \d+\)\n)",
                                "LkCrashTestWriteThroughBadPointer"},
                      CrashCase{"DivideByZero", &LkCrashTestDivideByZero, SIGFPE,
                                R"(^Exception 'EXCEPTION_INT_DIVIDE_BY_ZERO' \(code 0xc0000094\) at address )",
                                "LkCrashTestDivideByZero"},
                      CrashCase{"StackOverflow", &LkCrashTestOverflowStack, SIGSEGV,
                                R"(^Exception 'EXCEPTION_STACK_OVERFLOW' \(code 0xc00000fd\) at address )",
                                "LkCrashTestRecurse"},
                      CrashCase{"UncaughtException", &LkCrashTestThrowUncaught, SIGABRT,
                                R"(^Unknown exception \(code 0x6\) .*\nSignal SIGABRT .*\n)"
                                R"(Unhandled C\+\+ exception of type 'std::runtime_error'\n)",
                                "LkCrashTestThrow"}),
    [](const testing::TestParamInfo<CrashCase>& param) { return std::string(param.param.name); });

TEST(CrashHandler, MissingReportFolderIsNotCreatedAndTheProcessStillEnds)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    lk::test::TempDir dir;
    const std::string missing = dir / "missing";
    EXPECT_EXIT(
        {
            static_cast<void>(lk::diag::InstallCrashHandler(missing));
            LkCrashTestWriteThroughBadPointer();
        },
        testing::KilledBySignal(SIGSEGV), "crash report could not be written");
    // The failure is told on standard error only, and the process still dies of the original
    // signal.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(CrashHandler, ReportFolderStaysWhenALaterInstallationFindsNone)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    lk::test::TempDir dir;
    EXPECT_EXIT(
        {
            lk::fs::DestroyFileManager();
            static_cast<void>(lk::diag::InstallCrashHandler(dir.Path()));
            static_cast<void>(lk::diag::InstallCrashHandler());
            LkCrashTestWriteThroughBadPointer();
        },
        testing::KilledBySignal(SIGSEGV), "");
    // The second installation has no folder argument and no file manager set up beforehand, yet
    // the report lands in the folder given first.
    EXPECT_EQ(ListReports(dir.Path()).size(), 1u);
}

TEST(CrashHandler, ReportIsWrittenInADeepFolder)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    lk::test::TempDir dir;
    std::string deep = dir.Path();
    // Each pass adds 201 characters, so the path ends between 2000 and 2200, below Linux's 4096
    // limit. Each 200-character name also fits the usual limit of 255.
    while (deep.size() < 2000)
        deep += "/" + std::string(200, 'd');
    std::filesystem::create_directories(deep);
    EXPECT_EXIT(
        {
            static_cast<void>(lk::diag::InstallCrashHandler(deep));
            LkCrashTestWriteThroughBadPointer();
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(ListReports(deep).size(), 1u);
}

TEST(CrashReportName, DateAndTimeToTheMinute)
{
    EXPECT_EQ(lk::diag::MakeCrashReportName(2026, 12, 16, 16, 30), "crashdump-2026-12-16-16-30.dmp");
    // Single digits are padded to two, so names sort by time.
    EXPECT_EQ(lk::diag::MakeCrashReportName(2027, 1, 2, 3, 4), "crashdump-2027-01-02-03-04.dmp");
}

TEST(CrashReportName, HandlerUsesLocalTime)
{
    // A forked child (not a re-run program) so that it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    lk::test::TempDir dir;
    auto nameNow = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0: 126 and 11 stand for December 2026.
        return lk::diag::MakeCrashReportName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                             local.tm_min);
    };
    // Taken before and after the child, because the minute may change while it runs; either name
    // is then accepted.
    const std::string before = nameNow();
    EXPECT_EXIT(
        {
            static_cast<void>(lk::diag::InstallCrashHandler(dir.Path()));
            raise(SIGBUS);
        },
        testing::KilledBySignal(SIGBUS), "");
    const std::string after = nameNow();
    const std::vector<std::string> names = ListReports(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0] == before || names[0] == after) << names[0];
}
} // namespace
