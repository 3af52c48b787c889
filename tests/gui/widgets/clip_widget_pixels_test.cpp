// A clip widget drawn on the OpenGL device: its clip fills its rectangle from the corner, scaled with it.
#include <gtest/gtest.h>

#include <vector>

#include "anim/clip_test_fixture.h"
#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "gui/gui_test_widgets.h"
#include "gui/widgets/clip_widget.h"
#include "platform/window/window.h"

namespace
{
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGrey = 0xFF404040u;
} // namespace

TEST(ClipWidgetPixels, TheClipFillsItsWidgetAtAnySize)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        // The graphics factory keeps an eye on the pictures' surfaces until it goes.
        lk::test::CImageSizes pictures;
        lk::test::CGLRenderer gl;
        ASSERT_NE(gl.renderer.GetDevice().Get(), nullptr);
        // A 20 x 10 clip: a picture red on its left half, transparent on its right half, filling it.
        std::vector<uint32_t> half(20 * 10, kRed);
        for (size_t i = 0; i < half.size(); ++i)
            if (i % 20 >= 10)
                half[i] = 0;
        pictures.AddPixels("half", 20, 10, half);
        lk::graphics::CTexture::SetProvider(&pictures);
        ASSERT_TRUE(lk::test::AddClipAsset("look", R"(<?xml version="1.0"?><Clip w="20" h="10"><image id="p"
            i_id="half" vis="true" p="10 5" py="-10 -5 10 -5 10 5 -10 5"/></Clip>)"));
        {
            // A grey design area of 200 x 100, drawn 25 rows down in the 200 x 150 window.
            lk::gui::WidgetPtr root(new lk::test::CBoxWidget(0, 0, 200, 100, {64, 64, 64, 255}));
            boost::intrusive_ptr<lk::gui::CClipWidget> own(new lk::gui::CClipWidget());
            ASSERT_TRUE(own->SetClip("look", true));
            own->SetPositionXY(10, 10);
            boost::intrusive_ptr<lk::gui::CClipWidget> scaled(new lk::gui::CClipWidget());
            ASSERT_TRUE(scaled->SetClip("look", false));
            scaled->SetSize(80, 40);
            scaled->SetPositionXY(60, 20);
            root->AddChild(own);
            root->AddChild(scaled);
            root->UpdateTree();
            ASSERT_TRUE(gl.renderer.BeginFrame());
            root->RenderTree(gl.renderer);
            // Design (x, y) is window (x, y + 25).
            struct Probe
            {
                int x, y;
                uint32_t colour;
            };
            const Probe probes[] = {
                // At its own size from the widget's corner: red 10 x 10, then the transparent half.
                {11, 11, kRed},
                {18, 18, kRed},
                {9, 11, kGrey},
                {22, 15, kGrey},
                {11, 21, kGrey},
                // Four times as large: red 40 x 40 from (60, 20).
                {61, 21, kRed},
                {95, 57, kRed},
                {102, 40, kGrey},
                {80, 61, kGrey},
                {58, 40, kGrey},
            };
            for (const Probe& p : probes)
                EXPECT_EQ(gl.Pixel(p.x, p.y + 25), p.colour) << p.x << "," << p.y;
            EXPECT_TRUE(gl.renderer.EndFrame());
        }
        lk::res::CClipsFactory::DestroyInstance();
        lk::graphics::CTexture::SetProvider(nullptr);
    }
}
