#pragma once
// Pixel tests of clip widgets: a clip of one picture, red on its left half and transparent on its right half,
// filling the clip, so that where a widget puts the clip (and which way it turns it) shows; and the check of a
// drawn tree's pixels.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/clip_test_fixture.h"
#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "gui/gui_test_widgets.h"

namespace lk::test
{
inline constexpr uint32_t kHalfClipRed = 0xFFFF0000u;

// The picture "half" into the pictures and the clip of that name, width x height; false when the clip is refused.
inline bool AddHalfRedClip(CImageSizes& pictures, const char* clip, int16_t width, int16_t height)
{
    const auto w = static_cast<size_t>(width);
    std::vector<uint32_t> half(w * static_cast<size_t>(height), kHalfClipRed);
    for (size_t i = 0; i < half.size(); ++i)
        if (i % w >= w / 2)
            half[i] = 0;
    pictures.AddPixels("half", width, height, half);
    const std::string x = std::to_string(width / 2);
    const std::string y = std::to_string(height / 2);
    return AddClipAsset(clip, "<?xml version=\"1.0\"?><Clip w=\"" + std::to_string(width) + "\" h=\"" +
                                  std::to_string(height) + "\"><image id=\"p\" i_id=\"half\" vis=\"true\" p=\"" + x +
                                  " " + y + "\" py=\"-" + x + " -" + y + " " + x + " -" + y + " " + x + " " + y + " -" +
                                  x + " " + y + "\"/></Clip>");
}

struct PixelProbe
{
    int x, y;
    uint32_t colour;
};

// Draws the tree in one frame and expects each probe's colour at window (x, y + rowOffset).
inline void ExpectTreePixels(CGLRenderer& gl, lk::gui::CBaseWidget& root, std::initializer_list<PixelProbe> probes,
                             int rowOffset)
{
    root.UpdateTree();
    ASSERT_TRUE(gl.renderer.BeginFrame());
    root.RenderTree(gl.renderer);
    for (const PixelProbe& p : probes)
        EXPECT_EQ(gl.Pixel(p.x, p.y + rowOffset), p.colour) << p.x << "," << p.y;
    EXPECT_TRUE(gl.renderer.EndFrame());
}
} // namespace lk::test
