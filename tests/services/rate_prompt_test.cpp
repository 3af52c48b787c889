// The rating prompt: "rate_app" skipped on the store versions 9 and 7, taken over by a rating tool that handles it, or
// completed at once without its template or a main window; otherwise "rate_dialog" shown over the main window (or
// queued behind its modal window) until it has closed, by "rate_button", "support_button" or its close button; a
// command dropped before that is never reached; and the run-long hooks that tell the rating tool.
#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_fakes.h"
#include "core/misc/text.h"
#include "core/system/game_description.h"
#include "game/app/game_window_fixture.h"
#include "game/base/command_record.h"
#include "game/base/store_version.h"
#include "game/frontend/frontend_events.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/layout.h"
#include "gui/widget_manager.h"
#include "qe/scripts/command_factory.h"
#include "res/strings_factory.h"
#include "services/rate_prompt.h"
#include "services/registration.h"
#include "services/service_registry.h"
#include "services/service_tools.h"

namespace
{
using game::CBaseGameWindow;
using qe::scripts::CommandPtr;

// The rating tool as the registry holds it, counting what the prompt tells it.
class CSpyRating : public services::CRateMyApp
{
public:
    void ShowRatePrompt(const char* title, const char* message, const char* rate, const char* support,
                        const char* later) override
    {
        m_Texts = {title, message, rate, support, later};
    }
    void OnRate() override { ++m_Rates; }
    bool IsPromptHandled() override
    {
        ++m_Asked;
        return m_Handles;
    }

    std::vector<std::string> m_Texts;
    int m_Rates = 0;
    int m_Asked = 0;
    bool m_Handles = false;
};

// Texts "t<id>".
class CNumberedStrings : public lk::res::IExtStringsSource
{
public:
    const char16_t* GetString(int32_t id) override
    {
        m_Kept.push_back(u"t" + lk::Utf8ToWide(std::to_string(id)));
        return m_Kept.back().c_str();
    }
    // Each text stays where it is while the source lives.
    std::list<std::u16string> m_Kept;
};

constexpr const char* kTemplates = R"(<window id="main" width="1366" height="768"/>
    <window id="other" width="300" height="200" fade_in="200" fade_out="200"/>
    <window id="rate_dialog" width="600" height="300" fade_in="300" fade_out="300">
        <layout_button_widget id="rate_button" width="200" height="60"/>
        <layout_button_widget id="support_button" width="200" height="60"/>
        <close_button id="close_button" width="200" height="60"/>
    </window>)";

class RatePromptTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        LoadTemplates(kTemplates);
        SetStoreFlags("");
        m_App = std::make_unique<lk::test::CTestApplication>(&m_Journal);
        m_Main = new CBaseGameWindow("main");
        m_App->SetMainWindow(m_Main);
        m_App->m_WidgetManager->Update();
        ASSERT_EQ(m_App->GetMainWindow(), m_Main);
        services::RegisterServices();
        auto spy = std::make_unique<CSpyRating>();
        m_Rating = spy.get();
        services::GetServiceRegistry()->Register<services::CRateMyApp>(std::move(spy));
    }
    void TearDown() override
    {
        services::UnregisterServices();
        qe::scripts::ResetCommandFactory();
        m_Main.reset();
        m_App.reset();
        lk::core::DestroyGameDescription();
        game::ResetStoreVersion();
        GameWindowTest::TearDown();
    }
    // The description's store flags, in the "game.xml" of the test's folder.
    void SetStoreFlags(const std::string& attributes)
    {
        std::ofstream(m_Dir / "game.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings debug=\"0\" "
                                             "product=\"test\" "
                                          << attributes << "/>";
        lk::core::DestroyGameDescription();
        game::ResetStoreVersion();
    }
    // "rate_app" as a script block makes it.
    static CommandPtr RateApp()
    {
        const std::vector<uint8_t> record = lk::test::CommandRecord("rate_app", {});
        CommandPtr command =
            qe::scripts::GetCommandFactory()->Create(qe::CCommandView(record.data()), nullptr, nullptr);
        EXPECT_NE(dynamic_cast<rate::CCommand*>(command.get()), nullptr);
        return command;
    }
    CBaseGameWindow* Dialog() const
    {
        auto* dialog = dynamic_cast<CBaseGameWindow*>(m_Main->GetModalWindow().get());
        return dialog && dialog->GetId() == lk::String<char, 88>("rate_dialog") ? dialog : nullptr;
    }
    static void Press(const lk::gui::CBaseWidget& window, const char* id)
    {
        auto button = window.FindChildAs<lk::gui::CButtonWidget>(lk::String<char, 88>(id), true);
        ASSERT_NE(button, nullptr) << id;
        button->OnPressed();
    }
    void Run(int frames) { Frames(*m_Main, frames); }

    std::vector<std::string> m_Journal;
    std::unique_ptr<lk::test::CTestApplication> m_App;
    boost::intrusive_ptr<CBaseGameWindow> m_Main;
    CSpyRating* m_Rating = nullptr;
};
} // namespace

