/*
 * Keeps one unowned renderer pointer for the widgets; it must stay valid while set, because
 * GetGuiSourceSize reads through it when non-null.
 */
#include "gui/gui_renderer.h"

#include "graphics/renderer.h"

namespace lk::gui
{
namespace
{
const lk::graphics::CRenderer* g_Renderer = nullptr;
}

void SetGuiRenderer(const lk::graphics::CRenderer* renderer)
{
    g_Renderer = renderer;
}

const lk::graphics::CRenderer* GetGuiRenderer()
{
    return g_Renderer;
}

lk::misc::IntVector GetGuiSourceSize()
{
    return g_Renderer ? g_Renderer->GetSourceSize() : lk::misc::IntVector{};
}
} // namespace lk::gui
