#include "showcase/showcase_page.h"

#include "graphics/renderer.h"
#include "graphics/text_render.h"

void DrawShowcaseLine(lk::graphics::CRenderer& renderer, lk::fonts::CFont* font, const char16_t* text,
                      const lk::graphics::TextRect& box, bool wrap)
{
    if (font == nullptr)
        return;
    const lk::misc::Color none(0, 0, 0, 0);
    const lk::misc::Color ink(250, 240, 215, 255);
    // A line that can't be laid out is logged by the layout; the frame goes on without it.
    static_cast<void>(renderer.DrawTextRaw(font, text, box,
                                           lk::graphics::kTextCenter | (wrap ? lk::graphics::kTextWordWrap : 0u), 0,
                                           ink, none, none, none, -1, -1));
}
