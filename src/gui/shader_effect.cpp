/*
 * Brackets a widget's drawing with Begin and End of one owned render control. The shader effect
 * adds no drawing code: its constructors only decide what that control holds.
 */
#include "gui/shader_effect.h"

#include "core/diag/log.h"
#include "graphics/renderer.h"

namespace lk::gui
{
CRenderControlEffect::CRenderControlEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> control)
    : m_Control(std::move(control))
{
}

// The control has a single owner, so a copy clones it instead of sharing it; an effect without a
// control copies to another without one.
CRenderControlEffect::CRenderControlEffect(const CRenderControlEffect& source)
    : CEffect(source), m_Control(source.m_Control ? source.m_Control->Clone() : nullptr)
{
}

CRenderControlEffect::~CRenderControlEffect() = default;

void CRenderControlEffect::PreRender(CBaseWidget& /*widget*/, lk::graphics::CRenderer& renderer)
{
    if (m_Control)
        m_Control->Begin(renderer);
}

void CRenderControlEffect::PostRender(CBaseWidget& /*widget*/, lk::graphics::CRenderer& renderer)
{
    if (m_Control)
        m_Control->End(renderer);
}

CShaderEffect::CShaderEffect(const std::string& shaderName)
    : CRenderControlEffect(std::make_unique<lk::graphics::CRenderPipelineControl>())
{
    m_Control->SetShaderByName(shaderName);
    // A failed lookup is only logged: the effect keeps its control and is not marked finished.
    if (!m_Control->GetShader())
        LK_LOG("gui", 2, "shader effect: no shader '%s'; the widget is drawn unchanged", shaderName.c_str());
}

CShaderEffect::CShaderEffect(const std::weak_ptr<lk::graphics::CShader>& shader)
    : CRenderControlEffect(std::make_unique<lk::graphics::CRenderPipelineControl>())
{
    m_Control->SetShader(shader);
}

CShaderEffect::CShaderEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> control)
    : CRenderControlEffect(std::move(control))
{
    // Tests the member because the parameter was moved into the base and is null by now.
    if (!m_Control)
        SetFinished();
}
} // namespace lk::gui
