#pragma once
// The finale's gallery rooms played in the game program by SDL events: the finale reached from the intro, the
// hall's entry of a room clicked where the scene holds it, clicks on a room's objects once the room stands, and a
// fixture that plays such a script until the room's puzzle is done.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/app/game_window.h"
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
    game::CGameWindow* game = Game();
    if (!game || game->IsBusy() || !game->GetQuestView() || game->GetQuestView()->IsInputLocked() ||
        game->GetQuestView()->IsMinisceneAnimating())
        return false;
    const qe::CScene* current = game->GetQuestView()->GetCurrentScene();
    return current && current->GetId() == qe::LevelText(scene);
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

inline qe::CSceneObject* Object(const std::string& path)
{
    return Game()->GetCurrentLevel()->FindObjectByPath(path.c_str());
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
        const lk::misc::FloatVector at = Object(std::string("hall/") + entry)->GetPosition();
        a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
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
        const lk::misc::FloatVector at = Object(std::string(room) + "/" + path)->GetPosition();
        a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
        return true;
    };
}

// A few frames for the click to land.
inline Step Wait(int frames)
{
    auto left = std::make_shared<int>(frames);
    return [left](CScriptedGame&) { return --*left <= 0; };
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
