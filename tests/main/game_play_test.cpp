// The game played as a player plays it, on the offscreen driver: the intro leads to the main menu, Play shows the
// game window over scene_a, the door's click opens it (the key goes) and the game is saved; the player walks to
// scene_b and opens the chest's miniscene, then quits. Started again, Play brings the game back as it was left:
// scene_b with the miniscene open over it, and the door of scene_a open. The key taken and the panel pinned come
// back so too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/fs/file_manager.h"
#include "core/fs/temp_tree.h"
#include "game/app/game_window.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/hud/hud.h"
#include "game/hud/inventory.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/slide_widget.h"
#include "gui/cursor_manager.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "res/resource_manager.h"

namespace
{
using lk::test::IntoPlay;
using lk::test::MainAs;
using lk::test::ScenePoint;
using Step = lk::test::CScriptedGame::Step;

// Adds a look at the player's files on disk to the sample's fixture: a test plays a run, then
// finds, damages or misses the save between that run and the next.
class GamePlayTest : public lk::test::SampleGameTest
{
protected:
    // The saves folder of the player files.
    std::filesystem::path Saves() const
    {
        // Has to name the same folder the game saves to under the test's own home; with another
        // path SaveFile would find nothing and return an empty string.
        return std::filesystem::path(m_Dir / "home") / "Lantern Works" / "Lantern Keep" / "saves";
    }
    // The one ".save" file of the folder; empty when there is none.
    std::string SaveFile() const
    {
        // With the error code a folder that cannot be opened gives an empty range instead of an
        // exception, so no folder yet and no save in it both end in the empty string.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Saves(), error))
        {
            // extension() gives only the last suffix: a file "x.save" matches, while its backup
            // "x.save.bp" has the extension ".bp" and is passed over.
            if (entry.path().extension() == ".save")
                return entry.path().string();
        }
        return std::string();
    }
};

// The tests' sign that the door was opened, since opening it uses up the key. The hidden bit is
// tested by mask, as other flags may be set beside it; a level without the key object counts as
// not hidden.
bool KeyHidden(const qe::CLevel& level)
{
    const qe::CSceneObject* key = level.FindObjectByPath("scene_a/key");
    return key && (key->GetFlags() & qe::CSceneObject::kHidden) != 0;
}
} // namespace

// properties/effects.xml gives its presets once the first window has shown.
TEST_F(GamePlayTest, TheSamplesEffectPresetsAreNamedEffectsOnceTheMainMenuHasShown)
{
    lk::test::PrepareAsTheEntry();
    lk::test::CScriptedGame app;
    // Only the first of IntoPlay's steps is taken, the one that presses the splash away, so this
    // script stays in the main menu and Play is not pressed. A step that returns false is asked
    // again; true moves the script on.
    app.m_Script = {
        IntoPlay().front(), [](lk::test::CScriptedGame& a) {
            const game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
            // Its show effect has ended: the first "shown" has been fired.
            const auto shown = [](const lk::gui::EffectPtr& effect) {
                // An effect of another class casts to null and does not count as shown.
                const auto* own = dynamic_cast<const game::CBaseGUIEffect*>(effect.get());
                return own && own->IsDone();
            };
            // The menu is null while the intro is still the main window. none_of is true for an
            // empty list as well, so a menu without effects keeps waiting; one finished effect is
            // enough to go on.
            if (!menu || std::none_of(menu->GetEffects().begin(), menu->GetEffects().end(), shown))
                return false;
            // This pointer holds the effect for the rest of the step; the cast pointer below only
            // borrows it.
            const lk::gui::EffectPtr open = game::CreateNamedEffect("miniscene_open");
            const auto* action = dynamic_cast<const game::CActionEffect*>(open.get());
            // The step returns a bool, and GoogleTest's ASSERT macros work only in functions
            // returning void. Hence the EXPECT, with a null check of its own before the fields are
            // read.
            EXPECT_NE(action, nullptr);
            if (action)
            {
                EXPECT_FLOAT_EQ(action->m_ScaleStart, 0.0f);
                EXPECT_FLOAT_EQ(action->m_Duration, 400.0f);
            }
            EXPECT_NE(dynamic_cast<const game::CActionEffect*>(game::CreateNamedEffect("appear_soft").get()), nullptr);
            EXPECT_NE(dynamic_cast<const game::CShakeEffect*>(game::CreateNamedEffect("shake_small").get()), nullptr);
            a.Quit();
            return true;
        }};
    ASSERT_TRUE(app.Play());
    // m_Next is the script's place: here 2 once both steps are done. A smaller number tells at
    // which step the run stopped.
    EXPECT_EQ(app.m_Next, app.m_Script.size());
}

