// The shader effects on the OpenGL device (SDL's offscreen driver): small pictures drawn one to one through
// each effect, read back and compared with the effect's formula computed here on the CPU (clamped sampling at
// texel centres, the batcher's blend: colour normal, alpha additive).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "graphics/color_effects.h"
#include "graphics/composite_effect.h"
#include "graphics/effect_support.h"
#include "graphics/graphics_factory.h"
#include "graphics/outline_effect.h"
#include "graphics/render_mask_effect.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/shadow_effects.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

using lk::graphics::CRenderer;
using lk::graphics::CRenderPipelineControl;
using lk::graphics::CSurface;
using lk::graphics::CTexture;
using lk::misc::Color;

namespace
{
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Where the pictures are drawn, and their size.
constexpr int kX = 10;
constexpr int kY = 10;
constexpr int kSide = 12;

struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba operator*(const Rgba& p, float k)
{
    return {p.r * k, p.g * k, p.b * k, p.a * k};
}
Rgba operator*(const Rgba& p, const Rgba& q)
{
    return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a};
}
Rgba operator+(const Rgba& p, const Rgba& q)
{
    return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a};
}
Rgba operator-(const Rgba& p, const Rgba& q)
{
    return {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a};
}

Rgba FromArgb(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}
Rgba FromColor(const Color& c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// A picture of w x h texels (0xAARRGGBB) with clamped look-ups, as the sampler reads it.
struct Picture
{
    int w = 0, h = 0;
    std::vector<uint32_t> texels;
    Rgba At(int x, int y) const
    {
        return FromArgb(texels[static_cast<size_t>(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))]);
    }
};

// A transparent border of three texels around a 6 x 6 block of varied colours, the lower half translucent.
Picture MakeShape(bool opaque)
{
    Picture p{kSide, kSide, std::vector<uint32_t>(kSide * kSide, 0)};
    for (int y = 3; y < 9; ++y)
        for (int x = 3; x < 9; ++x)
        {
            const uint32_t alpha = opaque || y < 6 ? 255u : 160u;
            p.texels[static_cast<size_t>(y * kSide + x)] =
                (alpha << 24) | static_cast<uint32_t>(40 * x) << 16 | static_cast<uint32_t>(25 * y) << 8 | 90u;
        }
    return p;
}

// The window's expected colours: a grey background, then drawings blended over it.
struct Screen
{
    std::vector<Rgba> pixels = std::vector<Rgba>(kWidth * kHeight, Rgba{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1});
    // The batcher's normal colour blend of a shader's output (clamped, as the target stores it).
    void Blend(int x, int y, Rgba src)
    {
        src = {Clamp01(src.r), Clamp01(src.g), Clamp01(src.b), Clamp01(src.a)};
        Rgba& d = pixels[static_cast<size_t>(y * kWidth + x)];
        d = {src.r * src.a + d.r * (1 - src.a), src.g * src.a + d.g * (1 - src.a), src.b * src.a + d.b * (1 - src.a),
             Clamp01(src.a * src.a + d.a)};
    }
    // The picture's texels at (kX, kY) through a shader formula.
    void DrawPicture(const Picture& picture, const std::function<Rgba(int, int)>& shade)
    {
        for (int y = 0; y < picture.h; ++y)
            for (int x = 0; x < picture.w; ++x)
                Blend(kX + x, kY + y, shade(x, y));
    }
};

