/*
 * Update moves each group's current volume toward its target in steps sized by the elapsed time,
 * and passes changed values to the audio manager. SetVolumes jumps without a ramp, while
 * SetTargetVolumes starts one.
 */
#include "game/app/volume_fader.h"

#include <algorithm>

#include "core/misc/fixed_string.h"
#include "game/profile/profile_manager.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
// Indexed by Group, so the order must match the enum.
const char* const kGroupNames[CVolumeFader::kGroupCount] = {"sound", "music", "voice"};
} // namespace

CVolumeFader::CVolumeFader()
    : CVolumeFader([] {
          const CProfileManager::ProfilePtr profile = CProfileManager::GetInstance().GetCurrentProfile();
          return profile ? profile->GetOptions() : ProfileOptions();
      }())
{
}

CVolumeFader::CVolumeFader(const ProfileOptions& options)
{
    const float voice = lk::sound::HasAudioManager()
                            ? lk::sound::GetAudioManager()->GetGroupVolume(lk::String<char, 88>(kGroupNames[kVoice]))
                            : 100.0f;
    SetVolumes(options.m_SoundVolume, options.m_MusicVolume, voice);
}

void CVolumeFader::Update(uint32_t elapsedMs)
{
    // At 16 ms a frame the step is 3.2 units.
    const float step = static_cast<float>(elapsedMs) / 5.0f;
    for (uint32_t group = 0; group < kGroupCount; ++group)
    {
        float& current = m_CurrentVolume[group];
        const float target = m_TargetVolume[group];
        // The clamp lands exactly on the target: from 98 toward 100, a step of 3.2 gives 100, not
        // 101.2. That makes the exact comparison below reliable, and a settled group costs no
        // audio call.
        const float next = current < target ? std::min(current + step, target) : std::max(current - step, target);
        if (next == current)
            continue;
        current = next;
        lk::sound::GetAudioManager()->SetGroupVolume(lk::String<char, 88>(kGroupNames[group]), current);
    }
}

void CVolumeFader::SetVolumes(float sound, float music, float voice)
{
    m_BaseVolume = {sound, music, voice};
    m_TargetVolume = m_BaseVolume;
    m_CurrentVolume = m_BaseVolume;
}

void CVolumeFader::SetTargetVolumes(float sound, float music, float voice)
{
    m_TargetVolume = {sound, music, voice};
}
} // namespace game
