// The analytics hooks: level starts and completions reported by the last character of the level's id, the
// more-games event, the rating dialog's buttons and its closing (once, whatever closes it, unless the rating tool
// handled the prompt); subscribed once however often the services register.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_data.h"
#include "core/fs/temp_tree.h"
#include "game/app/level_events.h"
#include "game/frontend/frontend_events.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/level_reader.h"
#include "rate_dialog_fixture.h"
#include "services/analytics_hooks.h"
#include "services/registration.h"
#include "services/service_registry.h"
#include "services/service_tools.h"
#include "spy_analytics.h"

namespace
{
using services::test::CSpyAnalytics;
using services::test::Reports;

// The spy goes in under services::CFlurry, not under its own type, because tools are kept by class
// and the hooks' reports must land in it. The services have to be registered first, or the
// assertion stops here on a null registry. The log is held by pointer, so it must outlive the
// tool.
void InstallSpy(Reports* log)
{
    services::CServiceRegistry* registry = services::GetServiceRegistry();
    ASSERT_NE(registry, nullptr);
    registry->Register<services::CFlurry>(std::make_unique<CSpyAnalytics>(log));
}

// A level of one empty scene, compiled and loaded; the data outlives it.
class CLoadedLevel
{
public:
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the folder is compiled. The id is pasted into the XML unescaped and
    // must not hold quotes or markup.
    explicit CLoadedLevel(const std::string& id)
    {
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::ofstream(m_Dir / "level.xml")
            << declaration << "<level id=\"" << id << "\"><scenes><scene id=\"s\"/></scenes></level>";
        std::ofstream(m_Dir / "s.xml") << declaration << "<scene id=\"s\"><objects/></scene>";
        qe::CLevelCompiler compiler;
        EXPECT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(m_Dir.Path()), m_Data), 0u)
            << compiler.GetError();
        EXPECT_TRUE(m_Level.Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
    }
    ~CLoadedLevel() { lk::fs::ReleaseFileData(&m_Data); }
    qe::CLevel* Get() { return &m_Level; }

private:
    lk::test::TempDir m_Dir;
    lk::fs::FileData m_Data;
    qe::CLevel m_Level;
};

class AnalyticsHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        services::RegisterServices();
        InstallSpy(&m_Log);
    }
    // Unregisters while m_Log still exists, since the spy holds a pointer to it.
    void TearDown() override { services::UnregisterServices(); }

    Reports m_Log;
};

// The base class registers the services in its own SetUp and unregisters them in its TearDown, so
// the spy can only be installed after the base SetUp has run.
class AnalyticsRateDialogTest : public services::test::RatePromptTest
{
protected:
    void SetUp() override
    {
        RatePromptTest::SetUp();
        InstallSpy(&m_Log);
    }

    Reports m_Log;
};
} // namespace

TEST_F(AnalyticsHooksTest, LevelsAreReportedByTheLastCharacterOfTheirIdOnceEach)
{
    // Registered again, the hooks are still there once.
    services::RegisterServices();
    // Installed anew so that the reports reach m_Log whether or not the second registration made
    // new tools.
    InstallSpy(&m_Log);
    CLoadedLevel first("level1");
    CLoadedLevel twelfth("chapter12");
    // Never loaded, so it has no id: its start is reported with an empty character, as the null
    // level's completion is below.
    qe::CLevel unnamed;
    game::FireLevelEvent(game::LevelStartedEvent(), first.Get());
    game::FireLevelEvent(game::LevelStartedEvent(), twelfth.Get());
    game::FireLevelEvent(game::LevelCompletedEvent(), twelfth.Get());
    game::FireLevelEvent(game::LevelStartedEvent(), &unnamed);
    game::FireLevelEvent(game::LevelCompletedEvent(), nullptr);
    // One character, not the number: "chapter12" gives '2', not '12'. A hook subscribed twice
    // would double each entry.
    EXPECT_EQ(m_Log, (Reports{"started '1'", "started '2'", "completed '2'", "started ''", "completed ''"}));
}

TEST_F(AnalyticsHooksTest, TheMoreGamesEventIsReportedWithoutItsText)
{
    for (const char* text : {"more_games_button", ""})
        game::kMoreGamesShownPath.Get().Fire(text);
    EXPECT_EQ(m_Log, (Reports{"more games", "more games"}));
    // Without the services nothing is reported.
    services::UnregisterServices();
    // TearDown unregisters once more after this, so a repeated unregistration has to be harmless.
    game::kMoreGamesShownPath.Get().Fire("more_games_button");
    EXPECT_EQ(m_Log.size(), 2u);
}

TEST_F(AnalyticsRateDialogTest, TheDialogClosedByAnyOfItsButtonsIsReportedOnceWithTheButton)
{
    // The button's own report comes before the closing one, and the close button has none of its
    // own.
    const struct
    {
        const char* m_Button;
        Reports m_Reports;
    } cases[] = {
        {"rate_button", {"rate button", "rate dialog closed"}},
        {"support_button", {"support button", "rate dialog closed"}},
        {"close_button", {"rate dialog closed"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.m_Button);
        // All cases share one fixture, so the reports of the previous button are dropped first.
        m_Log.clear();
        const services::test::CommandPtr command = RateApp();
        ASSERT_NE(Dialog(), nullptr);
        Run(10);
        Press(*Dialog(), each.m_Button);
        Run(10);
        ASSERT_TRUE(command->IsComplete());
        EXPECT_EQ(m_Log, each.m_Reports);
    }
}

TEST_F(AnalyticsRateDialogTest, APromptTheRatingToolHandledIsNotReportedClosed)
{
    // Shown directly rather than by "rate_app", which would complete without any dialog once the
    // tool handles the prompt.
    const boost::intrusive_ptr<services::test::CBaseGameWindow> dialog(
        new services::test::CBaseGameWindow("rate_dialog"));
    m_Main->ShowModal(dialog);
    Run(10);
    // Set only after the dialog is up, so the flag is in force when it closes.
    m_Rating->m_Handles = true;
    static_cast<void>(dialog->Close());
    Run(10);
    // Shows that the dialog really closed; otherwise an empty log would prove nothing.
    EXPECT_EQ(m_Main->GetModalWindow(), nullptr);
    EXPECT_TRUE(m_Log.empty());
}
