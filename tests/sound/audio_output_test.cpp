// The audio manager on the real OpenAL output (OpenAL Soft's null driver in the tests).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sound/audio_fixture.h"
#include "sound/openal/al_output.h"
#include "sound/sound_fixtures.h"

using lk::test::AudioTest;

TEST_F(AudioTest, ASoundPlaysByNameOnTheOutputUntilItsEnd)
{
    const std::vector<uint8_t> ogg = lk::test::Ogg(lk::test::Tone(0.25, 1, 22050), 1);
    // The encoded bytes are copied by range, since they may hold zeros that would end a C string.
    WriteSounds({{"beep", "volume=\"60\"", std::string(ogg.begin(), ogg.end())}});
    StartManager("en");
    lk::res::CSoundsFactory::CreateInstance();
    // No manager was installed, so this call has to provide one with the OpenAL output.
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    ASSERT_TRUE(audio->IsAvailable()) << "the null driver opens";
    lk::sound::CAlSourcePool* pool = lk::sound::GetAlSourcePool();
    ASSERT_NE(pool, nullptr);

    const uint32_t handle = audio->PlaySound("beep", -2, -2, -2, -2, -2);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(pool->CountActive(), 1);
    EXPECT_NEAR(audio->GetDuration(handle), 250.0, 1.0);
    EXPECT_FLOAT_EQ(audio->GetVolume(handle), 60.0f);
    {
        // Made while the first lives: it leaves the output alone, also when it goes.
        lk::sound::CAudioManager second;
        EXPECT_FALSE(second.IsAvailable());
    }
    EXPECT_EQ(lk::sound::GetAlSourcePool(), pool);
    // At most about 3 seconds for a sound of 0.25, so a sound that never ends fails the test and
    // does not hang it.
    for (int i = 0; i < 300 && audio->IsPlaying(handle); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio->Update();
    }
    EXPECT_FALSE(audio->IsPlaying(handle)) << "ended and removed";
    EXPECT_EQ(pool->CountActive(), 0);
    // TearDown makes this call again, so it must also work when no manager is left.
    lk::sound::DestroyAudioManager();
    EXPECT_EQ(lk::sound::GetAlSourcePool(), nullptr) << "the first one closes it";
}

TEST(AudioStatistics, FileNamesCountOnPastZ)
{
    EXPECT_EQ(lk::sound::MakeStatisticsName(0), "sound_stat_A");
    EXPECT_EQ(lk::sound::MakeStatisticsName(25), "sound_stat_Z");
    EXPECT_EQ(lk::sound::MakeStatisticsName(26), "sound_stat_AA");
    EXPECT_EQ(lk::sound::MakeStatisticsName(27), "sound_stat_AB");
    // One letter covers 0 to 25 and two letters the next 676 numbers, so 702 is the first name
    // with three.
    EXPECT_EQ(lk::sound::MakeStatisticsName(26 + 26 * 26), "sound_stat_AAA");
}
