/*
 * Combines several effects into one, either nested in each other or each applied separately to the
 * same captured result. OnBegin and OnEnd must see the same mode and member list to pair their
 * calls, which is why the setters do nothing while the effect is active. LoadParams fills the list
 * through the same setters.
 */
#include "graphics/composite_effect.h"

#include "core/settings/settings.h"
#include "graphics/render_effects_registry.h"
#include "graphics/renderer.h"

namespace lk::graphics
{
using lk::core::SettingsName;

CCompositeEffect::CCompositeEffect() : CRenderPipelineControl(ModeNone) {}

// Members are owned through unique pointers, so each is cloned and the copy shares none with the
// source.
CCompositeEffect::CCompositeEffect(const CCompositeEffect& other)
    : CRenderPipelineControl(other), m_CompMode(other.m_CompMode)
{
    for (const auto& member : other.m_Effects)
        m_Effects.push_back(member->Clone());
}

std::unique_ptr<CRenderPipelineControl> CCompositeEffect::Clone() const
{
    return std::make_unique<CCompositeEffect>(*this);
}

void CCompositeEffect::ResetCapture()
{
    for (const auto& member : m_Effects)
        member->ResetCapture();
}

// The last member stands for the whole, being the last to end in every mode; without members the
// answer is false.
bool CCompositeEffect::IsCaptured() const
{
    return !m_Effects.empty() && m_Effects.back()->IsCaptured();
}

void CCompositeEffect::AddEffect(std::unique_ptr<CRenderPipelineControl> effect)
{
    if (!IsActive() && effect)
        m_Effects.push_back(std::move(effect));
}

void CCompositeEffect::ClearEffects()
{
    if (!IsActive())
        m_Effects.clear();
}

void CCompositeEffect::SetCompMode(int32_t mode)
{
    if (!IsActive())
        m_CompMode = mode;
}

// Members are appended in the order of the "effect" children, and that order sets the nesting.
// Existing members stay, and an unknown "comp_mode" text leaves the mode unchanged.
void CCompositeEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    for (const lk::core::SettingsGroupPtr& child : group.GetChildren())
    {
        if (std::string(child->GetName().c_str()) != "effect")
            continue;
        // An unknown id, or one that leads back to an effect being made, is logged by the registry.
        AddEffect(CRenderEffectsRegistry::Instance().Create(child->GetValue(SettingsName("id"))));
    }
    if (group.HasValue(SettingsName("comp_mode")))
    {
        const std::string& text = group.GetValue(SettingsName("comp_mode"));
        if (text == "serial-first")
            SetCompMode(SerialFirst);
        else if (text == "serial-last")
            SetCompMode(SerialLast);
        else if (text == "parallel")
            SetCompMode(Parallel);
    }
}

void CCompositeEffect::OnBegin(CRenderer& renderer)
{
    // Members begin in reverse and end in forward order, so they nest: A, B, C begin as C, B, A
    // and end as A, B, C, with A innermost.
    auto beginMembers = [&] {
        for (auto it = m_Effects.rbegin(); it != m_Effects.rend(); ++it)
            (*it)->Begin(renderer);
    };
    // In SerialFirst the composite begins last and ends first, inside all its members; in
    // SerialLast it encloses them. OnEnd must mirror this order exactly.
    if (m_CompMode == SerialFirst)
    {
        beginMembers();
        CRenderPipelineControl::OnBegin(renderer);
    }
    else if (m_CompMode == SerialLast)
    {
        CRenderPipelineControl::OnBegin(renderer);
        beginMembers();
    }
    else
        CRenderPipelineControl::OnBegin(renderer);
}

void CCompositeEffect::OnEnd(CRenderer& renderer)
{
    auto endMembers = [&] {
        for (const auto& member : m_Effects)
            member->End(renderer);
    };
    if (m_CompMode == SerialFirst)
    {
        CRenderPipelineControl::OnEnd(renderer);
        endMembers();
    }
    else if (m_CompMode == SerialLast)
    {
        endMembers();
        CRenderPipelineControl::OnEnd(renderer);
    }
    else
    {
        CRenderPipelineControl::OnEnd(renderer);
        // Any mode other than the two serial ones comes here. The composite's own pass has ended,
        // and its result is drawn once inside each member, so no member works on another's output.
        for (const auto& member : m_Effects)
        {
            member->Begin(renderer);
            DrawResult(renderer, false);
            member->End(renderer);
        }
    }
}
} // namespace lk::graphics
