// The shader effects on the recording device: kernel tables, parameters read from effect elements, the order
// in which a composite nests its members, refused member cycles, the constant-upload rule of shared shaders,
// and balanced state stacks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graphics/color_effects.h"
#include "graphics/composite_effect.h"
#include "graphics/effect_support.h"
#include "graphics/graphics_factory.h"
#include "graphics/outline_effect.h"
#include "graphics/render_effects_registry.h"
#include "graphics/render_mask_effect.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/shadow_effects.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"
#include "platform/gpu/null_device.h"
#include "render_effect_fixture.h"

using lk::graphics::CBlurredShadowEffect;
using lk::graphics::CColorizeEffect;
using lk::graphics::CCompositeEffect;
using lk::graphics::CGaussianBlurEffect;
using lk::graphics::CGrayscaleEffect;
using lk::graphics::COutlineEffect;
using lk::graphics::CRenderEffectsRegistry;
using lk::graphics::CRenderer;
using lk::graphics::CRenderMaskEffect;
using lk::graphics::CRenderPipelineControl;
using lk::graphics::CSaturationEffect;
using lk::graphics::CShadowEffect;
using lk::misc::Color;
using lk::misc::FloatVector;
using lk::plat::gpu::CallKind;

namespace
{
// Taps as (x, y, weight).
struct Tap
{
    float x, y, w;
};
Tap TapAt(const std::vector<float>& weights, size_t index)
{
    return {weights[index * 3], weights[index * 3 + 1], weights[index * 3 + 2]};
}
float WeightSum(const std::vector<float>& weights)
{
    float sum = 0;
    for (size_t i = 2; i < weights.size(); i += 3)
        sum += weights[i];
    return sum;
}
} // namespace

TEST(ShaderEffectKernels, GaussianWeightsSizesAndGeneratedPrograms)
{
    // Sigma 0.5, side 3: a = 0.5, so the centre weighs 1, the edges exp(-2), the corners exp(-4), all over
    // their sum.
    CGaussianBlurEffect blur(0.5f);
    const std::vector<float> weights = blur.GetWeights();
    ASSERT_EQ(weights.size(), 27u);
    const double sum = 1 + 4 * std::exp(-2.0) + 4 * std::exp(-4.0);
    for (size_t i = 0; i < 9; ++i)
    {
        const Tap tap = TapAt(weights, i);
        EXPECT_EQ(tap.x, static_cast<float>(i / 3) - 1.0f) << i;
        EXPECT_EQ(tap.y, static_cast<float>(i % 3) - 1.0f) << i;
        const double d2 = tap.x * tap.x + tap.y * tap.y;
        EXPECT_NEAR(tap.w, std::exp(-2.0 * d2) / sum, 1e-6) << i;
    }

    // An even side is not centred: 2 covers the offsets -1 and 0, 4 covers -2 to 1.
    CGaussianBlurEffect two(1.0f);
    two.SetSize(2);
    EXPECT_EQ(TapAt(two.GetWeights(), 0).x, -1.0f);
    EXPECT_EQ(TapAt(two.GetWeights(), 3).x, 0.0f);
    EXPECT_NEAR(WeightSum(two.GetWeights()), 1.0f, 1e-6f);
    CGaussianBlurEffect four(1.0f);
    four.SetSize(4);
    EXPECT_EQ(TapAt(four.GetWeights(), 0).y, -2.0f);
    EXPECT_EQ(TapAt(four.GetWeights(), 15).y, 1.0f);

    // Sigma 0 (and one too small to spread) gives the centre tap alone: the source drawn unchanged.
    for (float sigma : {0.0f, 1e-30f})
    {
        CGaussianBlurEffect none(sigma);
        none.SetSize(5);
        const std::vector<float> w = none.GetWeights();
        for (size_t i = 0; i < 25; ++i)
        {
            const Tap tap = TapAt(w, i);
            EXPECT_EQ(tap.w, tap.x == 0 && tap.y == 0 ? 1.0f : 0.0f) << sigma << " tap " << i;
        }
    }

    const std::pair<uint32_t, uint32_t> sizes[] = {{0, 2}, {1, 2}, {2, 2}, {5, 5}, {9, 9}, {12, 9}, {UINT32_MAX, 9}};
    for (const auto& [given, clamped] : sizes)
        EXPECT_EQ(CGaussianBlurEffect::ClampSize(given), clamped) << given;

    // The two passes: a row and a column of taps whose products are the kernel's weights, at its offsets.
    for (const auto& [sigma, side] : {std::pair{0.5f, 3u}, {2.0f, 7u}, {1.0f, 4u}, {0.0f, 5u}})
    {
        CGaussianBlurEffect kernel(sigma);
        kernel.SetSize(side);
        const std::vector<float> square = kernel.GetWeights();
        const std::vector<float> rows = kernel.GetPassWeights(true);
        const std::vector<float> columns = kernel.GetPassWeights(false);
        ASSERT_EQ(rows.size(), side * 3u);
        ASSERT_EQ(columns.size(), side * 3u);
        for (size_t i = 0; i < side * side; ++i)
        {
            const Tap tap = TapAt(square, i);
            const Tap row = TapAt(rows, i / side);
            const Tap column = TapAt(columns, i % side);
            EXPECT_EQ(row.x, tap.x) << sigma << " tap " << i;
            EXPECT_EQ(row.y, 0.0f);
            EXPECT_EQ(column.x, 0.0f);
            EXPECT_EQ(column.y, tap.y) << sigma << " tap " << i;
            EXPECT_NEAR(row.w * column.w, tap.w, 1e-6f) << sigma << " tap " << i;
        }
    }

    // One unrolled block per tap of a pass, shared by name per side and pass.
    EXPECT_EQ(CGaussianBlurEffect::ShaderName(3), "__default_blur_shader__3");
    EXPECT_EQ(CGaussianBlurEffect::RowShaderName(3), "__default_blur_shader__3_rows");
    for (uint32_t side : {2u, 9u})
    {
        const std::string source = CGaussianBlurEffect::GenerateFragmentSource(side);
        size_t blocks = 0;
        for (size_t at = source.find("acc +="); at != std::string::npos; at = source.find("acc +=", at + 1))
            ++blocks;
        EXPECT_EQ(blocks, side);
        EXPECT_NE(source.find("uniform vec3 weights[9];"), std::string::npos);
        EXPECT_NE(source.find("uniform vec2 tex_scale;"), std::string::npos);
    }
}

