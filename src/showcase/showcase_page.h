#pragma once
// One page of the showcase: what the engine does, drawn over the background picture. One page is
// shown at a time; PageUp and PageDown turn them, and LK_SAMPLE_PAGE (1 for the first) chooses the first one.
#include <memory>
#include <string>

#include "gui/window.h"

namespace lk::graphics
{
class CRenderer;
struct TextRect;
} // namespace lk::graphics
namespace lk::fonts
{
class CFont;
}

class CShowcaseApplication;

class CShowcasePage
{
public:
    virtual ~CShowcasePage() = default;
    // Shown on the page line at the foot of the screen.
    virtual std::u16string GetTitle() const = 0;
    // After the screen is set. A page that can't show what it is about logs why and draws what it has.
    virtual void Init(CShowcaseApplication& /*app*/) {}
    // The window of widgets shown while the page is current; null for none.
    virtual lk::gui::WindowPtr GetWindow() { return nullptr; }
    virtual void OnShow() {}
    virtual void OnHide() {}
    // A key pressed while the page is shown, before the widgets see it; true when the page took it.
    virtual bool OnKeyDown(uint32_t /*virtualKey*/) { return false; }
    // Before the page's window, over the background.
    virtual void Draw(lk::graphics::CRenderer& renderer) = 0;
    // Lets go of pictures while the graphics factory still exists (may come twice). The page object itself
    // lives until the application goes, after the factory: a surface the page made itself is freed then.
    virtual void Shutdown() {}
};

// A line in the showcase's light ink, centred in its box (and broken at its width when wrapped); nothing without a
// font.
void DrawShowcaseLine(lk::graphics::CRenderer& renderer, lk::fonts::CFont* font, const char16_t* text,
                      const lk::graphics::TextRect& box, bool wrap = false);

// The pages, in their order.
std::unique_ptr<CShowcasePage> MakeOverviewPage();

// The showcase's own widget types, which templates of several pages and dialogs name; registered at start, before
// any page is made ready (pages get ready when first shown).
void RegisterShowcasePanel();
void RegisterEffectTile();
