/*
 * Applies a built-in colour shader and uploads its constants when they are due. The base class
 * loads the shader by name, holds the blend colour and does the upload in OnApply; the derived
 * effects supply a shader name, and the saturation effect adds a constant through
 * UploadExtraConstants. Setters only store a value and mark the parameters dirty, so a change
 * reaches the shader at the next OnApply.
 */
#include "graphics/color_effects.h"

#include "core/diag/log.h"
#include "graphics/effect_support.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"

namespace lk::graphics
{
// Only the pointer to the name is kept, so the string must outlive the effect and its copies; the
// derived effects pass literals.
CColorShaderEffect::CColorShaderEffect(const char* shaderName, const lk::misc::Color& blendColor)
    : m_EffectShader(LoadBuiltInEffectShader(shaderName)), m_ShaderName(shaderName), m_BlendColor(blendColor)
{
}

// The upload stamp and the dirty flag are not copied but start at their defaults, so a clone
// begins with its parameters marked dirty.
CColorShaderEffect::CColorShaderEffect(const CColorShaderEffect& other)
    : CRenderPipelineControl(other), m_EffectShader(LoadBuiltInEffectShader(other.m_ShaderName)),
      m_ShaderName(other.m_ShaderName), m_BlendColor(other.m_BlendColor)
{
}

void CColorShaderEffect::SetBlendColor(const lk::misc::Color& color)
{
    if (IsActive())
        return;
    m_BlendColor = color;
    m_ParamsDirty = true;
}

void CColorShaderEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    ReadEffectColor(group, "blend_color", m_BlendColor);
    m_ParamsDirty = true;
}

void CColorShaderEffect::OnApply(CRenderer& renderer)
{
    if (!m_EffectShader)
        return;
    m_EffectShader->CreateDeviceObjects();
    renderer.SetShaderRef(m_EffectShader);
    if (IsUploadDue(*m_EffectShader, m_ParamsDirty, m_UploadStamp))
    {
        float color[4];
        ColorToFloats(m_BlendColor, color);
        if (!SetShaderVector(m_EffectShader.get(), "blend_color", color))
            LK_LOG("graphics", 3, "render effect: \"blend_color\" cannot be set on '%s'", m_ShaderName);
        UploadExtraConstants();
        // Taken after the blend colour and the extra constants are set, so the stamp covers the
        // whole upload. IsUploadDue gets it back at the next apply.
        m_UploadStamp = m_EffectShader->m_UploadCount;
        m_ParamsDirty = false;
    }
    m_EffectShader->m_ConstantsValid = true;
}

CColorizeEffect::CColorizeEffect(const lk::misc::Color& blendColor)
    : CColorShaderEffect("__default_colorize_shader__", blendColor)
{
}

std::unique_ptr<CRenderPipelineControl> CColorizeEffect::Clone() const
{
    return std::make_unique<CColorizeEffect>(*this);
}

CGrayscaleEffect::CGrayscaleEffect(const lk::misc::Color& blendColor)
    : CColorShaderEffect("__default_grayscale_shader__", blendColor)
{
}

std::unique_ptr<CRenderPipelineControl> CGrayscaleEffect::Clone() const
{
    return std::make_unique<CGrayscaleEffect>(*this);
}

CSaturationEffect::CSaturationEffect(float saturation)
    : CColorShaderEffect("__default_saturation_shader__", lk::misc::Color(255, 255, 255, 255)),
      m_Saturation(ClampSaturation(saturation))
{
}

std::unique_ptr<CRenderPipelineControl> CSaturationEffect::Clone() const
{
    return std::make_unique<CSaturationEffect>(*this);
}

// 2.5 gives 1, -3 gives -1 and 0.25 stays as it is. The lower test is a negated comparison because
// any ordering comparison with NaN is false.
float CSaturationEffect::ClampSaturation(float saturation)
{
    // A NaN falls on -1 too.
    return saturation > 1.0f ? 1.0f : !(saturation > -1.0f) ? -1.0f : saturation;
}

void CSaturationEffect::SetSaturation(float saturation)
{
    if (IsActive())
        return;
    m_Saturation = ClampSaturation(saturation);
    MarkParamsDirty();
}

void CSaturationEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    float saturation = 0.0f;
    // Read into a local first, so an active effect or a failed read keeps the present saturation.
    if (ReadEffectFloat(group, "saturation", saturation) && !IsActive())
        m_Saturation = ClampSaturation(saturation);
    // The base call also marks the parameters dirty, which covers the new saturation.
    CColorShaderEffect::LoadParams(group);
}

// Runs inside the base OnApply, so it shares the blend colour's dirty flag and stamp. The value
// fills the first three components and the fourth is 0.
void CSaturationEffect::UploadExtraConstants()
{
    const float saturation[4] = {m_Saturation, m_Saturation, m_Saturation, 0.0f};
    if (!SetShaderVector(m_EffectShader.get(), "saturation", saturation))
        LK_LOG("graphics", 3, "render effect: \"saturation\" cannot be set on '__default_saturation_shader__'");
}
} // namespace lk::graphics
