// The sounds that clip objects start from their sound points, and the engine-wide list through which stopping,
// pausing, muting and destroying an object reach them.
#include <algorithm>

#include "anim/clip_object.h"
#include "sound/audio_manager.h"

namespace lk::misc::anim
{
namespace
{
constexpr int32_t kAssetDefault = -2;

// Calls f(handle) for each sound of the object; f returns true to forget the pair. Removal moves the last pair
// into the gap, so the list keeps no order.
template <class F> void ForEachSound(const CClipObject* object, F f)
{
    auto& sounds = GetObjectSounds();
    for (size_t i = 0; i < sounds.size();)
    {
        if (sounds[i].first == object && f(sounds[i].second))
        {
            sounds[i] = sounds.back();
            sounds.pop_back();
            continue;
        }
        ++i;
    }
}
} // namespace

std::vector<std::pair<const CClipObject*, uint32_t>>& GetObjectSounds()
{
    static std::vector<std::pair<const CClipObject*, uint32_t>> sounds;
    return sounds;
}

namespace
{
// ForEachSound with the audio manager; without one nothing is asked and nothing forgotten.
template <class F> void ForEachSoundWithAudio(const CClipObject* object, F f)
{
    if (!lk::sound::HasAudioManager())
        return;
    lk::sound::CAudioManager& audio = *lk::sound::GetAudioManager();
    ForEachSound(object, [&audio, &f](uint32_t handle) { return f(audio, handle); });
}
} // namespace

void DropFinishedObjectSounds(const CClipObject* object)
{
    ForEachSoundWithAudio(object,
                          [](lk::sound::CAudioManager& audio, uint32_t handle) { return !audio.IsPlaying(handle); });
}

void StopObjectSounds(const CClipObject* object)
{
    if (!lk::sound::HasAudioManager())
    {
        ForEachSound(object, [](uint32_t) { return true; });
        return;
    }
    ForEachSoundWithAudio(object, [](lk::sound::CAudioManager& audio, uint32_t handle) {
        (void)audio.StopSound(handle, 0.0f);
        return true;
    });
}

void PauseObjectSounds(const CClipObject* object, bool pause)
{
    ForEachSoundWithAudio(object, [pause](lk::sound::CAudioManager& audio, uint32_t handle) {
        (void)audio.SetPaused(handle, pause);
        return false;
    });
}

void MuteObjectSounds(const CClipObject* object, bool mute)
{
    ForEachSoundWithAudio(object, [mute](lk::sound::CAudioManager& audio, uint32_t handle) {
        (void)audio.SetVolume(handle, mute ? 0.0f : audio.GetAssetVolume(handle), 0.0f, 0.0f);
        return false;
    });
}

void StartObjectSound(const CClipObject* object, const String<char, 88>& id, int32_t elapsed)
{
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    // Milliseconds; negative while the asset has never played.
    double duration = -1.0;
    if (audio->GetAssetRepeatCount(id) != -1)
    {
        duration = audio->GetAssetDuration(id);
        // A sound that would already be over is not started.
        if (duration >= 0.0 && elapsed >= duration)
            return;
    }
    const uint32_t handle =
        audio->PlaySound(id, kAssetDefault, kAssetDefault, kAssetDefault, kAssetDefault, kAssetDefault);
    if (handle == 0)
        return;
    if (duration < 0.0)
        duration = audio->GetDuration(handle);
    const int32_t whole = duration >= 1.0 && duration < 2147483647.0 ? static_cast<int32_t>(duration) : 0;
    if (whole > 0)
    {
        if (elapsed > whole)
        {
            (void)audio->StopSound(handle, 0.0f);
            return;
        }
        const int32_t remainder = elapsed % whole;
        if (remainder != 0)
            (void)audio->SetPlayPosition(handle, static_cast<float>(remainder) / 1000.0f);
    }
    // Every started sound is tracked, also one started exactly at its key or of unknown length, so that
    // stopping, pausing, muting and destroying its object reach it.
    GetObjectSounds().emplace_back(object, handle);
    DropFinishedObjectSounds(object);
}
} // namespace lk::misc::anim
