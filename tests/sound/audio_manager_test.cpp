#include <gtest/gtest.h>

#include "core/time/hand_clock.h"
#include "core/time/time_system.h"
#include "sound/audio_manager.h"
#include "sound/openal/al_output.h"
#include "sound/recording_audio_manager.h"

TEST(AudioManager, PausesNestAndNeverGoBelowZero)
{
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    audio->SetAllPaused(false);
    EXPECT_EQ(audio->GetPauseCount(), 0);
    audio->SetAllPaused(true);
    audio->SetAllPaused(true);
    audio->SetAllPaused(false);
    EXPECT_EQ(audio->GetPauseCount(), 1);
    lk::sound::DestroyAudioManager();
    EXPECT_FALSE(lk::sound::HasAudioManager());
}

TEST(AudioManager, HandlesReachTheirOwnInstanceOnly)
{
    lk::sound::CAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    EXPECT_EQ(audio->PlaySound("", -2, -2, -2, -2, -2), 0u) << "an empty name plays nothing";
    const uint32_t a = audio->PlaySound("door", -2, -2, -2, -2, -2);
    const uint32_t b = audio->PlaySound("door", -2, 40, -2, -2, -2);
    const uint32_t c = audio->PlaySound("bell", -2, -2, -2, -2, -2);
    ASSERT_NE(a, 0u);
    ASSERT_NE(a, b);
    EXPECT_EQ(audio->GetVolume(a), 100) << "-2 keeps the asset's volume";
    EXPECT_EQ(audio->GetVolume(b), 40);
    EXPECT_EQ(audio->GetDuration(a), -1);

    EXPECT_TRUE(audio->SetPaused(a, true));
    EXPECT_TRUE(audio->SetPlayPosition(a, 1.5f));
    EXPECT_TRUE(audio->StopSound(a));
    EXPECT_FALSE(audio->IsPlaying(a));
    EXPECT_FALSE(audio->StopSound(a)) << "unknown once stopped";
    EXPECT_FALSE(audio->SetPaused(a, false));
    EXPECT_EQ(audio->GetVolume(a), 0);

    audio->StopAsset("door", 0.0f);
    EXPECT_FALSE(audio->IsPlaying(b));
    EXPECT_TRUE(audio->IsPlaying(c));
    EXPECT_FALSE(audio->IsPlaying(0));
    lk::sound::DestroyAudioManager();
}

TEST(AudioManager, AFadingStopEndsAfterItsFadeAndCannotBeRepeated)
{
    double now = 10000.0;
    lk::core::ResetTimeSystem(std::make_unique<lk::test::CHandClock>(&now));
    lk::test::CRecordingAudioManager* audio = lk::test::CRecordingAudioManager::Install();
    const uint32_t handle = audio->PlaySound("wind", -2, -2, -2, -2, -2);
    EXPECT_TRUE(audio->StopSound(handle, 0.5f));
    EXPECT_FALSE(audio->StopSound(handle, 0.5f)) << "already stopping";
    audio->Update();
    EXPECT_TRUE(audio->IsPlaying(handle)) << "still fading";
    now += 600.0;
    lk::core::GetTimeSystem()->Tick();
    audio->Update();
    EXPECT_FALSE(audio->IsPlaying(handle));
    EXPECT_EQ(audio->m_Calls.front(), "play wind -> " + std::to_string(handle));
    lk::sound::DestroyAudioManager();
    lk::core::ResetTimeSystem();
}

TEST(AudioManager, OneOutputPerProcess)
{
    lk::sound::CAudioManager* first = lk::sound::GetAudioManager();
    EXPECT_TRUE(first->IsAvailable()) << "the null driver opens";
    lk::sound::CAlSourcePool* pool = lk::sound::GetAlSourcePool();
    ASSERT_NE(pool, nullptr);
    {
        // Made while the first lives: it leaves the output alone, also when it goes.
        lk::sound::CAudioManager second;
        EXPECT_FALSE(second.IsAvailable());
    }
    EXPECT_EQ(lk::sound::GetAlSourcePool(), pool);
    lk::sound::DestroyAudioManager();
    EXPECT_EQ(lk::sound::GetAlSourcePool(), nullptr) << "the first one closes it";
}
