// Small services of the frame: the frames-per-second count.
#include <gtest/gtest.h>

#include "graphics/frame_statistics.h"

TEST(FrameStatistics, FramesPerSecondOncePerSecond)
{
    lk::graphics::CFrameStatistics stats;
    stats.Update(1000);
    for (uint32_t t = 1010; t < 2000; t += 10)
        stats.Update(t);
    EXPECT_EQ(stats.GetFps(), 0.0f) << "no full second measured yet";
    stats.Update(2000);
    EXPECT_FLOAT_EQ(stats.GetFps(), 100.0f);
}
