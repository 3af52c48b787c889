// Widget trees drawn on the OpenGL device: colours modulate down the tree, a clipping widget cuts its children
// at its edges and a hidden child is not drawn; render effects capture and replay widgets; labels and image
// widgets put their pixels where they fit.
#include <gtest/gtest.h>

#include <vector>

#include "core/settings/settings.h"
#include "graphics/font_fixture.h"
#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "gui/base_widget.h"
#include "gui/gui_test_widgets.h"
#include "gui/widgets/edit_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/scroll_widget.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

using lk::test::CBoxWidget;

TEST(WidgetPixels, ClippingColoursAndAHiddenChild)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        // The inner block makes the renderer and its window go away before the video system is
        // shut down.
        lk::test::CGLRenderer gl(200, 150, 200, 150, 0);
        ASSERT_NE(gl.window, nullptr);
        lk::graphics::CRenderer& renderer = gl.renderer;

        lk::gui::WidgetPtr root(new lk::gui::CWidget());
        root->SetSize(200, 150);
        lk::gui::WidgetPtr clipper(new CBoxWidget(10, 10, 100, 80, {255, 0, 0, 255}));
        clipper->AddFlags(lk::gui::CBaseWidget::kClip);
        // Positions are relative to the parent, so this box starts at (60, 50) and would reach
        // (160, 150). Its parent covers (10, 10) to (110, 90), which leaves the part up to x 109
        // and y 89.
        lk::gui::WidgetPtr overflowing(new CBoxWidget(50, 40, 100, 100, {0, 255, 0, 255}));
        // Would cover (10, 10) to (30, 30) in blue, so the probe at (15, 15) would show it if it
        // were drawn.
        lk::gui::WidgetPtr hidden(new CBoxWidget(0, 0, 20, 20, {0, 0, 255, 255}));
        hidden->AddFlags(lk::gui::CBaseWidget::kHidden);
        lk::gui::WidgetPtr tinted(new CBoxWidget(120, 100, 40, 30, {255, 255, 255, 255}));
        tinted->SetColor({255, 128, 0, 255});
        root->AddChild(clipper);
        root->AddChild(tinted);
        clipper->AddChild(overflowing);
        clipper->AddChild(hidden);

        ASSERT_TRUE(renderer.BeginFrame());
        root->RenderTree(renderer);
        std::vector<uint32_t> pixels;
        int32_t w = 0;
        int32_t h = 0;
        // The picture is read back before EndFrame, while the frame just drawn is still the
        // current one.
        ASSERT_TRUE(renderer.TakeScreenshot(pixels, w, h));
        EXPECT_TRUE(renderer.EndFrame());
        ASSERT_EQ(w, 200);
        // Pixels are stored row by row from the top, each as 0xAARRGGBB.
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
        EXPECT_EQ(at(15, 15), 0xFFFF0000u) << "the hidden child is not drawn";
        // This probe and the next sit on either side of the child's corner, and (109, 89) is the
        // last pixel inside the clip. An error of one pixel in position or clipping fails one of
        // them.
        EXPECT_EQ(at(59, 49), 0xFFFF0000u);
        EXPECT_EQ(at(60, 50), 0xFF00FF00u);
        EXPECT_EQ(at(109, 89), 0xFF00FF00u);
        EXPECT_EQ(at(110, 70), 0xFF000000u) << "the child is cut at its parent's right edge";
        EXPECT_EQ(at(80, 90), 0xFF000000u) << "and at its bottom edge";
        EXPECT_EQ(at(121, 101), 0xFFFF8000u) << "white modulated by the widget's colour";
        // The root is a plain widget that draws nothing, so the background stays black here.
        EXPECT_EQ(at(5, 5), 0xFF000000u);
    }
    lk::plat::ShutdownVideo();
}

