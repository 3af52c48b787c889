/*
 * Implements the script commands that hide, show, wait, and play or stop media, and registers a
 * creator for each under its script name. A command does its immediate work in its constructor,
 * where it reads its arguments and either completes or sets a remaining time. Later calls to
 * Update take the frame delta off that time until the command completes. Number arguments go
 * through ReadNumber and ToMs, so malformed or huge values still give a defined count of
 * milliseconds.
 */
#include "qe/scripts/builtin_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/scene.h"
#include "qe/scripts/command_factory.h"
#include "qe/video_object.h"
#include "sound/audio_manager.h"

namespace qe::scripts
{
namespace
{
// The argument's text as a number; a text that holds none reads as 0, logged.
double ReadNumber(const CCommandView& record, uint32_t index)
{
    // The index counts from 0, while the log message counts from 1. Parsing stops at the first
    // character that does not fit, so "250ms" gives 250; a leading space or plus sign gives 0, as
    // does a number too large for a double.
    const std::string_view text = record.GetArgumentValue(index).GetText();
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
    {
        LK_LOG("qe", 3, "command '%s': argument %u is not a number: '%.*s'", record.GetName().c_str(), index + 1,
               static_cast<int>(text.size()), text.data());
        return 0.0;
    }
    return value;
}

// Whole milliseconds, held in range.
int32_t ToMs(double value)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends here instead of reaching the cast, which is undefined for it.
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    // The cast drops the fraction towards zero: 1.9 becomes 1 and -0.5 becomes 0.
    return static_cast<int32_t>(value);
}

int32_t FrameDelta()
{
    // A negative delta counts as 0, so a countdown cannot grow again.
    return std::max<int32_t>(lk::core::GetTimeSystem()->m_FrameDelta, 0);
}

// The time left after this frame: never below 0.
int32_t CountDown(int32_t remaining)
{
    // Subtracting at most what is left lands exactly on 0: 10 ms left and a 16 ms frame give 0. A
    // negative value also becomes 0, so callers can test for equality with 0.
    return remaining - std::min(FrameDelta(), remaining);
}

template <class T> CommandCreator Creator()
{
    // Works for any command type whose constructor takes these three arguments; the caller owns
    // the new command.
    return [](const CCommandView& record, CScene* scene, void* scriptContext) -> CommandPtr {
        return std::make_unique<T>(record, scene, scriptContext);
    };
}
} // namespace

void RegisterBuiltinCommands(CCommandFactory& factory)
{
    factory.Register(LevelText("hide"), Creator<CHideCommand>());
    factory.Register(LevelText("show"), Creator<CShowCommand>());
    factory.Register(LevelText("sleep"), Creator<CSleepCommand>());
    factory.Register(LevelText("play_sound"), Creator<CPlaySoundCommand>());
    factory.Register(LevelText("play_animation"), Creator<CPlayAnimationCommand>());
    factory.Register(LevelText("stop_video"), Creator<CStopVideoCommand>());
}

// ---------------------------------------------------------------------------------------------------------------
// "hide" and "show"

CFadeVisibilityCommand::CFadeVisibilityCommand(const CCommandView& record, CScene* scene, void* scriptContext,
                                               bool show)
    : CCommandBase(scene, scriptContext), m_Show(show)
{
    const uint32_t count = record.GetArgumentCount();
    if (count != 1 && count != 2)
    {
        SetComplete();
        return;
    }
    CSceneObject* object = FindObject(record.GetArgumentValue(0).GetText());
    // Only a shown object hides, and only a hidden one shows.
    if (!object || object->HasFlag(CSceneObject::kHidden) != show)
    {
        SetComplete();
        return;
    }
    m_FadeTime = count == 2 ? ToMs(ReadNumber(record, 1)) : 0;
    // Showing clears the flag before the fade and hiding sets it only in End, so the object is not
    // flagged hidden while its alpha changes.
    if (show)
        object->SetFlags(object->GetFlags() & ~CSceneObject::kHidden);
    if (m_FadeTime <= 0)
    {
        End(*object);
        return;
    }
    m_Object = object;
    m_Remaining = m_FadeTime;
    // The starting alpha is set here because the first Update may come later; an object being
    // shown would otherwise keep its previous alpha until then.
    object->SetAlpha(show ? 0.0f : 1.0f);
}

void CFadeVisibilityCommand::End(CSceneObject& object)
{
    // Both directions finish with the same alpha value; after a hide it is the flag that keeps the
    // object hidden, not the alpha.
    object.SetAlpha(-1.0f);
    if (!m_Show)
        object.SetFlags(object.GetFlags() | CSceneObject::kHidden);
    SetComplete();
}

