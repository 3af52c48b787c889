/*
 * Draws a captured picture as a tinted, moved and scaled shadow, blurs drawn textures with a
 * Gaussian, and combines the two into a soft shadow. The blur runs in two passes: OnApply binds
 * the column shader and hangs the row pass on it, and the row pass filters the source along x into
 * its own target, which the columns then read. Weights are computed lazily, marked dirty when
 * sigma or size changes, and uploaded again only when due. Effects of one size share their shaders
 * through the shader factory, so each effect tracks its own uploads. CBlurredShadowEffect brackets
 * the shadow's draw with the blur's Begin and End.
 */
#include "graphics/shadow_effects.h"

#include <cmath>
#include <numbers>

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "core/system/engine_constants.h"
#include "graphics/effect_support.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::graphics
{
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::Matrix3x3;

CShadowEffect::CShadowEffect() : CRenderPipelineControl(ModeOnStop)
{
    UpdateShadowTransform();
}

CShadowEffect::CShadowEffect(const FloatVector& scale) : CShadowEffect()
{
    m_Scale = scale;
    UpdateShadowTransform();
}

CShadowEffect::CShadowEffect(const FloatVector& scale, const FloatVector& offset) : CShadowEffect()
{
    m_Scale = scale;
    m_Offset = offset;
    UpdateShadowTransform();
}

// The shadow is drawn from the captured content, which exists only once the capture has ended, so
// a request for ModeOnStart becomes ModeOnStop.
void CShadowEffect::SetMode(int32_t mode)
{
    CRenderPipelineControl::SetMode(mode == ModeOnStart ? ModeOnStop : mode);
}

std::unique_ptr<CRenderPipelineControl> CShadowEffect::Clone() const
{
    return std::make_unique<CShadowEffect>(*this);
}

// Has to run after any change to the scale, offset or reference point, since DrawShadow reads only
// the finished matrix. With a scale of 1 the two reference point translations cancel and the
// offset alone remains: offset (5, 3) moves the shadow by exactly 5 and 3.
void CShadowEffect::UpdateShadowTransform()
{
    m_ShadowTransform = TranslationMatrix(-m_RefPoint.x, -m_RefPoint.y) * TranslationMatrix(m_Offset.x, m_Offset.y) *
                        ScaleMatrix(m_Scale.x, m_Scale.y) * TranslationMatrix(m_RefPoint.x, m_RefPoint.y);
}

// Ignored while the effect is active, as are SetOffset and SetRefPoint, so the transform stays the
// same between the start of the capture and the drawing of its shadow.
void CShadowEffect::SetScale(const FloatVector& scale)
{
    if (IsActive())
        return;
    m_Scale = scale;
    UpdateShadowTransform();
}

void CShadowEffect::SetOffset(const FloatVector& offset)
{
    if (IsActive())
        return;
    m_Offset = offset;
    UpdateShadowTransform();
}

void CShadowEffect::SetRefPoint(const FloatVector& refPoint)
{
    if (IsActive())
        return;
    m_RefPoint = refPoint;
    UpdateShadowTransform();
}

void CShadowEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    // The buffer is shared by the three reads and copied only after a successful one, so a missing
    // setting keeps the current value.
    float pair[2];
    if (ReadEffectFloatPair(group, "scale", pair))
        m_Scale = {pair[0], pair[1]};
    if (ReadEffectFloatPair(group, "offset", pair))
        m_Offset = {pair[0], pair[1]};
    if (ReadEffectFloatPair(group, "refpoint", pair))
        m_RefPoint = {pair[0], pair[1]};
    ReadEffectColor(group, "blend_color", m_BlendColor);
    UpdateShadowTransform();
}

void CShadowEffect::DrawShadow(CRenderer& renderer)
{
    renderer.PushTransform();
    // Where the content lands, moved and scaled in the content's own coordinates: a relative capture or one
    // under a transform gets its shadow beside it, not moved by that transform a second time.
    renderer.SetTransform(ResultTransform(renderer, true, m_ShadowTransform));
    renderer.DrawImageAt(GetTargetTexture(), 0.0f, 0.0f, 0, m_BlendColor);
    renderer.PopTransform();
}

void CShadowEffect::OnApply(CRenderer& renderer)
{
    DrawShadow(renderer);
}

