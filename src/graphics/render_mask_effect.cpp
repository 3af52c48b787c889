/*
 * Masks drawn content by binding a mask texture to stage 1 and a shader that reads it through a
 * matrix from target pixels to mask coordinates. Setting a mask picks the texture and then loads
 * the shader, so the two are present or absent together unless the shader fails to load. The base
 * class calls OnApply once its own state is set, and the matrix is uploaded only when the
 * transform or the shader's constants have changed.
 */
#include "graphics/render_mask_effect.h"

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "graphics/effect_support.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::graphics
{
using lk::core::SettingsName;
using lk::misc::Matrix3x3;

CRenderMaskEffect::CRenderMaskEffect() = default;

CRenderMaskEffect::CRenderMaskEffect(const std::string& maskId)
{
    SetMask(maskId);
}

CRenderMaskEffect::CRenderMaskEffect(CTexture* mask) : m_MaskTexture(mask)
{
    LoadMaskShader();
}

CRenderMaskEffect::CRenderMaskEffect(const CRenderMaskEffect& other)
    : CRenderPipelineControl(other), m_MaskTexture(other.m_MaskTexture)
{
    LoadMaskShader();
}

std::unique_ptr<CRenderPipelineControl> CRenderMaskEffect::Clone() const
{
    return std::make_unique<CRenderMaskEffect>(*this);
}

void CRenderMaskEffect::SetMask(const std::string& id)
{
    m_MaskTexture = nullptr;
    // An id longer than kMaxLength is treated like an unknown one: no mask, and a log line.
    if (!id.empty() && id.size() <= lk::String<char, 88>::kMaxLength)
        m_MaskTexture = CTexture::Find(lk::String<char, 88>(id));
    if (!m_MaskTexture && !id.empty())
        LK_LOG("graphics", 2, "render mask: no image '%s'; the content is drawn unmasked", id.c_str());
    LoadMaskShader();
}

void CRenderMaskEffect::LoadMaskShader()
{
    m_EffectShader = m_MaskTexture ? LoadBuiltInEffectShader("__default_mask_shader__") : nullptr;
    // Flat fills inside the mask are masked as pictures are.
    if (m_EffectShader)
        m_EffectShader->m_ServesUntextured = true;
    // Zero forces an upload at the next OnApply, as a new mask may differ in size under an
    // unchanged transform.
    m_UploadStamp = 0;
}

void CRenderMaskEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    if (group.HasValue(SettingsName("mask")))
        SetMask(group.GetValue(SettingsName("mask")));
}

void CRenderMaskEffect::OnApply(CRenderer& renderer)
{
    CSurface* mask = m_MaskTexture ? m_MaskTexture->GetSurface() : nullptr;
    if (!mask || !m_EffectShader)
        return;
    m_EffectShader->CreateDeviceObjects();
    renderer.SetShaderRef(m_EffectShader);
    renderer.SetStageTexture(mask, 1);
    // The view joins the object's transform: a new window size moves the mask as a move of the object does.
    const Matrix3x3 toPixels = renderer.GetTransform() * renderer.GetViewTransform();
    // Another effect may have uploaded its own matrix to the same shader, so an equal transform is
    // not enough: the upload count must still be the one noted here.
    if (toPixels == m_LastTransform && m_EffectShader->m_ConstantsValid &&
        m_EffectShader->m_UploadCount == m_UploadStamp && m_UploadStamp != 0)
    {
        m_EffectShader->m_ConstantsValid = true;
        return;
    }
    m_LastTransform = toPixels;
    const float w = mask->GetWidth() ? static_cast<float>(mask->GetWidth()) : 1.0f;
    const float h = mask->GetHeight() ? static_cast<float>(mask->GetHeight()) : 1.0f;
    // Pixels go back to local units, then to 0..1 over the mask. With a 200x100 mask, an object at
    // (50, 20) and an identity view, pixel (150, 70) becomes (100, 50), then (0.5, 0.5).
    const Matrix3x3 maskView = InverseAffine(toPixels) * ScaleMatrix(1.0f / w, 1.0f / h);
    if (!SetShaderMatrixArray(m_EffectShader.get(), "mask_view", maskView.Data(), 1))
        LK_LOG("graphics", 3, "render mask: \"mask_view\" cannot be set");
    m_UploadStamp = m_EffectShader->m_UploadCount;
    m_EffectShader->m_ConstantsValid = true;
}
} // namespace lk::graphics
