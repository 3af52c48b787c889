#pragma once
// The game's display and sound commands. "hide", "show", "play_animation" (also "play_anim_ex") and "stop_video"
// take the quest engine's built-ins' names: each runs the built-in on its own record for the visible work and adds
// the asset handling of the auto-loaded objects, which hold their packages only while shown (a video also while it
// plays). The object is the first value and, for "hide" and "show", also the value of the key "object", so a fade
// time's key must sort after "object". The sound commands speak to the audio manager by asset name.
#include <memory>

#include "game/play/game_command.h"
#include "qe/scene_object.h"
#include "qe/scripts/builtin_commands.h"

namespace game
{
// 1 or 2: object, fade time (ms); complete when hidden, then an auto-loaded object lets its assets go (a playing
// video keeps them).
class CHideCommand : public CGameCommand
{
public:
    CHideCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    void Update() override;

private:
    void Finish();

    std::unique_ptr<qe::scripts::CHideCommand> m_Command;
    qe::CSceneObjectRef m_Object;
};

// 1 or 2: object, fade time (ms); an auto-loaded object loads its assets once shown; complete when shown.
class CShowCommand : public CGameCommand
{
public:
    CShowCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    void Update() override;

private:
    std::unique_ptr<qe::scripts::CShowCommand> m_Command;
    qe::CSceneObjectRef m_Object;
};

// 1 or 2: object, duration (ms). An auto-loaded video loads and plays; when the time is over it stops, and lets its
// assets go when it is hidden by then. A looping video completes at once and plays on.
class CPlayAnimationCommandEx : public CGameCommand
{
public:
    CPlayAnimationCommandEx(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
    void Update() override;

private:
    std::unique_ptr<qe::scripts::CPlayAnimationCommand> m_Command;
    qe::CSceneObjectRef m_Video;
};

// Key "video": the video of the command's scene stops; a hidden auto-loaded one lets its assets go.
class CStopVideoCommand : public CGameCommand
{
public:
    CStopVideoCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// Exactly 2: sound, video object. The video plays from its start and the sound starts again with it.
class CSyncAnimationCommand : public CGameCommand
{
public:
    CSyncAnimationCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// Exactly 2: "true" (sounds on) or other (off), clip object.
class CClipSoundCommand : public CGameCommand
{
public:
    CClipSoundCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// 1 to 3: start delay (ms, the asset's least time between two starts), sound, volume (100 unless in [0, 100)).
// The playing instances of the sound stop at once before the new one starts.
class CPlaySoundExCommand : public CGameCommand
{
public:
    CPlaySoundExCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// 1 or 2: fade time, sound. With both, every playing instance of the sound fades out over the time.
class CStopSoundCommand : public CGameCommand
{
public:
    CStopSoundCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// The scene music is the game window's: nothing to do.
class CStopMusicCommand : public CGameCommand
{
public:
    CStopMusicCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterHideCommand();
void RegisterShowCommand();
void RegisterPlayAnimationCommand();
void RegisterStopVideoCommand();
void RegisterSyncAnimationCommand();
void RegisterClipSoundCommand();
void RegisterPlaySoundExCommand();
void RegisterStopSoundCommand();
void RegisterStopMusicCommand();
} // namespace game
