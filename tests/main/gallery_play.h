#pragma once
// The finale's gallery rooms played in the game program by SDL events: the finale reached from the intro, the
// hall's entry of a room clicked where the scene holds it, clicks on a room's objects once the room stands, and a
// fixture that plays such a script until the room's puzzle is done.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/app/game_window.h"
#include "game/frontend/map_widgets.h"
#include "game/widgets/base_game_window.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace lk::test::gallery
{
using Step = CScriptedGame::Step;

inline game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

inline bool Showing(const char* scene)
{
    return ShowingScene(scene);
}

// The room's puzzle once it is on the screen.
template <class T> T* Puzzle(const char* room)
{
    for (const game::MinigamePtr& minigame : Game()->GetQuestView()->GetMinigames())
        if (auto* found = dynamic_cast<T*>(minigame.get()))
            if (found->GetScene() != nullptr && found->GetScene()->GetId() == qe::LevelText(room) &&
                found->GetParent() != nullptr)
                return found;
    return nullptr;
}

// The room's puzzle once it answers: on the screen, its container standing. A room entered after another was left
// fades the container in again, and a press during the fade does not reach the puzzle.
template <class T> T* ReadyPuzzle(const char* room)
{
    T* puzzle = Puzzle<T>(room);
    return puzzle && Standing(puzzle->GetParent()) ? puzzle : nullptr;
}

inline qe::CSceneObject* Object(const std::string& path)
{
    return Game()->GetCurrentLevel()->FindObjectByPath(path.c_str());
}

// The map window, once it stands over the game.
inline game::CBaseGameWindow* Map()
{
    auto* map = Game() ? dynamic_cast<game::CBaseGameWindow*>(Game()->GetModalWindow().get()) : nullptr;
    return map && map->FindChild(lk::String<char, 88>("map"), true) && Standing(map) ? map : nullptr;
}

// The map's preview of the place, once the map stands.
inline boost::intrusive_ptr<game::CMapPreviewWidget> Preview(const char* id)
{
    return Map() ? Map()->FindChildAs<game::CMapPreviewWidget>(lk::String<char, 88>(id), true) : nullptr;
}

// A click where the scene point shows.
inline void ClickScene(CScriptedGame& a, lk::misc::FloatVector at)
{
    a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
}

// From the intro into the finale's hall, then into the room; what must hold before the room opens runs in the hall.
inline std::vector<Step> IntoRoom(const char* entry, const char* room, std::function<void()> beforeEntry = nullptr)
{
    std::vector<Step> steps = IntoPlay();
    steps.push_back([](CScriptedGame&) {
        Game()->CompleteLevel();
        return true;
    });
    steps.push_back(
        [](CScriptedGame&) { return Game() && Game()->GetCurrentLevel()->GetId() == qe::LevelText("finale"); });
    steps.push_back(SkipCutScene());
    steps.push_back([entry, beforeEntry](CScriptedGame& a) {
        if (!Showing("hall"))
            return false;
        if (beforeEntry)
            beforeEntry();
        ClickScene(a, Object(std::string("hall/") + entry)->GetPosition());
        return true;
    });
    steps.push_back([room](CScriptedGame&) { return Showing(room); });
    return steps;
}

// A click on the room's object once the room shows, the puzzle stands and the condition holds.
inline Step ClickObject(const char* room, std::string path, std::function<bool()> ready = nullptr)
{
    return [=](CScriptedGame& a) {
        if (!Showing(room) || (ready && !ready()))
            return false;
        ClickScene(a, Object(std::string(room) + "/" + path)->GetPosition());
        return true;
    };
}

// A few frames for the click to land.
inline Step Wait(int frames)
{
    auto left = std::make_shared<int>(frames);
    return [left](CScriptedGame&) { return --*left <= 0; };
}
// A move with the left button held.
inline void Drag(const CScriptedGame& a, lk::misc::FloatVector scene)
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

inline lk::misc::FloatVector OnCircle(lk::misc::FloatVector center, float radius, float angle)
{
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// One turn of a piece about the centre: pressed at its place, moved 12 units outwards along itself (the drag
// begins over it), swept a step a frame toward the target bearing, released within the tolerance.
struct Turn
{
    std::function<lk::misc::FloatVector()> m_Position;
    lk::misc::FloatVector m_Center;
    float m_Target;
    float m_Tolerance;
    float m_Radius = 0.0f;
    float m_Bearing = 0.0f;
    int m_Phase = 0;

    float Angle() const
    {
        const lk::misc::FloatVector at = m_Position();
        return std::atan2(at.y - m_Center.y, at.x - m_Center.x);
    }
    // Done once released.
    bool Step(CScriptedGame& a)
    {
        switch (m_Phase++)
        {
        case 0: {
            const lk::misc::FloatVector at = m_Position();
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
                const lk::misc::FloatVector at = OnCircle(m_Center, m_Radius, m_Bearing);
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

inline Step Sweep(std::shared_ptr<Turn> turn)
{
    return [turn](CScriptedGame& a) { return turn->Step(a); };
}

// A picture of the room, where it stands when the step runs.
inline std::function<lk::misc::FloatVector()> At(const char* room, const std::string& id)
{
    return [path = std::string(room) + "/" + id] { return Object(path)->GetPosition(); };
}

} // namespace lk::test::gallery

namespace lk::test
{
class GalleryPlayTest : public GameProgramTest
{
protected:
    void Play(const char* entry, const char* room, const std::vector<gallery::Step>& moves, std::function<bool()> done,
              std::function<void()> beforeEntry = nullptr)
    {
        PrepareAsTheEntry();
        CScriptedGame app;
        app.m_FrameLimit = 3000;
        app.m_Script = gallery::IntoRoom(entry, room, std::move(beforeEntry));
        app.m_Script.insert(app.m_Script.end(), moves.begin(), moves.end());
        app.m_Script.push_back([done](CScriptedGame& a) {
            if (!done())
                return false;
            a.Quit();
            return true;
        });
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    // The minigame completed: the room has none on the screen any more.
    template <class T> static std::function<bool()> Gone(const char* room)
    {
        return [room] { return gallery::Showing(room) && gallery::Puzzle<T>(room) == nullptr; };
    }
};
} // namespace lk::test
