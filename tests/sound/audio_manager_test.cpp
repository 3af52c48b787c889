#include <gtest/gtest.h>

#include "sound/audio_manager.h"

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
