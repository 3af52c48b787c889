// A cropped list box of 64 pictures beside one of 8, each dragged back and forth under the pointer in every frame
// and drawn: the pictures outside the view are not drawn, so the long list costs about what the short one does.
// OpenGL on the offscreen driver (or the display), one run; prints the main thread's CPU microseconds per frame and
// the ratio. Goal: the long list within 1.5x of the short one.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/settings/settings.h"
#include "game/widgets/list_box_widget.h"
#include "gui/layout_box.h"
#include "offscreen_renderer.h"
#include "widget_frames.h"

namespace
{
constexpr int32_t kWidth = 1366;
constexpr int32_t kHeight = 768;
constexpr int kFrames = 600;
constexpr float kItem = 64.0f;

using lk::graphics::CRenderer;

// A picture: a leaf widget filled with its colour.
class CPicture : public lk::gui::CWidget
{
public:
    explicit CPicture(int index)
        : m_Fill(static_cast<uint8_t>(40 + index * 3), static_cast<uint8_t>(200 - index * 2), 160, 255)
    {
        SetLayoutBox(std::make_shared<lk::gui::CBaseWidget::CLayoutBox>(this));
        SetSize(kItem, kItem);
    }
    void Draw(CRenderer& renderer) override
    {
        const lk::misc::FloatVector quad[4] = {{0, 0}, {kItem, 0}, {kItem, kItem}, {0, kItem}};
        renderer.FillQuad(quad, m_Fill);
    }

private:
    lk::misc::Color m_Fill;
};

// Four pictures to the view, two lines.
double Run(CRenderer& renderer, int count)
{
    lk::core::CSettings settings;
    if (!settings.LoadXmlString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<listbox_widget x=\"100\" y=\"100\" "
                                "width=\"256\" height=\"128\" line_count=\"2\" crop_content=\"true\"/>"))
        return -1.0;
    lk::gui::WidgetPtr root(new lk::gui::CWidget());
    root->SetSize(kWidth, kHeight);
    boost::intrusive_ptr<game::CListBoxWidget> list(new game::CListBoxWidget());
    if (!list->LoadFromTemplate(settings.GetFirstGroup(), nullptr))
        return -1.0;
    root->AddChild(list);
    for (int i = 0; i < count; ++i)
        list->AddItem(lk::gui::WidgetPtr(new CPicture(i)));
    list->OnMouseDown({128, 32}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
    return lk::bench::WidgetUsPerFrame(renderer, *root, kFrames, [&](int frame) {
        const int32_t x = 128 + static_cast<int32_t>(std::lround(100.0 * std::sin(frame * 0.05)));
        list->OnMouseMove({x, 32}, 0, lk::gui::CBaseWidget::kHitTestPass);
    });
}
} // namespace

int main()
{
    COffscreenRenderer screen("list_box", kWidth, kHeight);
    if (!screen.IsReady())
    {
        std::fprintf(stderr, "list_box: nothing could be drawn\n");
        return 1;
    }
    CRenderer& renderer = screen.Renderer();
    const double shortUs = Run(renderer, 8);
    const double longUs = Run(renderer, 64);
    if (shortUs < 0.0 || longUs < 0.0)
    {
        std::fprintf(stderr, "list_box: a frame could not be drawn\n");
        return 1;
    }
    std::printf("list_box: us per frame (drag, update and draw) of a list box of 8 pictures %.1f, of 64 pictures %.1f, "
                "%.2fx (goal at most 1.5x)\n",
                shortUs, longUs, longUs / shortUs);
    return 0;
}
