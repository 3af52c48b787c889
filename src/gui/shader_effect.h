#pragma once
// Widget effects that make a widget and everything under it draw through one render control of the renderer:
// the control begins before the widget draws and ends after it. A shader effect draws through a control that
// applies a shader; a mask effect (gui/mask_effect.h) through one that applies a mask image.
#include <memory>
#include <string>

#include "graphics/render_pipeline_control.h"
#include "gui/effect.h"

namespace lk::graphics
{
class CShader;
}

namespace lk::gui
{
// What the shader and mask effects share: the owned control and the bracketing of the widget's drawing.
class CRenderControlEffect : public CEffect
{
public:
    ~CRenderControlEffect() override;

    // Begin and End on the control; End does nothing for a control that did not become active.
    void PreRender(CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;
    void PostRender(CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;

    lk::graphics::CRenderPipelineControl* GetPipelineControl() const { return m_Control.get(); }

protected:
    explicit CRenderControlEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> control);
    // The source's finished flag and a copy of its control (none when it has none).
    CRenderControlEffect(const CRenderControlEffect& source);

    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_Control;
};

class CShaderEffect : public CRenderControlEffect
{
public:
    // A control in its default mode (applying the shader to what is drawn) on the shader asset of that name.
    explicit CShaderEffect(const std::string& shaderName);
    // A default-mode control on that shader.
    explicit CShaderEffect(const std::weak_ptr<lk::graphics::CShader>& shader);
    // Takes the control; without one the effect is finished at once and its widget drops it at the next update.
    explicit CShaderEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> control);
    CShaderEffect(const CShaderEffect& source) = default;

    EffectPtr Clone() const override { return new CShaderEffect(*this); }
};
} // namespace lk::gui