namespace
{
// A grey screen-sized root (design area 200 x 100, drawn 25 rows down in a 200 x 150 window).
lk::gui::WidgetPtr GreyRoot()
{
    return lk::gui::WidgetPtr(new CBoxWidget(0, 0, 200, 100, {64, 64, 64, 255}));
}

// Makes an effect that draws its captured widget shifted by (dx, dy) design units. The mode
// decides when the capture is taken again. The caller owns the result and hands it on to a widget.
std::unique_ptr<lk::graphics::CRenderPipelineControl> Moved(int32_t mode, float dx, float dy)
{
    auto effect = std::make_unique<lk::graphics::CRenderPipelineControl>(mode);
    effect->SetTransformations(lk::test::Offset(dx, dy));
    return effect;
}

constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kRed = 0xFFFF0000u;
// 0x40 is 64, the grey that GreyRoot fills with.
constexpr uint32_t kGrey = 0xFF404040u;
} // namespace

TEST(WidgetPixels, RenderEffectsCaptureAndReplayWidgetsAndNest)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl;
        ASSERT_NE(gl.renderer.GetDevice().Get(), nullptr);
        lk::graphics::CRenderer& r = gl.renderer;

        // A snapshot of a green widget moved 100 right: it shows there; the next frame the widget is red, but
        // the kept capture is still green.
        lk::gui::WidgetPtr root = GreyRoot();
        boost::intrusive_ptr<CBoxWidget> box(new CBoxWidget(10, 10, 40, 40, {0, 255, 0, 255}));
        // The box at x 10 to 50 shows at 110 to 150, in window rows 35 to 75. (130, 55) is the
        // middle of the moved picture and (30, 55) the middle of the box's own place, which must
        // stay grey.
        box->SetRenderEffect(Moved(lk::graphics::CRenderPipelineControl::ModeSnapshot, 100, 0));
        root->AddChild(box);
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE(r.BeginFrame());
            root->RenderTree(r);
            EXPECT_EQ(gl.Pixel(130, 55), kGreen) << frame;
            EXPECT_EQ(gl.Pixel(30, 55), kGrey) << frame;
            EXPECT_TRUE(r.EndFrame());
            // Changed after the frame is drawn, so green in the second frame can only come from
            // the kept capture.
            box->m_Fill = {255, 0, 0, 255};
        }

        // Nested: a red parent processed once moved 20 down holds a green child captured every frame and moved
        // 50 right; both moves apply to the child. The second frame replays the parent's kept result.
        root = GreyRoot();
        boost::intrusive_ptr<CBoxWidget> parent(new CBoxWidget(0, 0, 10, 10, {255, 0, 0, 255}));
        parent->SetRenderEffect(Moved(lk::graphics::CRenderPipelineControl::ModeOnce, 0, 20));
        lk::gui::WidgetPtr child(new CBoxWidget(10, 10, 20, 20, {0, 255, 0, 255}));
        // The child is captured inside its parent's capture, so its own shift of 50 right is
        // already in the picture that the parent shifts 20 down: (10, 10) ends at (60, 30).
        child->SetRenderEffect(Moved(lk::graphics::CRenderPipelineControl::ModeOnStop, 50, 0));
        parent->AddChild(child);
        root->AddChild(parent);
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE(r.BeginFrame());
            root->RenderTree(r);
            // Red at design (0..10, 20..30), green at (60..80, 30..50); the window rows are 25 lower.
            EXPECT_EQ(gl.Pixel(5, 50), kRed) << frame;
            EXPECT_EQ(gl.Pixel(70, 65), kGreen) << frame;
            // Design (20, 20) is where the child would be with no shift at all. Grey there shows
            // that it is not drawn a second time at its own place.
            EXPECT_EQ(gl.Pixel(20, 45), kGrey) << frame;
            EXPECT_TRUE(r.EndFrame());
        }
        EXPECT_TRUE(parent->GetRenderEffect()->IsCaptured());
    }
}

