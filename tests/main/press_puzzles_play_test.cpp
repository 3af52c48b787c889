// The finale's gallery rooms of the press puzzles played in the game program by SDL events: the finale reached, the
// hall's entry of the room clicked, then the puzzle solved by clicks on its pictures (the tomb's sun and star, the
// globe's north, east and south, the hermits one after another, the doll's five pairs), each completing its
// minigame; the globe is skipped once (the event the HUD's skip button raises), and the game quits once while a
// point waits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/app/game_window.h"
#include "game/minigames/fire_doll.h"
#include "game/minigames/globe.h"
#include "game/minigames/hermits_game.h"
#include "game/minigames/tomb_puzzle.h"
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
using PressPuzzlesPlayTest = lk::test::GalleryPlayTest;

TEST_F(PressPuzzlesPlayTest, TheTombOpensWithTheSunAndTheStar)
{
    const char* room = "gallery_tomb";
    const auto ready = [room] { return Puzzle<game::CTombPuzzle>(room) != nullptr; };
    std::vector<Step> moves = {
        ClickObject(room, "moon_off", ready), Wait(5), ClickObject(room, "moon_on", ready), Wait(5),
        ClickObject(room, "sun_off", ready),  Wait(5), ClickObject(room, "star_off", ready)};
    bool lit = false;
    Play("to_tomb", room, moves, [&] {
        if (Puzzle<game::CTombPuzzle>(room) != nullptr)
            return false;
        lit = !Object("gallery_tomb/sun_glow")->HasFlag(2) && !Object("gallery_tomb/star_glow")->HasFlag(2) &&
              Object("gallery_tomb/moon_glow")->HasFlag(2);
        return true;
    });
    EXPECT_TRUE(lit) << "the glows of the correct set";
}

TEST_F(PressPuzzlesPlayTest, TheGlobeTakesNorthEastAndSouth)
{
    const char* room = "gallery_globe";
    // Each press waits until the one before has been compared.
    const auto settled = [room] {
        game::CGlobe* globe = Puzzle<game::CGlobe>(room);
        return globe != nullptr && globe->GetActions().GetPendingCount() == 0;
    };
    std::vector<Step> moves;
    for (const char* point : {"north_off", "east_off", "south_off"})
    {
        moves.push_back(ClickObject(room, point, settled));
        moves.push_back(Wait(60));
    }
    Play("to_globe", room, moves, Gone<game::CGlobe>(room));
}

// The game quit while north waits as pressed: the globe's close releases it after the room's pictures have gone.
TEST_F(PressPuzzlesPlayTest, QuittingWhileAPointWaitsLeavesThePicturesAlone)
{
    const char* room = "gallery_globe";
    const auto ready = [room] { return Puzzle<game::CGlobe>(room) != nullptr; };
    std::vector<Step> moves = {ClickObject(room, "north_off", ready)};
    Play("to_globe", room, moves, [room] {
        const game::CGlobe* globe = Puzzle<game::CGlobe>(room);
        return globe != nullptr && globe->GetRemaining() == 2;
    });
}

TEST_F(PressPuzzlesPlayTest, TheGlobeCanBeSkipped)
{
    const char* room = "gallery_globe";
    std::vector<Step> moves = {[room](CScriptedGame&) {
        if (Puzzle<game::CGlobe>(room) == nullptr)
            return false;
        Game()->OnEvent("on_skip_button_pressed", nullptr);
        return true;
    }};
    Play("to_globe", room, moves, Gone<game::CGlobe>(room));
}

TEST_F(PressPuzzlesPlayTest, TheHermitsJoinFromTheSageToTheElder)
{
    const char* room = "gallery_hermits";
    const auto ready = [room] { return Puzzle<game::CHermitsGame>(room) != nullptr; };
    std::vector<Step> moves = {ClickObject(room, "sage_normal", ready), Wait(5),
                               ClickObject(room, "monk_normal", ready), Wait(5),
                               ClickObject(room, "elder_normal", ready)};
    Play("to_hermits", room, moves, Gone<game::CHermitsGame>(room));
}

TEST_F(PressPuzzlesPlayTest, TheFireDollJoinsItsFivePairs)
{
    const char* room = "gallery_fire_doll";
    const auto ready = [room] { return Puzzle<game::CFireDoll>(room) != nullptr; };
    std::vector<Step> moves;
    for (const auto& [a, b] : {std::pair{0, 6}, {9, 1}, {2, 4}, {3, 8}, {7, 5}})
        for (const int thread : {a, b})
        {
            moves.push_back(ClickObject(room, "Thread" + std::to_string(thread) + ".primary", ready));
            moves.push_back(Wait(5));
        }
    Play("to_fire_doll", room, moves, Gone<game::CFireDoll>(room));
}
} // namespace