TEST_F(GamePlayTest, TheDoorOpenedBeforeQuittingIsOpenAfterARestart)
{
    // Declared outside the first run's block, because the steps write to it by reference and it is
    // checked after the application is gone.
    bool doorOpened = false;
    {
        lk::test::PrepareAsTheEntry();
        lk::test::CScriptedGame app;
        app.m_Script = IntoPlay();
        const std::vector<Step> play = {
            [&](lk::test::CScriptedGame& a) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                EXPECT_EQ(game->GetQuestView()->GetCurrentScene()->GetId(), qe::LevelText("scene_a"));
                EXPECT_FALSE(KeyHidden(*game->GetCurrentLevel()));
                // The door's point in scene units; ScenePoint turns it into window pixels, so the
                // click holds at whatever size the view is drawn.
                a.Click(ScenePoint(a, *game->GetQuestView(), 150.0f, 200.0f));
                return true;
            },
            [&](lk::test::CScriptedGame&) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                // Both conditions are needed: the key can be hidden while the scripts started by
                // the click still run, and the next click has to wait for them to end. The flag is
                // written anew at each try.
                doorOpened = KeyHidden(*game->GetCurrentLevel()) && !game->IsBusy();
                return doorOpened;
            },
            [&](lk::test::CScriptedGame& a) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                a.Click(ScenePoint(a, *game->GetQuestView(), 1250.0f, 400.0f));
                return true;
            },
            [&](lk::test::CScriptedGame& a) {
                game::CQuestView* view = game::CGameWindow::GetInstance()->GetQuestView();
                // The walk takes several frames. The chest is clicked only when scene_b is the
                // current scene and nothing is busy any more.
                if (view->GetCurrentScene()->GetId() != qe::LevelText("scene_b") ||
                    game::CGameWindow::GetInstance()->IsBusy())
                    return false;
                a.Click(ScenePoint(a, *view, 600.0f, 500.0f));
                return true;
            },
            [&](lk::test::CScriptedGame& a) {
                game::CGameWindow* game = game::CGameWindow::GetInstance();
                const game::CMinisceneWidget* miniscenes = game->GetQuestView()->GetMinisceneWidget();
                if (!miniscenes || miniscenes->GetSceneCount() != 1 || game->IsBusy())
                    return false;
                // The chest's close-up is entered through the chest.
                EXPECT_NE(miniscenes->GetSceneWidgets().front()->m_EntryPoint.x, 0.0f);
                // Replaces the entry point with a value of the test's own. After the restart 100
                // and 60 can then only have come from the save, not from working the point out
                // again from the chest.
                miniscenes->GetSceneWidgets().front()->m_EntryPoint = {100.0f, 60.0f};
                // Quitting in play saves the game at once.
                a.Quit();
                return true;
            },
        };
        app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    ASSERT_TRUE(doorOpened);
    // No game window outlives the first application, so what the second run shows was read from
    // disk and not left over in memory.
    EXPECT_EQ(game::CGameWindow::GetInstance(), nullptr);
    {
        lk::test::PrepareAsTheEntry();
        lk::test::CScriptedGame app;
        app.m_Script = IntoPlay();
        app.m_Script.push_back([](lk::test::CScriptedGame&) {
            game::CGameWindow* game = game::CGameWindow::GetInstance();
            game::CQuestView* view = game->GetQuestView();
            // The main scene view is asked here because the current scene is the miniscene while
            // one is open, as the check for "mini_chest" below shows.
            EXPECT_EQ(view->GetMainSceneView().GetScene()->GetId(), qe::LevelText("scene_b"));
            const game::CMinisceneWidget* miniscenes = view->GetMinisceneWidget();
            // A missing widget counts as 0 scenes, so it is reported as a failed expectation; the
            // condition after it keeps the details from being read through null.
            EXPECT_EQ(miniscenes ? miniscenes->GetSceneCount() : 0u, 1u);
            if (miniscenes && miniscenes->GetSceneCount() == 1)
            {
                EXPECT_EQ(view->GetCurrentScene()->GetId(), qe::LevelText("mini_chest"));
                EXPECT_EQ(miniscenes->GetSceneWidgets().front()->m_EntryPoint.x, 100.0f);
                EXPECT_EQ(miniscenes->GetSceneWidgets().front()->m_EntryPoint.y, 60.0f);
            }
            EXPECT_TRUE(KeyHidden(*game->GetCurrentLevel())) << "the door stays open";
            return true;
        });
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
}

