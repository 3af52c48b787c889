// Small services of the frame: the movie players' shared pause.
#include <gtest/gtest.h>

#include "graphics/flash.h"

TEST(Flash, PausesNestAndNeverGoBelowZero)
{
    int32_t before = lk::graphics::CFlash::GetPauseCount();
    lk::graphics::CFlash::PauseAll(true);
    lk::graphics::CFlash::PauseAll(false);
    lk::graphics::CFlash::PauseAll(false);
    EXPECT_EQ(lk::graphics::CFlash::GetPauseCount(), before > 0 ? before - 1 : 0);
}
