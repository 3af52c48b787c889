// The skip button on a hand-driven clock: the recharge by difficulty (and 1 s with "debug"), the ready animation
// once and back to recharged, a difficulty change halfway, the in-game menu holding the recharge, its click and the
// other "pressed" events, a template without its clips; and the minigame description shown at once.
#include <gtest/gtest.h>

#include <string>

#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "core/system/game_description.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/hud/skip_button.h"
#include "game/widgets/layout.h"
#include "game/widgets/timed_clip_widget.h"
#include "game/widgets/widget_events.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"
#include "gui/widgets/label_widget.h"

namespace
{
using game::CSkipButton;
using Id = lk::String<char, 88>;

// Builds the button's element, leaving out the child whose id is given:
// SkipXml("skip_normal_finish") has the area and two clips. The "other" button is there in every
// variant, as a second source of presses.
std::string SkipXml(const std::string& without = "")
{
    std::string children;
    if (without != "click_area")
        children += R"(<layout_button_widget id="click_area" abs_pos="true" width="100" height="100"/>)";
    children += R"(<layout_widget id="other" width="10" height="10"/>)";
    // The tests index GetStateClips() in this order: 0 is shown when recharged, 1 while
    // recharging, and 2 is the ready animation. Its 500 ms set how many frames the ready state
    // needs.
    for (const char* id : {"skip_normal", "skip_normal_refreshing", "skip_normal_finish"})
    {
        if (without != id)
            children += std::string("<timed_clip_widget id=\"") + id + "\" visual_duration=\"500\"/>";
    }
    return "<skip_button id=\"skip\" width=\"100\" height=\"100\">" + children + "</skip_button>";
}

// The fixture counts the ready and apply events and points the file manager at a temporary folder,
// where game.xml holds the "debug" level under test.
class SkipButtonTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterLayoutWidgetType();
        game::RegisterLayoutButtonWidgetType();
        game::RegisterTimedClipWidgetType();
        m_Listener.On(game::SkipReadyEvent(), [this] { ++m_Ready; });
        m_Listener.On(game::SkipApplyEvent(), [this] { ++m_Applied; });
        // The old folder is read before it is replaced, so that TearDown can put it back. The
        // switch comes before SetDebug, which needs the description to load from the temporary
        // folder.
        m_Previous = lk::fs::GetFileManager()->GetWorkingFolder();
        lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(m_Dir.Path()));
        SetDebug(0);
    }
    void TearDown() override
    {
        lk::fs::GetFileManager()->SetWorkingFolder(m_Previous);
        // The description is dropped as well, or a later test would still find this one's debug
        // level in it.
        lk::core::DestroyGameDescription();
        WidgetInputTest::TearDown();
    }
    void SetDebug(int level)
    {
        lk::test::WriteWholeFile(m_Dir / "game.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings debug=\"" +
                                                         std::to_string(level) + "\" product=\"Skip Test\"/>");
        // The description is kept once loaded. Destroying it makes the next call read the file
        // just written; otherwise the check below would meet the old level.
        lk::core::DestroyGameDescription();
        ASSERT_EQ(lk::core::GetGameDescription()->GetDebug(), level);
    }
    boost::intrusive_ptr<CSkipButton> Load(const std::string& xml = SkipXml())
    {
        lk::test::TemplateDocs docs(xml, "<T/>");
        boost::intrusive_ptr<CSkipButton> skip(new CSkipButton());
        // Some tests load a template with a child missing, so the result is not judged here. They
        // look at the clips, the area and the state instead.
        static_cast<void>(skip->LoadFromTemplate(docs.Element(), &docs.context));
        m_Window->AddChild(skip);
        return skip;
    }
    // Frames of 100 ms until the ready event or the time; the time it took.
    int32_t RunToReady(int32_t limit)
    {
        // The count is compared with its value at the start, so ready events from earlier
        // recharges do not end the run. If none comes, the limit itself is returned; callers pass
        // one above the expected time so that a timeout cannot look like a match.
        const int before = m_Ready;
        int32_t ms = 0;
        while (m_Ready == before && ms < limit)
        {
            Frame(100);
            ms += 100;
        }
        return ms;
    }
    static bool Shown(const lk::gui::CBaseWidget& widget) { return !widget.IsHidden() && !widget.IsDisabled(); }

    game::Listener m_Listener;
    int m_Ready = 0;
    int m_Applied = 0;
    lk::test::TempDir m_Dir;
    lk::fs::CPath m_Previous;
};