// The renderer on a hidden 64 x 48 window with a design area of the same size: design units are pixels.
class ShaderEffectsGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lk::plat::InitVideo());
        m_GL = std::make_unique<lk::test::CGLRenderer>(kWidth, kHeight, kWidth, kHeight,
                                                       lk::test::kShadersFactory | lk::test::kGraphicsFactory);
        ASSERT_NE(m_GL->window, nullptr);
        m_Renderer = &m_GL->renderer;
        ASSERT_NE(m_Renderer->GetDevice().Get(), nullptr);
    }
    void TearDown() override
    {
        m_Textures.clear();
        m_Renderer = nullptr;
        m_GL.reset();
    }

    // A run-time picture of the graphics factory, held by a handle that gives it back.
    CTexture* Texture(const Picture& picture)
    {
        CSurface* surface = lk::res::CGraphicsFactory::GetInstance()->CreateSurfaceWithPixels(
            static_cast<uint16_t>(picture.w), static_cast<uint16_t>(picture.h), picture.texels.data(), 0, 0,
            static_cast<uint32_t>(picture.w), static_cast<uint32_t>(picture.h));
        EXPECT_NE(surface, nullptr);
        m_Textures.push_back(lk::graphics::MakeSharedTexture(surface));
        return m_Textures.back().get();
    }

    // One frame: the grey background, then the drawing; the back buffer compared with the expected screen.
    void Check(const char* what, const Screen& expected, const std::function<void(CRenderer&)>& draw)
    {
        CRenderer& r = *m_Renderer;
        ASSERT_TRUE(r.BeginFrame());
        const lk::misc::FloatVector all[4] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
        r.FillQuad(all, Color(64, 64, 64, 255));
        draw(r);
        std::vector<uint32_t> shot;
        int32_t w = 0;
        int32_t h = 0;
        ASSERT_TRUE(r.TakeScreenshot(shot, w, h));
        ASSERT_EQ(shot.size(), static_cast<size_t>(kWidth * kHeight));
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const Rgba& e = expected.pixels[static_cast<size_t>(y * kWidth + x)];
                const Rgba got = FromArgb(shot[static_cast<size_t>(y * kWidth + x)]);
                const float worst =
                    std::max({std::fabs(e.r - got.r), std::fabs(e.g - got.g), std::fabs(e.b - got.b)}) * 255.0f;
                if (worst > 3.0f && ++wrong <= 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::lround(got.r * 255) << ","
                                  << std::lround(got.g * 255) << "," << std::lround(got.b * 255) << ", expected "
                                  << std::lround(e.r * 255) << "," << std::lround(e.g * 255) << ","
                                  << std::lround(e.b * 255);
            }
        EXPECT_EQ(wrong, 0) << what;
        ASSERT_TRUE(r.EndFrame());
    }

    // The picture drawn at (kX, kY) inside the effect's pair.
    void DrawThrough(CRenderPipelineControl& effect, CTexture* texture)
    {
        effect.Begin(*m_Renderer);
        m_Renderer->DrawImageAt(texture, kX, kY, -1, Color(255, 255, 255, 255));
        effect.End(*m_Renderer);
    }

    std::unique_ptr<lk::test::CGLRenderer> m_GL;
    CRenderer* m_Renderer = nullptr;
    std::vector<std::shared_ptr<CTexture>> m_Textures;
};
} // namespace

TEST_F(ShaderEffectsGL, ColourEffectsRecolourEachTexel)
{
    const Picture shape = MakeShape(false);
    CTexture* texture = Texture(shape);
    const Rgba tint = FromColor(Color(255, 200, 100, 128));
    auto grey = [](const Rgba& s) { return (s.r + s.g + s.b) / 3.0f; };
    struct Case
    {
        const char* name;
        std::unique_ptr<CRenderPipelineControl> effect;
        std::function<Rgba(const Rgba&)> formula;
    };
    Case cases[] = {
        {"colorize white", std::make_unique<lk::graphics::CColorizeEffect>(),
         [](const Rgba& s) {
             return Rgba{1, 1, 1, 1} * s.a;
         }},
        {"colorize tinted", std::make_unique<lk::graphics::CColorizeEffect>(Color(255, 200, 100, 128)),
         [&](const Rgba& s) { return tint * s.a; }},
        {"grayscale", std::make_unique<lk::graphics::CGrayscaleEffect>(Color(255, 255, 255, 128)),
         [&](const Rgba& s) {
             return Rgba{grey(s), grey(s), grey(s), s.a * 128 / 255.0f};
         }},
    };
    for (float m : {-1.0f, -0.5f, 0.0f, 1.0f})
    {
        auto formula = [=](const Rgba& s) {
            const float g = grey(s);
            const Rgba d = s - Rgba{g, g, g, g};
            return s + d * Rgba{m, m, m, 0};
        };
        Case c{"saturation", std::make_unique<lk::graphics::CSaturationEffect>(m), formula};
        Screen expected;
        expected.DrawPicture(shape, [&](int x, int y) { return c.formula(shape.At(x, y)); });
        Check(c.name, expected, [&](CRenderer&) { DrawThrough(*c.effect, texture); });
    }
    for (Case& c : cases)
    {
        Screen expected;
        expected.DrawPicture(shape, [&](int x, int y) { return c.formula(shape.At(x, y)); });
        Check(c.name, expected, [&](CRenderer&) { DrawThrough(*c.effect, texture); });
    }
}

