// Drawing primitives on the OpenGL device (SDL's offscreen driver): images, nine-part images, a rotated image
// clipped to a region, lines, blend modes and a shader with constants, compared with expected pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

using lk::graphics::CRenderer;
using lk::graphics::CSurface;
using lk::graphics::CTexture;
using lk::misc::Color;
using lk::misc::FloatVector;

namespace
{
// A BGRA8 surface whose pixels (0xAARRGGBB) come from a function of the texel, uploaded to the device.
std::unique_ptr<CSurface> MakeSurface(uint16_t w, uint16_t h, uint32_t (*pixel)(uint32_t, uint32_t))
{
    auto surface = std::make_unique<CSurface>(w, h, 0, 1);
    surface->AllocPixels();
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            pixels[y * w + x] = pixel(x, y);
    std::memcpy(surface->GetPixels(), pixels.data(), pixels.size() * 4);
    EXPECT_TRUE(surface->Upload());
    return surface;
}

bool Near(uint32_t a, uint32_t b, int tolerance = 3)
{
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tolerance)
            return false;
    return true;
}
} // namespace

TEST(PrimitivesGL, ImagesNinePartsClippedImagesLinesBlendsAndShaders)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl(160, 120, 160, 120, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        {
            CRenderer& renderer = gl.renderer;
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);
            ASSERT_NE(renderer.GetDevice().Get(), nullptr);

            // Red left half, blue right half; a 12 x 12 frame: 4 texels of white around a green centre; white.
            auto halves = MakeSurface(4, 4, [](uint32_t x, uint32_t) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
            auto frame = MakeSurface(12, 12, [](uint32_t x, uint32_t y) {
                return x >= 4 && x < 8 && y >= 4 && y < 8 ? 0xFF00FF00u : 0xFFFFFFFFu;
            });
            auto white = MakeSurface(4, 4, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
            CTexture halvesTexture(halves.get());
            CTexture frameTexture(frame.get());
            CTexture whiteTexture(white.get());
            const Color opaque(255, 255, 255, 255);

            lk::graphics::ShaderSource tintSource;
            tintSource.fragmentSource = "#version 330 core\nuniform sampler2D sam0;\nuniform vec4 blend_color;\n"
                                        "in vec2 tex;\nin vec4 vColor;\nout vec4 fragColor;\n"
                                        "void main() { fragColor = texture(sam0, tex) * vColor * blend_color; }\n";
            auto tint = lk::res::CShadersFactory::GetInstance()->GetOrCreateShader("tint", tintSource).lock();
            ASSERT_TRUE(tint);
            // A program in another shading language does not compile: no shader of that name.
            lk::graphics::ShaderSource hlsl;
            hlsl.fragmentSource =
                "float4 blend_color; sampler2D sam0;\n"
                "float4 main(float2 tex : TEXCOORD0) : COLOR { return tex2D(sam0, tex) * blend_color; }";
            EXPECT_FALSE(lk::res::CShadersFactory::GetInstance()->GetOrCreateShader("hlsl", hlsl).lock());

            ASSERT_TRUE(renderer.BeginFrame());
            renderer.Clear(Color(64, 64, 64, 255));
            const float image[4] = {10, 10, 40, 40};
            renderer.DrawImageRect(&halvesTexture, image, 0, opaque);
            const float big[4] = {60, 10, 32, 32};
            renderer.DrawImageNinePart(&frameTexture, big, 0, opaque);
            const float small[4] = {60, 50, 24, 16};
            renderer.DrawImageNinePart(&frameTexture, small, 0, opaque);

            // A square turned by 45 degrees around (120, 30), clipped to (100, 10)-(140, 50).
            renderer.PushState();
            const FloatVector clip[4] = {{100, 10}, {140, 10}, {140, 50}, {100, 50}};
            renderer.ClipToQuad(clip);
            const float c = 0.70710678f;
            lk::misc::Matrix3x3 turn;
            turn.Set(c, c, 0.0f, -c, c, 0.0f, 120.0f, 30.0f, 1.0f);
            renderer.SetTransform(turn);
            const FloatVector square[4] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
            renderer.DrawImageQuad(&whiteTexture, square, 0, Color(255, 255, 0, 254));
            renderer.PopState();

            renderer.DrawLine({10, 70}, {60, 70}, Color(0, 255, 0, 255));
            renderer.PushState();
            const FloatVector lineClip[4] = {{100, 80}, {140, 80}, {140, 100}, {100, 100}};
            renderer.ClipToQuad(lineClip);
            renderer.DrawLine({80, 90}, {160, 90}, Color(255, 0, 255, 255));
            renderer.PopState();

            const int32_t modes[3] = {lk::graphics::BlendNone, lk::graphics::BlendNormal, lk::graphics::BlendAdditive};
            for (int i = 0; i < 3; ++i)
            {
                renderer.PushState();
                renderer.SetBlendMode(modes[i]);
                const float at[4] = {10.0f + 15.0f * static_cast<float>(i), 100, 10, 10};
                renderer.DrawImageRect(&whiteTexture, at, 0, Color(255, 0, 0, 128));
                renderer.PopState();
            }

            renderer.PushShader();
            renderer.SetShaderRef(tint);
            const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            ASSERT_TRUE(lk::graphics::SetShaderVector(tint.get(), "blend_color", blue));
            const float tinted[4] = {60, 100, 20, 15};
            renderer.DrawImageRect(&whiteTexture, tinted, 0, opaque);
            renderer.PopShader();

            std::vector<uint32_t> shot;
            int32_t w = 0;
            int32_t h = 0;
            ASSERT_TRUE(renderer.TakeScreenshot(shot, w, h));
            EXPECT_TRUE(renderer.EndFrame());
            ASSERT_EQ(w, 160);
            ASSERT_EQ(h, 120);
            auto at = [&](int x, int y) { return shot[static_cast<size_t>(y * w + x)]; };
            struct Expected
            {
                int x;
                int y;
                uint32_t argb;
                const char* what;
            };
            const Expected expected[] = {
                {20, 20, 0xFF0000u, "image, left half"},
                {40, 40, 0x0000FFu, "image, right half"},
                {9, 20, 0x404040u, "beside the image"},
                {61, 11, 0xFFFFFFu, "nine-part corner"},
                {75, 11, 0xFFFFFFu, "nine-part top edge"},
                {75, 25, 0x00FF00u, "nine-part centre"},
                {90, 25, 0xFFFFFFu, "nine-part right edge"},
                {93, 25, 0x404040u, "past the nine-part"},
                {61, 51, 0xFFFFFFu, "small nine-part corner"},
                {72, 58, 0x00FF00u, "small nine-part centre"},
                {72, 64, 0xFFFFFFu, "small nine-part bottom edge"},
                {101, 11, 0xFFFF00u, "turned square, clip corner"},
                {138, 48, 0xFFFF00u, "turned square, opposite corner"},
                {97, 30, 0x404040u, "turned square, left of the clip"},
                {120, 53, 0x404040u, "turned square, below the clip"},
                {30, 70, 0x00FF00u, "line"},
                {30, 71, 0x404040u, "below the line"},
                {98, 90, 0x404040u, "clipped line, before the region"},
                {101, 90, 0xFF00FFu, "clipped line inside"},
                {138, 90, 0xFF00FFu, "clipped line inside, right"},
                {142, 90, 0x404040u, "clipped line, after the region"},
                {15, 105, 0xFF0000u, "blend none"},
                {30, 105, 0xA02020u, "blend normal"},
                {45, 105, 0xC04040u, "blend additive"},
                {70, 107, 0x0000FFu, "shader constant"},
            };
            for (const Expected& e : expected)
                EXPECT_TRUE(Near(at(e.x, e.y), e.argb)) << e.what << ": " << std::hex << at(e.x, e.y);
        }
    }
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
}

