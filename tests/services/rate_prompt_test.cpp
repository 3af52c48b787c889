// The rating prompt: "rate_app" skipped on the store versions 9 and 7, taken over by a rating tool that handles it, or
// completed at once without its template or a main window; otherwise "rate_dialog" shown over the main window (or
// queued behind its modal window) until it has closed, by "rate_button", "support_button" or its close button; a
// command dropped before that is never reached; and the run-long hooks that tell the rating tool.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/text.h"
#include "game/frontend/frontend_events.h"
#include "rate_dialog_fixture.h"
#include "res/strings_factory.h"

namespace
{
using services::test::CBaseGameWindow;
using services::test::CommandPtr;
using services::test::RatePromptTest;

// Texts "t<id>".
class CNumberedStrings : public lk::res::IExtStringsSource
{
public:
    const char16_t* GetString(int32_t id) override
    {
        // The id 2097 gives "t2097". A list never moves its elements, whereas a growing vector
        // would move the short strings stored inside them and leave pointers handed out earlier
        // dangling.
        m_Kept.push_back(u"t" + lk::Utf8ToWide(std::to_string(id)));
        return m_Kept.back().c_str();
    }
    // Each text stays where it is while the source lives.
    std::list<std::u16string> m_Kept;
};
} // namespace

TEST_F(RatePromptTest, TheStoreVersionsNineAndSevenSkipThePromptAndEveryOtherShowsIt)
{
    // The last row shows that "yes" does not count as a set flag: the prompt appears as it does
    // without flags, while the same flag with "true" skips it.
    const struct
    {
        const char* m_Flags;
        bool m_Shows;
    } cases[] = {
        {"", true},
        {R"(win_version="true")", false},
        {R"(mac_version="true")", false},
        {R"(winstore_version="true")", true},
        {R"(macstore_version="true")", true},
        // A lower flag decides.
        {R"(win_version="true" gplay_version="true")", true},
        {R"(win_version="yes")", true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_Flags);
        // Has to precede RateApp, since the store version is looked up while the command is being
        // made.
        SetStoreFlags(each.m_Flags);
        m_Rating->m_Asked = 0;
        const CommandPtr command = RateApp();
        // No frame has run yet, so a skipped prompt must be complete as soon as the command
        // exists.
        EXPECT_EQ(command->IsComplete(), !each.m_Shows);
        EXPECT_EQ(Dialog() != nullptr, each.m_Shows);
        EXPECT_EQ(m_Rating->m_Asked, each.m_Shows ? 1 : 0) << "the tool is asked only off stores 9 and 7";
        if (!each.m_Shows)
            continue;
        Run(10);
        EXPECT_FALSE(command->IsComplete()) << "waits while the dialog shows";
        // Closed directly, without any button: the command follows the closing itself and not a
        // press.
        static_cast<void>(Dialog()->Close());
        Run(10);
        EXPECT_TRUE(command->IsComplete());
        EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
    }
}

TEST_F(RatePromptTest, EitherButtonOrTheCloseButtonClosesTheDialogAndCompletesTheCommand)
{
    // The support button tells the tool once as well; only the close button leaves the count at 0.
    const struct
    {
        const char* m_Button;
        int m_Rates;
    } cases[] = {{"rate_button", 1}, {"support_button", 1}, {"close_button", 0}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_Button);
        m_Rating->m_Rates = 0;
        const CommandPtr command = RateApp();
        ASSERT_NE(Dialog(), nullptr);
        Run(10);
        Press(*Dialog(), each.m_Button);
        // Checked before any frame runs, so the tool has to be told during the press and not when
        // the dialog has gone.
        EXPECT_EQ(m_Rating->m_Rates, each.m_Rates);
        // A closing dialog stays the modal window until its effect ends, so it can still be found
        // here.
        EXPECT_TRUE(Dialog()->IsClosing());
        EXPECT_FALSE(command->IsComplete()) << "not before the close effect has ended";
        Run(10);
        EXPECT_TRUE(command->IsComplete());
        EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
    }
}