TEST(ShaderEffectKernels, OutlineWeightsAndRadii)
{
    // Solid, radius 1: the centre and the four edge neighbours weigh 1, the corners lie outside.
    COutlineEffect solid(COutlineEffect::Solid, 1, Color(), 0);
    const std::vector<float> s = solid.GetWeights();
    ASSERT_EQ(s.size(), 27u);
    const float solidExpected[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(TapAt(s, i).x, static_cast<float>(i / 3) - 1.0f);
        EXPECT_EQ(TapAt(s, i).w, solidExpected[i]) << i;
    }

    // Gradient, radius 1: the edges weigh 1 each before scaling, the centre 0, and scaled to add up to 4 they
    // still weigh 1.
    COutlineEffect gradient(COutlineEffect::Gradient, 1, Color(), 0);
    const float gradientExpected[9] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(TapAt(gradient.GetWeights(), i).w, gradientExpected[i]) << i;

    // Radius 2: the farthest taps inside the radius weigh most; the sum is 4.
    gradient.SetRadius(2);
    const std::vector<float> g = gradient.GetWeights();
    ASSERT_EQ(g.size(), 75u);
    EXPECT_NEAR(WeightSum(g), 4.0f, 1e-5f);
    EXPECT_EQ(TapAt(g, 12).w, 0.0f);
    EXPECT_GT(TapAt(g, 2).w, TapAt(g, 7).w);
    EXPECT_EQ(TapAt(g, 0).w, 0.0f);

    const std::pair<uint32_t, uint32_t> radii[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}, {10, 4}, {UINT32_MAX, 4}};
    for (const auto& [given, clamped] : radii)
        EXPECT_EQ(COutlineEffect::ClampRadius(given), clamped) << given;
    COutlineEffect widest(COutlineEffect::Solid, 10, Color(), 0);
    EXPECT_EQ(widest.GetTapCount(), 81u);
    EXPECT_EQ(widest.GetMaxTapCount(), 81u);

    // What the shader is given: the taps that weigh something (49 of 81 at radius 4; the gradient's centre weighs
    // nothing), nearest first, with the kernel's weights.
    for (const auto& [mode, taps] : {std::pair{COutlineEffect::Solid, 49u}, {COutlineEffect::Gradient, 48u}})
    {
        COutlineEffect outline(mode, 4, Color(), 0);
        const std::vector<float> kernel = outline.GetWeights();
        const std::vector<float> uploaded = outline.GetUploadedTaps();
        ASSERT_EQ(uploaded.size(), taps * 3u) << mode;
        float last = 0;
        float sum = 0;
        for (size_t i = 0; i < taps; ++i)
        {
            const Tap tap = TapAt(uploaded, i);
            const float d2 = tap.x * tap.x + tap.y * tap.y;
            EXPECT_GE(d2, last) << mode << " tap " << i;
            last = d2;
            EXPECT_GT(tap.w, 0.0f);
            const size_t at = static_cast<size_t>((tap.x + 4) * 9 + (tap.y + 4));
            EXPECT_EQ(tap.w, TapAt(kernel, at).w) << mode << " tap " << i;
            sum += tap.w;
        }
        EXPECT_NEAR(sum, WeightSum(kernel), 1e-4f) << mode;
    }
}

