// The chapters: "to_chapter" against the stored chapter (the events it fires and the chapter stored after it), the
// chapter file's round trip (other values kept, in name order; values that are no number), a file that does not
// parse, no current player, and the start-up handler's cap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/io/xml_writer.h"
#include "core/misc/text.h"
#include "game/base/events.h"
#include "game/frontend/chapters.h"
#include "game/profile/profile_manager.h"
#include "game/scene/auto_load_fixture.h"
#include "qe/scripts/command_factory.h"

namespace
{
namespace chapter = game::chapter;

class ChaptersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log goes to the temporary folder, where LogText can read it back.
        ASSERT_TRUE(lk::diag::GetLog()->Reopen(m_Dir / "log.lklog", true));
        game::CProfileManager& profiles = game::CProfileManager::CreateInstance(lk::Utf8ToWide(m_Dir / "saves"));
        profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
        std::u16string base;
        // The chapter file is the current player's save path with ".chp" added, so a profile has
        // to be selected first.
        ASSERT_TRUE(profiles.SaveFilePath(profiles.GetCurrentProfile().get(), false, base));
        m_File = lk::WideToUtf8(base) + ".chp";
        game::RegisterToChapterCommand();
        for (auto [event, name] : {std::pair{&chapter::ChangedEvent(), "changed"},
                                   std::pair{&chapter::CompletedEvent(), "completed"},
                                   std::pair{&chapter::StartedEvent(), "started"}})
        {
            // Each event appends its name and number to one string, so a single comparison checks
            // the order as well as the arguments. The name is copied into the lambda because a
            // structured binding cannot be captured directly before C++20.
            m_Listener.On(*event, [this, name = std::string(name)](unsigned int n) {
                m_Fired += (m_Fired.empty() ? "" : " ") + name + " " + std::to_string(n);
            });
        }
    }
    void TearDown() override
    {
        game::CProfileManager::DestroyInstance();
        qe::scripts::ResetCommandFactory();
    }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next step reads it.
    void Store(const std::string& text) { std::ofstream(m_File, std::ios::binary) << text; }
    std::string Stored() const { return lk::test::ReadWholeFile(m_File); }
    static std::string File(const std::string& attributes)
    {
        // The attributes have to end with a space, as the writer puts one before the closing
        // slash.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<State " + attributes + "/>\n";
    }
    // Runs "to_chapter" through the command registry; the events it fired.
    std::string ToChapter(const std::string& target)
    {
        m_Fired.clear();
        const std::vector<uint8_t> record = lk::test::CommandRecord("to_chapter", {{"chapter", target}});
        const qe::scripts::CommandPtr command =
            qe::scripts::GetCommandFactory()->Create(qe::CCommandView(record.data()), nullptr, nullptr);
        EXPECT_NE(command, nullptr);
        // No update step is run: the command has to be complete right after its creation, with its
        // events already fired.
        EXPECT_TRUE(command && command->IsComplete());
        return m_Fired;
    }
    std::string LogText()
    {
        // Without the flush, lines still held in memory could be missing from the file.
        lk::diag::GetLog()->Flush();
        return lk::test::ReadWholeFile(m_Dir / "log.lklog");
    }

    lk::test::TempDir m_Dir;
    std::string m_File;
    std::string m_Fired;
    game::Listener m_Listener;
};

TEST_F(ChaptersTest, ToChapterFiresByTheStoredChapterAndStoresTheFurthest)
{
    struct Case
    {
        const char* stored; // the "current" attribute, or "" for no file
        const char* target;
        const char* fired;
        const char* after;
    };
    // From 1 to 3, the change is announced first, then the chapters passed over, 1 and 2, are
    // completed and 3 is started. A stored 0 counts from chapter 1. A target at or below the
    // stored chapter only starts it and leaves the stored value, so 5 stays 5. Chapter 7 is the
    // last: target 8 completes 7, starts nothing and stores 7.
    const Case cases[] = {
        {"", "1", "changed 1 started 1", "1"},
        {"1", "3", "changed 3 completed 1 completed 2 started 3", "3"},
        {"0", "3", "changed 3 completed 1 completed 2 started 3", "3"},
        {"5", "3", "started 3", "5"},
        {"4", "4", "started 4", "4"},
        {"7", "8", "changed 8 completed 7", "7"},
        // A negative target is a huge unsigned one: only the chapters that exist are passed over.
        {"0", "-1", "changed 4294967295 completed 1 completed 2 completed 3 completed 4 completed 5 completed 6 "
                    "completed 7",
         "7"},
        {"4294967295", "3", "started 3", "4294967295"},
        {"0", "abc", "started 0", "0"},
        {"2", " +6x", "changed 6 completed 2 completed 3 completed 4 completed 5 started 6", "6"},
        // A value that is no number reads as 0, and so does an empty one.
        {"x1", "2", "changed 2 completed 1 started 2", "2"},
        {"", "0", "started 0", "0"},
    };
    for (const Case& c : cases)
    {
        // An empty "stored" stands for no file, so the one from the case before has to go. The
        // command creates it anew, even when it stores just 0.
        std::filesystem::remove(m_File);
        if (*c.stored != '\0')
            Store(File(std::string("current=\"") + c.stored + "\" "));
        EXPECT_EQ(ToChapter(c.target), c.fired) << c.stored << " -> " << c.target;
        EXPECT_EQ(Stored(), File(std::string("current=\"") + c.after + "\" ")) << c.stored << " -> " << c.target;
    }
    EXPECT_NE(LogText().find("chapter value 'current' is no whole unsigned number ('x1')"), std::string::npos);
}

