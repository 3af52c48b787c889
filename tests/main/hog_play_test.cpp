// The sample played to its end by clicks, with the game folder's "debug" off: scene_a, the hall, the study's
// hidden-object search (its four objects clicked and flown away), its reward taken into the inventory, which brings
// play back to the hall; the cabinet's board skipped, and the portal shows; the portal completes the demo level;
// in the finale its way out is done at once, and the lantern (after the rating prompt and the outro) ends the game:
// the main menu shows the credits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/frontend/main_menu_window.h"
#include "game/hud/hog_lists.h"
#include "game/hud/hud.h"
#include "game/hud/inventory.h"
#include "game/hud/inventory_item.h"
#include "game/minigames/sliding_puzzle.h"
#include "game/scene/hog.h"
#include "game/scene/hog_widget.h"
#include "game/scene/quest_view.h"
#include "gui/widgets/label_widget.h"
#include "main/gallery_play.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::MainAs;
using lk::test::ScenePoint;
using Step = CScriptedGame::Step;

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

// The window shows the scene, with nothing running.
bool Showing(const char* scene)
{
    game::CGameWindow* game = Game();
    if (!game || game->IsBusy() || !game->GetQuestView() || game->GetQuestView()->IsInputLocked())
        return false;
    const qe::CScene* current = game->GetQuestView()->GetCurrentScene();
    return current && current->GetId() == qe::LevelText(scene);
}

const qe::CSceneObject* Object(const char* path)
{
    return Game()->GetCurrentLevel()->FindObjectByPath(path);
}

// Once the scene shows and the condition holds, a click at the scene point.
Step ClickIn(const char* scene, float x, float y, bool (*ready)() = nullptr)
{
    return [=](CScriptedGame& a) {
        if (!Showing(scene) || (ready && !ready()))
            return false;
        a.Click(ScenePoint(a, *Game()->GetQuestView(), x, y));
        return true;
    };
}

game::CSlidingPuzzle* Cabinet()
{
    return lk::test::gallery::Puzzle<game::CSlidingPuzzle>("mini_cabinet");
}

bool SearchActive()
{
    const game::CHogWidget* hog = Game()->GetQuestView()->GetHogWidget();
    return hog && hog->IsActive();
}

template <const char* Path> bool TakenAnd()
{
    return Object(Path)->HasFlag(game::CHog::kTaken) && SearchActive();
}

constexpr char kCup[] = "hog_room/hog1_cup";
constexpr char kKey[] = "hog_room/hog1_key";
constexpr char kBook[] = "hog_room/hog1_book";

// The game has ended: the main menu shows the credits.
bool CreditsShown(CScriptedGame& a)
{
    game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
    if (!menu || !menu->GetModalWindow())
        return false;
    EXPECT_STREQ(menu->GetModalWindow()->GetId().c_str(), "credits_window");
    return true;
}

using HogPlayTest = lk::test::SampleGameTest;
} // namespace

