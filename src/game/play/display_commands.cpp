/*
 * Implements script commands that show, hide and play scene objects or start and stop sounds. The
 * hide, show and play commands wrap a built-in command, forward Update to it until it is complete,
 * and then complete themselves; the others do their work in the constructor. Around the built-ins,
 * the auto-loaded objects' assets are loaded and released, and a video's playing state decides
 * which command does the release. The sound commands read their values by position and pass them
 * to the audio manager.
 */
#include "game/play/display_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/diag/log.h"
#include "game/scene/auto_load_object.h"
#include "qe/clip_object.h"
#include "qe/video_object.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
// A decimal number; the fallback for an empty text or one that is no finite number (logged).
double ReadDecimal(const CGameCommand::Name& text, double fallback, const char* command)
{
    // An empty text is an omitted value, so it gives the fallback without a log line.
    if (text.IsEmpty())
        return fallback;
    const std::string_view view(text.c_str());
    double value = 0.0;
    // The number is read from the start of the text and whatever follows it is ignored, so "12ms"
    // gives 12. A leading space or plus sign is not accepted and leads to the fallback.
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end == view.data() || !std::isfinite(value))
    {
        LK_LOG("game", 2, "%s: '%s' is no number", command, text.c_str());
        return fallback;
    }
    return value;
}

// An auto-loaded object lets its assets go, except a video that plays.
void ReleaseWhenHidden(qe::CSceneObject* object)
{
    // The cast also gives null for a null object, so a reference that has lost its object needs no
    // check by the caller.
    if (dynamic_cast<IAutoLoadObject*>(object) == nullptr)
        return;
    // Releasing here would take the assets from under the running playback.
    // CPlayAnimationCommandEx and CStopVideoCommand release a hidden video once it has stopped.
    if (const auto* video = dynamic_cast<CAutoLoadVideo*>(object); video != nullptr && video->IsPlaying())
        return;
    object->ReleaseAssets();
}
} // namespace

CHideCommand::CHideCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext),
      m_Command(std::make_unique<qe::scripts::CHideCommand>(record, scene, scriptContext)),
      m_Object(FindObject(GetArgument("object").c_str()))
{
    // The built-in may be complete as soon as it is built; finishing here spares the script a wait
    // for the next Update.
    if (m_Command->IsComplete())
        Finish();
}

void CHideCommand::Update()
{
    if (IsComplete())
        return;
    m_Command->Update();
    if (m_Command->IsComplete())
        Finish();
}

// Runs once: it is reached when the built-in completes, and the completion set here makes later
// Updates return early.
void CHideCommand::Finish()
{
    ReleaseWhenHidden(m_Object.Get());
    SetComplete();
}

CShowCommand::CShowCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext),
      m_Command(std::make_unique<qe::scripts::CShowCommand>(record, scene, scriptContext)),
      m_Object(FindObject(GetArgument("object").c_str()))
{
    // The built-in has cleared the hidden flag: the object loads now.
    if (qe::CSceneObject* object = m_Object.Get(); dynamic_cast<IAutoLoadObject*>(object) != nullptr)
        object->LoadAssets();
    if (m_Command->IsComplete())
        SetComplete();
}

// The assets were loaded in the constructor, so what is left is to follow the built-in to its end.
void CShowCommand::Update()
{
    if (IsComplete())
        return;
    m_Command->Update();
    if (m_Command->IsComplete())
        SetComplete();
}

CPlayAnimationCommandEx::CPlayAnimationCommandEx(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Loaded before the built-in plays it, so that it starts from its first frame.
    if (HasArgumentCount(1, 2))
    {
        // The value count is checked before the lookup. For an object of another kind m_Video
        // stays empty, and the built-in works alone.
        if (auto* video = dynamic_cast<CAutoLoadVideo*>(FindObject(GetArgument(0u).c_str())))
        {
            m_Video = video;
            video->LoadPackages();
        }
    }
    m_Command = std::make_unique<qe::scripts::CPlayAnimationCommand>(record, scene, scriptContext);
    // A looping video plays on.
    if (m_Command->IsComplete())
        SetComplete();
}

void CPlayAnimationCommandEx::Update()
{
    if (IsComplete())
        return;
    m_Command->Update();
    if (!m_Command->IsComplete())
        return;
    // The reference is asked again because the video may have gone during the playback.
    if (auto* video = m_Video.GetAs<CAutoLoadVideo>())
    {
        // The playing state is cleared first, so that a later hide finds the video stopped and can
        // release it. If it was hidden on the way, say at 500 ms of 2000, the hide left the assets
        // in place and they are released here.
        video->ClearPlaying();
        if (video->HasFlag(qe::CSceneObject::kHidden))
            video->ReleaseAssets();
    }
    SetComplete();
}

