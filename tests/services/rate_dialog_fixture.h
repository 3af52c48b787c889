/*
 * Builds, before each test, an application whose main window can show the rating dialog, and puts
 * a spy in the place of the registry's rating tool. A test makes the command with RateApp, which
 * may leave the dialog as the modal window of m_Main; Dialog finds it there, Press presses one of
 * its buttons, and Run lets frames pass so that fades and closings take effect. The registry owns
 * the spy and m_Rating only points to it, so it may be used from the end of SetUp until the
 * services are unregistered.
 */
#pragma once
// The rating dialog as the services' tests meet it: the application tests' recording shell with a main window, the
// dialog's templates (its "rate_button", "support_button" and close button), the description's store flags, the
// platform's services registered and a rating tool that counts what it is told.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_fakes.h"
#include "core/system/game_description.h"
#include "game/app/game_window_fixture.h"
#include "game/base/command_record.h"
#include "game/base/store_version.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/layout.h"
#include "gui/widget_manager.h"
#include "qe/scripts/command_factory.h"
#include "services/rate_prompt.h"
#include "services/registration.h"
#include "services/service_registry.h"
#include "services/service_tools.h"

namespace services::test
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
        // The strings are copied, so the texts can be compared after the caller's buffers have
        // gone. A later call replaces them all.
        m_Texts = {title, message, rate, support, later};
    }
    void OnRate() override { ++m_Rates; }
    bool IsPromptHandled() override
    {
        // Counted whatever the answer, so a test can tell "not asked" from "asked and declined".
        ++m_Asked;
        return m_Handles;
    }

    std::vector<std::string> m_Texts;
    int m_Rates = 0;
    int m_Asked = 0;
    bool m_Handles = false;
};

// "other" is there to occupy the modal place before the dialog. The fades make a closing last
// several frames, so tests can look at the state in between.
inline constexpr const char* kRateDialogTemplates = R"(<window id="main" width="1366" height="768"/>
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
        // The templates come before the main window, which is built from "main".
        LoadTemplates(kRateDialogTemplates);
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
        // The spy is destroyed with the services, so m_Rating dangles from here on.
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
        // The attributes go in as they are, so callers pass whole ones such as win_version="true".
        // The file is written and closed before the description and the store version are dropped;
        // their next use then sees the new flags.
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
        // Null when there is no modal window, or when it is another one. The pointer is borrowed
        // from the main window and should be fetched again after frames have run.
        auto* dialog = dynamic_cast<CBaseGameWindow*>(m_Main->GetModalWindow().get());
        return dialog && dialog->GetId() == lk::String<char, 88>("rate_dialog") ? dialog : nullptr;
    }
    static void Press(const lk::gui::CBaseWidget& window, const char* id)
    {
        auto button = window.FindChildAs<lk::gui::CButtonWidget>(lk::String<char, 88>(id), true);
        // A failed assertion leaves only this function; the calling test goes on.
        ASSERT_NE(button, nullptr) << id;
        button->OnPressed();
    }
    void Run(int frames) { Frames(*m_Main, frames); }

    // Declared before m_App, which holds its address, and so destroyed after it.
    std::vector<std::string> m_Journal;
    std::unique_ptr<lk::test::CTestApplication> m_App;
    boost::intrusive_ptr<CBaseGameWindow> m_Main;
    CSpyRating* m_Rating = nullptr;
};
} // namespace services::test