TEST(WidgetPixels, RelativeRenderEffectsLandOnTheWidget)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    // A widget at (120, 40) is captured in its own coordinates into a target of 30 x 30 design units and lands
    // on its own place: at scale 1 (bars of 25 rows), and at scale 1.5 where design (125..145, 45..65) is
    // window (187.5..217.5, 67.5..97.5).
    struct Case
    {
        int32_t width, height;
        int32_t greenX, greenY, greyX, greyY;
    };
    // At 200 x 150 the scale is 1, and (135, 80) is the middle of the green box. The grey probe
    // (15, 40) is design (15, 15), where the box would land if the capture were drawn at the
    // origin. At 300 x 150 there are no bars, and the grey probe at x 180 is inside the holder but
    // left of the box, which starts at 187.5.
    const Case cases[] = {{200, 150, 135, 80, 15, 40}, {300, 150, 200, 80, 180, 80}};
    for (const Case& c : cases)
    {
        lk::test::CGLRenderer gl(c.width, c.height);
        ASSERT_NE(gl.renderer.GetDevice().Get(), nullptr);
        lk::gui::WidgetPtr root = GreyRoot();
        // The holder draws nothing itself, so the green that is captured comes from its child at
        // (5, 5), which is design (125, 45).
        lk::gui::WidgetPtr holder(new lk::gui::CWidget());
        holder->SetPositionXY(120, 40);
        holder->SetSize(30, 30);
        holder->AddChild(lk::gui::WidgetPtr(new CBoxWidget(5, 5, 20, 20, {0, 255, 0, 255})));
        auto relative =
            std::make_unique<lk::graphics::CRenderPipelineControl>(lk::graphics::CRenderPipelineControl::ModeSnapshot);
        relative->m_Relative = true;
        // The target has the holder's own size, so the captured picture covers the holder exactly,
        // without cropping or stretching.
        relative->m_HasTargetSize = true;
        relative->m_TargetWidth = 30;
        relative->m_TargetHeight = 30;
        holder->SetRenderEffect(std::move(relative));
        root->AddChild(holder);
        // The first frame takes the capture and the second replays it. Both must land on the same
        // pixels.
        for (int frame = 0; frame < 2; ++frame)
        {
            ASSERT_TRUE(gl.renderer.BeginFrame());
            root->RenderTree(gl.renderer);
            EXPECT_EQ(gl.Pixel(c.greenX, c.greenY), kGreen) << c.width << " frame " << frame;
            EXPECT_EQ(gl.Pixel(c.greyX, c.greyY), kGrey) << c.width << " frame " << frame;
            EXPECT_TRUE(gl.renderer.EndFrame());
        }
    }
}