// The rows pass: a drawn texture filtered along x into a target of its size, which the column shader then reads.
class CGaussianBlurEffect::CRowPass final : public ISourcePass
{
public:
    // Returning the source itself means that no rows were filtered; the column shader then blurs
    // the picture along y alone. Otherwise the result is the target, which stays owned by this
    // pass.
    CSurface* FilterSource(CRenderer& renderer, CSurface* source) override
    {
        if (!m_Shader || !m_Taps)
            return source;
        CSurface* target = m_Target ? m_Target->GetSurface() : nullptr;
        // The target must match the source pixel for pixel, so a 256 x 128 target is replaced when
        // a 128 x 128 source comes. It is also remade when its device texture is gone.
        if (!target || target->GetWidth() != source->GetWidth() || target->GetHeight() != source->GetHeight() ||
            !target->HasDeviceTexture())
        {
            m_Target.reset();
            m_FilteredStamp = 0;
            target = MakeTarget(source->GetWidth(), source->GetHeight());
            if (!target)
                return source;
        }
        // A picture that has not changed since its rows were filtered with these taps (a static image drawn
        // every frame) needs no second pass; a render target may have been drawn into since, so it always does.
        const bool renderTarget = (source->GetFlags() & CSurface::kFlagRenderTarget) != 0;
        // Both stamps have to match: the source's shows that the picture is unchanged, and the
        // target's that nothing has replaced the filtered rows since.
        if (!renderTarget && !m_TapsDirty && source == m_FilteredSource &&
            source->GetContentStamp() == m_FilteredStamp && target->GetContentStamp() == m_TargetStamp)
            return target;
        m_Shader->CreateDeviceObjects();
        if (IsUploadDue(*m_Shader, m_TapsDirty, m_UploadStamp))
        {
            // Without dynamic loops the whole declared array of kMaxSize entries is uploaded,
            // otherwise just the taps in use. The padded buffer is declared out here because the
            // upload pointer may refer to it.
            const uint32_t taps = m_Shader->SupportsDynamicLoops() ? m_Size : kMaxSize;
            std::vector<float> padded;
            const float* upload = KernelForUpload(*m_Taps, taps, padded);
            if (!SetShaderFloatArray(m_Shader.get(), "weights", upload, taps))
                LK_LOG("graphics", 3, "gaussian blur: the weights cannot be set on '%s'", m_Shader->m_Name.c_str());
            // Effects of the same size share this shader and may upload other weights to it. The
            // count is remembered after our own upload so that IsUploadDue can tell whether the
            // constants are still ours.
            m_UploadStamp = m_Shader->m_UploadCount;
            m_TapsDirty = false;
        }
        m_Shader->m_ConstantsValid = true;
        renderer.DrawPass(source, target, *m_Shader);
        // Null for a render target, so the test above cannot match on the next draw and the rows
        // are filtered again.
        m_FilteredSource = renderTarget ? nullptr : source;
        m_FilteredStamp = source->GetContentStamp();
        m_TargetStamp = target->GetContentStamp();
        return target;
    }

    std::shared_ptr<CShader> m_Shader;
    // Not owned: points at the effect's m_PassWeights[0], which ComputePassWeights refills in
    // place. Whoever refills it must set m_TapsDirty, or the shader keeps the old weights.
    const std::vector<float>* m_Taps = nullptr;
    uint32_t m_Size = 0;
    bool m_TapsDirty = true;
    int32_t m_UploadStamp = 0;
    std::shared_ptr<CTexture> m_Target;

private:
    // The picture whose filtered rows the target holds, with the stamps of both then.
    const CSurface* m_FilteredSource = nullptr;
    uint32_t m_FilteredStamp = 0;
    uint32_t m_TargetStamp = 0;

    // A failure is logged once and then stays quiet until a target has been made again, because
    // FilterSource retries on each draw.
    CSurface* MakeTarget(uint16_t width, uint16_t height)
    {
        m_Target = MakeEvictableTarget(width, height, 1);
        if (!m_Target)
        {
            if (!m_TargetFailed)
                LK_LOG("graphics", 2, "gaussian blur: no pass target of %u x %u pixels; the columns alone are blurred",
                       static_cast<unsigned>(width), static_cast<unsigned>(height));
            m_TargetFailed = true;
            return nullptr;
        }
        m_TargetFailed = false;
        return m_Target->GetSurface();
    }

    bool m_TargetFailed = false;
};

CGaussianBlurEffect::CGaussianBlurEffect() = default;

// Builds no shader, so OnApply does nothing until SetSize or LoadParams has built one.
CGaussianBlurEffect::CGaussianBlurEffect(float sigma) : m_Sigma(sigma) {}

