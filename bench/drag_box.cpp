// The drag box over a long strip and a short one: each frame the pointer moves, the content follows through its
// controller, the tree updates and the box is drawn on the OpenGL backend (SDL's offscreen driver when there is no
// display). Prints the main thread's CPU microseconds per frame for a strip of 500 items and one of 20, in one
// run. Goal: the long strip within 1.5x of the short one (items outside the box are not drawn).
#include <cmath>
#include <cstdio>
#include <memory>

#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "gui/layout_box.h"
#include "gui/widgets/drag_box_widget.h"
#include "offscreen_renderer.h"
#include "widget_frames.h"

namespace
{
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
constexpr int kFrames = 600;

// An item: a filled band 40 high.
class CBand : public lk::gui::CWidget
{
public:
    explicit CBand(int index) : m_Color(static_cast<uint16_t>(index * 37 % 256), 120, 200, 255)
    {
        SetSize(300.0f, 40.0f);
    }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        const lk::misc::FloatVector q[4] = {{0, 0}, {300, 0}, {300, 38}, {0, 38}};
        renderer.FillQuad(q, m_Color);
    }

private:
    lk::misc::Color m_Color;
};

boost::intrusive_ptr<lk::gui::CDragBoxWidget> MakeStrip(int items)
{
    boost::intrusive_ptr<lk::gui::CDragBoxWidget> box(new lk::gui::CDragBoxWidget());
    box->SetSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    box->SetLayoutBox(std::make_shared<lk::gui::CBaseWidget::CLayoutBox>(box.get()));
    box->AddChild(new lk::gui::CWidget());
    box->AddFlags(lk::gui::CBaseWidget::kClip);
    for (int i = 0; i < items; ++i)
        box->AddItem(new CBand(i), 2.0f);
    return box;
}

// CPU microseconds per frame of dragging a strip back and forth and drawing it.
double UsPerFrame(lk::graphics::CRenderer& renderer, int items)
{
    auto box = MakeStrip(items);
    box->OnDragGesture({200, 150}, 0.0f, 1, lk::gui::CBaseWidget::kHitTestPass);
    return lk::bench::WidgetUsPerFrame(renderer, *box, kFrames, [&box](int frame) {
        const auto y = static_cast<int32_t>(150.0 + 120.0 * std::sin(frame * 0.05));
        box->OnDragGesture({200, y}, 0.0f, 2, lk::gui::CBaseWidget::kHitTestPass);
    });
}
} // namespace

int main()
{
    COffscreenRenderer offscreen("drag box", kWidth, kHeight);
    if (!offscreen.IsReady())
        return 1;
    const double shortUs = UsPerFrame(offscreen.Renderer(), 20);
    const double longUs = UsPerFrame(offscreen.Renderer(), 500);
    if (shortUs <= 0 || longUs <= 0)
    {
        std::fprintf(stderr, "drag_box: nothing could be drawn\n");
        return 1;
    }
    std::printf("drag_box: us per frame (drag, update, draw): 20 items %.1f, 500 items %.1f (%.2fx; goal at most "
                "1.5x)\n",
                shortUs, longUs, longUs / shortUs);
    return 0;
}
