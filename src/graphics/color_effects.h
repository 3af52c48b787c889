#pragma once
// Effects that recolour what is drawn through a fixed pixel program: colorize paints the drawn shapes in one
// colour, grayscale removes the colour, saturation reduces or increases it.
#include <memory>

#include "graphics/render_pipeline_control.h"

namespace lk::graphics
{
// The part the three share: the built-in shader loaded by name, the blend colour and the upload of constants.
class CColorShaderEffect : public CRenderPipelineControl
{
public:
    CColorShaderEffect(const CColorShaderEffect& other);

    void LoadParams(const lk::core::CSettingsGroup& group) override;
    void OnApply(CRenderer& renderer) override;

    // Ignored while active.
    void SetBlendColor(const lk::misc::Color& color);
    const lk::misc::Color& GetBlendColor() const { return m_BlendColor; }
    const std::shared_ptr<CShader>& GetEffectShader() const { return m_EffectShader; }

protected:
    CColorShaderEffect(const char* shaderName, const lk::misc::Color& blendColor);
    // Constants beyond the blend colour.
    virtual void UploadExtraConstants() {}
    void MarkParamsDirty() { m_ParamsDirty = true; }

    std::shared_ptr<CShader> m_EffectShader;

private:
    const char* m_ShaderName;
    lk::misc::Color m_BlendColor{255, 255, 255, 255};
    int32_t m_UploadStamp = 0;
    bool m_ParamsDirty = true;
};

class CColorizeEffect : public CColorShaderEffect
{
public:
    explicit CColorizeEffect(const lk::misc::Color& blendColor = lk::misc::Color(255, 255, 255, 255));
    std::unique_ptr<CRenderPipelineControl> Clone() const override;
};

class CGrayscaleEffect : public CColorShaderEffect
{
public:
    explicit CGrayscaleEffect(const lk::misc::Color& blendColor = lk::misc::Color(255, 255, 255, 255));
    std::unique_ptr<CRenderPipelineControl> Clone() const override;
};

class CSaturationEffect : public CColorShaderEffect
{
public:
    explicit CSaturationEffect(float saturation = -0.5f);
    std::unique_ptr<CRenderPipelineControl> Clone() const override;
    void LoadParams(const lk::core::CSettingsGroup& group) override;

    // Clamped to -1..1; ignored while active.
    void SetSaturation(float saturation);
    float GetSaturation() const { return m_Saturation; }
    static float ClampSaturation(float saturation);

protected:
    void UploadExtraConstants() override;

private:
    float m_Saturation = -0.5f;
};
} // namespace lk::graphics
