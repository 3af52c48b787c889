#pragma once
// The quest engine's own commands. They read their arguments by position, as text, and count down by the time
// system's frame delta in milliseconds. A command with the wrong number of arguments, or naming an object that is
// not there, is complete at once and does nothing.
#include <cstdint>

#include "qe/scene_object.h"
#include "qe/scripts/command_base.h"

namespace qe::scripts
{
// "hide" (object path, optional fade time in ms) and "show": at once, or by fading the alpha.
class CFadeVisibilityCommand : public CCommandBase
{
public:
    void Update() override;

protected:
    CFadeVisibilityCommand(const CCommandView& record, CScene* scene, void* scriptContext, bool show);

private:
    void End(CSceneObject& object);

    // The scene may delete the object during the fade: the command then ends without it.
    CSceneObjectRef m_Object;
    bool m_Show;
    int32_t m_FadeTime = 0;
    int32_t m_Remaining = 0;
};

class CHideCommand : public CFadeVisibilityCommand
{
public:
    CHideCommand(const CCommandView& record, CScene* scene, void* scriptContext)
        : CFadeVisibilityCommand(record, scene, scriptContext, false)
    {
    }
};

class CShowCommand : public CFadeVisibilityCommand
{
public:
    CShowCommand(const CCommandView& record, CScene* scene, void* scriptContext)
        : CFadeVisibilityCommand(record, scene, scriptContext, true)
    {
    }
};

// Complete once the frame deltas have used up its time; a time of 0 completes at the first update.
class CCountdownCommand : public CCommandBase
{
public:
    void Update() override;

protected:
    using CCommandBase::CCommandBase;
    int32_t m_Remaining = 0;
};

// "sleep" (time in ms): below 0.1 complete at once; otherwise after the whole milliseconds.
class CSleepCommand : public CCountdownCommand
{
public:
    CSleepCommand(const CCommandView& record, CScene* scene, void* scriptContext);
};

// "play_sound" (asset) plays on and completes; (time in ms, asset) stops the sound after the time with a 300 ms
// fade, or plays on and completes at once when the time is -1.
class CPlaySoundCommand : public CCommandBase
{
public:
    CPlaySoundCommand(const CCommandView& record, CScene* scene, void* scriptContext);
    void Update() override;

private:
    uint32_t m_Sound = 0;
    int32_t m_Remaining = 0;
};

// "play_animation" (object path, optional time in ms): plays a clip, an image's animation or a video from the
// start and completes after its length or the given time; it does not stop the animation.
class CPlayAnimationCommand : public CCountdownCommand
{
public:
    CPlayAnimationCommand(const CCommandView& record, CScene* scene, void* scriptContext);
};

// "stop_video" (object id in the command's scene): the video stops playing. Complete at once.
class CStopVideoCommand : public CCommandBase
{
public:
    CStopVideoCommand(const CCommandView& record, CScene* scene, void* scriptContext);
};
} // namespace qe::scripts
