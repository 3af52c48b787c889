#pragma once
// Drop shadows and blurs: the shadow captures the content and draws it a second time, tinted, moved and scaled,
// underneath it; the Gaussian blur sums a square kernel of Gaussian-weighted samples, in two passes of one
// direction each (the kernel is the product of its row and its column); the blurred shadow draws its silhouette
// through such a blur.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/float_vector.h"
#include "graphics/render_pipeline_control.h"
#include "graphics/shader.h"

namespace lk::graphics
{
class CShadowEffect : public CRenderPipelineControl
{
public:
    CShadowEffect();
    explicit CShadowEffect(const lk::misc::FloatVector& scale);
    CShadowEffect(const lk::misc::FloatVector& scale, const lk::misc::FloatVector& offset);
    CShadowEffect(const CShadowEffect& other) = default;

    // A shadow never runs on-start: mode 1 is stored as 2.
    void SetMode(int32_t mode) override;
    std::unique_ptr<CRenderPipelineControl> Clone() const override;
    void LoadParams(const lk::core::CSettingsGroup& group) override;
    void OnApply(CRenderer& renderer) override;

    // Ignored while active.
    void SetScale(const lk::misc::FloatVector& scale);
    void SetOffset(const lk::misc::FloatVector& offset);
    void SetRefPoint(const lk::misc::FloatVector& refPoint);
    // Allowed while active: the tint of the next shadow drawn.
    void SetBlendColor(const lk::misc::Color& color) { m_BlendColor = color; }

    const lk::misc::FloatVector& GetScale() const { return m_Scale; }
    const lk::misc::FloatVector& GetOffset() const { return m_Offset; }
    const lk::misc::FloatVector& GetRefPoint() const { return m_RefPoint; }
    const lk::misc::Color& GetBlendColor() const { return m_BlendColor; }
    const lk::misc::Matrix3x3& GetShadowTransform() const { return m_ShadowTransform; }

protected:
    // The captured content drawn as the tinted, moved and scaled silhouette.
    void DrawShadow(CRenderer& renderer);

private:
    void UpdateShadowTransform();

    lk::misc::FloatVector m_Scale{1.1f, 1.1f};
    lk::misc::FloatVector m_Offset{0.0f, 0.0f};
    lk::misc::FloatVector m_RefPoint{0.0f, 0.0f};
    lk::misc::Matrix3x3 m_ShadowTransform;
    lk::misc::Color m_BlendColor{0, 0, 0, 150};
};

class CGaussianBlurEffect : public CRenderPipelineControl
{
public:
    static constexpr uint32_t kMinSize = 2;
    static constexpr uint32_t kMaxSize = 9;

    // Without a size no shader is built until parameters are loaded: the content is drawn unblurred.
    CGaussianBlurEffect();
    explicit CGaussianBlurEffect(float sigma);
    CGaussianBlurEffect(float sigma, uint32_t size);
    CGaussianBlurEffect(const CGaussianBlurEffect& other);

    std::unique_ptr<CRenderPipelineControl> Clone() const override;
    void LoadParams(const lk::core::CSettingsGroup& group) override;
    void OnApply(CRenderer& renderer) override;
    void OnRevert(CRenderer& renderer) override;

    // Ignored while active; a new size builds the shader of that size.
    void SetSigma(float sigma);
    void SetSize(uint32_t size);
    float GetSigma() const { return m_Sigma; }
    uint32_t GetSize() const { return m_Size; }
    // The second pass (columns), which the effect's draws go through; the first pass (rows) filters each drawn
    // texture into a target of its size first.
    const std::shared_ptr<CShader>& GetBlurShader() const { return m_BlurShader; }
    const std::shared_ptr<CShader>& GetRowShader() const { return m_RowShader; }
    // The rows pass's target (none before a draw).
    CSurface* GetRowTarget() const;
    // The kernel, x offset, y offset and weight per tap, row by row (recomputed when dirty).
    const std::vector<float>& GetWeights();
    // One pass of the kernel: the size taps along x (rows) or y (columns), x offset, y offset and weight each;
    // the kernel's tap (x, y) weighs the row's x weight times the column's y weight.
    const std::vector<float>& GetPassWeights(bool rows);

    // 0 to 2 give 2, above 9 give 9 (negative values, seen unsigned, too).
    static uint32_t ClampSize(uint32_t size);
    // The shared shader's name and its generated fragment program for a kernel side.
    static std::string ShaderName(uint32_t size);
    static std::string RowShaderName(uint32_t size);
    static std::string GenerateFragmentSource(uint32_t size);

    class CRowPass;

private:
    void BuildShader();
    void ComputeWeights();
    void ComputePassWeights();

    std::shared_ptr<CShader> m_BlurShader;
    std::shared_ptr<CShader> m_RowShader;
    float m_Sigma = 0.5f;
    uint32_t m_Size = 3;
    int32_t m_UploadStamp = 0;
    std::vector<float> m_Weights;
    bool m_WeightsDirty = true;
    // The two passes' taps, rows first.
    std::vector<float> m_PassWeights[2];
    bool m_PassWeightsDirty = true;
    // The column taps must go to the shader.
    bool m_ColumnsDirty = true;
    // Filters every texture drawn through the column shader along the rows first.
    std::shared_ptr<CRowPass> m_RowPass;
    // What the column shader had before this effect bound it (an enclosing blur of the same size).
    std::weak_ptr<ISourcePass> m_SourcePassWas;
};

class CBlurredShadowEffect : public CShadowEffect
{
public:
    CBlurredShadowEffect();
    CBlurredShadowEffect(const CBlurredShadowEffect& other);

    std::unique_ptr<CRenderPipelineControl> Clone() const override;
    void LoadParams(const lk::core::CSettingsGroup& group) override;
    void OnApply(CRenderer& renderer) override;

    const std::shared_ptr<CGaussianBlurEffect>& GetBlur() const { return m_Blur; }

private:
    // The blur runs inside the shadow's state: on-start, without a state push of its own.
    void PrepareBlur();

    std::shared_ptr<CGaussianBlurEffect> m_Blur;
};
} // namespace lk::graphics