// A label at twice its font's size in the label's colour, and a 20 x 10 picture in 40 x 40 image widgets of each
// stretch type. The font's glyphs are solid 10 x 10 cells.
TEST(WidgetPixels, ALabelAndEachStretchType)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl(320, 80, 320, 80, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        {
            lk::graphics::CRenderer& renderer = gl.renderer;
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);

            lk::test::CImageSizes pictures;
            pictures.AddPixels("red", 20, 10, std::vector<uint32_t>(20 * 10, 0xFFFF0000u));
            // The whole glyph picture is white, so each character shows as a solid cell and the
            // label's colour comes out unchanged.
            pictures.AddPixels("glyphs", 260, 20, std::vector<uint32_t>(260 * 20, 0xFFFFFFFFu));
            // The provider is a global pointer to a local object, so it is set back to null below,
            // before the pictures go out of scope.
            lk::graphics::CTexture::SetProvider(&pictures);
            lk::test::FontFixture font;
            // The font's texture is assigned before the font is loaded.
            font.texture.Assign(*pictures.GetTexture("glyphs"));
            ASSERT_TRUE(font.LoadMonospace());

            lk::gui::WidgetPtr root(new lk::gui::CWidget());
            root->SetSize(320, 80);
            boost::intrusive_ptr<lk::gui::CLabelWidget> label(new lk::gui::CLabelWidget(&font.font, u"ab", "l", 0, 0));
            label->SetPositionXY(10, 10);
            label->SetFontScale(2.0f);
            label->SetColor({0, 255, 0, 255});
            root->AddChild(label);
            // The four widgets stand side by side at x 100, 150, 200 and 250, rows 20 to 60, with
            // 10 black columns between them.
            for (int32_t type = 0; type < 4; ++type)
            {
                boost::intrusive_ptr<lk::gui::CImageWidget> image(new lk::gui::CImageWidget("red"));
                image->SetStretchType(type);
                image->SetSize(40, 40);
                image->SetPositionXY(100.0f + 50.0f * static_cast<float>(type), 20);
                root->AddChild(image);
            }

            ASSERT_TRUE(renderer.BeginFrame());
            renderer.Clear(lk::misc::Color(0, 0, 0, 255));
            root->RenderTree(renderer);
            std::vector<uint32_t> pixels;
            int32_t w = 0;
            int32_t h = 0;
            ASSERT_TRUE(renderer.TakeScreenshot(pixels, w, h));
            EXPECT_TRUE(renderer.EndFrame());
            // Both references to the label must go for it to be destroyed, since the tree holds
            // one and the local variable another. The widgets are let go before the provider and
            // the window they were drawn with.
            root.reset();
            label.reset();
            lk::graphics::CTexture::SetProvider(nullptr);
            renderer.SetWindow(nullptr);
            ASSERT_EQ(w, 320);
            auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
            const uint32_t green = 0xFF00FF00u;
            const uint32_t red = 0xFFFF0000u;
            const uint32_t black = 0xFF000000u;
            // Two glyph cells of 10 x 10 at scale 2: 40 x 20 from the label's corner.
            EXPECT_EQ(at(11, 11), green);
            EXPECT_EQ(at(48, 28), green);
            EXPECT_EQ(at(51, 15), black) << "the text ends at twice its width";
            EXPECT_EQ(at(20, 31), black) << "and at twice its height";
            struct Probe
            {
                int x, y;
                uint32_t colour;
            };
            // The picture is 20 x 10. Proportional doubles it to 40 x 20, which leaves rows 20 to
            // 30 and 50 to 60 black. The last two types keep its size, centred at x 210 to 230 and
            // 260 to 280, rows 35 to 45.
            const Probe probes[] = {
                // Maximum: the whole 40 x 40.
                {101, 21, red},
                {138, 58, red},
                // Proportional: 40 x 20 in the middle band.
                {151, 31, red},
                {188, 48, red},
                {160, 25, black},
                {160, 55, black},
                // Only decrease and none: 20 x 10 at its own size in the middle.
                {211, 36, red},
                {228, 43, red},
                {205, 40, black},
                {215, 32, black},
                {261, 36, red},
                {278, 43, red},
                {255, 40, black},
            };
            for (const Probe& p : probes)
                EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << "," << p.y;
        }
    }
    // The device is shared and outlives the renderer's block, so it is destroyed here, while the
    // video system is still up.
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
}

