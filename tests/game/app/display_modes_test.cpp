// The display modes on a recording target: the built-in list, how start sizes are found or appended, the
// render size of each aspect, wrapping, and flags that re-apply the mode only when they change.
#include "game/app/display_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CRecordingTarget : public game::IScreenModeTarget
{
public:
    void SetKeepAspect(bool keep) override { m_Calls.push_back(std::string("keep ") + (keep ? "1" : "0")); }
    void SetSourceSize(int32_t width, int32_t height) override
    {
        m_Calls.push_back("source " + std::to_string(width) + "x" + std::to_string(height));
    }
    bool ChangeScreenMode(bool fullscreen, bool flag, int32_t width, int32_t height) override
    {
        m_Calls.push_back(std::string("mode ") + (fullscreen ? "full" : "window") + (flag ? " 1 " : " 0 ") +
                          std::to_string(width) + "x" + std::to_string(height));
        return m_Result;
    }
    std::vector<std::string> m_Calls;
    bool m_Result = true;
};

struct DisplayModesTest : ::testing::Test
{
    DisplayModesTest() { modes.SetTarget(&target); }
    CRecordingTarget target;
    game::CDisplayModes modes{{1366, 768}};
};
} // namespace

// Start sizes as the application computes them from the desktop: found in the list, or appended and made current.
TEST_F(DisplayModesTest, StartSizeIsFoundOrAppendedAndApplied)
{
    const struct
    {
        lk::misc::IntVector start;
        int32_t index;
        size_t count;
        const char* source;
        const char* mode;
    } cases[] = {
        {{1365, 768}, 7, 8, "source 1919x1080", "mode window 0 1365x768"}, // a 1920 x 1080 desktop
        {{1024, 768}, 2, 7, "source 1441x1080", "mode window 0 1024x768"}, // 4:3, just above 1024 in float
        {{960, 768}, 7, 8, "source 1441x1080", "mode window 0 960x768"},   // 5:4 clamps to 4:3
        {{0, 0}, 0, 7, "source 1920x1080", "mode window 0 1366x768"},      // no start size keeps the design size
    };
    for (const auto& c : cases)
    {
        game::CDisplayModes fresh({1366, 768});
        fresh.SetTarget(&target);
        target.m_Calls.clear();
        EXPECT_TRUE(fresh.Init(false, true, c.start));
        EXPECT_EQ(fresh.GetCurrentIndex(), c.index) << c.start.x;
        EXPECT_EQ(fresh.GetModes().size(), c.count) << c.start.x;
        EXPECT_EQ(target.m_Calls, (std::vector<std::string>{"keep 1", c.source, c.mode})) << c.start.x;
    }
}

TEST_F(DisplayModesTest, RenderSizeOfEachAspect)
{
    const struct
    {
        lk::misc::IntVector mode;
        lk::misc::IntVector render;
    } cases[] = {
        {{1366, 768}, {1920, 1080}},  {{1280, 800}, {1728, 1080}}, {{1024, 768}, {1441, 1080}},
        {{800, 480}, {1800, 1080}},   {{960, 640}, {1620, 1080}},  {{1136, 640}, {1918, 1080}},
        {{1920, 1080}, {1920, 1080}}, {{1365, 768}, {1919, 1080}}, {{1280, 1024}, {1441, 1080}},
        {{2560, 1080}, {1920, 1080}}, // 21:9 clamps to 16:9
        {{1366, 0}, {1920, 1080}},    // a zero height counts as 1
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(modes.SelectOrAdd(c.mode));
        EXPECT_EQ(modes.GetCurrentSize(), c.mode);
        EXPECT_EQ(modes.GetRenderSize(), c.render) << c.mode.x << "x" << c.mode.y;
    }
    // The built-in entries were found, the others appended once each.
    EXPECT_EQ(modes.GetModes().size(), 11u);
    EXPECT_EQ(modes.GetDesignSize(), (lk::misc::IntVector{1366, 768}));
}

TEST_F(DisplayModesTest, NextAndPreviousWrap)
{
    EXPECT_TRUE(modes.Previous());
    EXPECT_EQ(modes.GetCurrentIndex(), 6);
    EXPECT_EQ(target.m_Calls.back(), "mode window 0 1920x1080");
    EXPECT_TRUE(modes.Next());
    EXPECT_EQ(modes.GetCurrentIndex(), 0);
    EXPECT_TRUE(modes.Next());
    EXPECT_EQ(modes.GetCurrentIndex(), 1);
    EXPECT_EQ(target.m_Calls.back(), "mode window 0 1280x800");
}

// Fullscreen asks for 0 x 0, the desktop's size; only a change of a flag re-applies; a refused change still
// leaves the record as asked.
TEST_F(DisplayModesTest, FlagsReapplyOnlyOnChange)
{
    EXPECT_TRUE(modes.Init(false, true, {1024, 768}));
    target.m_Calls.clear();
    modes.SetFullscreen(false);
    modes.SetKeepAspect(true);
    EXPECT_TRUE(target.m_Calls.empty());

    target.m_Result = false;
    modes.SetFullscreen(true);
    EXPECT_EQ(target.m_Calls, (std::vector<std::string>{"keep 1", "source 1441x1080", "mode full 0 0x0"}));
    EXPECT_TRUE(modes.IsFullscreen());
    target.m_Calls.clear();
    modes.SetKeepAspect(false);
    EXPECT_EQ(target.m_Calls, (std::vector<std::string>{"keep 0", "source 1441x1080", "mode full 0 0x0"}));
    EXPECT_FALSE(modes.IsKeepAspect());
    EXPECT_FALSE(modes.Next());
    EXPECT_EQ(modes.GetCurrentIndex(), 3);
}

TEST_F(DisplayModesTest, UnknownFontKeepsNone)
{
    modes.SetFont("font_hog_35");
    EXPECT_EQ(modes.GetFont(), nullptr);
}
