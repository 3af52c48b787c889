#pragma once
// A coloured outline around the opaque parts of what is drawn: a pixel program looks at the alpha of the
// neighbouring texels within a radius. Solid, gradient, or the outline line alone without the content.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/render_pipeline_control.h"

namespace lk::graphics
{
class COutlineEffect : public CRenderPipelineControl
{
public:
    enum OutlineMode : int32_t
    {
        Solid = 0,
        Gradient = 1,
        SolidLine = 2,
    };
    static constexpr uint32_t kMaxRadius = 4;

    COutlineEffect();
    COutlineEffect(int32_t outlineMode, uint32_t radius, const lk::misc::Color& color, uint8_t threshold);
    COutlineEffect(const COutlineEffect& other);

    std::unique_ptr<CRenderPipelineControl> Clone() const override;
    void LoadParams(const lk::core::CSettingsGroup& group) override;
    void OnApply(CRenderer& renderer) override;
    void OnRevert(CRenderer& renderer) override;

    // Ignored while active; the radius is clamped to 1..4.
    void SetOutlineMode(int32_t mode);
    void SetRadius(uint32_t radius);
    void SetOutlineColor(const lk::misc::Color& color);
    void SetThreshold(uint8_t threshold);

    int32_t GetOutlineMode() const { return m_OutlineMode; }
    uint32_t GetRadius() const { return m_Radius; }
    uint8_t GetThreshold() const { return m_Threshold; }
    const lk::misc::Color& GetOutlineColor() const { return m_OutlineColor; }
    const std::shared_ptr<CShader>& GetEffectShader() const { return m_EffectShader; }
    // (2 radius + 1)² taps, and as many for the largest radius.
    uint32_t GetTapCount() const { return (2 * m_Radius + 1) * (2 * m_Radius + 1); }
    uint32_t GetMaxTapCount() const { return (2 * m_MaxRadius + 1) * (2 * m_MaxRadius + 1); }
    // The kernel, x offset, y offset and weight per tap (recomputed when dirty).
    const std::vector<float>& GetWeights();
    // The kernel's taps of non-zero weight, nearest first: what the shader sums (the others add nothing).
    const std::vector<float>& GetUploadedTaps();

    // Above the largest radius gives it (negative values, seen unsigned, too); below 2 gives 1.
    static uint32_t ClampRadius(uint32_t radius);

private:
    void ComputeWeights();

    std::shared_ptr<CShader> m_EffectShader;
    int32_t m_OutlineMode = Solid;
    uint32_t m_Radius = 1;
    uint8_t m_Threshold = 0;
    lk::misc::Color m_OutlineColor{255, 255, 255, 255};
    int32_t m_UploadStamp = 0;
    std::vector<float> m_Weights;
    std::vector<float> m_Taps;
    bool m_ParamsDirty = true;
    uint32_t m_MaxRadius = kMaxRadius;
    // The colour was pushed by OnApply and is popped by OnRevert.
    bool m_PushedColor = false;
};
} // namespace lk::graphics
