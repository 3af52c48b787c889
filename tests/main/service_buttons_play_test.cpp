// The sample's service buttons played with clicks: the main menu shows no more-games button (no cross-promotion
// service here); at the story's end the rating prompt's link button ("rate_button") and e-mail button
// ("support_button") each close it, the link reaching only the service registry and the mail nothing, and the
// analytics tool hears the levels and the prompt.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/base/service_registry.h"
#include "game/frontend/main_menu_window.h"
#include "game/scene/quest_view.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "services/service_registry.h"
#include "services/service_tools.h"
#include "services/spy_analytics.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::MainAs;
using Step = CScriptedGame::Step;

using services::test::CSpyAnalytics;
using Texts = services::test::Reports;

// The platform's registry, keeping the links it is handed and what its analytics tool hears.
class CSpyRegistry : public services::CServiceRegistry
{
public:
    CSpyRegistry(const std::string& name, const std::string& path, Texts* links, Texts* heard)
        : CServiceRegistry(name, path), m_Links(links)
    {
        Register<services::CFlurry>(std::make_unique<CSpyAnalytics>(heard));
    }
    void OpenUrl(const char* url) override
    {
        CServiceRegistry::OpenUrl(url);
        m_Links->push_back(url);
    }

private:
    Texts* m_Links;
};

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

class ServiceButtonsPlayTest : public lk::test::SampleGameTest
{
protected:
    void SetUp() override
    {
        SampleGameTest::SetUp();
        game::SetServiceRegistryMaker([this](const std::string& name, const std::string& path) {
            m_RegistryMade = true;
            return std::make_unique<CSpyRegistry>(name, path, &m_Links, &m_Heard);
        });
    }

    // From the intro to the finale's rating prompt, the prompt answered by a click on the button, and on to the
    // credits; the main menu is looked at on the way in.
    void PlayToThePromptAndClick(const char* button)
    {
        lk::test::PrepareAsTheEntry();
        CScriptedGame app;
        app.m_FrameLimit = 900;
        app.m_Script = lk::test::IntoPlay();
        bool menuSeen = false;
        const Step lookAtMenu = [this, &menuSeen](CScriptedGame& a) {
            game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
            if (!menu || !lk::test::Standing(menu))
                return false;
            // Only the menu's more-games button has asked for the services by now: it was there, and went.
            EXPECT_TRUE(m_RegistryMade);
            EXPECT_EQ(menu->FindChild(lk::String<char, 88>("more_games_button"), true), nullptr);
            EXPECT_NE(menu->FindChild(lk::String<char, 88>("play_button"), true), nullptr);
            menuSeen = true;
            return true;
        };
        app.m_Script.insert(app.m_Script.begin() + 1, lookAtMenu);
        const std::vector<Step> finale = lk::test::ToTheFinale();
        app.m_Script.insert(app.m_Script.end(), finale.begin(), finale.end());
        const std::vector<Step> play = {
            [](CScriptedGame& a) {
                game::CQuestView* view = Game() ? Game()->GetQuestView() : nullptr;
                const qe::CScene* scene = view ? view->GetCurrentScene() : nullptr;
                if (Game()->IsBusy() || !scene || scene->GetId() != qe::LevelText("hall") || view->IsInputLocked())
                    return false;
                a.Click(lk::test::ScenePoint(a, *view, 683.0f, 300.0f));
                return true;
            },
            lk::test::AnswerRatePrompt(button),
            [](CScriptedGame& a) {
                game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
                if (!menu || !menu->GetModalWindow())
                    return false;
                EXPECT_STREQ(menu->GetModalWindow()->GetId().c_str(), "credits_window");
                return true;
            },
        };
        app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
        EXPECT_TRUE(menuSeen);
    }

    Texts m_Links;
    Texts m_Heard;
    bool m_RegistryMade = false;
};
} // namespace

TEST_F(ServiceButtonsPlayTest, TheLinkButtonClosesThePromptAndHandsTheSitesLinkToTheRegistryOnly)
{
    PlayToThePromptAndClick("rate_button");
    EXPECT_EQ(m_Links, (Texts{"https://example.org/lantern-keep"}));
    EXPECT_EQ(m_Heard, (Texts{"started 'o'", "completed 'o'", "started 'e'", "rate button", "rate dialog closed",
                              "completed 'e'"}));
}

TEST_F(ServiceButtonsPlayTest, TheEmailButtonClosesThePromptAndOpensNothing)
{
    PlayToThePromptAndClick("support_button");
    EXPECT_TRUE(m_Links.empty());
    EXPECT_EQ(m_Heard, (Texts{"started 'o'", "completed 'o'", "started 'e'", "support button", "rate dialog closed",
                              "completed 'e'"}));
}
