// The finale's gallery rooms of the two puzzles that talk to the HUD, played in the game program by SDL events with
// the board's seed fixed. The lenses: entered on the normal difficulty (the cube turns), the difficulty lowered to
// easy through the in-game menu's difficulty button, which rebuilds the board with the cube off and shows the easy
// hint in the description; then the lenses are clicked one turn at a time until every ray is lit. The weapon: the
// area the hint search points at is clicked until the axe of ice is taken; the HUD stays in its scene mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/main_menu_window.h"
#include "game/minigames/lenses.h"
#include "game/minigames/puzzle_frame.h"
#include "game/minigames/weapon.h"
#include "game/profile/profile_manager.h"
#include "gui/widgets/label_widget.h"
#include "main/gallery_play.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using namespace lk::test::gallery;
using HudPuzzlesPlayTest = lk::test::GalleryPlayTest;
using Name = lk::String<char, 88>;

// The topmost modal window over the game window once it stands, else null.
lk::gui::CBaseWindow* TopModal()
{
    lk::gui::CBaseWindow* top = Game();
    while (top != nullptr && top->GetModalWindow())
        top = top->GetModalWindow().get();
    auto* window = dynamic_cast<game::CBaseGameWindow*>(top);
    return window != nullptr && window != Game() && lk::test::Standing(window) && !window->IsClosing() ? window
                                                                                                       : nullptr;
}

// A click on the child of the topmost modal window of the class.
template <class W> Step ClickInModal(const char* child, std::function<bool(W&)> ready = nullptr)
{
    return [child, ready](CScriptedGame& a) {
        auto* window = dynamic_cast<W*>(TopModal());
        if (window == nullptr || (ready && !ready(*window)))
            return false;
        auto widget = window->template FindChildAs<lk::gui::CWidget>(Name(child), true);
        EXPECT_NE(widget, nullptr) << child;
        if (widget)
            a.Click(a.WindowPoint(*widget));
        return true;
    };
}

std::u16string DescriptionText()
{
    auto label = Game()->FindChildAs<lk::gui::CLabelWidget>(Name("minigame_description_text"), true);
    return label ? label->GetText() : std::u16string();
}

void ClickScene(CScriptedGame& a, const qe::CSceneObject& object)
{
    const lk::misc::FloatVector at = object.GetPosition();
    a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
}

TEST_F(HudPuzzlesPlayTest, TheLensesLightEveryRayAfterTheDifficultyIsLoweredInTheMenu)
{
    const char* room = "gallery_lenses";
    const auto puzzle = [room] { return Puzzle<game::CLenses>(room); };
    const auto before = [] {
        game::CProfileManager::GetInstance().SetDifficulty(2);
        game::SetMinigameSeed(4242u);
    };
    bool cubeOnAtFirst = false;
    bool lowered = false;
    std::u16string normalHint, easyHint;
    int clicks = 0;
    int settle = 0;
    std::vector<Step> moves = {
        [&](CScriptedGame& a) {
            game::CLenses* lenses = puzzle();
            if (lenses == nullptr || !Showing(room) || TopModal() != nullptr)
                return false;
            cubeOnAtFirst = lenses->GetDifficulty() == 2 && !lenses->FindCube("cube")->IsDisabled();
            normalHint = DescriptionText();
            a.Key(SDLK_ESCAPE);
            return true;
        },
        ClickInModal<game::CIngameMenu>("difficulty_button"),
        ClickInModal<game::CChooseDifficultyWnd>("easy_checkbox"),
        ClickInModal<game::CChooseDifficultyWnd>("ok", [](auto& w) { return w.GetSelected() == 0; }),
        ClickInModal<game::CIngameMenu>("continue_button"),
        [&](CScriptedGame&) {
            game::CLenses* lenses = puzzle();
            if (lenses == nullptr || TopModal() != nullptr || lenses->GetDifficulty() != 1)
                return false;
            lowered = lenses->FindCube("cube")->IsDisabled() && lenses->GetSayHintId() == 6312;
            easyHint = DescriptionText();
            return true;
        },
        // One turn at a time, each lens in turn, until the puzzle leaves.
        [&](CScriptedGame& a) {
            game::CLenses* lenses = puzzle();
            if (lenses == nullptr)
                return true;
            // A click lands on a later frame: give it time to start its turn before waiting for the turn's end.
            if (--settle > 0 || !Showing(room) || lenses->GetBusyAction() != nullptr || lenses->IsWinning())
                return false;
            static const char* const kOrder[] = {"lens_x", "lens_y", "lens_z"};
            if (clicks >= 12)
                return true;
            ClickScene(a, *lenses->FindLens(kOrder[clicks++ % 3])->GetObject());
            settle = 10;
            return false;
        },
        Wait(10),
    };
    Play(
        "to_lenses", room, moves, [&] { return Showing(room) && puzzle() == nullptr; }, before);
    game::SetMinigameSeed(std::nullopt);
    EXPECT_TRUE(cubeOnAtFirst) << "normal: the cube turns";
    EXPECT_TRUE(lowered) << "easy: the cube is off and the hint is the easy one";
    EXPECT_FALSE(easyHint.empty());
    EXPECT_NE(easyHint, normalHint) << "the description says the easy hint";
    EXPECT_GT(clicks, 0);
    EXPECT_LE(clicks, 3) << "from the easy shuffle one turn of each lens lights every ray";
}

TEST_F(HudPuzzlesPlayTest, TheWeaponIsAssembledByTheHints)
{
    const char* room = "gallery_weapon";
    const auto puzzle = [room] { return Puzzle<game::CWeapon>(room); };
    std::vector<std::string> pointed;
    bool sceneHud = false;
    std::vector<Step> moves = {
        [&, settle = 0](CScriptedGame& a) mutable {
            game::CWeapon* weapon = puzzle();
            if (weapon == nullptr)
                return true;
            if (--settle > 0 || !Showing(room) || TopModal() != nullptr)
                return false;
            settle = 10;
            sceneHud = !weapon->UsesMinigameHud();
            const qe::LevelText nothing;
            const qe::CSceneObject* target = Game()->GetQuestView()->GetCurrentScene()->FindHintTarget(&nothing, true);
            if (target == nullptr || pointed.size() >= 8)
                return true;
            pointed.emplace_back(target->GetId().c_str());
            ClickScene(a, *target);
            return false;
        },
    };
    bool kept = false;
    Play("to_weapon", room, moves, [&] {
        if (!Showing(room) || puzzle() != nullptr)
            return false;
        kept = !Object("gallery_weapon/ice.axe")->HasFlag(qe::CSceneObject::kHidden);
        return true;
    });
    EXPECT_TRUE(sceneHud);
    // Sword of fire shown: the weapon once (axe), the stuff once (ice), then the take.
    EXPECT_EQ(pointed, (std::vector<std::string>{"weapon_stone", "stuff_stone", "take_stone"}));
    EXPECT_TRUE(kept) << "the pair taken stays shown";
}
} // namespace
