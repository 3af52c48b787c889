#pragma once
// The game's scene and level commands. "open_scene" and "close_miniscene" (exactly one argument: the scene id) ask
// the quest view to open the scene (a miniscene over the current scene, any other in place of the main one) or to
// close the miniscene, and complete when the scene of that id reports "opened" (as a scene or a miniscene) or the
// miniscene "closed"; they listen before they ask, so a change that ends within the request completes them too.
// When nothing can bring that event (no view, a scene the level lacks, a miniscene already open or one not open, an
// opening refused or overtaken) they complete at once with a log line. "scene_effect" (key "effect") plays a named
// GUI effect on the quest view, else the view's camera effect of the name, and completes when it ends.
// "complete_level" never completes; "complete_minigame" (key "minigame") completes the first tracked minigame of the
// name; "go_to_main_menu" tells the level its scripts are idle, then leaves for the main menu.
// "disable_scaler" (key "disable"): exactly "true" glides the main scene's camera back to its smallest scale and the
// scene's centre and then locks it against the player's pans and zooms and any new glide; any other value unlocks
// it. "stop_animation" (key "animation"): a clip object of the scene rewinds and holds; anything else is left alone.
// Both complete at once.
#include "game/base/events.h"
#include "game/play/game_command.h"

namespace game
{
class CQuestView;

class COpenSceneCommand : public CGameCommand, public Listener
{
public:
    COpenSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CCloseMinisceneCommand : public CGameCommand, public Listener
{
public:
    CCloseMinisceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CSceneEffectCommand : public CGameCommand
{
public:
    CSceneEffectCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// "complete_level" (no arguments): the game window completes the level. It never completes: the level is replaced,
// or the game ends.
class CCompleteLevelCommand : public CGameCommand
{
public:
    CCompleteLevelCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CCompleteMinigameCommand : public CGameCommand
{
public:
    CCompleteMinigameCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CMainMenuReturnCommand : public CGameCommand
{
public:
    CMainMenuReturnCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterOpenSceneCommand();
void RegisterCloseMinisceneCommand();
void RegisterSceneEffectCommand();
void RegisterCompleteLevelCommand();
void RegisterCompleteMinigameCommand();
void RegisterMainMenuReturnCommand();

class CDisableScalerCommand : public CGameCommand
{
public:
    CDisableScalerCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CStopAnimationCommand : public CGameCommand
{
public:
    CStopAnimationCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterDisableScalerCommand();
void RegisterStopAnimationCommand();
} // namespace game