CStopVideoCommand::CStopVideoCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    qe::CSceneObject* object = FindObject(GetArgument("video").c_str());
    // The built-in acts in its constructor and is never updated. It has to come before the
    // release, so that the video is stopped when its assets go.
    const qe::scripts::CStopVideoCommand stop(record, scene, scriptContext);
    if (auto* video = dynamic_cast<CAutoLoadVideo*>(object); video && video->HasFlag(qe::CSceneObject::kHidden))
        video->ReleaseAssets();
    SetComplete();
}

CSyncAnimationCommand::CSyncAnimationCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // The values are read only with exactly two of them; otherwise object stays null and neither
    // the video nor the sound starts.
    qe::CSceneObject* object = HasArgumentCount(2, 2) ? FindObject(GetArgument(1u).c_str()) : nullptr;
    if (object != nullptr && object->GetType() == qe::CSceneObject::kTypeVideo)
    {
        static_cast<qe::CVideoObject*>(object)->Play();
        const Name sound = GetArgument(0u);
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        // Running instances are cut without a fade, so the sound does not overlap itself when it
        // starts along with the video.
        audio->StopAsset(sound, 0.0f);
        audio->PlaySound(sound, -2.0f, -2.0f, -2, -2, -2);
    }
    SetComplete();
}

CClipSoundCommand::CClipSoundCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    qe::CSceneObject* object = HasArgumentCount(2, 2) ? FindObject(GetArgument(1u).c_str()) : nullptr;
    // The type check is what permits the static_cast. The value is inverted on the way: "true"
    // gives SetMuted(false), and other texts mute the clip.
    if (object != nullptr && object->GetType() == qe::CSceneObject::kTypeClip)
        static_cast<qe::CClipObject*>(object)->SetMuted(GetArgument(0u) != Name("true"));
    SetComplete();
}

CPlaySoundExCommand::CPlaySoundExCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const Name sound = GetArgument(1u);
    if (HasArgumentCount(1, 3) && !sound.IsEmpty())
    {
        // A negative delay counts as 0, and with 0 the asset's delay setting is left untouched.
        const double delay = std::max(ReadDecimal(GetArgument(0u), 0.0, "play_sound_ex"), 0.0);
        double volume = ReadDecimal(GetArgument(2u), 100.0, "play_sound_ex");
        // Values outside the range become full volume, not the nearest bound: -5 and 150 both give
        // 100, while 35 stays 35.
        if (volume < 0.0 || volume >= 100.0)
            volume = 100.0;
        lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
        if (delay > 0.0)
            audio->SetAssetConcurrentDelay(sound, static_cast<float>(delay));
        if (audio->HasSoundAsset(sound))
            audio->StopAsset(sound, 0.0f);
        audio->PlaySound(sound, -2.0f, static_cast<float>(volume), -2, -2, -2);
    }
    SetComplete();
}

CStopSoundCommand::CStopSoundCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (GetArgumentCount() == 2)
    {
        // An empty or unreadable fade time gives 0.
        const double fade = ReadDecimal(GetArgument(0u), 0.0, "stop_sound");
        lk::sound::GetAudioManager()->StopAsset(GetArgument(1u), static_cast<float>(fade));
    }
    SetComplete();
}

CStopMusicCommand::CStopMusicCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // Completes at once, so a script containing the command carries on.
    SetComplete();
}

void RegisterHideCommand()
{
    RegisterGameCommand<CHideCommand>("hide");
}

void RegisterShowCommand()
{
    RegisterGameCommand<CShowCommand>("show");
}

void RegisterPlayAnimationCommand()
{
    // Both names create the same class, so a change to it affects scripts using either one.
    RegisterGameCommand<CPlayAnimationCommandEx>("play_animation");
    RegisterGameCommand<CPlayAnimationCommandEx>("play_anim_ex");
}

void RegisterStopVideoCommand()
{
    RegisterGameCommand<CStopVideoCommand>("stop_video");
}

void RegisterSyncAnimationCommand()
{
    RegisterGameCommand<CSyncAnimationCommand>("sync_start");
}

void RegisterClipSoundCommand()
{
    RegisterGameCommand<CClipSoundCommand>("clip_sound");
}

void RegisterPlaySoundExCommand()
{
    RegisterGameCommand<CPlaySoundExCommand>("play_sound_ex");
}

void RegisterStopSoundCommand()
{
    RegisterGameCommand<CStopSoundCommand>("stop_sound");
}

void RegisterStopMusicCommand()
{
    RegisterGameCommand<CStopMusicCommand>("stop_music");
}
} // namespace game
