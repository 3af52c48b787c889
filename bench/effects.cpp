// Shader effects on a whole window: a 1366 x 768 picture captured into the effect's target and drawn back through
// a 5 x 5 Gaussian blur and through a radius 2 outline, beside a plain copy of the same target (the capture drawn
// back without a shader) in the same run, on the OpenGL backend. Prints wall-clock milliseconds per frame, each
// frame ended by a one-pixel read-back so that the device's work is inside the timing. On a software rasteriser
// the ratio to the plain copy is what counts.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "graphics/graphics_factory.h"
#include "graphics/outline_effect.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/shadow_effects.h"
#include "graphics/texture.h"
#include "offscreen_renderer.h"

namespace
{
constexpr int32_t kWidth = 1366;
constexpr int32_t kHeight = 768;
constexpr int kFrames = 30;

using lk::graphics::CRenderer;
using lk::graphics::CRenderPipelineControl;

// Round translucent shapes on a clear background, so that the outline has edges to find everywhere.
std::vector<uint32_t> Picture()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0u);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const int32_t dx = x % 64 - 32;
            const int32_t dy = y % 64 - 32;
            if (dx * dx + dy * dy < 24 * 24)
                pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
                    0xFF000000u | static_cast<uint32_t>(x % 256) << 16 | static_cast<uint32_t>(y % 256) << 8 | 0x80u;
        }
    return pixels;
}

double MsPerFrame(CRenderer& renderer, CRenderPipelineControl& effect, lk::graphics::CTexture* picture)
{
    std::vector<uint32_t> pixel;
    int32_t w = 0;
    int32_t h = 0;
    double total = 0.0;
    for (int frame = -3; frame < kFrames; ++frame)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!renderer.BeginFrame())
            return -1.0;
        effect.Begin(renderer);
        renderer.DrawImageAt(picture, 0, 0, -1, lk::misc::Color(255, 255, 255, 255));
        effect.End(renderer);
        if (!renderer.TakeScreenshot(pixel, w, h, 0, 0, 1, 1) || !renderer.EndFrame())
            return -1.0;
        // The first frames compile programs and make the target.
        if (frame >= 0)
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return total / kFrames;
}
} // namespace

int main()
{
    COffscreenRenderer offscreen("effects", kWidth, kHeight);
    if (!offscreen.IsReady())
        return 1;
    CRenderer& renderer = offscreen.Renderer();
    const std::vector<uint32_t> pixels = Picture();
    std::shared_ptr<lk::graphics::CTexture> picture =
        lk::graphics::MakeSharedTexture(lk::res::CGraphicsFactory::GetInstance()->CreateSurfaceWithPixels(
            kWidth, kHeight, pixels.data(), 0, 0, kWidth, kHeight));
    CRenderPipelineControl copy(CRenderPipelineControl::ModeOnStop);
    lk::graphics::CGaussianBlurEffect blur(1.5f, 5);
    blur.SetMode(CRenderPipelineControl::ModeOnStop);
    lk::graphics::COutlineEffect outline(lk::graphics::COutlineEffect::Solid, 2, lk::misc::Color(255, 255, 0, 255), 0);
    outline.SetMode(CRenderPipelineControl::ModeOnStop);
    const double copyMs = MsPerFrame(renderer, copy, picture.get());
    const double blurMs = MsPerFrame(renderer, blur, picture.get());
    const double outlineMs = MsPerFrame(renderer, outline, picture.get());
    if (!picture || !blur.GetBlurShader() || !outline.GetEffectShader() || copyMs <= 0 || blurMs <= 0 || outlineMs <= 0)
    {
        std::fprintf(stderr, "effects: nothing could be drawn\n");
        return 1;
    }
    std::printf("effects: %d x %d target, ms per frame: plain copy %.2f, blur 5x5 %.2f (%.1fx), outline r2 %.2f "
                "(%.1fx)\n",
                kWidth, kHeight, copyMs, blurMs, blurMs / copyMs, outlineMs, outlineMs / copyMs);
    return 0;
}
