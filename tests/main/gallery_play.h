#pragma once
// What the plays of the finale's gallery share: the running game window, whether a scene shows and takes input, a
// room's puzzle on the screen, objects of the current level by path, the steps from the intro into a room through
// its entry in the hall, waiting a few frames, and a room played from the intro.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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

// The scene is the current one, nothing busy or locked.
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

inline void ClickScene(CScriptedGame& a, lk::misc::FloatVector at)
{
    a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
}

// From the intro into the finale's hall, then into the room through the hall's entry object.
inline std::vector<Step> IntoRoom(const char* entry, const char* room)
{
    std::vector<Step> steps = IntoPlay();
    steps.push_back([](CScriptedGame&) {
        Game()->CompleteLevel();
        return true;
    });
    steps.push_back(
        [](CScriptedGame&) { return Game() && Game()->GetCurrentLevel()->GetId() == qe::LevelText("finale"); });
    steps.push_back(SkipCutScene());
    steps.push_back([entry](CScriptedGame& a) {
        if (!Showing("hall"))
            return false;
        ClickScene(a, Object(std::string("hall/") + entry)->GetPosition());
        return true;
    });
    steps.push_back([room](CScriptedGame&) { return Showing(room); });
    return steps;
}

// A few frames for a click to land.
inline Step Wait(int frames)
{
    auto left = std::make_shared<int>(frames);
    return [left](CScriptedGame&) { return --*left <= 0; };
}

// A room played from the intro: into it through its entry, the moves, then quit once the condition holds.
class GalleryRoomTest : public GameProgramTest
{
protected:
    void Play(const char* entry, const char* room, const std::vector<Step>& moves, std::function<bool()> done)
    {
        PrepareAsTheEntry();
        CScriptedGame app;
        app.m_FrameLimit = 3000;
        app.m_Script = IntoRoom(entry, room);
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
};
} // namespace lk::test::gallery