TEST_F(HogPlayTest, TheSampleIsPlayedFromTheIntroToTheCreditsWithDebugOff)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    // Two levels with their fades, a search and the outro: more frames than a short play.
    app.m_FrameLimit = 2400;
    app.m_Script = lk::test::IntoPlay();
    bool searched = false;
    int rewardFrames = 0;
    const std::vector<Step> play = {
        ClickIn("scene_a", 1250.0f, 400.0f),
        [](CScriptedGame& a) {
            if (!Showing("scene_b"))
                return false;
            EXPECT_TRUE(Object("scene_b/portal")->HasFlag(qe::CSceneObject::kHidden)) << "not before the search";
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 990.0f, 470.0f));
            return true;
        },
        ClickIn("hog_room", 420.0f, 500.0f, &SearchActive),
        ClickIn("hog_room", 1100.0f, 338.0f, &TakenAnd<kCup>),
        ClickIn("hog_room", 1200.0f, 458.0f, &TakenAnd<kKey>),
        // The quill counts only at its feather.
        ClickIn("hog_room", 660.0f, 480.0f, &TakenAnd<kBook>),
        [&searched, &rewardFrames](CScriptedGame& a) {
            game::CHogWidget* hog = Game()->GetQuestView()->GetHogWidget();
            if (!Showing("hog_room") || hog->IsActive())
                return false;
            // Taken once it has grown in (600 ms).
            if (!Game()->GetHud()->IsRewardShown() || ++rewardFrames < 60)
                return false;
            searched = true;
            EXPECT_TRUE(hog->GetHog()->AreAllTaken());
            // The reward panel lies over the middle of the screen: a release anywhere on it takes the medal.
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 683.0f, 384.0f));
            return true;
        },
        // The cabinet's sliding board skipped (its own tests slide it home): with the search done, it shows the
        // portal.
        ClickIn("scene_b", 1180.0f, 560.0f),
        [](CScriptedGame&) {
            if (!Showing("mini_cabinet") || Cabinet() == nullptr)
                return false;
            Game()->OnEvent("on_skip_button_pressed", nullptr);
            return true;
        },
        ClickIn("mini_cabinet", 560.0f, 20.0f, [] { return Cabinet() == nullptr; }),
        ClickIn("scene_b", 820.0f, 640.0f,
                [] {
                    const game::CInventory* inventory = Game()->GetHud()->GetInventory();
                    const std::vector<game::CInventoryItem> items = inventory->GetItems();
                    const bool medal = std::any_of(items.begin(), items.end(), [](const game::CInventoryItem& item) {
                        return item.m_Object == Object("hog_room/medal");
                    });
                    return medal && !Object("scene_b/portal")->HasFlag(qe::CSceneObject::kHidden);
                }),
        [](CScriptedGame&) { return Game() && Game()->GetCurrentLevel()->GetId() == qe::LevelText("finale"); },
        // The hall's story; its way out, played by the gallery's tests, done at once.
        lk::test::SkipCutScene(),
        [](CScriptedGame&) {
            lk::test::CompleteBlocks({"gallery_clock/clock_game", "gallery_hydra/hydra_game"});
            return true;
        },
        [](CScriptedGame& a) {
            if (!Showing("hall") || Game()->GetModalWindow() ||
                Object("hall/lantern")->HasFlag(qe::CSceneObject::kHidden))
                return false;
            a.Click(ScenePoint(a, *Game()->GetQuestView(), 683.0f, 300.0f));
            return true;
        },
        lk::test::AnswerRatePrompt(),
        CreditsShown,
    };
    app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
    EXPECT_TRUE(searched);
}

// The finale reached at once: its lantern asks for a rating, and the story waits behind the prompt (the level still
// runs its block, no credits) until "rate_button" is clicked; then the game ends with the credits.
TEST_F(HogPlayTest, TheStorysEndAsksForARatingAndGoesOnOnceItIsAnswered)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    app.m_Script = lk::test::IntoPlay();
    const std::vector<Step> finale = lk::test::ToTheFinale();
    app.m_Script.insert(app.m_Script.end(), finale.begin(), finale.end());
    int waited = 0;
    const std::vector<Step> play = {
        ClickIn("hall", 683.0f, 300.0f),
        [&](CScriptedGame&) {
            const lk::gui::WindowPtr prompt = Game() ? Game()->GetModalWindow() : nullptr;
            if (!prompt || !lk::test::Standing(prompt.get()))
                return false;
            EXPECT_STREQ(prompt->GetId().c_str(), "rate_dialog");
            auto title = prompt->FindChildAs<lk::gui::CLabelWidget>(lk::String<char, 88>("rate_title"), true);
            EXPECT_TRUE(title && title->GetText() == u"Enjoying Lantern Keep?");
            for (const char* button : {"rate_button", "support_button", "close_button"})
                EXPECT_NE(prompt->FindChild(lk::String<char, 88>(button), true), nullptr) << button;
            // The prompt holds the story for as long as it stands.
            EXPECT_TRUE(Game()->IsBusy());
            return ++waited == 20;
        },
        lk::test::AnswerRatePrompt(),
        CreditsShown,
    };
    app.m_Script.insert(app.m_Script.end(), play.begin(), play.end());
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
    EXPECT_EQ(waited, 20);
}
