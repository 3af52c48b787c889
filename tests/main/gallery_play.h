#pragma once
// What the play tests of the finale's gallery share: the game window, whether a scene shows with nothing under way,
// a room's puzzle on the screen, objects by path, and the steps from the intro through the hall's entry of a room
// into it.
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace lk::test
{
inline game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

// The scene is the current one, with no input lock, miniscene animation or busy game window.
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

// A click on the scene point.
inline void ClickScene(CScriptedGame& a, const lk::misc::FloatVector& at)
{
    a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
}

// From the intro into the finale's hall, then through the hall's entry object into the room.
inline std::vector<CScriptedGame::Step> IntoRoom(const char* entry, const char* room)
{
    std::vector<CScriptedGame::Step> steps = IntoPlay();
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
} // namespace lk::test