CGaussianBlurEffect::CGaussianBlurEffect(float sigma, uint32_t size) : m_Sigma(sigma), m_Size(ClampSize(size))
{
    BuildShader();
}

// The row pass is not copied, because it points at the weights of the effect that owns it.
// BuildShader gives the copy its own pass with its own weights, while the shaders are found by
// name and shared.
CGaussianBlurEffect::CGaussianBlurEffect(const CGaussianBlurEffect& other)
    : CRenderPipelineControl(other), m_Sigma(other.m_Sigma), m_Size(other.m_Size)
{
    if (other.m_BlurShader)
        BuildShader();
}

std::unique_ptr<CRenderPipelineControl> CGaussianBlurEffect::Clone() const
{
    return std::make_unique<CGaussianBlurEffect>(*this);
}

uint32_t CGaussianBlurEffect::ClampSize(uint32_t size)
{
    return size <= kMinSize ? kMinSize : size > kMaxSize ? kMaxSize : size;
}

// Sigma changes only the weights, so the shader is kept; SetSize has to fetch another one because
// the tap count is written into the program.
void CGaussianBlurEffect::SetSigma(float sigma)
{
    if (IsActive())
        return;
    m_Sigma = sigma;
    m_WeightsDirty = true;
    m_PassWeightsDirty = true;
}

void CGaussianBlurEffect::SetSize(uint32_t size)
{
    if (IsActive())
        return;
    m_Size = ClampSize(size);
    m_WeightsDirty = true;
    m_PassWeightsDirty = true;
    BuildShader();
}

void CGaussianBlurEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    ReadEffectFloat(group, "k", m_Sigma);
    int32_t size = 0;
    // A negative setting turns into a huge unsigned number and is clamped to kMaxSize: -1 becomes
    // 4294967295 first.
    if (!IsActive() && ReadEffectInt(group, "size", size))
        m_Size = ClampSize(static_cast<uint32_t>(size));
    BuildShader();
    m_WeightsDirty = true;
    m_PassWeightsDirty = true;
}

// The size is part of the name because each size has its own unrolled program. Size 5 gives
// "__default_blur_shader__5" and, for the rows, the same with "_rows" added.
std::string CGaussianBlurEffect::ShaderName(uint32_t size)
{
    return "__default_blur_shader__" + std::to_string(size);
}

std::string CGaussianBlurEffect::RowShaderName(uint32_t size)
{
    return ShaderName(size) + "_rows";
}

// Each tap is a vec3 with the offset in xy and the weight in z. Size 3 produces three texture
// reads from weights[0] to weights[2], while the array is declared at kMaxSize so that a full
// padded upload also fits.
std::string CGaussianBlurEffect::GenerateFragmentSource(uint32_t size)
{
    std::string source = lk::core::kEffectFragmentPreamble;
    source += "uniform vec3 weights[" + std::to_string(kMaxSize) +
              "];\nuniform vec2 tex_scale;\nvoid main()\n{\n    vec4 acc = vec4(0.0);\n";
    // Unrolled: one block per tap of one pass.
    for (uint32_t i = 0; i < size; ++i)
    {
        const std::string w = "weights[" + std::to_string(i) + "]";
        source += "    acc += texture(sam0, tex + " + w + ".xy * tex_scale) * " + w + ".z;\n";
    }
    source += "    fragColor = acc * vColor;\n}\n";
    return source;
}

void CGaussianBlurEffect::BuildShader()
{
    lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance();
    if (!shaders)
        return;
    // The record refers to the text, which must outlive it.
    const std::string source = GenerateFragmentSource(m_Size);
    ShaderSource record;
    record.fragmentSource = source;
    record.fragmentEntry = "main";
    record.fragmentVersion = "ps_3_0";
    // The two passes run one program, each with its own taps in its own constants.
    std::shared_ptr<CShader> columns =
        shaders->GetOrCreateShader(lk::String<char, 88>(ShaderName(m_Size)), record).lock();
    std::shared_ptr<CShader> rows =
        shaders->GetOrCreateShader(lk::String<char, 88>(RowShaderName(m_Size)), record).lock();
    // Both shaders are fetched before any member changes, so a failure cannot pair new columns
    // with old rows.
    if (!columns || !rows)
        return;
    m_BlurShader = std::move(columns);
    m_BlurShader->m_WantsTexelScale = true;
    m_RowShader = std::move(rows);
    m_RowShader->m_WantsTexelScale = true;
    if (!m_RowPass)
        m_RowPass = std::make_shared<CRowPass>();
    m_RowPass->m_Shader = m_RowShader;
    m_RowPass->m_Size = m_Size;
    m_RowPass->m_Taps = &m_PassWeights[0];
    // A new or resized row pass needs fresh taps, and recomputing them also marks both uploads as
    // due.
    m_PassWeightsDirty = true;
}