// Back-buffer draws are held back until the frame's end, and what later opaque draws hide is left out then. A frame
// drawn in one go must look as the same frame drawn with a read-back after every draw, which makes each draw at
// once and so hides nothing; the device's figures show what was left out.
TEST(PrimitivesGL, WhatLaterOpaqueDrawsHideIsLeftOutAndThePictureStaysTheSame)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl(160, 120, 160, 120, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        CRenderer& renderer = gl.renderer;
        ASSERT_NE(renderer.GetDevice().Get(), nullptr);
        // A backdrop of smooth gradients, an opaque panel, a frame whose rim is translucent around an opaque
        // middle, and a translucent badge.
        auto backdrop = MakeSurface(
            64, 48, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | ((x + y) * 2); });
        auto panel = MakeSurface(8, 8, [](uint32_t x, uint32_t) { return x < 4 ? 0xFF3070B0u : 0xFFB07030u; });
        auto frame = MakeSurface(12, 12, [](uint32_t x, uint32_t y) {
            return x >= 4 && x < 8 && y >= 4 && y < 8 ? 0xFF20A040u : 0x80FFFFFFu;
        });
        auto badge = MakeSurface(4, 4, [](uint32_t, uint32_t) { return 0x90FF2020u; });
        CTexture backdropTexture(backdrop.get());
        CTexture panelTexture(panel.get());
        CTexture frameTexture(frame.get());
        CTexture badgeTexture(badge.get());
        const Color opaque(255, 255, 255, 255);

        auto draw = [&](bool readBackEach, std::vector<uint32_t>& shot) {
            std::vector<uint32_t> between;
            int32_t w = 0;
            int32_t h = 0;
            auto step = [&] {
                if (readBackEach)
                {
                    ASSERT_TRUE(renderer.TakeScreenshot(between, w, h));
                }
            };
            ASSERT_TRUE(renderer.BeginFrame());
            renderer.Clear(Color(64, 64, 64, 255));
            const FloatVector whole[4] = {{0, 0}, {160, 0}, {160, 120}, {0, 120}};
            renderer.FillQuad(whole, Color(0, 0, 0, 178));
            step();
            const float all[4] = {0, 0, 160, 120};
            renderer.DrawImageRect(&backdropTexture, all, 0, opaque);
            step();
            const float middle[4] = {30.3f, 20.6f, 70.2f, 50.1f};
            renderer.DrawImageRect(&panelTexture, middle, 0, opaque);
            step();
            const float framed[4] = {90.4f, 15.2f, 57.3f, 81.7f};
            renderer.DrawImageNinePart(&frameTexture, framed, 0, opaque);
            step();
            const float over[4] = {60, 40, 50, 30};
            renderer.DrawImageRect(&badgeTexture, over, 0, opaque);
            ASSERT_TRUE(renderer.TakeScreenshot(shot, w, h));
            ASSERT_TRUE(renderer.EndFrame());
            ASSERT_EQ(shot.size(), 160u * 120u);
        };
        std::vector<uint32_t> oneGo;
        std::vector<uint32_t> drawnEach;
        lk::plat::gpu::FrameStatistics hidden;
        lk::plat::gpu::FrameStatistics plain;
        draw(false, oneGo);
        ASSERT_TRUE(renderer.GetDevice().Get()->GetLastFrameStatistics(hidden));
        draw(true, drawnEach);
        ASSERT_TRUE(renderer.GetDevice().Get()->GetLastFrameStatistics(plain));
        for (size_t i = 0; i < oneGo.size(); ++i)
            ASSERT_TRUE(Near(oneGo[i], drawnEach[i], 1))
                << "pixel " << i % 160 << "," << i / 160 << ": " << std::hex << oneGo[i] << " " << drawnEach[i];
        EXPECT_DOUBLE_EQ(plain.pixelsDrawn, plain.pixelsAsked);
        EXPECT_DOUBLE_EQ(hidden.pixelsAsked, plain.pixelsAsked);
        // The shade and the backdrop under the panel are left out; the frame's middle hides nothing, because
        // filtering at its tiles' edges reads the translucent rim.
        const double saved = hidden.pixelsAsked - hidden.pixelsDrawn;
        EXPECT_GT(saved, 160.0 * 120.0 + 69.0 * 49.0) << hidden.pixelsDrawn << " of " << hidden.pixelsAsked;
        EXPECT_LT(saved, 160.0 * 120.0 + 71.0 * 51.0) << hidden.pixelsDrawn << " of " << hidden.pixelsAsked;
    }
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
}