TEST_F(SkipButtonTest, ItRechargesByDifficultyThenPlaysReadyOnce)
{
    const auto skip = Load();
    // The size is asserted first because the at() calls below would throw on a shorter list.
    ASSERT_EQ(skip->GetStateClips().size(), 3u);
    EXPECT_EQ(skip->GetState(), CSkipButton::kRecharged);
    EXPECT_TRUE(Shown(*skip->GetStateClips().at(0)));
    EXPECT_FALSE(skip->GetClickArea()->IsDisabled());

    // The difficulty only picks the length, here 60 s; it is Reset that empties the button and
    // starts the recharge. The area is disabled and the clips are swapped in that same call.
    skip->SetRechargeDifficulty(2);
    skip->Reset();
    EXPECT_EQ(skip->GetState(), CSkipButton::kRecharging);
    EXPECT_TRUE(skip->GetClickArea()->IsDisabled());
    EXPECT_TRUE(Shown(*skip->GetStateClips().at(1)));
    EXPECT_FALSE(Shown(*skip->GetStateClips().at(0)));
    EXPECT_EQ(RunToReady(70000), 60000) << "60 s of play";
    EXPECT_EQ(m_Ready, 1);
    EXPECT_EQ(skip->GetState(), CSkipButton::kReady);
    EXPECT_FALSE(skip->GetClickArea()->IsDisabled());
    // Six frames make 600 ms, enough to outlast the 500 ms clip and let kReady pass into
    // kRecharged.
    for (int i = 0; i < 6; ++i)
        Frame(100);
    EXPECT_EQ(skip->GetState(), CSkipButton::kRecharged) << "the ready animation plays once";
    EXPECT_TRUE(Shown(*skip->GetStateClips().at(0)));
    EXPECT_FALSE(Shown(*skip->GetStateClips().at(2)));
    // Two more seconds show that the return to kRecharged neither raises the ready event again nor
    // starts another recharge.
    for (int i = 0; i < 20; ++i)
        Frame(100);
    EXPECT_EQ(m_Ready, 1);
    EXPECT_EQ(skip->GetState(), CSkipButton::kRecharged);

    // With "debug" every level recharges in a second.
    SetDebug(1);
    // The button was loaded under debug 0, so the level must be looked up after loading. Without
    // it these two difficulties would take 30 s and 90 s.
    for (const int level : {1, 3})
    {
        skip->SetRechargeDifficulty(level);
        skip->Reset();
        EXPECT_EQ(RunToReady(5000), 1000) << "level " << level;
    }
}

TEST_F(SkipButtonTest, TheRechargeKeepsItsShareAndStandsStillUnderTheMenu)
{
    const auto skip = Load();
    // Level 3 halfway through 30 s: the other half of 90 s is left.
    skip->SetRechargeDifficulty(1);
    skip->Reset();
    for (int i = 0; i < 150; ++i)
        Frame(100);
    // At this point 15 s of 30 s are done, a share of one half. The share is kept and not the
    // seconds: half of 90 s leaves 45 s. A Reset here would start again from nothing.
    skip->SetRechargeDifficulty(3);
    EXPECT_EQ(RunToReady(60000), 45000);

    // The in-game menu open for 10 s of a 30 s recharge.
    skip->SetRechargeDifficulty(1);
    skip->Reset();
    // The menu is a plain widget that never enters the window; its id, passed along with the
    // events, is what identifies it.
    boost::intrusive_ptr<lk::gui::CBaseWidget> menu(new lk::gui::CWidget(Id("ingame_menu")));
    for (int i = 0; i < 50; ++i)
        Frame(100);
    game::WidgetEvents::Showing().FireWithName(menu, menu->GetId());
    // These 10 s must not count. With 5 s done before the menu opened, 25 s remain after it
    // closes; had the recharge gone on, only 15 s would be left.
    for (int i = 0; i < 100; ++i)
        Frame(100);
    game::WidgetEvents::Closed().FireWithName(menu, menu->GetId());
    EXPECT_EQ(RunToReady(60000), 25000) << "30 s of play in all";
}

