// The finale's gallery rooms of the clock and the planets played in the game program on the sample by SDL events:
// the demo level completed, the hall's story clicked through, the room's picture in the hall clicked; each hand or
// planet is pressed, moved along itself past the drag threshold and swept about the centre with the button held until
// it points where it must, then released; the last release completes the puzzle and it leaves the room.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/minigames/clock.h"
#include "game/minigames/planets.h"
#include "main/gallery_play.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using lk::misc::FloatVector;
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using Step = CScriptedGame::Step;

using lk::test::gallery::At;
using lk::test::gallery::Game;
using lk::test::gallery::Object;
using lk::test::gallery::Puzzle;
using lk::test::gallery::ReadyPuzzle;
using lk::test::gallery::Sweep;
using lk::test::gallery::Turn;

using GalleryPuzzlesPlayTest = lk::test::GalleryPlayTest;

TEST_F(GalleryPuzzlesPlayTest, TheClockIsSetByDraggingItsHands)
{
    const char* room = "gallery_clock";
    const FloatVector pin{300.0f, 200.0f};
    std::vector<Step> moves;
    moves.push_back([room](CScriptedGame&) { return ReadyPuzzle<game::CClock>(room) != nullptr; });
    moves.push_back(Sweep(std::make_shared<Turn>(Turn{At(room, "hour_hand"), pin, game::CClock::HourTarget(), 0.05f})));
    moves.push_back([room](CScriptedGame&) {
        game::CClock* clock = Puzzle<game::CClock>(room);
        EXPECT_NE(clock, nullptr);
        if (clock != nullptr)
        {
            EXPECT_FALSE(clock->IsCompleted()) << "the minute hand is still off";
            EXPECT_EQ(clock->CountPointersInPlace(), 1);
        }
        return true;
    });
    moves.push_back(
        Sweep(std::make_shared<Turn>(Turn{At(room, "minute_hand"), pin, game::CClock::MinuteTarget(), 0.05f})));
    Play("to_clock", room, moves, Gone<game::CClock>(room));
}

TEST_F(GalleryPuzzlesPlayTest, ThePlanetsAreAlignedByDraggingThemOntoTheirMarks)
{
    const char* room = "gallery_planets";
    const FloatVector sun{300.0f, 200.0f};
    std::vector<Step> moves;
    moves.push_back([room](CScriptedGame&) { return ReadyPuzzle<game::CPlanets>(room) != nullptr; });
    for (int n = 1; n <= 3; ++n)
    {
        // The mark's bearing, read once the room shows.
        auto turn = std::make_shared<Turn>(Turn{At(room, "planet_" + std::to_string(n)), sun, 0.0f, 0.03f});
        moves.push_back([turn, mark = At(room, "mark_" + std::to_string(n)), sun](CScriptedGame&) {
            const FloatVector at = mark();
            turn->m_Target = std::atan2(at.y - sun.y, at.x - sun.x);
            return true;
        });
        moves.push_back(Sweep(turn));
    }
    Play("to_planets", room, moves, Gone<game::CPlanets>(room));
}
} // namespace

// The globe's room left unsolved: the clock's room, entered next, fades the puzzles' container in again, and once
// it stands the hands follow as in a first room.
TEST_F(GalleryPuzzlesPlayTest, TheClockIsSetAfterAnotherRoomWasLeftUnsolved)
{
    const char* room = "gallery_clock";
    const FloatVector pin{300.0f, 200.0f};
    std::vector<Step> moves;
    moves.push_back(lk::test::gallery::ClickObject("gallery_globe", "close"));
    moves.push_back([](CScriptedGame&) { return lk::test::gallery::Showing("hall"); });
    // The HUD comes back from the puzzle's mode first.
    moves.push_back(lk::test::gallery::Wait(30));
    moves.push_back([](CScriptedGame& a) {
        lk::test::gallery::ClickScene(a, Object("hall/to_clock")->GetPosition());
        return true;
    });
    moves.push_back([room](CScriptedGame&) {
        return lk::test::gallery::Showing(room) && ReadyPuzzle<game::CClock>(room) != nullptr;
    });
    moves.push_back(Sweep(std::make_shared<Turn>(Turn{At(room, "hour_hand"), pin, game::CClock::HourTarget(), 0.05f})));
    moves.push_back(
        Sweep(std::make_shared<Turn>(Turn{At(room, "minute_hand"), pin, game::CClock::MinuteTarget(), 0.05f})));
    Play("to_globe", "gallery_globe", moves, Gone<game::CClock>(room));
}