TEST_F(RatePromptTest, ARateButtonPressedWithNoDialogOnlyTellsTheToolOnce)
{
    // Made twice, the hooks are still there once.
    rate::RegisterHooks();
    // A button outside any dialog that merely bears the id: the hook goes by the id, so the tool
    // is told all the same.
    const boost::intrusive_ptr<game::CLayoutButtonWidget> button(new game::CLayoutButtonWidget());
    button->SetId(lk::String<char, 88>("rate_button"));
    m_Main->AddChild(button);
    button->OnPressed();
    // A hook subscribed twice would give 2.
    EXPECT_EQ(m_Rating->m_Rates, 1);
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
    Run(5);
    // The main window is the button's parent here, and the hook must not close it in the dialog's
    // stead.
    EXPECT_FALSE(m_Main->IsClosing());
}

TEST_F(RatePromptTest, BehindAnotherModalWindowTheDialogWaitsItsTurn)
{
    const boost::intrusive_ptr<CBaseGameWindow> other(new CBaseGameWindow("other"));
    m_Main->ShowModal(other);
    const CommandPtr command = RateApp();
    EXPECT_EQ(m_Main->GetModalWindow(), other);
    // The queue counts the windows that wait, not the one being shown.
    ASSERT_EQ(m_Main->GetWindowQueue().size(), 1u);
    Run(10);
    EXPECT_FALSE(command->IsComplete());
    static_cast<void>(other->Close());
    // Enough frames for "other" to fade out and for the dialog to take its place.
    Run(10);
    ASSERT_NE(Dialog(), nullptr) << "shown once the other closed";
    EXPECT_FALSE(command->IsComplete());
    Run(10);
    Press(*Dialog(), "rate_button");
    Run(10);
    EXPECT_TRUE(command->IsComplete());
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
}

TEST_F(RatePromptTest, ACommandDroppedBeforeTheDialogClosesIsNeverReached)
{
    CommandPtr command = RateApp();
    ASSERT_NE(Dialog(), nullptr);
    Run(5);
    // The test gives up its hold while the dialog is still open, so the press and the closing
    // below have to run to their end without the command.
    command.reset();
    Press(*Dialog(), "support_button");
    Run(10);
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
}

TEST_F(RatePromptTest, ARatingToolThatHandlesItNoTemplateOrNoApplicationCompletesAtOnce)
{
    m_Rating->m_Handles = true;
    EXPECT_TRUE(RateApp()->IsComplete());
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
    // Put back, so that the next completion comes from the missing template and not from the tool.
    m_Rating->m_Handles = false;

    // Making the factory anew forgets the templates loaded by SetUp; only "main" is loaded again,
    // without the dialog.
    lk::res::CGuiFactory::DestroyInstance();
    lk::res::CGuiFactory::CreateInstance();
    LoadTemplates(R"(<window id="main" width="1366" height="768"/>)");
    EXPECT_TRUE(RateApp()->IsComplete()) << "no \"rate_dialog\"";
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);

    // TearDown resets m_App again, which does nothing on an empty pointer.
    m_App.reset();
    EXPECT_TRUE(RateApp()->IsComplete()) << "no main window";
}

TEST_F(RatePromptTest, TheShownHookGivesTheToolThePromptsFiveTextsInOrder)
{
    // The fixture makes no strings factory, so this test creates its own and destroys it at the
    // end.
    lk::res::CStringsFactory::CreateInstance();
    lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::make_shared<CNumberedStrings>());
    game::kRateShownPath.Get().Fire();
    // Five consecutive ids, in the order title, message, rate, support, later.
    EXPECT_EQ(m_Rating->m_Texts, (std::vector<std::string>{"t2097", "t2098", "t2099", "t2100", "t2101"}));
    lk::res::CStringsFactory::DestroyInstance();
    // Showing the prompt does not count as a rating.
    EXPECT_EQ(m_Rating->m_Rates, 0);
}