// Fills the full n x n kernel as x, y and weight per tap. For sigma 1 and size 3, a is 2 and the
// normalised weights are about 0.204 at the centre, 0.124 beside it and 0.075 in the corners.
void CGaussianBlurEffect::ComputeWeights()
{
    const uint32_t n = m_Size;
    m_Weights.assign(static_cast<size_t>(n) * n * 3, 0.0f);
    const double a = 2.0 * static_cast<double>(m_Sigma) * static_cast<double>(m_Sigma);
    // Size 5 gives a centre of 2 and offsets from -2 to 2; an even size is lopsided, 4 giving -2
    // to 1. Being a double, it also lets i - c go negative where unsigned arithmetic would wrap.
    const double c = std::floor(n * 0.5);
    const double norm = std::sqrt(a * std::numbers::pi);
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            float* tap = &m_Weights[(static_cast<size_t>(i) * n + j) * 3];
            const double x = i - c;
            const double y = j - c;
            tap[0] = static_cast<float>(x);
            tap[1] = static_cast<float>(y);
            const double w = norm > 0.0 ? std::exp(-(x * x + y * y) / a) / norm : 0.0;
            tap[2] = static_cast<float>(w);
            sum += w;
        }
    // Dividing by the actual sum makes the weights add up to 1 although the kernel is cut off at
    // its edges, so the blur does not darken the picture.
    if (sum > 0.0 && std::isfinite(sum))
        for (size_t t = 0; t < static_cast<size_t>(n) * n; ++t)
            m_Weights[t * 3 + 2] = static_cast<float>(m_Weights[t * 3 + 2] / sum);
    else
    {
        // No spread (a sigma of 0, or one too small to weigh anything): the centre tap alone, so the source is
        // drawn unchanged.
        const size_t centre = static_cast<size_t>(c) * n + static_cast<size_t>(c);
        for (size_t t = 0; t < static_cast<size_t>(n) * n; ++t)
            m_Weights[t * 3 + 2] = t == centre ? 1.0f : 0.0f;
    }
    m_WeightsDirty = false;
}

// For sigma 1 and size 3 the raw weights 0.607, 1 and 0.607 add up to 2.213 and become 0.274,
// 0.452 and 0.274. The centre of both passes together is 0.452 squared, or 0.204, the same as in
// the full kernel.
void CGaussianBlurEffect::ComputePassWeights()
{
    // exp(-(x² + y²) / a) is exp(-x² / a) times exp(-y² / a), and the sum over the square is the product of the
    // sums over a row and a column: each pass weighs its taps by one factor, normalised alone.
    const uint32_t n = m_Size;
    const double a = 2.0 * static_cast<double>(m_Sigma) * static_cast<double>(m_Sigma);
    const double c = std::floor(n * 0.5);
    std::vector<double> w(n, 0.0);
    double sum = 0.0;
    for (uint32_t k = 0; k < n; ++k)
    {
        const double x = k - c;
        // With a sigma of 0 the centre would be 0 divided by 0, so the test keeps NaN out of the
        // sum.
        w[k] = a > 0.0 ? std::exp(-(x * x) / a) : 0.0;
        sum += w[k];
    }
    const bool spread = sum > 0.0 && std::isfinite(sum) && a > 0.0 && std::isfinite(a);
    for (int pass = 0; pass < 2; ++pass)
    {
        std::vector<float>& taps = m_PassWeights[pass];
        taps.assign(static_cast<size_t>(n) * 3, 0.0f);
        for (uint32_t k = 0; k < n; ++k)
        {
            // Pass 0 puts the offset in x for the rows and pass 1 in y for the columns; the other
            // coordinate keeps the 0 from assign.
            taps[k * 3 + (pass == 0 ? 0 : 1)] = static_cast<float>(k - c);
            // Without spread, the centre tap alone, as the whole kernel has it.
            taps[k * 3 + 2] = spread ? static_cast<float>(w[k] / sum) : (k == static_cast<uint32_t>(c) ? 1.0f : 0.0f);
        }
    }
    m_PassWeightsDirty = false;
    m_ColumnsDirty = true;
    if (m_RowPass)
        m_RowPass->m_TapsDirty = true;
}

