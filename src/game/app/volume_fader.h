#pragma once
// Ramps the group volumes "sound", "music" and "voice" toward their targets, 100 units in 500 ms, applying each
// step to the audio manager. The game window owns one and steps it every frame while no modal window is over it;
// the options window gives it the volumes a slider set.
#include <array>
#include <cstdint>

#include "game/profile/profile.h"

namespace game
{
class CVolumeFader
{
public:
    enum Group : uint32_t
    {
        kSound = 0,
        kMusic = 1,
        kVoice = 2,
        kGroupCount = 3
    };

    // Sound and music from the current profile's options (a profile's defaults without one); the profile keeps no
    // voice volume, so the voice starts where the audio manager's group is (100 when never set) and no ramp
    // starts before SetVolumes.
    CVolumeFader();
    explicit CVolumeFader(const ProfileOptions& options);

    // One ramp step of elapsed / 5 units toward each target, never past it; only a group whose volume moved is
    // set on the audio manager.
    void Update(uint32_t elapsedMs);
    // Base, target and current volume of each group become the value; nothing is applied.
    void SetVolumes(float sound, float music, float voice);
    // Where the current volumes ramp to (the base volumes stay).
    void SetTargetVolumes(float sound, float music, float voice);

    float GetBaseVolume(Group group) const { return m_BaseVolume[group]; }
    float GetTargetVolume(Group group) const { return m_TargetVolume[group]; }
    float GetCurrentVolume(Group group) const { return m_CurrentVolume[group]; }

private:
    std::array<float, kGroupCount> m_BaseVolume{};
    std::array<float, kGroupCount> m_TargetVolume{};
    std::array<float, kGroupCount> m_CurrentVolume{};
};
} // namespace game
