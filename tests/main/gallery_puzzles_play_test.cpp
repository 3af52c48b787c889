// The finale's gallery rooms of the clock and the planets played in the game program on the sample by SDL events:
// the demo level completed, the outro skipped, the room's picture in the hall clicked; each hand or planet is
// pressed, moved along itself past the drag threshold and swept about the centre with the button held until it
// points where it must, then released; the last release completes the puzzle and it leaves the room.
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

using lk::test::gallery::Game;
using lk::test::gallery::Object;
using lk::test::gallery::Puzzle;

// A move with the left button held.
void Drag(const CScriptedGame& a, FloatVector scene)
{
    const SDL_Point at = ScenePoint(a, *Game()->GetQuestView(), scene.x, scene.y);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = a.m_Renderer->GetWindow()->GetId();
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = at.x;
    e.motion.y = at.y;
    SDL_PushEvent(&e);
}

FloatVector OnCircle(FloatVector center, float radius, float angle)
{
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// One turn of a piece about the centre: pressed at its place, moved 12 units outwards along itself (the drag
// begins over it), swept a step a frame toward the target bearing, released within the tolerance.
struct Turn
{
    std::function<FloatVector()> m_Position;
    FloatVector m_Center;
    float m_Target;
    float m_Tolerance;
    float m_Radius = 0.0f;
    float m_Bearing = 0.0f;
    int m_Phase = 0;

    float Angle() const
    {
        const FloatVector at = m_Position();
        return std::atan2(at.y - m_Center.y, at.x - m_Center.x);
    }
    // Done once released.
    bool Step(CScriptedGame& a)
    {
        switch (m_Phase++)
        {
        case 0: {
            const FloatVector at = m_Position();
            m_Radius = std::hypot(at.x - m_Center.x, at.y - m_Center.y) + 12.0f;
            m_Bearing = Angle();
            a.Button(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y), SDL_MOUSEBUTTONDOWN);
            Drag(a, OnCircle(m_Center, m_Radius - 6.0f, m_Bearing));
            Drag(a, OnCircle(m_Center, m_Radius, m_Bearing));
            return false;
        }
        default: {
            const float left = m_Target - Angle();
            if (std::fabs(left) < m_Tolerance)
            {
                const FloatVector at = OnCircle(m_Center, m_Radius, m_Bearing);
                a.Button(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y), SDL_MOUSEBUTTONUP);
                return true;
            }
            m_Bearing += std::fmax(-0.15f, std::fmin(0.15f, left));
            Drag(a, OnCircle(m_Center, m_Radius, m_Bearing));
            EXPECT_LT(m_Phase, 200) << "the piece does not follow";
            return m_Phase >= 200;
        }
        }
    }
};

Step Sweep(std::shared_ptr<Turn> turn)
{
    return [turn](CScriptedGame& a) { return turn->Step(a); };
}

using GalleryPuzzlesPlayTest = lk::test::GalleryPlayTest;

// A picture of the room, where it stands when the step runs.
std::function<FloatVector()> At(const char* room, const std::string& id)
{
    return [path = std::string(room) + "/" + id] { return Object(path)->GetPosition(); };
}

TEST_F(GalleryPuzzlesPlayTest, TheClockIsSetByDraggingItsHands)
{
    const char* room = "gallery_clock";
    const FloatVector pin{300.0f, 200.0f};
    std::vector<Step> moves;
    moves.push_back([room](CScriptedGame&) { return Puzzle<game::CClock>(room) != nullptr; });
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
    moves.push_back([room](CScriptedGame&) { return Puzzle<game::CPlanets>(room) != nullptr; });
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
