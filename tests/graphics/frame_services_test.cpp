// Small services of the frame: the frames-per-second count and the movie players' shared pause.
#include <gtest/gtest.h>

#include "graphics/flash.h"
#include "graphics/frame_statistics.h"

TEST(FrameStatistics, FramesPerSecondOncePerSecond)
{
    lk::graphics::CFrameStatistics stats;
    stats.Update(1000);
    // These 99 updates stay inside the first second, so the rate is still 0. The one at 2000
    // closes it: 99 + 1 updates after the first give 100.
    for (uint32_t t = 1010; t < 2000; t += 10)
        stats.Update(t);
    EXPECT_EQ(stats.GetFps(), 0.0f) << "no full second measured yet";
    stats.Update(2000);
    EXPECT_FLOAT_EQ(stats.GetFps(), 100.0f);
}

TEST(Flash, PausesNestAndNeverGoBelowZero)
{
    // The count is shared by the whole process, so the test starts from whatever it finds. From 0
    // it goes 1, 0 and stays at 0.
    int32_t before = lk::graphics::CFlash::GetPauseCount();
    lk::graphics::CFlash::PauseAll(true);
    lk::graphics::CFlash::PauseAll(false);
    lk::graphics::CFlash::PauseAll(false);
    EXPECT_EQ(lk::graphics::CFlash::GetPauseCount(), before > 0 ? before - 1 : 0);
}
