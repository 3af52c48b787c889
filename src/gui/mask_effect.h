#pragma once
// A widget effect that draws its widget and everything under it through a render mask: the alpha of that
// drawing is multiplied by a mask image laid over the widget's local coordinates.
#include <string>

#include "graphics/render_mask_effect.h"
#include "gui/shader_effect.h"

namespace lk::graphics
{
class CTexture;
}

namespace lk::gui
{
class CMaskEffect : public CRenderControlEffect
{
public:
    // The graphics factory's picture of the id is the mask.
    explicit CMaskEffect(const std::string& maskId);
    // The texture stays the caller's and must outlive the effect.
    explicit CMaskEffect(lk::graphics::CTexture* mask);
    CMaskEffect(const CMaskEffect& source) = default;

    EffectPtr Clone() const override { return new CMaskEffect(*this); }

    // The control is always a mask control: the constructors make one and a copy clones it.
    lk::graphics::CRenderMaskEffect* GetControl() const
    {
        return static_cast<lk::graphics::CRenderMaskEffect*>(m_Control.get());
    }
};
} // namespace lk::gui