TEST_F(ShaderEffectsGL, GaussianBlurSumsTheKernelAndARadiusOfZeroDrawsTheSource)
{
    // An opaque picture with sharp edges: every tap counts.
    Picture stripes{kSide, kSide, std::vector<uint32_t>(kSide * kSide)};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            stripes.texels[static_cast<size_t>(y * kSide + x)] =
                (x / 3 + y / 4) % 2 ? 0xFFF0F0F0u : 0xFF2040C0u | static_cast<uint32_t>(x * 10) << 8;
    CTexture* texture = Texture(stripes);
    struct Case
    {
        float sigma;
        uint32_t size;
    };
    for (const Case& c : {Case{1.0f, 3}, Case{1.5f, 5}, Case{0.8f, 2}, Case{0.0f, 5}})
    {
        lk::graphics::CGaussianBlurEffect blur(c.sigma, c.size);
        ASSERT_TRUE(blur.GetBlurShader());
        const std::vector<float> weights = blur.GetWeights();
        Screen expected;
        expected.DrawPicture(stripes, [&](int x, int y) {
            Rgba acc;
            for (size_t t = 0; t < weights.size(); t += 3)
                acc = acc + stripes.At(x + static_cast<int>(weights[t]), y + static_cast<int>(weights[t + 1])) *
                                weights[t + 2];
            return acc;
        });
        if (c.sigma == 0.0f)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    expected.pixels[static_cast<size_t>((kY + y) * kWidth + kX + x)] = stripes.At(x, y);
        Check(c.sigma == 0.0f ? "blur of radius 0" : "blur", expected, [&](CRenderer&) { DrawThrough(blur, texture); });
    }
}

TEST_F(ShaderEffectsGL, OutlinesSurroundTheOpaqueTexels)
{
    const Picture shape = MakeShape(true);
    CTexture* texture = Texture(shape);
    const Color outline(255, 255, 40, 200);
    struct Case
    {
        const char* name;
        int32_t mode;
        uint32_t radius;
        uint8_t threshold;
    };
    const Case cases[] = {{"solid", lk::graphics::COutlineEffect::Solid, 1, 0},
                          {"solid radius 3", lk::graphics::COutlineEffect::Solid, 3, 0},
                          {"gradient", lk::graphics::COutlineEffect::Gradient, 2, 0},
                          {"solid line", lk::graphics::COutlineEffect::SolidLine, 2, 0}};
    for (const Case& c : cases)
    {
        lk::graphics::COutlineEffect effect(c.mode, c.radius, outline, c.threshold);
        ASSERT_TRUE(effect.GetEffectShader()) << c.name;
        const std::vector<float> weights = effect.GetWeights();
        const float content = c.mode == lk::graphics::COutlineEffect::SolidLine ? 1.0f / 255.0f : 1.0f;
        Screen expected;
        expected.DrawPicture(shape, [&](int x, int y) {
            const Rgba p = shape.At(x, y);
            if (p.a > c.threshold / 255.0f)
                return p * Rgba{1, 1, 1, content};
            float sum = 0;
            for (size_t t = 0; t < weights.size(); t += 3)
                sum +=
                    shape.At(x + static_cast<int>(weights[t]), y + static_cast<int>(weights[t + 1])).a * weights[t + 2];
            return FromColor(outline) * Rgba{1, 1, 1, sum};
        });
        Check(c.name, expected, [&](CRenderer&) { DrawThrough(effect, texture); });
    }
}

