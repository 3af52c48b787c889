// A small widget tree drawn on the OpenGL device: colours modulate down the tree, a clipping widget cuts its
// children at its edges and a hidden child is not drawn.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/graphics_fixture.h"
#include "graphics/renderer.h"
#include "gui/base_widget.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

namespace
{
// A widget that fills its rectangle with one colour under its children.
class CBoxWidget : public lk::gui::CWidget
{
public:
    CBoxWidget(float x, float y, float w, float h, lk::misc::Color fill) : m_Fill(fill)
    {
        SetPositionXY(x, y);
        SetSize(w, h);
    }
    void Draw(lk::graphics::CRenderer& canvas) override
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector quad[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
        canvas.FillQuad(quad, m_Fill);
        CWidget::Draw(canvas);
    }

private:
    lk::misc::Color m_Fill;
};
} // namespace

TEST(WidgetPixels, ClippingColoursAndAHiddenChild)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        auto window = lk::test::CreateHiddenWindow("widgets", 200, 150);
        ASSERT_NE(window, nullptr);
        lk::graphics::CD3D9Device::Destroy();
        lk::graphics::CRenderer renderer;
        renderer.SetSourceSize(200, 150);
        renderer.SetWindow(window.get());
        ASSERT_TRUE(renderer.SetScreenMode(false, true, 200, 150));
        lk::test::PinLoadedModules();

        lk::gui::WidgetPtr root(new lk::gui::CWidget());
        root->SetSize(200, 150);
        lk::gui::WidgetPtr clipper(new CBoxWidget(10, 10, 100, 80, {255, 0, 0, 255}));
        clipper->AddFlags(lk::gui::CBaseWidget::kClip);
        lk::gui::WidgetPtr overflowing(new CBoxWidget(50, 40, 100, 100, {0, 255, 0, 255}));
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
        ASSERT_TRUE(renderer.TakeScreenshot(pixels, w, h));
        EXPECT_TRUE(renderer.EndFrame());
        ASSERT_EQ(w, 200);
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
        EXPECT_EQ(at(15, 15), 0xFFFF0000u) << "the hidden child is not drawn";
        EXPECT_EQ(at(59, 49), 0xFFFF0000u);
        EXPECT_EQ(at(60, 50), 0xFF00FF00u);
        EXPECT_EQ(at(109, 89), 0xFF00FF00u);
        EXPECT_EQ(at(110, 70), 0xFF000000u) << "the child is cut at its parent's right edge";
        EXPECT_EQ(at(80, 90), 0xFF000000u) << "and at its bottom edge";
        EXPECT_EQ(at(121, 101), 0xFFFF8000u) << "white modulated by the widget's colour";
        EXPECT_EQ(at(5, 5), 0xFF000000u);
        renderer.SetWindow(nullptr);
    }
    lk::plat::ShutdownVideo();
}