TEST_F(ChaptersTest, TheFileKeepsItsOtherValuesInNameOrder)
{
    // The nested State, the first in the document, is the one that counts. Its 1 makes the command
    // complete chapter 1; with the 6 of the later State only "started 2" would be fired.
    Store("<?xml version=\"1.0\"?><Root><Other current=\"9\"/><Deep><State zeta=\"4\" current=\"1\" alpha=\"\" "
          "Beta=\"12\"/></Deep><State current=\"6\"/></Root>");
    EXPECT_EQ(ToChapter("2"), "changed 2 completed 1 started 2");
    // Upper case sorts before lower case, so "Beta" precedes "alpha". The empty value is written
    // back as 0, and the elements around the State are gone.
    EXPECT_EQ(Stored(), File("Beta=\"12\" alpha=\"0\" current=\"2\" zeta=\"4\" "));
    {
        chapter::CState state;
        ASSERT_TRUE(state.IsOpen());
        EXPECT_EQ(state.Value("zeta"), 4u);
        // Asking for an unknown name gives 0 and also adds it to the values.
        EXPECT_EQ(state.Value("new"), 0u);
    }
    // Opening alone writes the file back, the added name with it.
    EXPECT_EQ(Stored(), File("Beta=\"12\" alpha=\"0\" current=\"2\" new=\"0\" zeta=\"4\" "));
}

TEST_F(ChaptersTest, AFileThatDoesNotParseStartsEmpty)
{
    // In the second text the State is complete and the damage follows it. Its 5 must be dropped
    // all the same, or only "started 2" would be fired.
    for (const char* text : {"<State current=\"5\" zeta=\"1\"", "<?xml version=\"1.0\"?><State current=\"5\"/><",
                             "\xff\xfe<garbage", ""})
    {
        Store(text);
        EXPECT_EQ(ToChapter("2"), "changed 2 completed 1 started 2") << text;
        EXPECT_EQ(Stored(), File("current=\"2\" ")) << text;
    }
}

TEST_F(ChaptersTest, TheHandlerCapsTheStoredChapterAtTheLast)
{
    Store(File("current=\"4294967295\" "));
    // Fired directly, without the command, so the write comes from the handler alone. The huge
    // stored value is above 2 and is kept as the furthest, then cut to 7; the later 5 cannot lower
    // it.
    chapter::ChangedEvent().Fire(2);
    EXPECT_EQ(Stored(), File("current=\"7\" "));
    chapter::ChangedEvent().Fire(5);
    EXPECT_EQ(Stored(), File("current=\"7\" "));
    // A second registration subscribes nothing more: one handler, one write.
    game::RegisterToChapterCommand();
    std::filesystem::remove(m_File);
    // Starting again below the fired chapter lets the handler raise the value, from 1 to 3.
    Store(File("current=\"1\" "));
    chapter::ChangedEvent().Fire(3);
    EXPECT_EQ(Stored(), File("current=\"3\" "));
}

TEST_F(ChaptersTest, WithoutACurrentPlayerNothingMovesAndNothingIsWritten)
{
    // The command is still created and completes without a player, but it fires nothing.
    game::CProfileManager::GetInstance().SelectProfile(nullptr);
    EXPECT_EQ(ToChapter("3"), "");
    // The handler is called directly too, since the command no longer reaches it.
    chapter::ChangedEvent().Fire(3);
    chapter::CState state;
    EXPECT_FALSE(state.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(m_File));
    const std::string log = LogText();
    EXPECT_NE(log.find("to_chapter 3: there is no current player"), std::string::npos);
    EXPECT_NE(log.find("the chapter state needs a current player"), std::string::npos);
}

TEST(ChapterText, NamesThatCouldNotBeReadBackAreLeftOut)
{
    lk::misc::CXmlWriter writer(true);
    // "1st", "a b" and the empty name are no valid XML names. "a.b" would be one, yet it is left
    // out as well.
    chapter::WriteStateText(writer, {{"current", 3}, {"1st", 1}, {"a b", 2}, {"ok_name2", 5}, {"a.b", 6}, {"", 4}});
    void* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(writer.CopyToBuffer(&data, &size));
    // The buffer belongs to the caller and is released with std::free, so the text is copied out
    // first.
    const std::string text(static_cast<const char*>(data), size);
    std::free(data);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<State current=\"3\" ok_name2=\"5\" />\n");
    chapter::Values values;
    chapter::ReadStateText(text.data(), text.size(), values);
    EXPECT_EQ(values, (chapter::Values{{"current", 3}, {"ok_name2", 5}}));
}
} // namespace
