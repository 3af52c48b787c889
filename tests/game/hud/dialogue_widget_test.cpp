// Story dialogues: the table read from "properties/story_dialogues.xml" (inherited actors and delays, repeated ids,
// bad numbers left out), and the dialogue widget in a main window with a HUD on a hand-driven clock: the lines
// through the player's bubble and the actors, clicks during the talk, the end and the clicks while it hides, a
// dialogue of player lines only, Play while shown, an unknown id and an unknown actor.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../app/app_fakes.h"
#include "core/fs/file_data.h"
#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "core/settings/settings.h"
#include "core/system/game_description.h"
#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "game/hud/dialogue_widget.h"
#include "game/hud/say_widget.h"
#include "game/hud/story_dialogues.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/widget_events.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_manager.h"
#include "gui/widget_types.h"
#include "gui/widgets/label_widget.h"
#include "res/strings_factory.h"
#include "sound/recording_audio_manager.h"

namespace
{
using game::CDialogueWidget;
using game::DialogueLine;
using Id = lk::String<char, 88>;

// The table most widget tests play. In "intro" the butler gives no delay and takes 3000 from the
// line before; "players" names no actor, so both lines fall to the player; "odd" has an actor
// without a widget and an empty delay, which counts as 0.
const char* const kDialogues = R"(<dialogues>
    <dialogue id="intro"><lines>
        <line actor="player" delay="3000" string_id="1001"/>
        <line actor="butler" string_id="1002"/>
        <line actor="player" string_id="1003"/>
    </lines></dialogue>
    <dialogue id="players"><lines><line string_id="7"/><line string_id="8"/></lines></dialogue>
    <dialogue id="odd"><lines>
        <line actor="ghost" delay="500" string_id="5"/>
        <line actor="butler" delay="" string_id="6"/>
    </lines></dialogue>
</dialogues>)";

// Flattens a line to "actor delay string_id", such as "butler 3000 1002", so that a whole dialogue
// compares as a list of strings.
std::string Line(const DialogueLine& line)
{
    return std::string(line.m_Actor.c_str()) + " " + std::to_string(line.m_Delay) + " " +
           std::to_string(line.m_StringId);
}

// Looks the id up with find, which adds nothing to the table; an unknown id gives an empty list,
// just as a dialogue without lines would.
std::vector<std::string> Lines(const game::StoryDialogues& table, const std::string& id)
{
    std::vector<std::string> lines;
    if (const auto found = table.find(id); found != table.end())
        for (const DialogueLine& line : found->second)
            lines.push_back(Line(line));
    return lines;
}

TEST(StoryDialogues, LinesInheritTheirActorAndDelayAndBadNumbersAreLeftOut)
{
    lk::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString(R"(<?xml version="1.0" encoding="UTF-8"?><dialogues>
        <dialogue id="intro"><lines>
            <line actor="player" delay="3000" string_id="1001"/>
            <line actor="butler" string_id="1002"/>
            <line delay=""/>
            <line delay="3s" string_id="5" actor="maid"/>
            <any string_id="x7"/>
            <line string_id="1003" actor="player"/>
        </lines></dialogue>
        <dialogue id="next"><lines><line string_id=""/></lines></dialogue>
        <talk id="intro"><lines><line actor="maid" string_id="9"/></lines></talk>
    </dialogues>)"));
    game::StoryDialogues table;
    game::ReadStoryDialogues(settings, table);
    // Each omitted value comes from the last line kept: the butler takes 3000, and the line with
    // delay="" stays the butler's with delay 0 and string 0. "3s" and "x7" drop their lines, so
    // the next one inherits that 0, not a value from them. The second element with id "intro" adds
    // its line to the same dialogue, and its delay starts again from 10000.
    EXPECT_EQ(Lines(table, "intro"), (std::vector<std::string>{"player 3000 1001", "butler 3000 1002", "butler 0 0",
                                                               "player 0 1003", "maid 10000 9"}));
    // With nothing to inherit, a line starts as the player with a delay of 10000; the empty
    // string_id reads as 0. The 0 delay left by "intro" does not carry over.
    EXPECT_EQ(Lines(table, "next"), (std::vector<std::string>{"player 10000 0"}));
    EXPECT_EQ(table.size(), 2u);
}

