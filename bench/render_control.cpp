// Render controls on a widget tree: a 600 x 400 panel of 24 picture widgets and 24 filled boxes drawn per frame
// directly, through a mask control and through a shader control as a render control widget attaches them (the
// controls change the renderer's state around the drawing), and through a shader control that captures the tree
// into a render target and draws it back (one render-target round trip). OpenGL on the offscreen driver, one
// run; prints wall-clock milliseconds per frame, each frame ended by a one-pixel read-back so that the device's
// work is inside the timing, and each way's ratio to the direct drawing.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/system/engine_constants.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/texture.h"
#include "gui/mask_effect.h"
#include "gui/shader_effect.h"
#include "gui/widgets/image_widget.h"
#include "offscreen_renderer.h"

namespace
{
constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 400;
constexpr int kFrames = 60;

using lk::graphics::CRenderer;
using lk::gui::WidgetPtr;

// A box filled with one colour under its children.
class CFilledBox : public lk::gui::CWidget
{
public:
    explicit CFilledBox(lk::misc::Color fill) : m_Fill(fill) {}
    WidgetPtr Clone() const override { return new CFilledBox(*this); }
    void Draw(CRenderer& renderer) override
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector quad[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
        renderer.FillQuad(quad, m_Fill);
        CWidget::Draw(renderer);
    }

private:
    lk::misc::Color m_Fill;
};

std::vector<uint32_t> Pixels(int32_t w, int32_t h, bool round)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const int32_t dx = x - w / 2;
            const int32_t dy = y - h / 2;
            const bool inside = dx * dx + dy * dy < (h / 2) * (h / 2);
            pixels[static_cast<size_t>(y * w + x)] = round ? (inside ? 0xFFFFFFFFu : 0u)
                                                           : 0xFF000000u | static_cast<uint32_t>(x * 2 % 256) << 16 |
                                                                 static_cast<uint32_t>(y * 2 % 256) << 8;
        }
    return pixels;
}

std::shared_ptr<lk::graphics::CTexture> Texture(int32_t w, int32_t h, bool round)
{
    const std::vector<uint32_t> pixels = Pixels(w, h, round);
    return lk::graphics::MakeSharedTexture(lk::res::CGraphicsFactory::GetInstance()->CreateSurfaceWithPixels(
        static_cast<uint16_t>(w), static_cast<uint16_t>(h), pixels.data(), 0, 0, static_cast<uint32_t>(w),
        static_cast<uint32_t>(h)));
}

// The panel: rows of pictures over filled boxes.
WidgetPtr Panel(lk::graphics::CTexture* picture)
{
    WidgetPtr panel(new CFilledBox(lk::misc::Color(40, 50, 70, 255)));
    panel->SetSize(kWidth, kHeight);
    for (int i = 0; i < 24; ++i)
    {
        WidgetPtr box(new CFilledBox(lk::misc::Color(200, 120, 60, 255)));
        box->SetPositionXY(static_cast<float>(i % 6 * 100 + 5), static_cast<float>(i / 6 * 100 + 5));
        box->SetSize(90, 90);
        WidgetPtr image(new lk::gui::CImageWidget(lk::graphics::CImage(picture), lk::String<char, 88>(), 0, 0));
        image->SetPositionXY(10, 10);
        image->SetSize(70, 70);
        box->AddChild(image);
        panel->AddChild(box);
    }
    return panel;
}

double MsPerFrame(CRenderer& renderer, lk::gui::CBaseWidget& tree)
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
        tree.RenderTree(renderer);
        if (!renderer.TakeScreenshot(pixel, w, h, 0, 0, 1, 1) || !renderer.EndFrame())
            return -1.0;
        // The first frames compile programs and make targets.
        if (frame >= 0)
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    return total / kFrames;
}

// A grey picture of what is drawn; it has no constants to set.
constexpr const char* kGreyFragment = R"(#version 330 core
uniform sampler2D sam0;
in vec2 tex;
in vec4 vColor;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(sam0, tex) * vColor;
    float grey = dot(texel.rgb, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(grey, grey, grey, texel.a);
}
)";
} // namespace

int main()
{
    COffscreenRenderer offscreen("render_control", kWidth, kHeight);
    if (!offscreen.IsReady())
        return 1;
    CRenderer& renderer = offscreen.Renderer();
    const std::shared_ptr<lk::graphics::CTexture> picture = Texture(64, 64, false);
    const std::shared_ptr<lk::graphics::CTexture> mask = Texture(kWidth, kHeight, true);
    const lk::graphics::ShaderSource source{"", kGreyFragment, "", "", "main", "ps_2_0"};
    const std::weak_ptr<lk::graphics::CShader> grey =
        lk::res::CShadersFactory::GetInstance()->GetOrCreateShader("bench_grey", source);

    // As a render control attaches them: the widget tree keeps the renderer's state.
    auto attach = [](const WidgetPtr& tree, lk::gui::CRenderControlEffect* effect) {
        effect->GetPipelineControl()->m_SaveState = false;
        tree->AddEffect(effect);
    };
    const WidgetPtr direct = Panel(picture.get());
    const WidgetPtr masked = Panel(picture.get());
    auto* maskEffect = new lk::gui::CMaskEffect(mask.get());
    attach(masked, maskEffect);
    const WidgetPtr shaded = Panel(picture.get());
    attach(shaded, new lk::gui::CShaderEffect(grey));
    const WidgetPtr captured = Panel(picture.get());
    auto control =
        std::make_unique<lk::graphics::CRenderPipelineControl>(lk::graphics::CRenderPipelineControl::ModeOnStop);
    control->SetShader(grey);
    attach(captured, new lk::gui::CShaderEffect(std::move(control)));

    const double directMs = MsPerFrame(renderer, *direct);
    const double maskMs = MsPerFrame(renderer, *masked);
    const double shaderMs = MsPerFrame(renderer, *shaded);
    const double capturedMs = MsPerFrame(renderer, *captured);
    if (!grey.lock() || !maskEffect->GetControl()->GetEffectShader() || directMs <= 0 || maskMs <= 0 || shaderMs <= 0 ||
        capturedMs <= 0)
    {
        std::fprintf(stderr, "render_control: nothing could be drawn\n");
        return 1;
    }
    std::printf("render_control: %d x %d widget tree, ms per frame: direct %.3f, mask %.3f (%.2fx), shader %.3f "
                "(%.2fx), shader through a render target %.3f (%.2fx); goal at most 2x\n",
                kWidth, kHeight, directMs, maskMs, maskMs / directMs, shaderMs, shaderMs / directMs, capturedMs,
                capturedMs / directMs);
    return 0;
}
