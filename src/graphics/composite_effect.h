#pragma once
// Several render effects combined into one: the composite nests its members' Begin/End pairs around its own in
// one of two orders, or lets each member process a copy of the composite's own captured image ("parallel").
#include <memory>
#include <vector>

#include "graphics/render_pipeline_control.h"

namespace lk::graphics
{
class CCompositeEffect : public CRenderPipelineControl
{
public:
    enum CompMode : int32_t
    {
        SerialFirst = 0,
        SerialLast = 1,
        Parallel = 2,
    };

    CCompositeEffect();
    CCompositeEffect(const CCompositeEffect& other);

    std::unique_ptr<CRenderPipelineControl> Clone() const override;
    void ResetCapture() override;
    // The last member's answer; false without members.
    bool IsCaptured() const override;
    void LoadParams(const lk::core::CSettingsGroup& group) override;
    void OnBegin(CRenderer& renderer) override;
    void OnEnd(CRenderer& renderer) override;

    // Unless active: appends a member (null is ignored), or deletes every member.
    void AddEffect(std::unique_ptr<CRenderPipelineControl> effect);
    void ClearEffects();
    void SetCompMode(int32_t mode);
    int32_t GetCompMode() const { return m_CompMode; }
    const std::vector<std::unique_ptr<CRenderPipelineControl>>& GetEffects() const { return m_Effects; }

private:
    std::vector<std::unique_ptr<CRenderPipelineControl>> m_Effects;
    int32_t m_CompMode = SerialFirst;
};
} // namespace lk::graphics
