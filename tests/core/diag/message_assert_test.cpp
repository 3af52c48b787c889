/*
 * Checks how messages and assertions reach the log and the message box. A recording handler takes
 * the place of the real box, so a test compares what was shown with what was written to the log
 * file. Two process-wide levels steer the outcome: one decides from which level a message is
 * shown, the other from which level an assertion also dumps the back-trace. The fixture puts the
 * handler and both levels back after each test.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/diag/assertion.h"
#include "core/diag/log.h"
#include "core/diag/message_box.h"
#include "core/fs/temp_tree.h"

// Exported and out of line, so that the back-trace names it.
extern "C" __attribute__((noinline)) void LkAssertTestCaller(const char* text)
{
    // Level 4 is the assert level the fixture restores, so this call takes the path that dumps the
    // back-trace.
    lk::diag::AssertFailed(4, "%s", "a.cpp", 1, text);
}

namespace
{
using lk::test::ReadWholeFile;

struct ShownBox
{
    int level;
    std::string caption;
    std::string text;
};
// Global because the handler is a plain function and has no object to keep its records in; SetUp
// empties it.
std::vector<ShownBox> g_Shown;

int RecordBox(int level, const char* caption, const char* text)
{
    g_Shown.push_back({level, caption, text});
    // ShowMessage passes this value on, so in the tests 1 means that the box was shown and 0 that
    // the message was only logged.
    return 1;
}

class DiagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::diag::DestroyLog();
        m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
        ASSERT_TRUE(lk::diag::GetLog()->Open(m_Dir / "log.lklog"));
        g_Shown.clear();
        m_Previous = lk::diag::SetMessageBoxHandler(&RecordBox);
    }
    void TearDown() override
    {
        lk::diag::SetMessageBoxHandler(m_Previous);
        // Levels 2 and 4 are the values the tests start from; a level changed by one test would
        // otherwise stay for the next.
        lk::diag::SetMessageBoxLevel(2);
        lk::diag::SetAssertLevel(4);
        lk::diag::DestroyLog();
    }
    std::string LogText()
    {
        lk::diag::GetLog()->Flush();
        return ReadWholeFile(m_Dir / "log.lklog");
    }

    lk::test::TempDir m_Dir;
    lk::test::EnvOverride m_Env;
    lk::diag::MessageBoxHandler m_Previous = nullptr;
};

TEST_F(DiagTest, MessagesAreLoggedAndShownFromTheMessageBoxLevel)
{
    EXPECT_EQ(lk::diag::GetMessageBoxLevel(), 2);
    EXPECT_EQ(lk::diag::ShowMessage(1, "Info", "Loaded %d levels.", 3), 0);
    EXPECT_TRUE(g_Shown.empty());
    // Logged and flushed without waiting for an error line.
    EXPECT_NE(ReadWholeFile(m_Dir / "log.lklog").find("[message][1]: caption: Info\nmessage: Loaded 3 levels.\n"),
              std::string::npos);

    EXPECT_EQ(lk::diag::ShowMessage(2, "Warning", "Cannot initialize audio subsystem."), 1);
    EXPECT_EQ(lk::diag::ShowMessage(3, "Error", "Object not found '%s'.", "door"), 1);
    ASSERT_EQ(g_Shown.size(), 2u);
    EXPECT_EQ(g_Shown[0].level, 2);
    EXPECT_EQ(g_Shown[0].caption, "Warning");
    EXPECT_EQ(g_Shown[1].text, "Object not found 'door'.");

    // With the limit at 4, a level 3 message that was shown a moment ago is only logged.
    lk::diag::SetMessageBoxLevel(4);
    EXPECT_EQ(lk::diag::ShowMessage(3, "Error", "quiet"), 0);
    EXPECT_EQ(g_Shown.size(), 2u);
}

TEST_F(DiagTest, WideMessagesAreLoggedAndShownAsUtf8)
{
    EXPECT_EQ(lk::diag::ShowMessageW(1, u"Info", u"%ls", u"quiet"), 0);
    EXPECT_EQ(lk::diag::ShowMessageW(3, u"Fehler", u"Objekt '%ls' fehlt (%d).", u"T\u00FCr", 2), 1);
    ASSERT_EQ(g_Shown.size(), 1u);
    EXPECT_EQ(g_Shown[0].caption, "Fehler");
    EXPECT_EQ(g_Shown[0].text, "Objekt 'T\xC3\xBCr' fehlt (2).");
    EXPECT_NE(LogText().find("[message][3]: caption: Fehler\nmessage: Objekt 'T\xC3\xBCr' fehlt (2).\n"),
              std::string::npos);

    // The cut comes at 2047 characters, as for narrow messages. The text is ASCII, so that is 2047
    // bytes of UTF-8 as well.
    const std::u16string longText(3000, u'x');
    lk::diag::ShowMessageW(2, u"Warning", u"%ls", longText.c_str());
    ASSERT_EQ(g_Shown.size(), 2u);
    EXPECT_EQ(g_Shown[1].text, std::string(2047, 'x'));
}

TEST_F(DiagTest, LongMessagesAreCutTo2047Characters)
{
    const std::string longText(3000, 'x');
    lk::diag::ShowMessage(3, "Error", "%s", longText.c_str());
    ASSERT_EQ(g_Shown.size(), 1u);
    EXPECT_EQ(g_Shown[0].text, std::string(2047, 'x'));
}

TEST_F(DiagTest, WithoutDisplayTheDefaultBoxIsOnlyLogged)
{
    // A null handler selects the default box again. SDL's offscreen driver has no display to show
    // it on, so the result is 0 and the log holds the only copy.
    lk::diag::SetMessageBoxHandler(nullptr);
    m_Env.Set("SDL_VIDEODRIVER", "offscreen");
    EXPECT_EQ(lk::diag::ShowMessage(3, "Error", "no display here"), 0);
    EXPECT_NE(LogText().find("message: no display here"), std::string::npos);
}

TEST_F(DiagTest, AssertionBelowTheAssertLevelLogsOneErrorLine)
{
    // The arguments after the line number fill the placeholders of the expression, so "count ==
    // %d" with 5 is logged as "count == 5". Level 3 is below 4, hence no back-trace.
    lk::diag::AssertFailed(3, "count == %d", "scene.cpp", 42, 5);
    const std::string text = LogText();
    EXPECT_NE(text.find("[assert][3]: Assertion failed \"count == 5\", file \"scene.cpp\" line 42\n"),
              std::string::npos);
    EXPECT_EQ(text.find("[backtrace]"), std::string::npos);
}

TEST_F(DiagTest, WideAssertionBelowTheAssertLevelContinues)
{
    lk::diag::AssertFailedW(3, u"%ls != %d", u"scene.cpp", 7, u"n", 2);
    const std::string text = LogText();
    EXPECT_NE(text.find("[assert][3]: Assertion failed \"n != 2\", file \"scene.cpp\" line 7\n"), std::string::npos);
    EXPECT_EQ(text.find("[backtrace]"), std::string::npos);
}

TEST_F(DiagTest, WideAssertionAtTheAssertLevelDumpsTheBacktraceAndEndsTheProgram)
{
    // The fast style forks without starting the program anew. The child therefore writes to the
    // log this test opened, and the parent can read the assertion and back-trace there afterwards.
    GTEST_FLAG_SET(death_test_style, "fast");
    // "broken" is looked for in the child's standard error, which gets the assertion because it is
    // logged at level 3.
    EXPECT_DEATH(lk::diag::AssertFailedW(4, u"%ls", u"w.cpp", 9, u"broken"), "broken");
    const std::string text = LogText();
    EXPECT_NE(text.find("[assert][3]: Assertion failed \"broken\", file \"w.cpp\" line 9\n"), std::string::npos);
    EXPECT_NE(text.find("[backtrace][0]: Backtrace() returned"), std::string::npos);
}

TEST_F(DiagTest, AssertionAtTheAssertLevelLogsTheBacktrace)
{
    // The expression is cut to 99 characters, so 51 of the 150 are dropped before the closing
    // quote.
    const std::string longText(150, 'y');
    LkAssertTestCaller(longText.c_str());
    const std::string text = LogText();
    EXPECT_NE(text.find("[assert][3]: Assertion failed \"" + std::string(99, 'y') + "\", file"), std::string::npos);
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\[backtrace\]\[0\]: Backtrace\(\) returned \d+ addresses:)")));
    // The assertion's caller is the first frame shown.
    std::smatch first;
    // A frame line holds a tab, the frame number, the name and a hexadecimal address. The search
    // stops at the first such line, so group 2 is the topmost frame; the frames of the assertion
    // code itself must have been left out.
    ASSERT_TRUE(std::regex_search(text, first, std::regex(R"(\[backtrace\]\[0\]: \t(\d+) (.*) - 0x[0-9A-F]+\n)")));
    EXPECT_EQ(first[2], "LkAssertTestCaller") << text;
    EXPECT_EQ(text.find("DumpBacktrace"), std::string::npos);
    EXPECT_EQ(text.find("AssertFailed("), std::string::npos);
}
} // namespace