class DialogueTest : public ::testing::Test
{
protected:
    // The order matters: the working folder and its files come first, then the caches are dropped,
    // then the application, clock and widget types are set up, and only then is the template
    // loaded, which needs those types registered.
    void SetUp() override
    {
        m_Previous = lk::fs::GetFileManager()->GetWorkingFolder();
        lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(m_Dir.Path()));
        lk::test::WriteWholeFile(m_Dir / "game.xml",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings product=\"Dialogue Test\"/>");
        lk::test::WriteWholeFile(m_Dir / "properties/story_dialogues.xml",
                                 std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + kDialogues);
        lk::core::DestroyGameDescription();
        // The table is kept once read, so one left by an earlier test would otherwise hide the
        // file written above.
        game::ResetStoryDialogues();

        m_App = std::make_unique<lk::test::CTestApplication>(&m_Journal);
        m_App->SetSystemIntegration(&m_Shell);
        m_Audio = lk::test::CRecordingAudioManager::Install();
        // The clock reads m_Now through this pointer, so time stands still until Frame moves it;
        // the Tick brings the time system to the starting value.
        lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&m_Now));
        lk::core::GetTimeSystem()->Tick();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterLayoutWidgetType();
        game::RegisterSwitchWidgetType();
        game::RegisterSayWidgetType();

        // The lines' strings, their ids in words.
        const std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t><s id=\"1001\">one</s>"
                                    "<s id=\"1002\">two</s><s id=\"1003\">three</s><s id=\"5\">five</s>"
                                    "<s id=\"7\">seven</s><s id=\"8\">eight</s></t>";
        lk::fs::FileData file;
        ASSERT_TRUE(lk::fs::AllocateFileData(file, static_cast<uint32_t>(strings.size())));
        // The buffer is allocated at exactly the length of the text, so the copy fills it with no
        // room for a terminator. FileData exposes its bytes as const, hence the cast.
        std::copy(strings.begin(), strings.end(), const_cast<uint8_t*>(file.data));
        ASSERT_EQ(lk::res::CStringsFactory::GetInstance()->LoadTableData("lines", file, false), lk::res::kOk);

        m_Window = new lk::gui::CWindow();
        m_Window->SetSize(1000, 800);
        m_Hud = new game::CLayoutWidget();
        m_Hud->SetId(Id("hud"));
        m_Window->AddChild(m_Hud);
        // The dialogue is given no pointer to the HUD, yet Play has to hide it; it stands in the
        // main window under the id "hud".
        m_App->SetMainWindow(m_Window);
        m_App->m_WidgetManager->Update();

        // Both fades last 300 ms, so a test's Frame(400) outlasts one and Frame(700) both. The ids
        // "actors", "actor_say", "actor_say_back" and "player_say" name the parts the helpers
        // below read back.
        lk::test::TemplateDocs docs(R"(<dialogue_widget id="dialogue" width="1000" height="800" hidden="true"
                fade_in="300" fade_out="300">
            <switch_widget id="actors" abs_pos="true" width="400" height="600">)" +
                                        Actor("butler") + Actor("maid") + R"(</switch_widget>
            <label_widget id="actor_say" abs_pos="true" y="600" width="1000" height="100"/>
            <layout_widget id="actor_say_back" abs_pos="true" y="600" width="1000" height="100"/>
            <say_widget id="player_say" abs_pos="true" y="700" width="1000" height="100" hidden_y="100"
                action_time="100"><label_widget id="say_label" width="1000" height="100"/></say_widget>
        </dialogue_widget>)",
                                    "<T/>");
        m_Dialogue = new CDialogueWidget();
        ASSERT_TRUE(m_Dialogue->LoadFromTemplate(docs.Element(), &docs.context));
        m_Window->AddChild(m_Dialogue);
        // Counts the hidden events of this dialogue alone, so a test can tell one completed hide
        // from a repeated one.
        m_Listener.On(game::WidgetEvents::Hidden().Get(Id("dialogue")), [this](const game::WidgetRef&) { ++m_Hidden; });
        Frame(10);
    }
    // Widgets go before the application, and the hand clock is replaced while m_Now, which it
    // points to, still exists. The working folder and caches are put back so that the next test
    // starts from its own files.
    void TearDown() override
    {
        m_Dialogue.reset();
        m_Hud.reset();
        m_Window.reset();
        m_App.reset();
        lk::sound::DestroyAudioManager();
        lk::core::ResetTimeSystem();
        game::ResetStoryDialogues();
        lk::fs::GetFileManager()->SetWorkingFolder(m_Previous);
        lk::core::DestroyGameDescription();
    }
    // An actor is a switch of three poses: "empty" once the dialogue has hidden, "idle" while
    // waiting, and "talk" while speaking.
    static std::string Actor(const char* id)
    {
        return std::string("<switch_widget id=\"") + id + R"(" width="400" height="600">
            <layout_widget id="empty" width="1" height="1"/><layout_widget id="idle" width="1" height="1"/>
            <layout_widget id="talk" width="1" height="1"/></switch_widget>)";
    }
    // The time system has to tick before the tree updates, or the widgets would still see the
    // previous frame's time.
    void Frame(int32_t ms)
    {
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
        m_Window->UpdateTree();
    }
    // The point lies inside the 1000 by 800 dialogue. The click has to be reported as handled each
    // time, even while the dialogue is disabled and fading out.
    void Click() { EXPECT_TRUE(m_Dialogue->OnMouseUp({500, 400}, 0, 0, lk::gui::CBaseWidget::kHitTestPass)); }
    // The pose the actor shows, "-" for none.
    std::string Pose(const char* actor) const
    {
        const auto& actors = m_Dialogue->GetActors()->GetChildren();
        // An actor missing from the template makes at() throw. The static_cast is unchecked and
        // relies on Actor() building each one as a switch_widget.
        const auto* shown = static_cast<game::CSwitchWidget&>(*actors.at(Id(actor))).GetShownChild();
        return shown ? shown->GetId().c_str() : "-";
    }
    std::string Current() const
    {
        return m_Dialogue->GetCurrentActor() ? m_Dialogue->GetCurrentActor()->GetId().c_str() : "-";
    }
    std::u16string ActorText() const { return m_Dialogue->GetActorSay()->GetText(); }
    bool BackShown() const { return !m_Dialogue->FindChild(Id("actor_say_back"), true)->IsHidden(); }
    int32_t PlayerState() const { return m_Dialogue->GetPlayerSay()->GetState(); }
    std::u16string PlayerText() const { return m_Dialogue->GetPlayerSay()->GetLabel()->GetText(); }

    lk::test::TempDir m_Dir;
    lk::fs::CPath m_Previous;
    std::vector<std::string> m_Journal;
    lk::test::CFakeShell m_Shell{&m_Journal};
    std::unique_ptr<lk::test::CTestApplication> m_App;
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    // Milliseconds, as Frame adds them.
    double m_Now = 1000.0;
    lk::gui::WindowPtr m_Window;
    boost::intrusive_ptr<game::CLayoutWidget> m_Hud;
    boost::intrusive_ptr<CDialogueWidget> m_Dialogue;
    game::Listener m_Listener;
    int m_Hidden = 0;
};

