/*
 * Drives the log through its files: each test lets GetLog create the start-up file in a private
 * folder, usually moves the log to a target with Open, prints, and reads the files back as text.
 * The cases cover which file a line lands in, how lines are formatted, filtered and collapsed, and
 * what happens when a file is in use or cannot be opened. Situations that could hang or kill the
 * process run in a forked child, whose exit status or signal the parent checks.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "platform/sys/termination.h"

namespace
{
using lk::test::ReadWholeFile;

// Every test starts with no log and a temporary folder of its own, so the next GetLog makes the start-up file.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A log left from an earlier test would go on writing to that test's folder. It has to go
        // before the variable changes, since the folder is looked up when the next log is made.
        lk::diag::DestroyLog();
        m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
    }
    // Runs before the members are destroyed, so the log has closed its file by the time m_Dir goes
    // away.
    void TearDown() override { lk::diag::DestroyLog(); }

    lk::test::TempDir m_Dir;
    lk::test::EnvOverride m_Env;
};

// Group 1 is the channel and group 2 the one-digit level; the text of the line is what remains as
// the match's suffix. "[00:00:01:250][res][2]: text" gives "res", "2" and "text".
const std::regex kPrefix(R"(^\[\d{2}:\d{2}:\d{2}:\d{3}\]\[([^\]]+)\]\[(\d)\]: )");

TEST_F(LogTest, StartsInTemporaryFolderAndIsRetargetedOnce)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    log->Print("core", 1, "early %d", 7);
    log->Flush();
    const std::string startup = m_Dir / "startup.lklog";
    EXPECT_TRUE(std::regex_search(ReadWholeFile(startup), std::regex(R"(\]\[core\]\[1\]: early 7\n)")));
    struct stat st;
    ASSERT_EQ(stat(startup.c_str(), &st), 0);
    // Only the owner may read or write the start-up file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string first = m_Dir / "log.lklog";
    const std::string second = m_Dir / "other.lklog";
    ASSERT_TRUE(log->Open(first));
    EXPECT_TRUE(log->IsOpened());
    // Once a target is open, neither a second Open nor a Reopen with false moves the log; only
    // Reopen with true does, as further down. The refused calls must leave the first target in
    // use, which the next line printed proves.
    EXPECT_FALSE(log->Open(second));
    EXPECT_FALSE(log->Reopen(second, false));
    log->Print("res", 2, "still first");
    log->Flush();
    const std::string firstText = ReadWholeFile(first);
    // The hours, minutes and seconds must be zero: the prefix counts elapsed time and is not the
    // time of day.
    EXPECT_TRUE(std::regex_search(firstText, std::regex(R"(^\[00:00:00:\d{3}\]\[log\]\[1\]: log created\n)")));
    EXPECT_NE(firstText.find("[res][2]: still first\n"), std::string::npos);
    // After Open the start-up file gets nothing more; lines are moved over, not written to both.
    EXPECT_EQ(ReadWholeFile(startup).find("still first"), std::string::npos);

    ASSERT_TRUE(log->Reopen(second, true));
    log->Print("res", 2, "now second");
    log->Flush();
    EXPECT_NE(ReadWholeFile(second).find("now second"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(first).find("now second"), std::string::npos);
}

// A second instance of the game must not truncate the log the running one writes.
TEST_F(LogTest, LogFileInUseByAnotherWriterIsLeftAlone)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    const std::string path = m_Dir / "log.lklog";
    ASSERT_TRUE(log->Open(path));
    log->Print("core", 1, "first instance line");
    log->Flush();

    {
        // Both logs live in one process, so the check for a file in use has to tell two open files
        // apart. A lock held by the process as a whole, like fcntl's classic record locks, would
        // let the second one in.
        lk::diag::CLog second;
        EXPECT_FALSE(second.Open(path));
        EXPECT_FALSE(second.IsOpened());
    }
    // The refusal must come before any truncation, or the running log's line would be gone
    // although Open returned false.
    EXPECT_NE(ReadWholeFile(path).find("first instance line"), std::string::npos);

    // Re-targeting the same log to its own file still works, and starts the file afresh.
    ASSERT_TRUE(log->Reopen(path, true));
    log->Print("core", 1, "after reopen");
    log->Flush();
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(text.find("first instance line"), std::string::npos);
    EXPECT_NE(text.find("after reopen"), std::string::npos);
}

// A running instance may write its start-up file for its whole run: a later start appends instead of truncating.
TEST_F(LogTest, StartUpFileOfARunningInstanceIsAppendedTo)
{
    // Open is not called here, so all lines go to the start-up file.
    lk::diag::CLog* log = lk::diag::GetLog();
    log->Print("core", 3, "first instance line");
    {
        lk::diag::CLog second;
        second.Print("core", 3, "second instance line");
    }
    // The first log writes again after the second has added its line and closed. This line must
    // land at the end of the file; written at the first log's old offset, it would overwrite the
    // second instance's line.
    log->Print("core", 3, "first instance again");
    const std::string text = ReadWholeFile(m_Dir / "startup.lklog");
    const size_t first = text.find("first instance line");
    const size_t second = text.find("second instance line");
    const size_t again = text.find("first instance again");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    ASSERT_NE(again, std::string::npos) << text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, again);

    // Once nobody holds it, the next run starts it afresh.
    lk::diag::DestroyLog();
    lk::diag::GetLog()->Print("core", 3, "new run");
    EXPECT_EQ(ReadWholeFile(m_Dir / "startup.lklog").find("first instance line"), std::string::npos);
}

TEST_F(LogTest, EveryLineHasThePrefixAndMultiLineTextContinuesWithout)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    ASSERT_TRUE(log->Open(m_Dir / "log.lklog"));
    log->Print("message", 2, "caption: %s\nmessage: %s", "Warning", "text");
    log->Flush();
    std::istringstream lines(ReadWholeFile(m_Dir / "log.lklog"));
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    // Two calls make three lines: "log created" from Open, then the caption with the prefix, then
    // the message line without one.
    ASSERT_EQ(all.size(), 3u);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(all[1], m, kPrefix));
    EXPECT_EQ(m[1], "message");
    EXPECT_EQ(m[2], "2");
    EXPECT_EQ(m.suffix(), "caption: Warning");
    EXPECT_EQ(all[2], "message: text");
}

TEST_F(LogTest, EveryLineReachesTheFileWhenLoggedAndErrorsAlsoStandardError)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    ASSERT_TRUE(log->Open(m_Dir / "log.lklog"));
    // The capture covers one warning and one error. The pattern for the captured text is anchored
    // at both ends, so the warning must not appear on standard error.
    testing::internal::CaptureStderr();
    log->Print("core", 2, "a warning");
    EXPECT_NE(ReadWholeFile(m_Dir / "log.lklog").find("a warning"), std::string::npos) << "no line waits in a buffer";
    log->Print("core", 3, "an error");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string text = ReadWholeFile(m_Dir / "log.lklog");
    EXPECT_NE(text.find("[core][2]: a warning\n"), std::string::npos);
    EXPECT_NE(text.find("[core][3]: an error\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(err, std::regex(R"(^\[\d{2}:\d{2}:\d{2}:\d{3}\]\[core\]\[3\]: an error\n$)")));
}

TEST_F(LogTest, MinimumLevelDropsLowerLinesIncludingLogCreated)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    // Set before Open, because "log created" is itself a level 1 line written by Open and must
    // fall below the minimum of 2.
    log->SetMinLevel(2);
    EXPECT_EQ(log->GetMinLevel(), 2);
    ASSERT_TRUE(log->Open(m_Dir / "log.lklog"));
    log->Print("core", 0, "detail");
    log->Print("core", 1, "info");
    log->Print("core", 2, "warning");
    log->Flush();
    EXPECT_EQ(ReadWholeFile(m_Dir / "log.lklog").find("log created"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(m_Dir / "log.lklog").find("info"), std::string::npos);
    EXPECT_NE(ReadWholeFile(m_Dir / "log.lklog").find("[core][2]: warning"), std::string::npos);
}

TEST_F(LogTest, WideLinesAreFormattedByTheWideFormatterWithoutLengthLimit)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    ASSERT_TRUE(log->Open(m_Dir / "log.lklog"));
    // In the wide formatter %ls takes a UTF-16 string and %hs a narrow one. The file is UTF-8, so
    // U+00E9 is expected as the two bytes C3 A9.
    log->PrintW("core", 1, u"%ls has %d items, %hs", u"Caf\u00E9", 3, "narrow");
    // Longer than the 2047 characters at which message boxes cut their text: a log line has to
    // arrive with all 3000.
    const std::u16string longText(3000, u'w');
    log->PrintW("core", 1, u"[%ls]", longText.c_str());
    log->SetMinLevel(2);
    log->PrintW("core", 1, u"dropped");
    log->Flush();
    const std::string text = ReadWholeFile(m_Dir / "log.lklog");
    EXPECT_NE(text.find("[core][1]: Caf\xC3\xA9 has 3 items, narrow\n"), std::string::npos);
    EXPECT_NE(text.find("[core][1]: [" + std::string(3000, 'w') + "]\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

TEST_F(LogTest, PlantedLinkInTemporaryFolderIsNotFollowed)
{
    const std::string victim = m_Dir / "victim.txt";
    lk::test::WriteWholeFile(victim, "keep me");
    // The link sits at the fixed name of the start-up file. Opening through it would truncate or
    // extend the victim, so the log must do without a file: descriptor -1, with error lines still
    // reaching standard error.
    ASSERT_EQ(symlink(victim.c_str(), (m_Dir / "startup.lklog").c_str()), 0);
    testing::internal::CaptureStderr();
    lk::diag::GetLog()->Print("core", 3, "no file, still on stderr");
    lk::diag::GetLog()->Flush();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[core][3]: no file, still on stderr\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
    EXPECT_EQ(lk::diag::GetLog()->GetFileDescriptor(), -1);
}

// A FIFO planted at the fixed name would hold the start-up in open() until someone reads it.
TEST_F(LogTest, PlantedFifoInTemporaryFolderDoesNotBlock)
{
    ASSERT_EQ(mkfifo((m_Dir / "startup.lklog").c_str(), 0600), 0);
    // The log is created in a child, so that a blocked open() cannot hang the whole test run.
    const pid_t pid = fork();
    if (pid == 0)
    {
        // If the open blocks, SIGALRM kills the child after ten seconds, and WIFEXITED in the
        // parent is then false.
        alarm(10);
        // _exit leaves without running the exit handlers and static destructors copied from the
        // parent. Status 0 means that the log refused the FIFO and has no file.
        _exit(lk::diag::GetLog()->GetFileDescriptor() == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the log's creation hung on the FIFO";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// `timeout` sends SIGTERM twice; the second ends the process at once, and every line logged before is kept.
TEST_F(LogTest, SecondTerminationSignalLosesNoLoggedLine)
{
    const std::string path = m_Dir / "log.lklog";
    const pid_t pid = fork();
    if (pid == 0)
    {
        alarm(10);
        // Installed in the child only, so the test process keeps its own signal handling.
        lk::plat::InstallTerminationHandlers();
        if (!lk::diag::GetLog()->Open(path))
            _exit(2);
        // The levels run through 0, 1 and 2, so no line is an error: the lines must be kept
        // without an error line to push them out.
        for (int i = 0; i < 70; ++i)
            lk::diag::GetLog()->Print("core", i % 3, "line %d", i);
        // The child survives the first signal and is ended by the second, so status 3 means that
        // the second one did not end it.
        raise(SIGTERM);
        raise(SIGTERM);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Exit codes 2 and 3 fail here. A child stopped by the alarm passes this check but not the
    // next, since its signal is SIGALRM.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    const std::string text = ReadWholeFile(path);
    for (int i = 0; i < 70; ++i)
        EXPECT_NE(text.find("]: line " + std::to_string(i) + "\n"), std::string::npos) << "line " << i << " lost";
}

// A log whose target can't be opened stays on the start-up file: nothing said later is lost.
TEST_F(LogTest, TargetThatCannotBeOpenedKeepsTheStartUpFile)
{
    lk::test::WriteWholeFile(m_Dir / "file", "a file where a folder should be");
    std::filesystem::create_directories(m_Dir / "locked");
    // Mode 0500 lets the owner list and enter the folder but create nothing in it.
    chmod((m_Dir / "locked").c_str(), 0500);
    ASSERT_EQ(mkfifo((m_Dir / "fifo.lklog").c_str(), 0600), 0);
    // With a reader at the other end, opening the FIFO for writing would succeed at once.
    const int reader = open((m_Dir / "fifo.lklog").c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the read end open although there is no writer yet; a plain open would wait
    // for one.
    ASSERT_GE(reader, 0);
    const std::string victim = m_Dir / "victim.txt";
    lk::test::WriteWholeFile(victim, "keep me");
    ASSERT_EQ(symlink(victim.c_str(), (m_Dir / "link.lklog").c_str()), 0);
    // Each name fails for another reason: the folder does not exist, a file stands where the
    // folder should be, the target is a FIFO, or it is a symbolic link.
    std::vector<std::string> targets = {"missing/log.lklog", "file/log.lklog", "fifo.lklog", "link.lklog"};
    if (geteuid() != 0) // the super-user writes into a read-only folder
        targets.push_back("locked/log.lklog");
    for (const std::string& target : targets)
    {
        SCOPED_TRACE(target);
        // The round before ended with a successful Open, so each target needs a new log. The
        // start-up file is removed after the log is closed, so that the lines found below come
        // from this round alone.
        lk::diag::DestroyLog();
        std::filesystem::remove(m_Dir / "startup.lklog");
        lk::diag::CLog* log = lk::diag::GetLog();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(log->Open(m_Dir / target));
        EXPECT_FALSE(log->IsOpened());
        log->Print("core", 1, "information after the failed open");
        log->Print("core", 3, "error after the failed open");
        const std::string err = testing::internal::GetCapturedStderr();
        log->Flush();
        const std::string startup = ReadWholeFile(m_Dir / "startup.lklog");
        EXPECT_NE(startup.find("can not open the log file '" + (m_Dir / target) + "'"), std::string::npos);
        EXPECT_NE(startup.find("[core][1]: information after the failed open"), std::string::npos);
        EXPECT_NE(startup.find("[core][3]: error after the failed open"), std::string::npos);
        EXPECT_NE(err.find("[core][3]: error after the failed open"), std::string::npos);
        EXPECT_EQ(ReadWholeFile(victim), "keep me");
        // A later Open may still succeed.
        EXPECT_TRUE(log->Open(m_Dir / "log.lklog"));
    }
    // Gives the owner write access again, so that the folder can be cleaned up like the others.
    chmod((m_Dir / "locked").c_str(), 0700);
    close(reader);
}

TEST_F(LogTest, LinesOfManyThreadsStayWhole)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    ASSERT_TRUE(log->Open(m_Dir / "log.lklog"));
    // No two lines are the same, as thread or line number differs. The collapsing of repeated
    // lines therefore cannot lower the count, and 4 threads with 200 lines each must give 800.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([log, t] {
            for (int i = 0; i < 200; ++i)
                log->Print("mt", 1, "thread %d line %d end", t, i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    log->Flush();
    std::istringstream lines(ReadWholeFile(m_Dir / "log.lklog"));
    std::string line;
    int count = 0;
    const std::regex whole(R"(^\[\d{2}:\d{2}:\d{2}:\d{3}\]\[mt\]\[1\]: thread \d line \d+ end$)");
    while (std::getline(lines, line))
    {
        // Leaves out the log's own lines, such as "log created".
        if (line.find("[mt]") == std::string::npos)
            continue;
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
        ++count;
    }
    EXPECT_EQ(count, 800);
}
// One warning per record of a large file (20,000 inventories of a save, say) is written once, with its count.
TEST_F(LogTest, ALineThatComesAgainAtOnceIsWrittenOnceWithItsCount)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    ASSERT_TRUE(log->Open(m_Dir / "log.lklog"));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20000; ++i)
        log->Print("load_state", 2, "Couldn't load attribute '%s'", "x");
    // A different text ends the run, so the count of 20000 is written before this line. The
    // comparison is by text, level and channel, which is why the next two calls each write a full
    // line.
    log->Print("load_state", 2, "Couldn't load attribute 'y'");
    log->Print("load_state", 3, "Couldn't load attribute 'y'"); // another level
    log->Print("other", 3, "Couldn't load attribute 'y'");      // another channel
    log->Print("other", 3, "Couldn't load attribute 'y'");
    log->Print("other", 3, "Couldn't load attribute 'y'");
    log->Flush(); // the count is written when the file is flushed, too
    // The flush closed the run of three, so the same line counts as new and is written in full
    // again.
    log->Print("other", 3, "Couldn't load attribute 'y'");
    log->Print("core", 1, "done");
    log->Print("core", 1, "done");
    lk::diag::DestroyLog(); // and when it is closed
    const std::string err = testing::internal::GetCapturedStderr();

    std::istringstream lines(ReadWholeFile(m_Dir / "log.lklog"));
    std::string line;
    std::vector<std::string> texts;
    while (std::getline(lines, line))
    {
        std::smatch m;
        // The match refers into `line`, so its parts are copied into strings before the next
        // getline overwrites it.
        ASSERT_TRUE(std::regex_search(line, m, kPrefix)) << line;
        texts.push_back(std::string(m[1]) + " " + std::string(m[2]) + " " + std::string(m.suffix()));
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "log 1 log created", "load_state 2 Couldn't load attribute 'x'",
                  "load_state 2 (the line above came 20000 times in a row)", "load_state 2 Couldn't load attribute 'y'",
                  "load_state 3 Couldn't load attribute 'y'", "other 3 Couldn't load attribute 'y'",
                  "other 3 (the line above came 3 times in a row)", "other 3 Couldn't load attribute 'y'",
                  "core 1 done", "core 1 (the line above came 2 times in a row)", "log 1 log destroyed"}));
    size_t errors = 0;
    for (size_t at = err.find("\n"); at != std::string::npos; at = err.find("\n", at + 1))
        ++errors;
    // The level 3 lines are one from "load_state" and three from "other": the first line, its
    // count of 3, and the line after the flush. The count line has the level of the line it
    // counts.
    EXPECT_EQ(errors, 4u) << "the error stream gets the same error lines: " << err;
}
} // namespace
