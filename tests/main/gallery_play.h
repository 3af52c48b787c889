#pragma once
// What the play tests of the finale's gallery share: the game window, the room showing, the room's puzzle, its
// objects, the way from the intro into a room through its entry in the hall, clicks on the room's objects and waits.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace lk::test::gallery
{
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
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

// From the intro into the finale's hall, then into the room.
inline std::vector<Step> IntoRoom(const char* entry, const char* room)
{
    std::vector<Step> steps = lk::test::IntoPlay();
    steps.push_back([](CScriptedGame&) {
        Game()->CompleteLevel();
        return true;
    });
    steps.push_back(
        [](CScriptedGame&) { return Game() && Game()->GetCurrentLevel()->GetId() == qe::LevelText("finale"); });
    steps.push_back(lk::test::SkipCutScene());
    steps.push_back([entry](CScriptedGame& a) {
        if (!Showing("hall"))
            return false;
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

// Plays from the intro into the room, the moves, then quits once done holds.
class GalleryPlayTest : public lk::test::GameProgramTest
{
protected:
    void Play(const char* entry, const char* room, const std::vector<Step>& moves, std::function<bool()> done)
    {
        lk::test::PrepareAsTheEntry();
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
    // The minigame completed: the room has none on the screen any more.
    template <class T> static std::function<bool()> Gone(const char* room)
    {
        return [room] { return Showing(room) && Puzzle<T>(room) == nullptr; };
    }
};

} // namespace lk::test::gallery