TEST_F(SkipButtonTest, ItsClickGoesUpAsTheSkipAndOtherPressesPassUnchanged)
{
    const auto skip = Load();
    // OnEvent is called directly with the sender, so no mouse handling is involved. A press from
    // any child but the click area goes up as it came.
    skip->OnEvent("pressed", skip->FindChild(Id("other"), true).get());
    EXPECT_EQ(Count("event pressed from other"), 1u);
    EXPECT_EQ(m_Applied, 0);

    skip->OnEvent("pressed", skip->GetClickArea());
    EXPECT_TRUE(skip->GetClickArea()->IsDisabled());
    EXPECT_EQ(Count("event on_skip_button_pressed from skip"), 1u);
    EXPECT_EQ(Count("event pressed from click_area"), 0u) << "the press goes no further";
    EXPECT_EQ(m_Applied, 1);
    EXPECT_EQ(skip->GetState(), CSkipButton::kRecharged) << "the state stays; the area waits for the next minigame";
    // Time alone does not enable the area again. In the first test that happened on reaching
    // kReady, at the end of a recharge started by Reset.
    for (int i = 0; i < 20; ++i)
        Frame(100);
    EXPECT_TRUE(skip->GetClickArea()->IsDisabled());
}

TEST_F(SkipButtonTest, MissingClipsLeaveItInertAndAMissingAreaIsSkipped)
{
    // One clip missing out of three empties the whole list. Difficulty, Reset and pause then
    // change nothing, and the area stays enabled.
    const auto inert = Load(SkipXml("skip_normal_finish"));
    EXPECT_TRUE(inert->GetStateClips().empty());
    inert->SetRechargeDifficulty(2);
    inert->Reset();
    inert->SetPaused(true);
    EXPECT_EQ(inert->GetState(), CSkipButton::kRecharged);
    EXPECT_FALSE(inert->GetClickArea()->IsDisabled());
    static_cast<void>(m_Window->RemoveChild(inert.get()));

    // The area is optional, unlike the clips: without it the recharge still runs to the ready
    // event and state.
    const auto blind = Load(SkipXml("click_area"));
    EXPECT_EQ(blind->GetClickArea(), nullptr);
    SetDebug(1);
    blind->SetRechargeDifficulty(1);
    blind->Reset();
    EXPECT_EQ(RunToReady(5000), 1000);
    EXPECT_EQ(blind->GetState(), CSkipButton::kReady);
}

TEST_F(SkipButtonTest, TheDescriptionComesAtOnceWithItsText)
{
    game::RegisterMinigameDescriptionWidgetType();
    for (const bool withLabel : {true, false})
    {
        const std::string label = withLabel ? R"(<label_widget id="minigame_description_text" width="300"
            height="40"/>)"
                                            : "";
        lk::test::TemplateDocs docs(R"(<minigame_description_widget id="description" width="300" height="100"
            hidden_y="-100" action_time="500">)" +
                                        label + "</minigame_description_widget>",
                                    "<T/>");
        boost::intrusive_ptr<game::CMinigameDescriptionWidget> description(new game::CMinigameDescriptionWidget());
        ASSERT_TRUE(description->LoadFromTemplate(docs.Element(), &docs.context));
        m_Window->AddChild(description);
        // Shown at once and then sent out with animation, the widget is 100 ms into its 500 ms
        // slide when the text arrives, so ShowText has to cut a running slide short.
        description->SlideIn(true);
        description->SlideOut(false);
        Frame(100);
        ASSERT_EQ(description->GetState(), game::CSlideWidget::kSlidingOut);
        int shown = 0;
        game::Listener listener;
        // The listener is attached after the first SlideIn, so the count covers ShowText alone. It
        // lives inside the loop, and each round starts afresh.
        listener.On(game::SlideShownEvent().Get(Id("description")), [&shown](game::CSlideWidget*) { ++shown; });
        description->ShowText(u"$1150");
        EXPECT_EQ(description->GetState(), game::CSlideWidget::kShown) << withLabel;
        EXPECT_EQ(description->GetPosition().y, description->GetShownPosition().y);
        EXPECT_EQ(shown, 1);
        if (const auto text = description->FindChildAs<lk::gui::CLabelWidget>(Id("minigame_description_text"), true))
        {
            EXPECT_EQ(text->GetText(), u"$1150");
            // The template sets no scale mode, so this one comes from the widget's own code. In
            // the round without a label the lookup gives null and both checks are skipped.
            EXPECT_EQ(text->GetAutoScaleMode(), lk::gui::CLabelWidget::kAutoScaleMinor);
        }
        static_cast<void>(m_Window->RemoveChild(description.get()));
    }
}
} // namespace
