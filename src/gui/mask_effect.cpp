#include "gui/mask_effect.h"

namespace lk::gui
{
CMaskEffect::CMaskEffect(const std::string& maskId)
    : m_Control(std::make_unique<lk::graphics::CRenderMaskEffect>(maskId))
{
}

CMaskEffect::CMaskEffect(lk::graphics::CTexture* mask)
    : m_Control(std::make_unique<lk::graphics::CRenderMaskEffect>(mask))
{
}

CMaskEffect::CMaskEffect(const CMaskEffect& source)
    : CEffect(source),
      m_Control(source.m_Control ? std::make_unique<lk::graphics::CRenderMaskEffect>(*source.m_Control) : nullptr)
{
}

CMaskEffect::~CMaskEffect() = default;

void CMaskEffect::PreRender(CBaseWidget& /*widget*/, lk::graphics::CRenderer& renderer)
{
    if (m_Control)
        m_Control->Begin(renderer);
}

void CMaskEffect::PostRender(CBaseWidget& /*widget*/, lk::graphics::CRenderer& renderer)
{
    if (m_Control)
        m_Control->End(renderer);
}
} // namespace lk::gui