void CFadeVisibilityCommand::Update()
{
    if (IsComplete())
        return;
    CSceneObject* object = m_Object.Get();
    if (!object)
    {
        SetComplete();
        return;
    }
    m_Remaining = CountDown(m_Remaining);
    if (m_Remaining == 0)
    {
        End(*object);
        return;
    }
    // The fade time is above 0 here, since the constructor ends shorter fades itself. With 300 of
    // 400 ms left, shown is 0.25: a show sets alpha 0.25 and a hide 0.75.
    const float shown = static_cast<float>(m_FadeTime - m_Remaining) / static_cast<float>(m_FadeTime);
    object->SetAlpha(m_Show ? shown : 1.0f - shown);
}

// ---------------------------------------------------------------------------------------------------------------
// "sleep" and "play_animation"

void CCountdownCommand::Update()
{
    if (IsComplete())
        return;
    m_Remaining = CountDown(m_Remaining);
    if (m_Remaining == 0)
        SetComplete();
}

CSleepCommand::CSleepCommand(const CCommandView& record, CScene* scene, void* scriptContext)
    : CCountdownCommand(scene, scriptContext)
{
    const double time = record.GetArgumentCount() == 1 ? ReadNumber(record, 0) : 0.0;
    // A time of 0.5 is not below the limit but truncates to 0 ms, so that sleep ends at its first
    // update, not in the constructor.
    if (time < 0.1)
        SetComplete();
    else
        m_Remaining = ToMs(time);
}

// ---------------------------------------------------------------------------------------------------------------
// "play_sound"

CPlaySoundCommand::CPlaySoundCommand(const CCommandView& record, CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext)
{
    const uint32_t count = record.GetArgumentCount();
    if (count != 1 && count != 2)
    {
        SetComplete();
        return;
    }
    // The asset is the last argument in both forms: index 0 when alone, index 1 after a time.
    const LevelText asset(record.GetArgumentValue(count - 1).c_str());
    // Pan, volume, priority, repeat count and the reserved argument at the asset's defaults.
    m_Sound = lk::sound::GetAudioManager()->PlaySound(asset, -2.0f, -2.0f, -2, -2, -2);
    m_Remaining = count == 2 ? ToMs(std::trunc(ReadNumber(record, 0))) : -1;
    // With no time to wait for, the command ends here and Update never stops the sound. A time of
    // 0 does not end here: the first update stops the sound.
    if (m_Remaining == -1)
        SetComplete();
}

void CPlaySoundCommand::Update()
{
    if (IsComplete())
        return;
    // This may pass below 0, hence the test for 0 or less. From 100 ms with 33 ms frames it goes
    // 67, 34, 1, -32 and stops the sound at the fourth update.
    m_Remaining -= FrameDelta();
    if (m_Remaining <= 0)
    {
        lk::sound::GetAudioManager()->StopSound(m_Sound, 300.0f);
        SetComplete();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// "play_animation"

CPlayAnimationCommand::CPlayAnimationCommand(const CCommandView& record, CScene* scene, void* scriptContext)
    : CCountdownCommand(scene, scriptContext)
{
    const uint32_t count = record.GetArgumentCount();
    // A wrong argument count gives a null object too, so both failures leave through the same
    // check.
    CSceneObject* object = count == 1 || count == 2 ? FindObject(record.GetArgumentValue(0).GetText()) : nullptr;
    if (!object)
    {
        SetComplete();
        return;
    }
    int32_t length = 0;
    switch (object->GetType())
    {
    case CSceneObject::kTypeClip: {
        auto* clip = static_cast<CClipObject*>(object);
        clip->Play();
        length = clip->GetDuration(false);
        break;
    }
    case CSceneObject::kTypeImage: {
        auto* image = static_cast<CImageObject*>(object);
        image->ResetAnimation();
        length = image->GetAnimationDuration();
        break;
    }
    case CSceneObject::kTypeVideo: {
        auto* video = static_cast<CVideoObject*>(object);
        video->Play();
        // A looping video has no end to wait for, so without a given time the script goes on at
        // once while the video keeps playing.
        if (video->IsLooping() && count == 1)
        {
            SetComplete();
            return;
        }
        // Limited before the cast: a duration above INT32_MAX would otherwise turn negative and be
        // raised to 0 below, ending the wait at the first update.
        length = static_cast<int32_t>(std::min<uint32_t>(video->GetDuration(), INT32_MAX));
        break;
    }
    default:
        SetComplete();
        return;
    }
    // The given time replaces the length for each of the three types, a looping video included.
    if (count == 2)
        length = ToMs(ReadNumber(record, 1));
    m_Remaining = std::max(length, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// "stop_video"

CStopVideoCommand::CStopVideoCommand(const CCommandView& record, CScene* scene, void* scriptContext)
    : CCommandBase(scene, scriptContext)
{
    // The object is looked up in the scene itself, not through the base class's FindObject as in
    // the other commands, so the scene must be checked first.
    if (record.GetArgumentCount() == 1 && scene)
    {
        CSceneObject* object = scene->FindObject(LevelText(record.GetArgumentValue(0).c_str()));
        if (object && object->GetType() == CSceneObject::kTypeVideo)
            static_cast<CVideoObject*>(object)->ClearPlaying();
    }
    SetComplete();
}
} // namespace qe::scripts