// A frame that begins as the last one did takes those draws' result from a copy of the back buffer; what changed
// after them (a moved badge) and a picture uploaded anew (its version changes) are drawn again, and every frame
// looks as when it was drawn whole.
TEST(PrimitivesGL, AFrameThatBeginsAsTheLastOneTakesTheSharedDrawsFromACopy)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        lk::test::CGLRenderer gl(160, 120, 160, 120, lk::test::kShadersFactory);
        ASSERT_NE(gl.window, nullptr);
        CRenderer& renderer = gl.renderer;
        ASSERT_NE(renderer.GetDevice().Get(), nullptr);
        auto backdrop = MakeSurface(
            64, 48, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | ((x + y) * 2); });
        auto veil = MakeSurface(4, 4, [](uint32_t, uint32_t) { return 0x80206080u; });
        auto badge = MakeSurface(4, 4, [](uint32_t, uint32_t) { return 0xC0FF2020u; });
        CTexture backdropTexture(backdrop.get());
        CTexture veilTexture(veil.get());
        CTexture badgeTexture(badge.get());
        const Color opaque(255, 255, 255, 255);
        // The badge at x; each frame is read back, and the device's figures of the frame before it kept.
        struct Shot
        {
            std::vector<uint32_t> pixels;
            lk::plat::gpu::FrameStatistics before;
        };
        auto frame = [&](float x) {
            Shot shot;
            EXPECT_TRUE(renderer.GetDevice().Get()->GetLastFrameStatistics(shot.before));
            int32_t w = 0;
            int32_t h = 0;
            EXPECT_TRUE(renderer.BeginFrame());
            const float all[4] = {0, 0, 160, 120};
            renderer.DrawImageRect(&backdropTexture, all, 0, opaque);
            const float band[4] = {0, 30, 160, 60};
            renderer.DrawImageRect(&veilTexture, band, 0, opaque);
            const float at[4] = {x, 50, 20, 20};
            renderer.DrawImageRect(&badgeTexture, at, 0, opaque);
            EXPECT_TRUE(renderer.TakeScreenshot(shot.pixels, w, h));
            EXPECT_TRUE(renderer.EndFrame());
            return shot;
        };
        auto same = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
        };
        const Shot first = frame(10);
        const Shot second = frame(10);
        const Shot third = frame(10);
        const Shot moved = frame(100);
        const Shot back = frame(10);
        lk::plat::gpu::FrameStatistics last;
        ASSERT_TRUE(renderer.GetDevice().Get()->GetLastFrameStatistics(last));
        // The first two are drawn whole; from the third on the backdrop and the veil come from the copy.
        EXPECT_EQ(second.before.commandsCopied, 0u);
        EXPECT_EQ(third.before.commandsCopied, 0u);
        EXPECT_GE(moved.before.commandsCopied, 2u);
        EXPECT_GE(last.commandsCopied, 2u);
        EXPECT_TRUE(same(first.pixels, second.pixels));
        EXPECT_TRUE(same(first.pixels, third.pixels));
        EXPECT_TRUE(same(first.pixels, back.pixels));
        EXPECT_FALSE(same(first.pixels, moved.pixels));
        // Only the badge's two places differ.
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
            {
                const bool onBadge = y >= 50 && y < 70 && ((x >= 10 && x < 30) || (x >= 100 && x < 120));
                const size_t i = static_cast<size_t>(y * 160 + x);
                ASSERT_EQ(moved.pixels[i] == third.pixels[i], !onBadge) << x << "," << y;
            }

        // The veil uploaded anew in another colour: the copy no longer holds what the frame asks for.
        std::vector<uint32_t> green(16, 0x8020C040u);
        std::memcpy(veil->GetPixels(), green.data(), green.size() * 4);
        ASSERT_TRUE(veil->Upload());
        const Shot recoloured = frame(10);
        const Shot again = frame(10);
        EXPECT_FALSE(same(first.pixels, recoloured.pixels));
        EXPECT_TRUE(same(recoloured.pixels, again.pixels));
        EXPECT_GT(recoloured.pixels[40 * 160 + 5] >> 8 & 0xFF, first.pixels[40 * 160 + 5] >> 8 & 0xFF)
            << "greener under the new veil";
    }
    lk::graphics::CD3D9Device::Destroy();
    lk::plat::ShutdownVideo();
}
