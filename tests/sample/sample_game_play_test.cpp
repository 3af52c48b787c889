// The sample played as a player plays it, on the offscreen driver: the intro leads to the main menu, Play shows the
// game window over scene_a, the door's click opens it (the key goes) and the game is saved; the player walks to
// scene_b and opens the chest's miniscene, then quits. Started again, Play brings the game back as it was left:
// scene_b with the miniscene open over it, and the door of scene_a open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/app/game_window.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sample_folder_fixture.h"
#include "sample_game_play.h"
#include "sample_scripted_app.h"

namespace
{
using lk::test::IntoPlay;
using lk::test::MainAs;
using lk::test::ScenePoint;
using Step = lk::test::CScriptedApplication::Step;

// Resources are created after the base SetUp has made the sample's folder current, and the manager
// is destroyed before the base teardown runs.
class SampleGamePlayTest : public lk::test::SampleFolderTest
{
protected:
    void SetUp() override
    {
        SampleFolderTest::SetUp();
        lk::res::CResourceManager::CreateInstance();
        lk::res::CStringsFactory::CreateInstance();
    }
    void TearDown() override
    {
        lk::res::CResourceManager::DestroyInstance();
        SampleFolderTest::TearDown();
    }
};

// Tells whether the door was opened by the kHidden flag of scene_a's key, which the door's
// commands set. A level without that key gives false, so it counts as a door still closed.
bool KeyHidden(const qe::CLevel& level)
{
    const qe::CSceneObject* key = level.FindObjectByPath("scene_a/key");
    return key && (key->GetFlags() & qe::CSceneObject::kHidden) != 0;
}
} // namespace

// Two runs of the application, one after the other. Each has its own block, so the first is
// destroyed before the second is made, and the second has to get its level state from the save.
TEST_F(SampleGamePlayTest, TheDoorOpenedBeforeQuittingIsOpenAfterARestart)
{
    // Set by a step of the first run and declared outside its block, as it is checked after that
    // application is gone.
    bool doorOpened = false;
    {
        lk::test::CScriptedApplication app;
        app.m_Script = IntoPlay();
        // A step returns true once it is done; returning false makes the script wait and ask it
        // again.
        const std::vector<Step> play = {
            [&](lk::test::CScriptedApplication& a) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                EXPECT_EQ(game->GetQuestView()->GetCurrentScene()->GetId(), qe::LevelText("scene_a"));
                EXPECT_FALSE(KeyHidden(*game->GetCurrentLevel()));
                // The point lies on the door, given in scene coordinates; ScenePoint turns it into
                // a window point.
                a.Click(ScenePoint(a, *game->GetQuestView(), 150.0f, 200.0f));
                return true;
            },
            [&](lk::test::CScriptedApplication&) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                // The key is hidden before the door's commands have ended, and the exit takes no
                // click while they run, so the step also waits until the game is not busy.
                doorOpened = KeyHidden(*game->GetCurrentLevel()) && !game->IsBusy();
                return doorOpened;
            },
            [&](lk::test::CScriptedApplication& a) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                a.Click(ScenePoint(a, *game->GetQuestView(), 1250.0f, 400.0f));
                return true;
            },
            [&](lk::test::CScriptedApplication& a) {
                game::CQuestView* view = game::CGameWindow::GetInstance()->GetQuestView();
                if (view->GetCurrentScene()->GetId() != qe::LevelText("scene_b") ||
                    game::CGameWindow::GetInstance()->IsBusy())
                    return false;
                a.Click(ScenePoint(a, *view, 600.0f, 500.0f));
                return true;
            },
            [&](lk::test::CScriptedApplication& a) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                if (game->GetQuestView()->GetMiniscenes().size() != 1 || game->IsBusy())
                    return false;
                // A position set by hand, so that the second run can tell a restored miniscene
                // from one opened at its usual place.
                game->GetQuestView()->GetMiniscenes().front()->m_Position = {100.0f, 60.0f};
                // Quitting in play saves the game at once.
                a.Quit();
                return true;
            },
        };
        app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
        ASSERT_TRUE(app.PlayOnPage(u"The game's first window"));
        // A run that ends early leaves m_Next short of the script's size, and the checks in the
        // steps left over would be skipped silently.
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    // Without an opened door the second run would have nothing to prove, so the test stops here.
    ASSERT_TRUE(doorOpened);
    // The game window went with its application; the next run must build its own.
    EXPECT_EQ(game::CGameWindow::GetInstance(), nullptr);
    {
        lk::test::CScriptedApplication app;
        app.m_Script = IntoPlay();
        app.m_Script.push_back([](lk::test::CScriptedApplication&) {
            game::CGameWindow* game = game::CGameWindow::GetInstance();
            game::CQuestView* view = game->GetQuestView();
            // The main scene view still holds scene_b while the miniscene lies over it;
            // GetCurrentScene below gives the miniscene instead.
            EXPECT_EQ(view->GetMainSceneView().GetScene()->GetId(), qe::LevelText("scene_b"));
            EXPECT_EQ(view->GetMiniscenes().size(), 1u);
            // A failed EXPECT does not stop the step, so front() needs this guard against an empty
            // list.
            if (!view->GetMiniscenes().empty())
            {
                EXPECT_EQ(view->GetCurrentScene()->GetId(), qe::LevelText("mini_chest"));
                EXPECT_EQ(view->GetMiniscenes().front()->m_Position.x, 100.0f);
                EXPECT_EQ(view->GetMiniscenes().front()->m_Position.y, 60.0f);
            }
            EXPECT_TRUE(KeyHidden(*game->GetCurrentLevel())) << "the door stays open";
            return true;
        });
        ASSERT_TRUE(app.PlayOnPage(u"The game's first window"));
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
}