TEST_F(ShaderEffectsGL, MasksMultiplyAlphaInTheObjectsCoordinatesOnTheBackBufferAndInTargets)
{
    // An opaque picture, or a flat fill of the same size, under a mask of that size: left columns opaque, the
    // middle half, the right clear, a top row clear; the object sits at (kX, kY) by its transform.
    Picture content{kSide, kSide, std::vector<uint32_t>(kSide * kSide)};
    Picture mask{kSide, kSide, std::vector<uint32_t>(kSide * kSide)};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            content.texels[static_cast<size_t>(y * kSide + x)] =
                0xFF000000u | static_cast<uint32_t>(20 * x) << 16 | 0xC000u | static_cast<uint32_t>(20 * y);
            const uint32_t alpha = y < 2 ? 0u : x < 4 ? 255u : x < 8 ? 128u : 0u;
            mask.texels[static_cast<size_t>(y * kSide + x)] = alpha << 24 | 0xFFFFFFu;
        }
    const Color fillColor(200, 60, 30, 255);
    const Picture fill{kSide, kSide, std::vector<uint32_t>(kSide * kSide, fillColor.ToArgb())};
    CTexture* contentTexture = Texture(content);
    CTexture* maskTexture = Texture(mask);
    for (bool flat : {false, true})
        for (bool inTarget : {false, true})
        {
            const Picture& drawn = flat ? fill : content;
            // A capture holds the colour weighted by alpha and the alpha squared (blended additively), and is
            // drawn back as it holds them.
            Screen expected;
            expected.DrawPicture(drawn, [&](int x, int y) {
                const Rgba s = drawn.At(x, y) * Rgba{1, 1, 1, mask.At(x, y).a};
                return inTarget ? Rgba{s.r * s.a, s.g * s.a, s.b * s.a, s.a * s.a} : s;
            });
            lk::graphics::CRenderMaskEffect effect(maskTexture);
            ASSERT_TRUE(effect.GetEffectShader());
            // In a target the rows run the other way in OpenGL: a capture drawn back one to one must look the same.
            CRenderPipelineControl capture(CRenderPipelineControl::ModeOnStop);
            const std::string name = std::string(flat ? "flat fill" : "picture") + (inTarget ? " in a target" : "");
            Check(name.c_str(), expected, [&](CRenderer& r) {
                if (inTarget)
                    capture.Begin(r);
                r.PushTransform();
                r.MultiplyTransform(lk::graphics::TranslationMatrix(kX, kY));
                effect.Begin(r);
                if (flat)
                {
                    const lk::misc::FloatVector q[4] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
                    r.FillQuad(q, fillColor);
                }
                else
                {
                    r.DrawImageAt(contentTexture, 0, 0, -1, Color(255, 255, 255, 255));
                }
                effect.End(r);
                r.PopTransform();
                if (inTarget)
                    capture.End(r);
            });
            // The fill after the effect is unmasked again.
            if (flat && !inTarget)
            {
                Screen after;
                after.DrawPicture(fill, [&](int x, int y) { return fill.At(x, y); });
                Check("fill after the mask", after, [&](CRenderer& r) {
                    effect.Begin(r);
                    effect.End(r);
                    const lk::misc::FloatVector q[4] = {
                        {kX, kY}, {kX + kSide, kY}, {kX + kSide, kY + kSide}, {kX, kY + kSide}};
                    r.FillQuad(q, fillColor);
                });
            }
        }
}

