/*
 * Draws an outline by binding a pixel shader and giving it a kernel of taps, each an x offset, a y
 * offset and a weight. The constructors, setters and LoadParams only store parameters and leave
 * m_ParamsDirty set; nothing reaches the shader until OnApply, which rebuilds the kernel and
 * uploads it when an upload is due. OnRevert must follow OnApply, because it takes back the colour
 * that OnApply may have pushed.
 */
#include "graphics/outline_effect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "graphics/effect_support.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"

namespace lk::graphics
{
using lk::core::SettingsName;

namespace
{
constexpr const char* kOutlineShaderName = "__default_outline_shader__";

std::shared_ptr<CShader> LoadOutlineShader()
{
    // The kernel's offsets count whole texels, hence the request for the texel scale. A null
    // shader is passed on, and OnApply then does nothing.
    std::shared_ptr<CShader> shader = LoadBuiltInEffectShader(kOutlineShaderName);
    if (shader)
        shader->m_WantsTexelScale = true;
    return shader;
}
} // namespace

COutlineEffect::COutlineEffect() : m_EffectShader(LoadOutlineShader()) {}

COutlineEffect::COutlineEffect(int32_t outlineMode, uint32_t radius, const lk::misc::Color& color, uint8_t threshold)
    : m_EffectShader(LoadOutlineShader()), m_OutlineMode(outlineMode), m_Radius(ClampRadius(radius)),
      m_Threshold(threshold), m_OutlineColor(color)
{
}

// Copies the parameters but not the kernel, the upload stamp or the pushed-colour mark.
// m_ParamsDirty starts out true, so the copy computes and uploads its own kernel when first
// applied.
COutlineEffect::COutlineEffect(const COutlineEffect& other)
    : CRenderPipelineControl(other), m_EffectShader(LoadOutlineShader()), m_OutlineMode(other.m_OutlineMode),
      m_Radius(other.m_Radius), m_Threshold(other.m_Threshold), m_OutlineColor(other.m_OutlineColor),
      m_MaxRadius(other.m_MaxRadius)
{
}

std::unique_ptr<CRenderPipelineControl> COutlineEffect::Clone() const
{
    return std::make_unique<COutlineEffect>(*this);
}

uint32_t COutlineEffect::ClampRadius(uint32_t radius)
{
    // For example 0 gives 1, 3 stays 3 and 9 gives 4.
    const uint32_t r = std::min(radius, kMaxRadius);
    return r < 2 ? 1 : r;
}

void COutlineEffect::SetOutlineMode(int32_t mode)
{
    if (IsActive())
        return;
    m_OutlineMode = mode;
    m_ParamsDirty = true;
}

void COutlineEffect::SetRadius(uint32_t radius)
{
    if (IsActive())
        return;
    m_Radius = ClampRadius(radius);
    m_ParamsDirty = true;
}

void COutlineEffect::SetOutlineColor(const lk::misc::Color& color)
{
    if (IsActive())
        return;
    m_OutlineColor = color;
    m_ParamsDirty = true;
}

void COutlineEffect::SetThreshold(uint8_t threshold)
{
    if (IsActive())
        return;
    m_Threshold = threshold;
    m_ParamsDirty = true;
}

void COutlineEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    if (group.HasValue(SettingsName("outline_mode")))
    {
        // An unknown word leaves the mode as it was.
        const std::string& text = group.GetValue(SettingsName("outline_mode"));
        if (text == "solid")
            m_OutlineMode = Solid;
        else if (text == "gradient")
            m_OutlineMode = Gradient;
        else if (text == "solid-line")
            m_OutlineMode = SolidLine;
    }
    int32_t value = 0;
    // A negative value turns into a huge unsigned one in the cast, so -1 ends up as radius 4.
    if (ReadEffectInt(group, "radius", value) && !IsActive())
        m_Radius = ClampRadius(static_cast<uint32_t>(value));
    ReadEffectColor(group, "outline_color", m_OutlineColor);
    if (ReadEffectInt(group, "threshold", value))
        m_Threshold = static_cast<uint8_t>(value);
    m_ParamsDirty = true;
}

