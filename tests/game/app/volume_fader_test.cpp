// The volume fader: volumes from the profile, a ramp of 100 units in 500 ms that stops at its target, and no
// group volume set when nothing moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fs/temp_tree.h"
#include "core/misc/text.h"
#include "game/app/volume_fader.h"
#include "game/profile/profile_manager.h"
#include "sound/recording_audio_manager.h"

namespace
{
// Installs a recording audio manager for each test, so that the group volumes the fader sets can
// be read back as text.
class VolumeFaderTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Audio = lk::test::CRecordingAudioManager::Install(); }
    void TearDown() override { lk::sound::DestroyAudioManager(); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> calls;
        // The swap hands over the recorded calls and leaves the recorder empty, so each Take
        // covers just the time since the last one.
        calls.swap(m_Audio->m_Calls);
        return calls;
    }
    lk::test::CRecordingAudioManager* m_Audio = nullptr;
};

using Calls = std::vector<std::string>;
using game::CVolumeFader;

TEST_F(VolumeFaderTest, StartsFromTheProfileAndRampsToItsTarget)
{
    // The options below set sound and music only, so the voice volume has to come from its audio
    // group. It is set before the fader is made, and the Take after it drops this call from the
    // record.
    m_Audio->SetGroupVolume(lk::String<char, 88>("voice"), 40.0f);
    Take();
    game::ProfileOptions options;
    options.m_SoundVolume = 30;
    options.m_MusicVolume = 90;
    CVolumeFader fader(options);
    for (const CVolumeFader::Group group : {CVolumeFader::kSound, CVolumeFader::kMusic, CVolumeFader::kVoice})
    {
        EXPECT_EQ(fader.GetBaseVolume(group), fader.GetCurrentVolume(group));
        EXPECT_EQ(fader.GetTargetVolume(group), fader.GetCurrentVolume(group));
    }
    EXPECT_EQ(fader.GetCurrentVolume(CVolumeFader::kSound), 30.0f);
    EXPECT_EQ(fader.GetCurrentVolume(CVolumeFader::kMusic), 90.0f);
    EXPECT_EQ(fader.GetCurrentVolume(CVolumeFader::kVoice), 40.0f) << "the voice starts where its group is";
    fader.Update(1000);
    EXPECT_TRUE(Take().empty()) << "targets equal to the volumes: no ramp";

    // Sound has to rise from 30 to 80 and music to fall from 90 to 40. Voice already stands at its
    // target of 40, so no voice call may appear below.
    fader.SetTargetVolumes(80.0f, 40.0f, 40.0f);
    fader.Update(0);
    EXPECT_TRUE(Take().empty()) << "no time, no change";
    fader.Update(100);
    // 100 units in 500 ms is 0.2 a millisecond, so 100 ms moves each group by 20: 30 to 50 and 90
    // to 70.
    EXPECT_EQ(Take(), (Calls{"group_volume sound 50", "group_volume music 70"}));
    fader.Update(150);
    // 150 ms more is 30 units, which lands exactly on both targets.
    EXPECT_EQ(Take(), (Calls{"group_volume sound 80", "group_volume music 40"})) << "50 up in 250 ms, never past";
    fader.Update(100);
    fader.Update(16);
    EXPECT_TRUE(Take().empty()) << "at the targets: no more group sets";
    // The ramp moves the current volume to 80, while the base volume keeps the 30 it was built
    // with.
    EXPECT_EQ(fader.GetBaseVolume(CVolumeFader::kSound), 30.0f);

    fader.SetVolumes(10.0f, 20.0f, 30.0f);
    EXPECT_TRUE(Take().empty()) << "SetVolumes applies nothing";
    // SetVolumes moves the targets together with the volumes, so even a full 500 ms finds nothing
    // to ramp.
    fader.Update(500);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(fader.GetTargetVolume(CVolumeFader::kVoice), 30.0f);
}
TEST_F(VolumeFaderTest, TakesTheCurrentProfilesVolumes)
{
    lk::test::TempDir dir;
    game::CProfileManager& profiles = game::CProfileManager::CreateInstance(lk::Utf8ToWide(dir.Path() + "/saves"));
    {
        // This fader is made while no profile is selected and is gone before one is.
        CVolumeFader fader;
        EXPECT_EQ(fader.GetCurrentVolume(CVolumeFader::kSound), 70.0f) << "no profile: a profile's defaults";
    }
    profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
    profiles.SetSoundVolume(35);
    profiles.SetMusicVolume(150);
    CVolumeFader fader;
    EXPECT_EQ(fader.GetBaseVolume(CVolumeFader::kSound), 35.0f);
    // The profile was given 150, and the fader must see it limited to 100; 35 is within range and
    // passes unchanged.
    EXPECT_EQ(fader.GetBaseVolume(CVolumeFader::kMusic), 100.0f);
    // The manager goes before dir, which removes the folder the manager was given.
    game::CProfileManager::DestroyInstance();
}
} // namespace