TEST_F(DialogueTest, ClicksWalkTheLinesAndTheEndBringsTheHudBack)
{
    m_Dialogue->Play("intro");
    EXPECT_TRUE(m_Hud->IsHidden()) << "the HUD goes at once";
    EXPECT_FALSE(m_Dialogue->IsHidden());
    EXPECT_TRUE(m_Dialogue->IsDisabled()) << "fading in";
    EXPECT_FALSE(m_Dialogue->IsFinished());
    EXPECT_NE(dynamic_cast<const game::CShadeEffect*>(m_Dialogue->GetEffects().back().get()), nullptr);
    // The first line belongs to the player, so the butler shown here comes from the second line.
    EXPECT_EQ(Current(), "butler") << "the first actor waits idle";
    EXPECT_EQ(Pose("butler"), "idle");
    EXPECT_EQ(PlayerText(), u"one");
    EXPECT_EQ(PlayerState(), game::CSlideWidget::kSlidingIn);
    EXPECT_EQ(ActorText(), u"");
    EXPECT_FALSE(BackShown());
    Frame(400);
    EXPECT_FALSE(m_Dialogue->IsDisabled());

    // The butler talks for the delay he inherited, then idles; the text stays.
    Click();
    EXPECT_EQ(PlayerState(), game::CSlideWidget::kHidden);
    EXPECT_EQ(Pose("butler"), "talk");
    EXPECT_EQ(ActorText(), u"two");
    EXPECT_TRUE(BackShown());
    Frame(2900);
    EXPECT_EQ(Pose("butler"), "talk");
    // 2900 and 200 make 3100 ms, just past the inherited 3000, so the talk ends between the two
    // checks.
    Frame(200);
    EXPECT_EQ(Pose("butler"), "idle");
    EXPECT_EQ(m_Dialogue->GetTalkTimer(), nullptr);
    EXPECT_EQ(ActorText(), u"two");

    Click();
    EXPECT_EQ(PlayerText(), u"three");
    EXPECT_EQ(ActorText(), u"");
    // A player line clears the actor's text and hides its backing, while an actor's line slides
    // the player's bubble away.
    EXPECT_FALSE(BackShown());

    // The click after the last line ends it; the clicks while it hides do nothing.
    Click();
    EXPECT_TRUE(m_Dialogue->IsFinished());
    EXPECT_FALSE(m_Hud->IsHidden());
    EXPECT_TRUE(m_Dialogue->IsDisabled());
    EXPECT_EQ(PlayerState(), game::CSlideWidget::kHidden);
    Click();
    Frame(100);
    Click();
    EXPECT_FALSE(m_Dialogue->IsHidden()) << "still fading out";
    // With the 100 ms above this makes 400, past the 300 ms fade. The three clicks have neither
    // restarted the fade nor caused a second hidden event.
    Frame(300);
    EXPECT_TRUE(m_Dialogue->IsHidden());
    EXPECT_EQ(m_Hidden, 1);
    EXPECT_EQ(Pose("butler"), "empty");
    EXPECT_FALSE(m_Hud->IsHidden());
}

