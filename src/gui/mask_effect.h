#pragma once
// A widget effect that draws its widget and everything under it through a render mask: the alpha of that
// drawing is multiplied by a mask image laid over the widget's local coordinates.
#include <memory>
#include <string>

#include "graphics/render_mask_effect.h"
#include "gui/effect.h"

namespace lk::graphics
{
class CTexture;
}

namespace lk::gui
{
class CMaskEffect : public CEffect
{
public:
    // The graphics factory's picture of the id is the mask.
    explicit CMaskEffect(const std::string& maskId);
    // The texture stays the caller's and must outlive the effect.
    explicit CMaskEffect(lk::graphics::CTexture* mask);
    CMaskEffect(const CMaskEffect& source);
    ~CMaskEffect() override;

    void PreRender(CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;
    void PostRender(CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;
    EffectPtr Clone() const override { return new CMaskEffect(*this); }

    lk::graphics::CRenderMaskEffect* GetControl() const { return m_Control.get(); }

private:
    std::unique_ptr<lk::graphics::CRenderMaskEffect> m_Control;
};
} // namespace lk::gui
