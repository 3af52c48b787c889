// A clip widget drawn on the OpenGL device: its clip fills its rectangle from the corner, scaled with it.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "gui/gui_test_widgets.h"
#include "gui/widgets/clip_widget.h"
#include "gui/widgets/half_red_clip.h"
#include "platform/window/window.h"

namespace
{
constexpr uint32_t kRed = lk::test::kHalfClipRed;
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
        lk::graphics::CTexture::SetProvider(&pictures);
        ASSERT_TRUE(lk::test::AddHalfRedClip(pictures, "look", 20, 10));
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
            // Design (x, y) is window (x, y + 25).
            lk::test::ExpectTreePixels(gl, *root,
                                       {
                                           // At its own size from the widget's corner: red 10 x 10, then the
                                           // transparent half.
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
                                       },
                                       25);
        }
        lk::res::CClipsFactory::DestroyInstance();
        lk::graphics::CTexture::SetProvider(nullptr);
    }
}