TEST_F(DialogueTest, AClickDuringTheTalkMovesOnAndPlayerLinesLeaveTheActors)
{
    m_Dialogue->Play("intro");
    Frame(400);
    Click();
    ASSERT_EQ(Pose("butler"), "talk");
    // Only 1000 of the 3000 ms have passed, so it is the click and not the timer that ends the
    // talk.
    Frame(1000);
    Click();
    EXPECT_EQ(Pose("butler"), "idle") << "the talk ends at once";
    EXPECT_EQ(m_Dialogue->GetTalkTimer(), nullptr);
    EXPECT_EQ(PlayerText(), u"three");

    // Play while shown: at once, from the new dialogue's first line; player lines keep the butler as he was.
    m_Dialogue->Play("players");
    EXPECT_FALSE(m_Dialogue->IsDisabled()) << "shown again without a fade";
    EXPECT_EQ(PlayerText(), u"seven");
    EXPECT_EQ(Current(), "butler");
    Click();
    EXPECT_EQ(PlayerText(), u"eight");
    EXPECT_EQ(Pose("butler"), "idle");
    // The second of two lines is showing and the list is already empty, so it holds only the lines
    // still to come.
    EXPECT_EQ(m_Dialogue->GetLines().size(), 0u);
}

TEST_F(DialogueTest, AnUnknownDialogueEndsAtOnceAndAnUnknownActorSpeaksAsText)
{
    m_Dialogue->Play("nothing");
    EXPECT_TRUE(m_Dialogue->IsFinished());
    EXPECT_FALSE(m_Hud->IsHidden());
    EXPECT_FALSE(m_Dialogue->IsHidden()) << "shown, then hiding";
    // Longer than the 300 ms fade in and the 300 ms fade out together.
    Frame(700);
    EXPECT_TRUE(m_Dialogue->IsHidden());
    EXPECT_EQ(m_Hidden, 1);

    m_Dialogue->Play("odd");
    // The text still appears for an actor without a widget; only the pose and the current actor
    // are missing.
    EXPECT_EQ(Current(), "-") << "the ghost has no widget";
    EXPECT_EQ(ActorText(), u"five");
    Frame(400);
    Click();
    EXPECT_EQ(Current(), "butler");
    EXPECT_EQ(Pose("butler"), "talk");
    // The click itself puts the butler in "talk" even with a delay of 0; the next frame, however
    // short, ends it.
    Frame(10);
    EXPECT_EQ(Pose("butler"), "idle") << "an empty delay talks for no time";
    Click();
    EXPECT_TRUE(m_Dialogue->IsFinished());
}

TEST_F(DialogueTest, TheTableIsReadOnce)
{
    EXPECT_EQ(Lines(game::GetStoryDialogues(), "intro").size(), 3u);
    lk::test::WriteWholeFile(m_Dir / "properties/story_dialogues.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dialogues/>");
    game::LoadStoryDialogues();
    // The file now holds no dialogues, yet the three read first remain: a second load leaves a
    // filled table alone, and ResetStoryDialogues is what makes the next one read again.
    EXPECT_EQ(game::GetStoryDialogues().size(), 3u);
}
} // namespace