TEST_F(ShaderEffectsGL, ShadowsDrawTheCaptureTintedAndMovedUnderTheContent)
{
    const Picture shape = MakeShape(true);
    CTexture* texture = Texture(shape);
    const int dx = 4;
    const int dy = 3;
    const Rgba tint = FromColor(Color(0, 0, 0, 150));
    // The capture: the picture over a transparent target (alpha blended additively, as the batcher does).
    auto captured = [&](int x, int y) {
        const int px = x - kX;
        const int py = y - kY;
        if (px < 0 || py < 0 || px >= kSide || py >= kSide)
            return Rgba{};
        const Rgba s = shape.At(px, py);
        return Rgba{s.r * s.a, s.g * s.a, s.b * s.a, s.a * s.a};
    };
    auto expectedWith = [&](const std::function<float(int, int)>& shadowAlpha) {
        Screen expected;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected.Blend(x, y, Rgba{0, 0, 0, shadowAlpha(x, y)});
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected.Blend(x, y, captured(x, y));
        return expected;
    };

    const Screen plain = expectedWith([&](int x, int y) { return captured(x - dx, y - dy).a * tint.a; });
    lk::graphics::CShadowEffect shadow({1.0f, 1.0f}, {static_cast<float>(dx), static_cast<float>(dy)});
    Check("shadow", plain, [&](CRenderer&) { DrawThrough(shadow, texture); });

    // Captured in the object's own coordinates under its transform: the shadow lands beside the content, not
    // moved by the object's transform a second time.
    lk::graphics::CShadowEffect relative({1.0f, 1.0f}, {static_cast<float>(dx), static_cast<float>(dy)});
    relative.m_Relative = true;
    relative.m_HasTargetSize = true;
    relative.m_TargetWidth = 30;
    relative.m_TargetHeight = 30;
    Check("relative shadow", plain, [&](CRenderer& r) {
        r.PushTransform();
        r.MultiplyTransform(lk::graphics::TranslationMatrix(kX - 5, kY - 5));
        relative.Begin(r);
        r.DrawImageAt(texture, 5, 5, -1, Color(255, 255, 255, 255));
        relative.End(r);
        r.PopTransform();
    });

    // A composite that wraps its member around the content draws the member's shadow the same way.
    lk::graphics::CCompositeEffect serial;
    serial.AddEffect(relative.Clone());
    Check("serial composite", plain, [&](CRenderer& r) {
        r.PushTransform();
        r.MultiplyTransform(lk::graphics::TranslationMatrix(kX - 5, kY - 5));
        serial.Begin(r);
        r.DrawImageAt(texture, 5, 5, -1, Color(255, 255, 255, 255));
        serial.End(r);
        r.PopTransform();
    });

    // The same through a parallel composite that holds the shadow: the composite's capture drawn once, then
    // once more through the shadow.
    lk::graphics::CCompositeEffect composite;
    composite.SetMode(CRenderPipelineControl::ModeOnStop);
    composite.SetCompMode(lk::graphics::CCompositeEffect::Parallel);
    composite.AddEffect(shadow.Clone());
    Check("parallel composite", plain, [&](CRenderer&) { DrawThrough(composite, texture); });

    // Parameters read from an element without a "blur" child: a 3 x 3 kernel of sigma 0.5.
    lk::graphics::CBlurredShadowEffect blurred;
    blurred.LoadFromXml(lk::core::CSettingsGroup::GetEmptyGroup());
    blurred.SetOffset({static_cast<float>(dx), static_cast<float>(dy)});
    blurred.SetScale({1.0f, 1.0f});
    const std::vector<float> weights = blurred.GetBlur()->GetWeights();
    ASSERT_EQ(weights.size(), 27u);
    const Screen soft = expectedWith([&](int x, int y) {
        float a = 0;
        for (size_t t = 0; t < weights.size(); t += 3)
            a += captured(x - dx + static_cast<int>(weights[t]), y - dy + static_cast<int>(weights[t + 1])).a *
                 weights[t + 2];
        return a * tint.a;
    });
    Check("blurred shadow", soft, [&](CRenderer&) { DrawThrough(blurred, texture); });
}

