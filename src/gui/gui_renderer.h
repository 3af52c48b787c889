#pragma once
// The renderer whose design size the widgets work in (dragged windows stay inside it); set by the application.
#include "core/misc/int_vector.h"

namespace lk::graphics
{
class CRenderer;
}

namespace lk::gui
{
void SetGuiRenderer(const lk::graphics::CRenderer* renderer);
const lk::graphics::CRenderer* GetGuiRenderer();
// The renderer's design size; (0, 0) without a renderer.
lk::misc::IntVector GetGuiSourceSize();
} // namespace lk::gui