namespace
{
// The memory device with a renderer, the shaders and graphics factories, and effects read from a game folder.
class ShaderEffectsTest : public lk::test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        lk::res::CGraphicsFactory::CreateInstance();
        lk::res::CShadersFactory::CreateInstance();
        m_Renderer.SetSourceSize(64, 48);
        EXPECT_TRUE(m_Renderer.SetScreenMode(false, true, 64, 48));
    }
    void TearDown() override
    {
        m_Renderer.DropShaderReferences();
        lk::res::CShadersFactory::DestroyInstance();
        lk::res::CGraphicsFactory::DestroyInstance();
        RecordingDeviceTest::TearDown();
    }
    void WriteEffectList(const std::string& effects)
    {
        m_Folder.WriteEffects("<?xml version=\"1.0\"?>\n<RenderEffects>" + effects + "</RenderEffects>");
    }
    template <typename T> std::unique_ptr<T> Create(const std::string& id)
    {
        std::unique_ptr<CRenderPipelineControl> made = CRenderEffectsRegistry::Instance().Create(id);
        T* typed = dynamic_cast<T*>(made.get());
        EXPECT_NE(typed, nullptr) << id;
        if (!typed)
            return nullptr;
        made.release();
        return std::unique_ptr<T>(typed);
    }
    // Constants named so set on the device since the last clear.
    size_t Uploads(const std::string& name)
    {
        size_t count = 0;
        for (const auto& call : Device().GetCalls())
            count += call.kind == CallKind::SetShaderConstant && call.text == name;
        return count;
    }

    lk::test::CEffectsFolder m_Folder;
    CRenderer m_Renderer;
};

FloatVector Through(const lk::misc::Matrix3x3& m, FloatVector p)
{
    return lk::graphics::TransformPoint(m, p);
}
} // namespace

