/*
 * Both constructors only build the mask control; the base class owns it and brackets the widget's
 * drawing with it.
 */
#include "gui/mask_effect.h"

namespace lk::gui
{
CMaskEffect::CMaskEffect(const std::string& maskId)
    : CRenderControlEffect(std::make_unique<lk::graphics::CRenderMaskEffect>(maskId))
{
}

CMaskEffect::CMaskEffect(lk::graphics::CTexture* mask)
    : CRenderControlEffect(std::make_unique<lk::graphics::CRenderMaskEffect>(mask))
{
}
} // namespace lk::gui
