// Drawing primitives on the OpenGL device (SDL's offscreen driver): images, nine-part images, a rotated image
// clipped to a region, lines, blend modes and a shader with constants, compared with expected pixels.
#include <gtest/gtest.h>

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
