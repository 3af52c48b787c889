// The list widget with a long list and a short one: each frame the view scrolls by a line, the tree updates and
// the list is drawn on the OpenGL backend (SDL's offscreen driver when there is no display), in the sample's
// font. Prints the main thread's CPU microseconds per frame for a list of 2,000 lines and one of 20, in one run.
// Goal: the long list within 1.5x of the short one (lines outside the view cost no drawing).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "core/misc/text.h"
#include "graphics/font_fixture.h"
#include "graphics/renderer.h"
#include "gui/widgets/list_widget.h"
#include "offscreen_renderer.h"
#include "widget_frames.h"

namespace
{
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 300;
constexpr int kFrames = 600;

boost::intrusive_ptr<lk::gui::CListWidget> MakeList(lk::fonts::CFont* font, int lines)
{
    boost::intrusive_ptr<lk::gui::CScrollWidget> scroll(new lk::gui::CScrollWidget({}, {}, {}, {}, true));
    boost::intrusive_ptr<lk::gui::CListWidget> list(new lk::gui::CListWidget({}, scroll, font, "list"));
    list->SetSize(static_cast<float>(kWidth), static_cast<float>(kHeight));
    scroll->SetSize(16.0f, static_cast<float>(kHeight));
    scroll->SetPositionXY(static_cast<float>(kWidth) - 16.0f, 0.0f);
    for (int i = 0; i < lines; ++i)
        list->AddLine(u"Line number " + lk::Utf8ToWide(std::to_string(i)));
    list->SetSelected(lines / 2, false);
    return list;
}

// CPU microseconds per frame of scrolling a list by a line and drawing it.
double UsPerFrame(lk::graphics::CRenderer& renderer, lk::fonts::CFont* font, int lines)
{
    auto list = MakeList(font, lines);
    const int32_t positions =
        std::max(1, list->GetLineCount() - static_cast<int32_t>(list->GetScrollBar()->GetPageSize()));
    return lk::bench::WidgetUsPerFrame(renderer, *list, kFrames,
                                       [&](int frame) { list->SetScrollPosition((frame + 20) % positions); });
}
} // namespace

int main()
{
    COffscreenRenderer offscreen("list", kWidth, kHeight);
    if (!offscreen.IsReady())
        return 1;
    std::unique_ptr<lk::graphics::CSurface> atlas = lk::test::LoadSampleFontAtlas();
    lk::test::FontFixture font;
    if (!atlas || !font.LoadSampleFont(atlas.get()))
    {
        std::fprintf(stderr, "list: the sample font could not be loaded\n");
        return 1;
    }
    // Drawn text references the atlas: once the font lets go of it, the graphics factory frees it.
    static_cast<void>(atlas.release());
    const double shortUs = UsPerFrame(offscreen.Renderer(), &font.font, 20);
    const double longUs = UsPerFrame(offscreen.Renderer(), &font.font, 2000);
    if (shortUs <= 0 || longUs <= 0)
    {
        std::fprintf(stderr, "list: nothing could be drawn\n");
        return 1;
    }
    std::printf("list: us per frame (scroll, update, draw): 20 lines %.1f, 2000 lines %.1f (%.2fx; goal at most "
                "1.5x)\n",
                shortUs, longUs, longUs / shortUs);
    return 0;
}