namespace
{
// Plays into the game, opens the door, waits until the scripts are idle and quits.
void OpenTheDoorAndQuit()
{
    lk::test::PrepareAsTheEntry();
    lk::test::CScriptedGame app;
    app.m_Script = IntoPlay();
    app.m_Script.push_back([](lk::test::CScriptedGame& a) {
        game::CGameWindow* game = game::CGameWindow::GetInstance();
        a.Click(ScenePoint(a, *game->GetQuestView(), 150.0f, 200.0f));
        return true;
    });
    app.m_Script.push_back([](lk::test::CScriptedGame& a) {
        game::CGameWindow* game = game::CGameWindow::GetInstance();
        // Quitting saves the game, so the quit waits until the key is gone and the scripts are
        // idle; the save then holds the door fully opened.
        if (!KeyHidden(*game->GetCurrentLevel()) || game->IsBusy())
            return false;
        a.Quit();
        return true;
    });
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(app.Play());
    ASSERT_EQ(app.m_Next, app.m_Script.size());
}

// Plays into the game, then the steps.
void PlayInto(const std::vector<Step>& steps)
{
    // The application lives and ends inside this call, so steps may capture the caller's locals by
    // reference.
    lk::test::PrepareAsTheEntry();
    lk::test::CScriptedGame app;
    app.m_Script = IntoPlay();
    app.m_Script.insert(app.m_Script.end(), steps.begin(), steps.end());
    ASSERT_TRUE(app.Play());
    ASSERT_EQ(app.m_Next, app.m_Script.size());
}

// Plays into the game and hands the window to the check.
void PlayAndLook(const std::function<void(game::CGameWindow&)>& look)
{
    // The check returns nothing, so unlike a step it may use ASSERT macros. IntoPlay has already
    // waited for the game window, which makes the dereference valid.
    PlayInto({[&](lk::test::CScriptedGame&) {
        look(*game::CGameWindow::GetInstance());
        return true;
    }});
}
} // namespace

// The key taken into the inventory, the panel brought up and pinned by its lock, quit: after a restart and Play the
// key is in the panel, which stands up and pinned.
TEST_F(GamePlayTest, TheKeyTakenAndThePinnedPanelComeBackAfterARestart)
{
    // Looked up afresh at each call: the panel belongs to one run's game window, and the same
    // lambdas serve the run after the restart.
    const auto panel = [] { return game::CGameWindow::GetInstance()->GetHud()->GetInventory(); };
    const auto lock = [&] {
        return panel()->FindChildAs<game::CSlideWidget::CLock>(lk::String<char, 88>("lock"), false);
    };
    const auto holdsKey = [&] {
        const std::vector<game::CInventoryItem> items = panel()->GetItems();
        const qe::CSceneObject* key =
            game::CGameWindow::GetInstance()->GetCurrentLevel()->FindObjectByPath("scene_a/key");
        // Compares addresses: the one item must refer to the current level's own key object, which
        // after a restart also shows that the item was tied to the newly loaded level.
        return items.size() == 1 && key && items[0].m_Object == key;
    };
    PlayInto({
        [&](lk::test::CScriptedGame& a) {
            game::CGameWindow* game = game::CGameWindow::GetInstance();
            if (game->IsBusy())
                return false;
            a.Click(ScenePoint(a, *game->GetQuestView(), 600.0f, 400.0f));
            return true;
        },
        [&](lk::test::CScriptedGame&) {
            if (game::CGameWindow::GetInstance()->IsBusy() || !holdsKey())
                return false;
            // The panel is brought up by a call; only its lock is pressed by a real click.
            panel()->SlideIn(true);
            return true;
        },
        [&](lk::test::CScriptedGame& a) {
            // The lock moves with the panel, so its window point is taken only once the panel has
            // come to rest.
            if (panel()->GetState() != game::CSlideWidget::kShown || !lock())
                return false;
            a.Click(a.WindowPoint(*lock()));
            return true;
        },
        [&](lk::test::CScriptedGame& a) {
            // Waits until the click has taken effect; a quit before that would save the panel
            // unpinned.
            if (!lock()->IsChecked())
                return false;
            a.Quit();
            return true;
        },
    });
    PlayAndLook([&](game::CGameWindow&) {
        EXPECT_TRUE(holdsKey());
        EXPECT_EQ(panel()->GetState(), game::CSlideWidget::kShown);
        ASSERT_NE(lock(), nullptr);
        EXPECT_TRUE(lock()->IsChecked());
        // Exactly one lock: bringing the pinned state back must not count it twice.
        EXPECT_EQ(panel()->GetLockCount(), 1);
    });
}