namespace
{
// A picture with hard edges, a translucent band, a hole and a clear border: every tap of a kernel shows.
Picture MakeKernelPicture()
{
    constexpr int side = 20;
    Picture p{side, side, std::vector<uint32_t>(side * side, 0)};
    for (int y = 3; y < side - 3; ++y)
        for (int x = 3; x < side - 3; ++x)
        {
            if (x >= 8 && x < 10 && y >= 6 && y < 8)
                continue;
            const uint32_t alpha = y >= 10 && y < 13 ? 100u : 255u;
            p.texels[static_cast<size_t>(y * side + x)] = alpha << 24 | static_cast<uint32_t>(18 * x) << 16 |
                                                          static_cast<uint32_t>(255 - 15 * y) << 8 |
                                                          static_cast<uint32_t>((x * y * 7) % 256);
        }
    return p;
}
} // namespace

// The kernel effects' pictures as their full-kernel programs drew them are kept under tests/data/graphics/kernels
// (the top-left 40 x 40 pixels of the target, 4 bytes each as the target holds them; LK_WRITE_REFERENCE=1 writes
// them anew): however the kernels are computed, each channel stays within 1/255 of them. Kernels are drawn without
// blending, so the target holds the program's output itself; the shadows are drawn as they are used.
TEST_F(ShaderEffectsGL, KernelEffectsKeepTheirPictures)
{
    constexpr int crop = 40;
    const Picture picture = MakeKernelPicture();
    CTexture* texture = Texture(picture);
    CSurface* target = lk::res::CGraphicsFactory::GetInstance()->CreateSurface(kWidth, kHeight, true, 1);
    ASSERT_NE(target, nullptr);
    m_Textures.push_back(lk::graphics::MakeSharedTexture(target));
    const Color outline(255, 255, 230, 90);
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<CRenderPipelineControl>()> make;
        bool blended;
    };
    auto blur = [](float sigma, uint32_t size) {
        return [=] { return std::make_unique<lk::graphics::CGaussianBlurEffect>(sigma, size); };
    };
    auto outlined = [&](int32_t mode, uint32_t radius, uint8_t threshold) {
        return [=] { return std::make_unique<lk::graphics::COutlineEffect>(mode, radius, outline, threshold); };
    };
    using lk::graphics::COutlineEffect;
    const Case cases[] = {
        {"blur_3", blur(1.0f, 3), false},
        {"blur_9", blur(2.5f, 9), false},
        // Sizes above 9 are clamped to 9.
        {"blur_17", blur(4.0f, 17), false},
        {"blur_4", blur(1.2f, 4), false},
        {"outline_1", outlined(COutlineEffect::Solid, 1, 0), false},
        {"outline_2_line", outlined(COutlineEffect::SolidLine, 2, 0), false},
        {"outline_4_gradient", outlined(COutlineEffect::Gradient, 4, 0), false},
        {"outline_4_threshold", outlined(COutlineEffect::Solid, 4, 120), false},
        {"shadow",
         [] {
             return std::make_unique<lk::graphics::CShadowEffect>(lk::misc::FloatVector{1.0f, 1.0f},
                                                                  lk::misc::FloatVector{3.0f, 2.0f});
         },
         true},
        {"blurred_shadow",
         [] {
             auto shadow = std::make_unique<lk::graphics::CBlurredShadowEffect>();
             lk::core::CSettingsGroup group;
             auto child = std::make_shared<lk::core::CSettingsGroup>("blur");
             child->AddValueText("k", "2");
             child->AddValueText("size", "7");
             group.AddGroup(child);
             shadow->LoadFromXml(group);
             shadow->SetOffset({3.0f, 2.0f});
             shadow->SetScale({1.0f, 1.0f});
             return shadow;
         },
         true},
    };
    lk::plat::gpu::IDevice* device = m_Renderer->GetDevice().Get();
    for (const Case& c : cases)
    {
        std::unique_ptr<CRenderPipelineControl> effect = c.make();
        CRenderer& r = *m_Renderer;
        ASSERT_TRUE(r.BeginFrame());
        r.SetRenderTarget(target);
        r.Clear(Color(0, 0, 0, 0));
        r.PushState();
        if (!c.blended)
        {
            r.SetBlendMode(1);
            r.SetAlphaBlendMode(1);
        }
        DrawThrough(*effect, texture);
        r.PopState();
        r.Flush();
        r.SetRenderTarget(nullptr);
        r.Flush();
        std::vector<uint8_t> data;
        ASSERT_FALSE(lk::plat::gpu::Failed(device->GetRenderTargetData(*target->GetDeviceTexture(), data))) << c.name;
        ASSERT_TRUE(r.EndFrame());
        ASSERT_EQ(data.size(), static_cast<size_t>(kWidth * kHeight * 4));
        std::vector<uint8_t> shot;
        for (int y = 0; y < crop; ++y)
            shot.insert(shot.end(), data.begin() + y * kWidth * 4, data.begin() + (y * kWidth + crop) * 4);
        const std::string path = std::string(LK_TEST_DATA_DIR) + "/graphics/kernels/" + c.name + ".bgra";
        if (std::getenv("LK_WRITE_REFERENCE"))
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(shot.data()), static_cast<std::streamsize>(shot.size()));
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> reference((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_EQ(reference.size(), shot.size()) << c.name << ": no reference picture " << path;
        int worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < shot.size(); ++i)
        {
            const int d = std::abs(static_cast<int>(shot[i]) - static_cast<int>(reference[i]));
            if (d > worst)
            {
                worst = d;
                at = i;
            }
        }
        EXPECT_LE(worst, 1) << c.name << ": pixel (" << at / 4 % crop << ", " << at / 4 / crop << ") channel " << at % 4
                            << " is " << int(shot[at]) << ", was " << int(reference[at]);
        bool drawn = false;
        for (size_t i = 3; i < shot.size(); i += 4)
            drawn = drawn || shot[i] != 0;
        EXPECT_TRUE(drawn) << c.name;
    }
}

