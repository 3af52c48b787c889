#pragma once
// The game's scene commands. "open_scene" (exactly one argument: the scene id): the quest view of the game window
// (else the one holding the command's level) opens the scene (a miniscene over the current scene, any other scene
// in place of the main one); complete once the view has opened it or shows it. Another argument count, a scene id
// the level lacks, no quest view or an opening the view refuses completes at once.
// "disable_scaler" (key "disable"): exactly "true" glides the main scene's camera back to its smallest scale and the
// scene's centre and then locks it against the player's pans and zooms and any new glide; any other value unlocks
// it. "stop_animation" (key "animation"): a clip object of the scene rewinds and holds; anything else is left alone.
// Both complete at once.
#include "game/base/events.h"
#include "game/play/game_command.h"

namespace game
{
class COpenSceneCommand : public CGameCommand, public Listener
{
public:
    COpenSceneCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    void Update() override;

private:
    // The view's current scene is the target (or either is gone): complete.
    void CheckShown();

    qe::CScene* m_Target = nullptr;
    CQuestView* m_View = nullptr;
};

// "complete_level" (no arguments): the game window completes the level. It never completes: the level is replaced,
// or the game ends.
class CCompleteLevelCommand : public CGameCommand
{
public:
    CCompleteLevelCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterOpenSceneCommand();
void RegisterCompleteLevelCommand();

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