TEST_F(GamePlayTest, ADamagedSaveComesBackFromItsBackupOrShowsTheNotice)
{
    OpenTheDoorAndQuit();
    const std::string save = SaveFile();
    ASSERT_FALSE(save.empty());
    const std::string text = lk::test::ReadWholeFile(save);
    // Keeps the first half, so 1000 bytes become 500 and the text breaks off in the middle. The
    // temporary stream closes at the end of the statement, which puts the file on disk before the
    // next run.
    std::ofstream(save, std::ios::trunc) << text.substr(0, text.size() / 2);
    PlayAndLook([](game::CGameWindow& game) {
        EXPECT_TRUE(KeyHidden(*game.GetCurrentLevel())) << "restored from the backup";
        EXPECT_EQ(game.GetModalWindow(), nullptr);
    });
    EXPECT_EQ(lk::test::ReadWholeFile(save), text) << "the main file is put back from its backup";

    // The backup is spoilt too, otherwise the game would be restored from it once more and the
    // notice would not appear.
    for (const std::string& file : {save, save + ".bp"})
        std::ofstream(file, std::ios::trunc) << "{ not a save";
    PlayAndLook([](game::CGameWindow& game) {
        EXPECT_FALSE(KeyHidden(*game.GetCurrentLevel())) << "a new game";
        auto* dialog = dynamic_cast<game::CGenericDialog*>(game.GetModalWindow().get());
        ASSERT_NE(dialog, nullptr) << "the notice of the damaged save";
        auto message = dialog->FindChildAs<lk::gui::CLabelWidget>(lk::String<char, 88>("message_label"), true);
        ASSERT_NE(message, nullptr);
        // The text comes from the sample's own language strings, found through the working folder
        // the fixture sets; a change of wording there has to be made here too.
        EXPECT_EQ(message->GetText(), u"The saved game is damaged and cannot be loaded. A new game begins.");
    });
}

TEST_F(GamePlayTest, TheLastLevelLeadsToTheMainMenuWithTheCreditsAndLeavesNoSave)
{
    lk::test::PrepareAsTheEntry();
    lk::test::CScriptedGame app;
    app.m_Script = IntoPlay();
    const std::vector<Step> finish = {
        [](lk::test::CScriptedGame&) {
            // Ends the level without playing it. The next level is awaited in a step of its own,
            // so each of the two levels is completed once however many frames the change takes.
            game::CGameWindow::GetInstance()->CompleteLevel();
            return true;
        },
        [](lk::test::CScriptedGame&) {
            game::CGameWindow* game = game::CGameWindow::GetInstance();
            if (game->GetCurrentLevel()->GetId() != qe::LevelText("finale"))
                return false;
            EXPECT_EQ(game->GetQuestView()->GetCurrentScene()->GetId(), qe::LevelText("hall"));
            game->CompleteLevel();
            return true;
        },
        [this](lk::test::CScriptedGame& a) {
            game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
            // The credits are a modal window over the menu; until the menu is the main window and
            // has one, the step waits.
            if (!menu || !menu->GetModalWindow())
                return false;
            EXPECT_STREQ(menu->GetModalWindow()->GetId().c_str(), "credits_window");
            EXPECT_EQ(game::CGameWindow::GetInstance(), nullptr);
            EXPECT_EQ(SaveFile(), "") << "the finished game's files are gone";
            // Nothing is busy any more: the pointer shows, not the hourglass of the level's end.
            EXPECT_EQ(lk::gui::CCursorManager::Instance().GetCursor(), lk::gui::CCursorManager::kPointer);
            a.Click(a.WindowPoint(*menu->GetModalWindow()));
            return true;
        },
        [](lk::test::CScriptedGame& a) {
            // A click closes the credits (a key does as well), back to the menu's own buttons.
            game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
            // The menu must still be the main window with nothing over it; the script ends only
            // when the credits have gone.
            return menu && !menu->GetModalWindow();
        },
    };
    app.m_Script.insert(app.m_Script.end(), finish.begin(), finish.end());
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
}