// A multi-line edit widget draws only the lines in view: scrolled to any place, every line that shows (in part
// or whole) is there, cut at the text area's edges. Ten lines of one white 10 x 10 glyph each, 12 apart, in a
// box 30 high beside a 12 wide scroll bar.
TEST(WidgetPixels, ScrolledEditTextShowsEveryLineInView)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        auto window = lk::test::CreateHiddenWindow("edit", 220, 50);
        ASSERT_NE(window, nullptr);
        // The device is shared by the process. Dropping the one an earlier test may have left
        // makes this renderer start with its own.
        lk::graphics::CD3D9Device::Destroy();
        // Created before the renderer and destroyed after the renderer's block has ended, so the
        // shaders factory exists for as long as the renderer does.
        lk::res::CShadersFactory::CreateInstance();
        {
            lk::graphics::CRenderer renderer;
            renderer.SetSourceSize(220, 50);
            renderer.SetWindow(window.get());
            ASSERT_TRUE(renderer.SetScreenMode(false, true, 220, 50));
            lk::test::PinLoadedModules();

            const uint32_t back = 0xFF202020u;
            lk::test::CImageSizes pictures;
            pictures.AddPixels("glyphs", 260, 20, std::vector<uint32_t>(260 * 20, 0xFFFFFFFFu));
            // The back picture, the glyphs and the bar have three different colours, so a probe
            // tells text from background and from the scroll bar.
            pictures.AddPixels("edit_back", 200, 30, std::vector<uint32_t>(200 * 30, back));
            pictures.AddPixels("bar_back", 12, 12, std::vector<uint32_t>(12 * 12, 0xFF0000FFu));
            lk::graphics::CTexture::SetProvider(&pictures);
            lk::test::FontFixture font;
            font.texture.Assign(*pictures.GetTexture("glyphs"));
            ASSERT_TRUE(font.LoadMonospace());

            lk::gui::WidgetPtr root(new lk::gui::CWidget());
            root->SetSize(220, 50);
            // With no insets the text starts right at the corner of the box, at window (10, 10),
            // which keeps the row arithmetic below simple.
            const float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            boost::intrusive_ptr<lk::gui::CEditWidget> edit(
                new lk::gui::CEditWidget({}, {}, u"", &font.font, insets, "notes"));
            root->AddChild(edit);
            lk::core::CSettings element;
            lk::core::CSettings templates;
            const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
            ASSERT_TRUE(element.LoadXmlString(
                (header + R"(<edit_widget multiline="true" vert_scroll="true" x="10" y="10"/>)").c_str()));
            ASSERT_TRUE(templates.LoadXmlString(
                (header + R"(<GUITemplates><edit_template id="" back_image="edit_back" vertical_scroll="sb"
                               color_text="#255 255 255 255"/>
                               <scroll_template id="sb" back_image="bar_back"/></GUITemplates>)")
                    .c_str()));
            // The context points into the templates object, which therefore has to stay alive
            // while the widget loads from it.
            const lk::gui::TemplateLoadContext context{&templates.GetFirstGroup()};
            ASSERT_TRUE(edit->LoadFromTemplate(element.GetFirstGroup(), &context));
            edit->SetText(u"a\nb\nc\nd\ne\nf\ng\nh\ni\nj");
            const boost::intrusive_ptr<lk::gui::CScrollWidget> bar = edit->GetVerticalScroll();
            ASSERT_TRUE(bar);
            // The maximum is the height of the whole text, 9 steps of 12 plus one glyph of 10,
            // which is 118. The visible height is not taken off.
            ASSERT_EQ(bar->GetMaxValue(), 9.0f * 12.0f + 10.0f);

            for (const float scroll : {0.0f, 5.0f, 16.0f, 33.0f, 50.0f, 71.0f, 88.0f})
            {
                SCOPED_TRACE(scroll);
                bar->SetValue(scroll);
                // Makes sure the bar took the value as given, since the expected rows are computed
                // from it.
                ASSERT_EQ(bar->GetValue(), scroll);
                ASSERT_TRUE(renderer.BeginFrame());
                renderer.Clear(lk::misc::Color(0, 0, 0, 255));
                root->RenderTree(renderer);
                std::vector<uint32_t> pixels;
                int32_t w = 0;
                int32_t h = 0;
                ASSERT_TRUE(renderer.TakeScreenshot(pixels, w, h));
                EXPECT_TRUE(renderer.EndFrame());
                ASSERT_EQ(w, 220);
                const int s = static_cast<int>(scroll);
                for (int y = 0; y < 30; ++y)
                {
                    bool glyph = false;
                    for (int line = 0; line < 10; ++line)
                        glyph = glyph || (line * 12 - s <= y && y < line * 12 - s + 10);
                    // Column 15 is 5 pixels into the text and so inside the one glyph of each
                    // line. Column 25 is past that glyph and must show the background in every
                    // row.
                    EXPECT_EQ(pixels[static_cast<size_t>((10 + y) * w + 15)], glyph ? 0xFFFFFFFFu : back)
                        << "row " << y;
                    EXPECT_EQ(pixels[static_cast<size_t>((10 + y) * w + 25)], back) << "row " << y;
                }
            }
            // The widgets are released first, then the provider and the window, all before the
            // pictures, the font and the renderer go out of scope.
            root.reset();
            edit.reset();
            lk::graphics::CTexture::SetProvider(nullptr);
            renderer.SetWindow(nullptr);
        }
        lk::res::CShadersFactory::DestroyInstance();
    }
    lk::plat::ShutdownVideo();
}