TEST_F(RatePromptTest, TheStoreVersionsNineAndSevenSkipThePromptAndEveryOtherShowsIt)
{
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
        SetStoreFlags(each.m_Flags);
        m_Rating->m_Asked = 0;
        const CommandPtr command = RateApp();
        EXPECT_EQ(command->IsComplete(), !each.m_Shows);
        EXPECT_EQ(Dialog() != nullptr, each.m_Shows);
        EXPECT_EQ(m_Rating->m_Asked, each.m_Shows ? 1 : 0) << "the tool is asked only off stores 9 and 7";
        if (!each.m_Shows)
            continue;
        Run(10);
        EXPECT_FALSE(command->IsComplete()) << "waits while the dialog shows";
        static_cast<void>(Dialog()->Close());
        Run(10);
        EXPECT_TRUE(command->IsComplete());
        EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
    }
}

TEST_F(RatePromptTest, EitherButtonOrTheCloseButtonClosesTheDialogAndCompletesTheCommand)
{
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
        EXPECT_EQ(m_Rating->m_Rates, each.m_Rates);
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
    const boost::intrusive_ptr<game::CLayoutButtonWidget> button(new game::CLayoutButtonWidget());
    button->SetId(lk::String<char, 88>("rate_button"));
    m_Main->AddChild(button);
    button->OnPressed();
    EXPECT_EQ(m_Rating->m_Rates, 1);
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
    Run(5);
    EXPECT_FALSE(m_Main->IsClosing());
}

TEST_F(RatePromptTest, BehindAnotherModalWindowTheDialogWaitsItsTurn)
{
    const boost::intrusive_ptr<CBaseGameWindow> other(new CBaseGameWindow("other"));
    m_Main->ShowModal(other);
    const CommandPtr command = RateApp();
    EXPECT_EQ(m_Main->GetModalWindow(), other);
    ASSERT_EQ(m_Main->GetWindowQueue().size(), 1u);
    Run(10);
    EXPECT_FALSE(command->IsComplete());
    static_cast<void>(other->Close());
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
    m_Rating->m_Handles = false;

    lk::res::CGuiFactory::DestroyInstance();
    lk::res::CGuiFactory::CreateInstance();
    LoadTemplates(R"(<window id="main" width="1366" height="768"/>)");
    EXPECT_TRUE(RateApp()->IsComplete()) << "no \"rate_dialog\"";
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);

    m_App.reset();
    EXPECT_TRUE(RateApp()->IsComplete()) << "no main window";
}

TEST_F(RatePromptTest, TheShownHookGivesTheToolThePromptsFiveTextsInOrder)
{
    lk::res::CStringsFactory::CreateInstance();
    lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::make_shared<CNumberedStrings>());
    game::kRateShownPath.Get().Fire();
    EXPECT_EQ(m_Rating->m_Texts, (std::vector<std::string>{"t2097", "t2098", "t2099", "t2100", "t2101"}));
    lk::res::CStringsFactory::DestroyInstance();
    EXPECT_EQ(m_Rating->m_Rates, 0);
}