// The device holds back-buffer draws until the frame's targets are drawn; a target drawn into again after the back
// buffer sampled it must still show, where it was sampled, what it held then. Read-backs see everything drawn.
TEST_F(ShaderEffectsGL, BackBufferDrawsSeeTargetsAsTheyWereWhenDrawn)
{
    CSurface* target = lk::res::CGraphicsFactory::GetInstance()->CreateSurface(8, 8, true, 1);
    ASSERT_NE(target, nullptr);
    m_Textures.push_back(lk::graphics::MakeSharedTexture(target));
    CTexture* texture = m_Textures.back().get();
    const Picture shape = MakeShape(true);
    CTexture* picture = Texture(shape);
    Screen expected;
    auto fill = [&](int x0, const Rgba& colour) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                expected.Blend(x0 + x, 30 + y, colour);
    };
    fill(2, FromColor(Color(200, 0, 0, 255)));
    fill(14, FromColor(Color(0, 200, 0, 255)));
    expected.DrawPicture(shape, [&](int x, int y) { return shape.At(x, y); });
    Check("targets drawn again", expected, [&](CRenderer& r) {
        for (const auto& [x, colour] : {std::pair{2.0f, Color(200, 0, 0, 255)}, {14.0f, Color(0, 200, 0, 255)}})
        {
            r.SetRenderTarget(target);
            r.Clear(colour);
            r.SetRenderTarget(nullptr);
            r.DrawImageAt(texture, x, 30, -1, Color(255, 255, 255, 255));
            r.Flush();
        }
        r.DrawImageAt(picture, kX, kY, -1, Color(255, 255, 255, 255));
    });
}