TEST_F(ShaderEffectsTest, ParametersFromEffectElements)
{
    WriteEffectList(R"(
  <effect id="shadow" class="shadow" mode="on-start" scale="2 2" offset="1" refpoint="10 10" blend_color="#128 255 0 0"/>
  <effect id="soft" class="blurred_shadow"/>
  <effect id="softer" class="blurred_shadow" offset="3 3"><blur k="1.5" size="12" mode="snapshot"/></effect>
  <effect id="blur" class="gaussian_blur" k="" size="-3"/>
  <effect id="bad_blur" class="gaussian_blur" k="wide" size="4.5"/>
  <effect id="sat_high" class="saturation" saturation="3"/>
  <effect id="sat_low" class="saturation" saturation="-2" blend_color="#64 255 255 255"/>
  <effect id="sat_empty" class="saturation" saturation=""/>
  <effect id="sat_bad" class="saturation" saturation="lots"/>
  <effect id="gray" class="grayscale" blend_color="#128 255 255 255"/>
  <effect id="paint" class="colorize"/>
  <effect id="line" class="outline" outline_mode="gradient" radius="10" threshold="300" outline_color="#255 255 200 0"/>
  <effect id="thin" class="outline" radius="-1" outline_mode="dotted"/>
  <effect id="masked" class="render_mask" mask="nonesuch"/>)");

    // A shadow never runs on-start; the transform moves by the offset and scales around the reference point.
    auto shadow = Create<CShadowEffect>("shadow");
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->GetMode(), CRenderPipelineControl::ModeOnStop);
    EXPECT_EQ(shadow->GetOffset().x, 1.0f);
    EXPECT_EQ(shadow->GetOffset().y, 0.0f);
    EXPECT_EQ(shadow->GetBlendColor(), Color(255, 0, 0, 128));
    const FloatVector centre = Through(shadow->GetShadowTransform(), {10, 10});
    EXPECT_FLOAT_EQ(centre.x, 12.0f);
    EXPECT_FLOAT_EQ(centre.y, 10.0f);
    const FloatVector corner = Through(shadow->GetShadowTransform(), {0, 0});
    EXPECT_FLOAT_EQ(corner.x, -8.0f);
    EXPECT_FLOAT_EQ(corner.y, -10.0f);
    // The default shadow: black at 150, 10 % larger from the origin.
    CShadowEffect plain;
    EXPECT_EQ(plain.GetBlendColor(), Color(0, 0, 0, 150));
    EXPECT_FLOAT_EQ(Through(plain.GetShadowTransform(), {10, 20}).y, 22.0f);

    // Without a "blur" child the blur is 3 x 3 of sigma 0.5 with its shader; the blur always runs on-start
    // without a state push of its own.
    auto soft = Create<CBlurredShadowEffect>("soft");
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->GetMode(), CRenderPipelineControl::ModeOnStop);
    EXPECT_EQ(soft->GetBlur()->GetSize(), 3u);
    EXPECT_EQ(soft->GetBlur()->GetSigma(), 0.5f);
    ASSERT_TRUE(soft->GetBlur()->GetBlurShader());
    EXPECT_STREQ(soft->GetBlur()->GetBlurShader()->m_Name.c_str(), "__default_blur_shader__3");
    EXPECT_TRUE(soft->GetBlur()->GetBlurShader()->m_WantsTexelScale);
    auto softer = Create<CBlurredShadowEffect>("softer");
    ASSERT_TRUE(softer);
    EXPECT_EQ(softer->GetBlur()->GetSize(), 9u);
    EXPECT_EQ(softer->GetBlur()->GetSigma(), 1.5f);
    EXPECT_EQ(softer->GetBlur()->GetMode(), CRenderPipelineControl::ModeOnStart);
    EXPECT_FALSE(softer->GetBlur()->m_SaveState);
    // A clone has a blur of its own, prepared the same way.
    auto clone = softer->Clone();
    auto* softClone = dynamic_cast<CBlurredShadowEffect*>(clone.get());
    ASSERT_NE(softClone, nullptr);
    EXPECT_NE(softClone->GetBlur(), softer->GetBlur());
    EXPECT_EQ(softClone->GetBlur()->GetSize(), 9u);
    EXPECT_EQ(softClone->GetBlur()->GetBlurShader(), softer->GetBlur()->GetBlurShader());
    EXPECT_FALSE(softClone->GetBlur()->m_SaveState);

    // Empty numbers are 0; a negative size is seen unsigned. Values that are not whole numbers are refused
    // with a log line and leave the defaults.
    auto blur = Create<CGaussianBlurEffect>("blur");
    EXPECT_EQ(blur->GetSigma(), 0.0f);
    EXPECT_EQ(blur->GetSize(), 9u);
    EXPECT_EQ(blur->GetBlurShader(), CGaussianBlurEffect(1.0f, 9).GetBlurShader());
    auto badBlur = Create<CGaussianBlurEffect>("bad_blur");
    EXPECT_EQ(badBlur->GetSigma(), 0.5f);
    EXPECT_EQ(badBlur->GetSize(), 3u);
    EXPECT_EQ(CountInLog("[graphics][2]: render effect: 'wide' is not a number for \"k\""), 1u);
    EXPECT_EQ(CountInLog("[graphics][2]: render effect: '4.5' is not a number for \"size\""), 1u);

    EXPECT_EQ(Create<CSaturationEffect>("sat_high")->GetSaturation(), 1.0f);
    auto low = Create<CSaturationEffect>("sat_low");
    EXPECT_EQ(low->GetSaturation(), -1.0f);
    EXPECT_EQ(low->GetBlendColor(), Color(255, 255, 255, 64));
    EXPECT_EQ(Create<CSaturationEffect>("sat_empty")->GetSaturation(), 0.0f);
    EXPECT_EQ(Create<CSaturationEffect>("sat_bad")->GetSaturation(), -0.5f);
    auto gray = Create<CGrayscaleEffect>("gray");
    EXPECT_EQ(gray->GetBlendColor(), Color(255, 255, 255, 128));
    EXPECT_EQ(gray->GetMode(), CRenderPipelineControl::ModeOnStart);
    ASSERT_TRUE(gray->GetEffectShader());
    EXPECT_STREQ(gray->GetEffectShader()->m_Name.c_str(), "__default_grayscale_shader__");
    // Shared by every effect of the class.
    EXPECT_EQ(Create<CColorizeEffect>("paint")->GetEffectShader(), CColorizeEffect().GetEffectShader());

    auto line = Create<COutlineEffect>("line");
    EXPECT_EQ(line->GetOutlineMode(), COutlineEffect::Gradient);
    EXPECT_EQ(line->GetRadius(), 4u);
    EXPECT_EQ(line->GetThreshold(), 44);
    EXPECT_EQ(line->GetOutlineColor(), Color(255, 200, 0, 255));
    ASSERT_TRUE(line->GetEffectShader());
    EXPECT_TRUE(line->GetEffectShader()->m_WantsTexelScale);
    auto thin = Create<COutlineEffect>("thin");
    EXPECT_EQ(thin->GetRadius(), 4u);
    EXPECT_EQ(thin->GetOutlineMode(), COutlineEffect::Solid);

    // An unknown mask leaves the effect without mask and shader: the content is drawn unmasked.
    auto masked = Create<CRenderMaskEffect>("masked");
    EXPECT_EQ(masked->GetMaskTexture(), nullptr);
    EXPECT_EQ(masked->GetEffectShader(), nullptr);
    EXPECT_EQ(CountInLog("render mask: no image 'nonesuch'"), 1u);
}