// Gives the whole square kernel, while the drawing in OnApply works from GetPassWeights. The size
// test also catches a kernel that was never filled.
const std::vector<float>& CGaussianBlurEffect::GetWeights()
{
    if (m_WeightsDirty || m_Weights.size() != static_cast<size_t>(m_Size) * m_Size * 3)
        ComputeWeights();
    return m_Weights;
}

const std::vector<float>& CGaussianBlurEffect::GetPassWeights(bool rows)
{
    if (m_PassWeightsDirty || m_PassWeights[0].size() != static_cast<size_t>(m_Size) * 3)
        ComputePassWeights();
    return m_PassWeights[rows ? 0 : 1];
}

// Null until the row pass has made a target, and again after it failed to make one.
CSurface* CGaussianBlurEffect::GetRowTarget() const
{
    return m_RowPass && m_RowPass->m_Target ? m_RowPass->m_Target->GetSurface() : nullptr;
}

void CGaussianBlurEffect::OnApply(CRenderer& renderer)
{
    if (!m_BlurShader)
        return;
    m_BlurShader->CreateDeviceObjects();
    renderer.SetShaderRef(m_BlurShader);
    // This call fills the taps of both passes, so it has to come before the row pass is attached
    // below; the row pass reads them without computing anything.
    const std::vector<float>& columns = GetPassWeights(false);
    if (IsUploadDue(*m_BlurShader, m_ColumnsDirty, m_UploadStamp))
    {
        const uint32_t taps = m_BlurShader->SupportsDynamicLoops() ? m_Size : kMaxSize;
        std::vector<float> padded;
        const float* upload = KernelForUpload(columns, taps, padded);
        if (!SetShaderFloatArray(m_BlurShader.get(), "weights", upload, taps))
            LK_LOG("graphics", 3, "gaussian blur: the weights cannot be set on '%s'", m_BlurShader->m_Name.c_str());
        m_UploadStamp = m_BlurShader->m_UploadCount;
        m_ColumnsDirty = false;
    }
    m_BlurShader->m_ConstantsValid = true;
    // The shader is shared by effects of the same size, so the pass it carried before is saved for
    // OnRevert to put back.
    m_SourcePassWas = m_BlurShader->m_SourcePass;
    m_BlurShader->m_SourcePass = m_RowPass;
}

void CGaussianBlurEffect::OnRevert(CRenderer& /*renderer*/)
{
    // Without a state of its own the column shader stays bound after the effect, and its draws still need the
    // rows first.
    if (m_BlurShader && m_SaveState)
        m_BlurShader->m_SourcePass = m_SourcePassWas;
}

CBlurredShadowEffect::CBlurredShadowEffect() : m_Blur(std::make_shared<CGaussianBlurEffect>())
{
    PrepareBlur();
}

// The blur is copied and not shared, so that a clone has its own weights, row target and active
// state.
CBlurredShadowEffect::CBlurredShadowEffect(const CBlurredShadowEffect& other)
    : CShadowEffect(other), m_Blur(std::make_shared<CGaussianBlurEffect>(*other.m_Blur))
{
    PrepareBlur();
}

std::unique_ptr<CRenderPipelineControl> CBlurredShadowEffect::Clone() const
{
    return std::make_unique<CBlurredShadowEffect>(*this);
}

// The blur has to be in force while the shadow is drawn, hence ModeOnStart. It saves no state
// itself because OnApply pushes and pops the shader around it.
void CBlurredShadowEffect::PrepareBlur()
{
    if (m_Blur->IsActive())
        return;
    m_Blur->SetMode(ModeOnStart);
    m_Blur->m_SaveState = false;
}

void CBlurredShadowEffect::LoadParams(const lk::core::CSettingsGroup& group)
{
    CShadowEffect::LoadParams(group);
    const lk::core::CSettingsGroup* blur = group.FindGroup(SettingsName("blur"));
    m_Blur->LoadFromXml(blur ? *blur : lk::core::CSettingsGroup::GetEmptyGroup());
    // Runs after the load so that the mode and state saving the shadow depends on hold whatever
    // the settings contained.
    PrepareBlur();
}

// The order matters: the shader is pushed before the blur binds its own, the shadow is drawn while
// that one is bound, and the pop brings back the earlier shader. If the blur has no shader yet,
// its OnApply does nothing and the shadow comes out sharp.
void CBlurredShadowEffect::OnApply(CRenderer& renderer)
{
    renderer.PushShader();
    m_Blur->Begin(renderer);
    DrawShadow(renderer);
    m_Blur->End(renderer);
    renderer.PopShader();
}
} // namespace lk::graphics