// Fills the square of 2r + 1 by 2r + 1 taps, leaving weight 0 outside the circle. At radius 1 that
// is 9 taps: the corners lie 1.41 away and get 0, the four direct neighbours get 1, and the centre
// gets 1 when solid but 0 in a gradient, where the weight is the distance itself.
void COutlineEffect::ComputeWeights()
{
    const int32_t r = static_cast<int32_t>(m_Radius);
    const int32_t n = 2 * r + 1;
    m_Weights.assign(static_cast<size_t>(n * n) * 3, 0.0f);
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
        {
            float* tap = &m_Weights[static_cast<size_t>(i * n + j) * 3];
            const int32_t x = i - r;
            const int32_t y = j - r;
            const double d = std::sqrt(static_cast<double>(x * x + y * y));
            tap[0] = static_cast<float>(x);
            tap[1] = static_cast<float>(y);
            double w = 0.0;
            if (d <= r)
                w = m_OutlineMode == Gradient ? d : 1.0;
            tap[2] = static_cast<float>(w);
            sum += w;
        }
    // A gradient's weights add up to 4.
    if (m_OutlineMode == Gradient && sum > 0.0)
        for (size_t t = 0; t < static_cast<size_t>(n * n); ++t)
            m_Weights[t * 3 + 2] = static_cast<float>(m_Weights[t * 3 + 2] / (sum * 0.25));
}

const std::vector<float>& COutlineEffect::GetWeights()
{
    // The size check catches a kernel built for another radius. The dirty flag is not cleared here
    // but in OnApply, after the upload.
    if (m_ParamsDirty || m_Weights.size() != static_cast<size_t>(GetTapCount()) * 3)
        ComputeWeights();
    return m_Weights;
}

const std::vector<float>& COutlineEffect::GetUploadedTaps()
{
    const std::vector<float>& weights = GetWeights();
    std::vector<std::array<float, 3>> taps;
    for (size_t t = 0; t + 2 < weights.size(); t += 3)
        if (weights[t + 2] != 0.0f)
            taps.push_back({weights[t], weights[t + 1], weights[t + 2]});
    // Nearest first: a pixel beside the content fills its outline with its first taps and stops there.
    std::stable_sort(taps.begin(), taps.end(), [](const auto& l, const auto& r) {
        return l[0] * l[0] + l[1] * l[1] < r[0] * r[0] + r[1] * r[1];
    });
    // The sort is stable, so taps at equal distance keep their kernel order and the result is the
    // same on each run.
    m_Taps.clear();
    for (const auto& tap : taps)
        m_Taps.insert(m_Taps.end(), tap.begin(), tap.end());
    return m_Taps;
}

void COutlineEffect::OnApply(CRenderer& renderer)
{
    if (!m_EffectShader)
        return;
    if (m_OutlineMode == SolidLine)
    {
        // The push is remembered so that OnRevert pops exactly what was pushed here, even if
        // m_SaveState or the mode has changed by then.
        if (!m_SaveState)
        {
            renderer.PushColor();
            m_PushedColor = true;
        }
        // The content's own pixels are drawn at alpha 1/255: only the outline shows.
        renderer.SetColor(lk::misc::Color(255, 255, 255, 1));
    }
    m_EffectShader->CreateDeviceObjects();
    renderer.SetShaderRef(m_EffectShader);
    if (IsUploadDue(*m_EffectShader, m_ParamsDirty, m_UploadStamp))
    {
        // The shader loops over what it is given: the taps outside the radius (a third of the square at radius
        // 4) are left out, since they weigh nothing.
        const std::vector<float>& kernel = m_EffectShader->SupportsDynamicLoops() ? GetUploadedTaps() : GetWeights();
        // Without dynamic loops the shader gets the tap count of the largest radius: 81 at radius
        // 4, although a radius of 1 fills only 9 of them.
        const uint32_t taps =
            m_EffectShader->SupportsDynamicLoops() ? static_cast<uint32_t>(kernel.size() / 3) : GetMaxTapCount();
        // Declared outside the call because upload may point into it until the constants are set.
        std::vector<float> padded;
        const float* upload = KernelForUpload(kernel, taps, padded);
        float color[4];
        ColorToFloats(m_OutlineColor, color);
        // The chain stops at the first constant that is refused. The threshold goes from 0..255 to
        // 0..1, so 51 is sent as 0.2.
        const bool ok = SetShaderInt(m_EffectShader.get(), "size", static_cast<int32_t>(taps)) &&
                        SetShaderFloatArray(m_EffectShader.get(), "weights", upload, taps) &&
                        SetShaderVector(m_EffectShader.get(), "outline_color", color) &&
                        SetShaderFloat(m_EffectShader.get(), "threshold", static_cast<float>(m_Threshold) / 255.0f);
        if (!ok)
            LK_LOG("graphics", 3, "outline: the constants cannot be set on '%s'", kOutlineShaderName);
        // Read after the constants are set, so the stamp matches the shader's count as this upload
        // left it.
        m_UploadStamp = m_EffectShader->m_UploadCount;
        m_ParamsDirty = false;
    }
    m_EffectShader->m_ConstantsValid = true;
}

void COutlineEffect::OnRevert(CRenderer& renderer)
{
    if (m_PushedColor)
    {
        renderer.PopColor();
        m_PushedColor = false;
    }
}
} // namespace lk::graphics