namespace
{
// Logs the order of state applied and reverted.
class CProbe : public CRenderPipelineControl
{
public:
    CProbe(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    std::unique_ptr<CRenderPipelineControl> Clone() const override { return std::make_unique<CProbe>(*this); }
    void OnApply(CRenderer&) override { m_Log.push_back("apply " + m_Name); }
    void OnRevert(CRenderer&) override { m_Log.push_back("revert " + m_Name); }
    bool IsCaptured() const override { return m_Name == "captured"; }
    void ResetCapture() override { m_Log.push_back("reset " + m_Name); }

    std::vector<std::string>& m_Log;
    std::string m_Name;
};

class CProbedComposite : public CCompositeEffect
{
public:
    explicit CProbedComposite(std::vector<std::string>& log) : m_Log(log) {}
    void OnApply(CRenderer&) override { m_Log.push_back("apply composite"); }
    void OnRevert(CRenderer&) override { m_Log.push_back("revert composite"); }
    std::vector<std::string>& m_Log;
};
} // namespace

TEST_F(ShaderEffectsTest, CompositesNestTheirMembersInTheirOrder)
{
    std::vector<std::string> log;
    struct Case
    {
        int32_t compMode;
        int32_t ownMode;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {CCompositeEffect::SerialFirst,
         CRenderPipelineControl::ModeOnStart,
         {"apply 2", "apply 1", "apply composite", "content", "revert composite", "revert 1", "revert 2"}},
        {CCompositeEffect::SerialLast,
         CRenderPipelineControl::ModeOnStart,
         {"apply composite", "apply 2", "apply 1", "content", "revert 1", "revert 2", "revert composite"}},
        // Each member around one more drawing of the composite's own result, after the composite's own.
        {CCompositeEffect::Parallel,
         CRenderPipelineControl::ModeOnStop,
         {"content", "apply composite", "revert composite", "apply 1", "revert 1", "apply 2", "revert 2"}},
    };
    for (const Case& c : cases)
    {
        CProbedComposite composite(log);
        composite.SetMode(c.ownMode);
        composite.SetCompMode(c.compMode);
        composite.AddEffect(std::make_unique<CProbe>(log, "1"));
        composite.AddEffect(std::make_unique<CProbe>(log, "2"));
        composite.AddEffect(nullptr);
        EXPECT_EQ(composite.GetEffects().size(), 2u);
        log.clear();
        ASSERT_TRUE(m_Renderer.BeginFrame());
        Device().ClearCalls();
        composite.Begin(m_Renderer);
        log.push_back("content");
        const FloatVector quad[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
        m_Renderer.FillQuad(quad, Color(0, 255, 0, 255));
        composite.End(m_Renderer);
        EXPECT_EQ(log, c.expected) << c.compMode;
        EXPECT_EQ(m_Renderer.GetRenderTarget(), nullptr);
        EXPECT_EQ(m_Renderer.GetStateStack().m_Color.GetTop(), 0);
        EXPECT_EQ(m_Renderer.GetStateStack().m_Transform.GetTop(), 0);
        // Parallel: the content drawn once into the capture and three times onto the back buffer.
        if (c.compMode == CCompositeEffect::Parallel)
        {
            EXPECT_EQ(Device().CountCalls(CallKind::Draw), 4u);
        }
        ASSERT_TRUE(m_Renderer.EndFrame());
    }

    // Members are reset and asked for their capture; the clone has clones of its members.
    CCompositeEffect composite;
    EXPECT_FALSE(composite.IsCaptured());
    composite.AddEffect(std::make_unique<CProbe>(log, "1"));
    composite.AddEffect(std::make_unique<CProbe>(log, "captured"));
    EXPECT_TRUE(composite.IsCaptured());
    log.clear();
    composite.ResetCapture();
    EXPECT_EQ(log, (std::vector<std::string>{"reset 1", "reset captured"}));
    auto clone = composite.Clone();
    auto* copy = dynamic_cast<CCompositeEffect*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetEffects().size(), 2u);
    EXPECT_NE(copy->GetEffects()[0].get(), composite.GetEffects()[0].get());
    EXPECT_TRUE(copy->IsCaptured());
    composite.ClearEffects();
    EXPECT_TRUE(composite.GetEffects().empty());
}

TEST_F(ShaderEffectsTest, CompositeMembersThatLeadBackAreRefused)
{
    WriteEffectList(R"(
  <effect id="gray" class="grayscale"/>
  <effect id="self" class="composite"><effect id="gray"/><effect id="self"/></effect>
  <effect id="a" class="composite" comp_mode="parallel"><effect id="b"/></effect>
  <effect id="b" class="composite" comp_mode="serial-last"><effect id="gray"/><effect id="a"/><effect id="missing"/></effect>
  <effect id="c" class="composite" comp_mode="backwards"><effect id="gray"/><other id="gray"/></effect>)");
    auto self = Create<CCompositeEffect>("self");
    ASSERT_TRUE(self);
    ASSERT_EQ(self->GetEffects().size(), 1u);
    EXPECT_NE(dynamic_cast<CGrayscaleEffect*>(self->GetEffects()[0].get()), nullptr);
    EXPECT_EQ(CountInLog("[graphics][2]: Effect 'self' contains itself; the member is refused"), 1u);

    // Through another composite: a holds b, whose own member a is refused; an unknown id is skipped.
    auto a = Create<CCompositeEffect>("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetCompMode(), CCompositeEffect::Parallel);
    ASSERT_EQ(a->GetEffects().size(), 1u);
    auto* b = dynamic_cast<CCompositeEffect*>(a->GetEffects()[0].get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetCompMode(), CCompositeEffect::SerialLast);
    EXPECT_EQ(b->GetEffects().size(), 1u);
    EXPECT_EQ(CountInLog("Effect 'a' contains itself"), 1u);
    EXPECT_EQ(CountInLog("Can not find effect 'missing'"), 1u);
    // Made on its own, b holds a, which refuses b.
    EXPECT_EQ(Create<CCompositeEffect>("b")->GetEffects().size(), 2u);
    EXPECT_EQ(CountInLog("Effect 'b' contains itself"), 1u);

    auto c = Create<CCompositeEffect>("c");
    EXPECT_EQ(c->GetCompMode(), CCompositeEffect::SerialFirst);
    EXPECT_EQ(c->GetEffects().size(), 1u);
    EXPECT_EQ(c->GetMode(), CRenderPipelineControl::ModeNone);
}

TEST_F(ShaderEffectsTest, SharedShadersTakeEachEffectsConstantsOnlyWhenDue)
{
    auto frame = [&](const std::vector<CRenderPipelineControl*>& effects) {
        ASSERT_TRUE(m_Renderer.BeginFrame());
        for (CRenderPipelineControl* effect : effects)
        {
            effect->Begin(m_Renderer);
            const FloatVector quad[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
            m_Renderer.FillQuad(quad, Color(0, 255, 0, 255));
            effect->End(m_Renderer);
        }
        ASSERT_TRUE(m_Renderer.EndFrame());
    };
    CSaturationEffect grey(-1.0f);
    CSaturationEffect vivid(0.5f);
    ASSERT_EQ(grey.GetEffectShader(), vivid.GetEffectShader());
    Device().ClearCalls();
    frame({&grey});
    frame({&grey});
    EXPECT_EQ(Uploads("saturation"), 1u);
    // Alternating on one shader: each draw uploads its own values.
    Device().ClearCalls();
    frame({&vivid, &grey, &vivid});
    EXPECT_EQ(Uploads("saturation"), 3u);
    EXPECT_EQ(Uploads("blend_color"), 3u);
    // A changed parameter, and a device reset that forgot the constants, upload again.
    Device().ClearCalls();
    vivid.SetSaturation(0.25f);
    frame({&vivid});
    lk::res::CShadersFactory::GetInstance()->ResetDeviceObjects(true);
    frame({&vivid});
    frame({&vivid});
    EXPECT_EQ(Uploads("saturation"), 2u);
    // Programs released with the device are made again before the constants go to them.
    Device().ClearCalls();
    lk::res::CShadersFactory::GetInstance()->ResetDeviceObjects(false);
    EXPECT_FALSE(vivid.GetEffectShader()->HasDeviceObjects());
    frame({&vivid});
    EXPECT_TRUE(vivid.GetEffectShader()->HasDeviceObjects());
    EXPECT_EQ(Uploads("saturation"), 1u);

    // The blur and the outline likewise; the blur's column pass uploads one column of taps (an untextured draw
    // needs no rows pass), the outline only the taps of its radius that weigh something (13 of 25 at radius 2).
    CGaussianBlurEffect blur(1.0f, 3);
    COutlineEffect outline(COutlineEffect::Solid, 2, Color(255, 0, 0, 255), 0);
    Device().ClearCalls();
    frame({&blur, &outline});
    frame({&blur, &outline});
    EXPECT_EQ(Uploads("weights"), 2u);
    size_t weightFloats = 0;
    for (const auto& call : Device().GetCalls())
        if (call.kind == CallKind::SetShaderConstant && call.text == "weights")
            weightFloats += call.values.size();
    EXPECT_EQ(weightFloats, 3u * (3u + 13u));
}

TEST_F(ShaderEffectsTest, MaskViewIsUploadedWhenTheObjectMoves)
{
    // A 16 x 8 mask as a graphics factory picture handle.
    std::vector<uint32_t> pixels(16 * 8, 0xFFFFFFFFu);
    lk::graphics::CSurface* surface =
        lk::res::CGraphicsFactory::GetInstance()->CreateSurfaceWithPixels(16, 8, pixels.data(), 0, 0, 16, 8);
    ASSERT_NE(surface, nullptr);
    std::shared_ptr<lk::graphics::CTexture> mask = lk::graphics::MakeSharedTexture(surface);
    CRenderMaskEffect effect(mask.get());
    ASSERT_TRUE(effect.GetEffectShader());
    auto frame = [&](float x) {
        ASSERT_TRUE(m_Renderer.BeginFrame());
        m_Renderer.PushTransform();
        m_Renderer.MultiplyTransform(lk::graphics::TranslationMatrix(x, 4));
        effect.Begin(m_Renderer);
        EXPECT_EQ(m_Renderer.GetStateStack().m_TextureStages.Top()[1], surface);
        effect.End(m_Renderer);
        m_Renderer.PopTransform();
        ASSERT_TRUE(m_Renderer.EndFrame());
    };
    Device().ClearCalls();
    frame(8);
    frame(8);
    EXPECT_EQ(Uploads("mask_view"), 1u);
    // Window pixel (8, 4) is the mask's top-left corner, (24, 12) its bottom-right: texture coordinates 0 and 1.
    std::vector<float> view;
    for (const auto& call : Device().GetCalls())
        if (call.kind == CallKind::SetShaderConstant && call.text == "mask_view")
            view = call.values;
    ASSERT_EQ(view.size(), 9u);
    lk::misc::Matrix3x3 m;
    m.Set(view[0], view[1], view[2], view[3], view[4], view[5], view[6], view[7], view[8]);
    EXPECT_FLOAT_EQ(Through(m, {8, 4}).x, 0.0f);
    EXPECT_FLOAT_EQ(Through(m, {24, 12}).x, 1.0f);
    EXPECT_FLOAT_EQ(Through(m, {24, 12}).y, 1.0f);
    frame(9);
    EXPECT_EQ(Uploads("mask_view"), 2u);
    // After the stage textures are let go with the state, the stage is empty again.
    EXPECT_EQ(m_Renderer.GetStateStack().m_TextureStages.Top()[1], nullptr);
}

TEST_F(ShaderEffectsTest, SolidLineOutlinesLeaveTheColourStackAsTheyFoundIt)
{
    // With and without a shader (made before the shaders factory exists, it has none), "savestate" off: the
    // colour is pushed only when it is changed, and popped only then.
    lk::res::CShadersFactory::DestroyInstance();
    COutlineEffect withoutShader(COutlineEffect::SolidLine, 1, Color(), 0);
    lk::res::CShadersFactory::CreateInstance();
    COutlineEffect withShader(COutlineEffect::SolidLine, 1, Color(), 0);
    ASSERT_FALSE(withoutShader.GetEffectShader());
    ASSERT_TRUE(withShader.GetEffectShader());
    for (COutlineEffect* effect : {&withoutShader, &withShader})
    {
        effect->m_SaveState = false;
        ASSERT_TRUE(m_Renderer.BeginFrame());
        m_Renderer.PushColor();
        m_Renderer.SetColor(Color(10, 20, 30, 40));
        const int32_t top = m_Renderer.GetStateStack().m_Color.GetTop();
        effect->Begin(m_Renderer);
        EXPECT_EQ(m_Renderer.GetColor(), effect == &withShader ? Color(255, 255, 255, 1) : Color(10, 20, 30, 40));
        effect->End(m_Renderer);
        EXPECT_EQ(m_Renderer.GetStateStack().m_Color.GetTop(), top);
        EXPECT_EQ(m_Renderer.GetColor(), Color(10, 20, 30, 40));
        m_Renderer.PopColor();
        ASSERT_TRUE(m_Renderer.EndFrame());
    }
}

namespace
{
// The registry makes the effect of that id as an object of that class.
template <typename T> bool Makes(const char* id)
{
    const std::unique_ptr<CRenderPipelineControl> made = CRenderEffectsRegistry::Instance().Create(id);
    return dynamic_cast<T*>(made.get()) != nullptr;
}
} // namespace

TEST_F(ShaderEffectsTest, TheShowcasesEffectsFileMakesEveryEffectOfItsPages)
{
    std::filesystem::current_path(LK_SOURCE_DIR "/data/showcase");
    CRenderEffectsRegistry::Destroy();
    EXPECT_TRUE(Makes<CShadowEffect>("page_shadow"));
    EXPECT_TRUE(Makes<CBlurredShadowEffect>("page_blurred_shadow"));
    EXPECT_TRUE(Makes<CGaussianBlurEffect>("page_blur"));
    EXPECT_TRUE(Makes<CColorizeEffect>("page_colorize"));
    EXPECT_TRUE(Makes<CGrayscaleEffect>("page_grayscale"));
    EXPECT_TRUE(Makes<CSaturationEffect>("page_saturation"));
    for (const char* outline : {"page_outline", "page_outline_gradient", "page_outline_line", "heading_outline"})
        EXPECT_TRUE(Makes<COutlineEffect>(outline)) << outline;
    EXPECT_TRUE(Makes<CRenderMaskEffect>("page_mask"));
    for (const char* composite : {"page_composite", "page_parallel"})
    {
        const std::unique_ptr<CRenderPipelineControl> made = CRenderEffectsRegistry::Instance().Create(composite);
        auto* typed = dynamic_cast<CCompositeEffect*>(made.get());
        ASSERT_NE(typed, nullptr) << composite;
        EXPECT_EQ(typed->GetEffects().size(), 2u) << composite;
    }
    // No unknown id or class, no member cycle.
    EXPECT_EQ(CountInLog("Can not find"), 0u);
    EXPECT_EQ(CountInLog("contains itself"), 0u);
}

TEST_F(ShaderEffectsTest, BlurFiltersEachDrawnPictureAlongItsRowsFirstOncePerContent)
{
    std::vector<uint32_t> pixels(16 * 8, 0xFF808080u);
    lk::graphics::CSurface* surface =
        lk::res::CGraphicsFactory::GetInstance()->CreateSurfaceWithPixels(16, 8, pixels.data(), 0, 0, 16, 8);
    ASSERT_NE(surface, nullptr);
    std::shared_ptr<lk::graphics::CTexture> picture = lk::graphics::MakeSharedTexture(surface);
    CGaussianBlurEffect blur(1.0f, 5);
    ASSERT_TRUE(blur.GetRowShader());
    auto frame = [&] {
        Device().ClearCalls();
        ASSERT_TRUE(m_Renderer.BeginFrame());
        blur.Begin(m_Renderer);
        m_Renderer.DrawImageAt(picture.get(), 4, 4, -1, Color(255, 255, 255, 255));
        blur.End(m_Renderer);
        ASSERT_TRUE(m_Renderer.EndFrame());
    };
    // Draws into a texture: the rows pass, into a target of the picture's size, which the picture's place on the
    // back buffer then samples.
    auto passes = [&] {
        size_t count = 0;
        for (const auto& call : Device().GetCalls())
            count += call.kind == CallKind::SetRenderTarget && call.a != 0;
        return count;
    };
    frame();
    ASSERT_NE(blur.GetRowTarget(), nullptr);
    EXPECT_EQ(blur.GetRowTarget()->GetWidth(), 16);
    EXPECT_EQ(blur.GetRowTarget()->GetHeight(), 8);
    EXPECT_EQ(passes(), 1u);
    EXPECT_EQ(Uploads("weights"), 2u);
    // The same picture unchanged: its filtered rows are drawn again as they are.
    frame();
    EXPECT_EQ(passes(), 0u);
    // New pixels, or new taps, filter the rows again.
    ASSERT_TRUE(surface->WritePixels(pixels.data(), 16 * 8 * 4, 16, 8, 1));
    frame();
    EXPECT_EQ(passes(), 1u);
    blur.SetSigma(2.0f);
    frame();
    EXPECT_EQ(passes(), 1u);
    // With the blur's state popped its rows pass is no longer the column shader's.
    EXPECT_TRUE(blur.GetBlurShader()->m_SourcePass.expired());
}
