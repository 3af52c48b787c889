#pragma once
// Multiplies the alpha of everything drawn between Begin and End by the alpha of a mask image laid over the
// drawn object's local coordinates (one local unit is one mask texel, the mask's top-left at the origin).
#include <memory>
#include <string>

#include "graphics/render_pipeline_control.h"

namespace lk::graphics
{
class CRenderMaskEffect : public CRenderPipelineControl
{
public:
    CRenderMaskEffect();
    explicit CRenderMaskEffect(const std::string& maskId);
    // The texture stays the caller's (or the graphics factory's) and must outlive the effect's use of it.
    explicit CRenderMaskEffect(CTexture* mask);
    CRenderMaskEffect(const CRenderMaskEffect& other);

    std::unique_ptr<CRenderPipelineControl> Clone() const override;
    void LoadParams(const lk::core::CSettingsGroup& group) override;
    void OnApply(CRenderer& renderer) override;

    // The graphics factory's picture of the id (none for an empty or unknown id), then the shader again.
    void SetMask(const std::string& id);
    // With a mask: the shared mask shader; without: none.
    void LoadMaskShader();

    CTexture* GetMaskTexture() const { return m_MaskTexture; }
    const std::shared_ptr<CShader>& GetEffectShader() const { return m_EffectShader; }

private:
    CTexture* m_MaskTexture = nullptr;
    std::shared_ptr<CShader> m_EffectShader;
    // The object-to-pixels transform (current times view) of the last upload.
    lk::misc::Matrix3x3 m_LastTransform;
    int32_t m_UploadStamp = 0;
};
} // namespace lk::graphics
