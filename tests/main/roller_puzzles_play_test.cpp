// The finale's gallery rooms of the roller puzzles played in the game program by SDL events: the masks solved by
// presses on their rollers' stones, one stage after another (roller 2 on, roller 1 on, roller 2 on), and skipped once
// (the event the HUD's skip button raises); the drawer opened by clicks on its rollers to 2 0 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/minigames/drawer_with_roller.h"
#include "game/minigames/masks.h"
#include "main/gallery_play.h"

namespace
{
using lk::test::CScriptedGame;
using namespace lk::test::gallery;

class RollerPuzzlesPlayTest : public lk::test::GalleryPlayTest
{
};

TEST_F(RollerPuzzlesPlayTest, TheMasksAreWonStageByStage)
{
    const char* room = "gallery_masks";
    std::vector<Step> moves;
    // Each press waits for its stage, with the roller's buttons free again.
    for (const auto& [stage, roller] : {std::pair{0, 2}, {1, 1}, {2, 2}})
    {
        moves.push_back(ClickObject(room, "right_buttons." + std::to_string(roller), [room, stage, roller] {
            game::CMasks* masks = Puzzle<game::CMasks>(room);
            return masks != nullptr && masks->GetStage() == stage && !masks->IsWinning() &&
                   masks->GetButtons(roller - 1).second->GetState() != lk::gui::CPressTracker::kDisabledState;
        }));
        moves.push_back(Wait(10));
    }
    bool won = false;
    Play("to_masks", room, moves, [&] {
        if (!Gone<game::CMasks>(room)())
            return false;
        won = true;
        for (int j = 1; j <= 3; ++j)
            won = won && !Object(std::string(room) + "/top_masks." + std::to_string(j))->HasFlag(2);
        return true;
    });
    EXPECT_TRUE(won) << "the three masks shown";
}

TEST_F(RollerPuzzlesPlayTest, TheMasksCanBeSkipped)
{
    const char* room = "gallery_masks";
    std::vector<Step> moves = {[room](CScriptedGame&) {
        if (Puzzle<game::CMasks>(room) == nullptr)
            return false;
        Game()->OnEvent("on_skip_button_pressed", nullptr);
        return true;
    }};
    Play("to_masks", room, moves, Gone<game::CMasks>(room));
}

TEST_F(RollerPuzzlesPlayTest, TheDrawerOpensOnTwoZeroOne)
{
    const char* room = "gallery_drawer";
    const auto ready = [room] { return Puzzle<game::CDrawerWithRoller>(room) != nullptr; };
    std::vector<Step> moves;
    // Each click after the chime of the one before.
    for (const char* roller : {"roller_0", "roller_0", "roller_2"})
    {
        moves.push_back(ClickObject(room, roller, ready));
        moves.push_back(Wait(40));
    }
    Play("to_drawer", room, moves, Gone<game::CDrawerWithRoller>(room));
}
} // namespace
