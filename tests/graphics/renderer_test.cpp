#include <gtest/gtest.h>

#include "graphics/renderer.h"
#include "graphics_fixture.h"
#include "platform/gpu/null_device.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

using lk::graphics::CRenderer;
using lk::misc::FloatVector;
using lk::plat::gpu::CallKind;
using lk::plat::gpu::CNullDevice;

TEST(Letterbox, ScaleAndOffsetsCentreTheDesignArea)
{
    struct Case
    {
        int32_t w, h;
        float k, ox, oy;
    };
    const Case cases[] = {
        {1366, 768, 1.0f, 0, 0},   {2732, 1536, 2.0f, 0, 0}, {1366, 868, 1.0f, 0, 50},
        {1566, 768, 1.0f, 100, 0}, {683, 768, 0.5f, 0, 192}, {1024, 768, 1024.0f / 1366.0f, 0, 96},
    };
    for (const Case& c : cases)
    {
        FloatVector k, offset;
        lk::graphics::ComputeLetterbox(1366, 768, c.w, c.h, k, offset);
        EXPECT_FLOAT_EQ(k.x, c.k) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(k.y, c.k) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(offset.x, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(offset.y, c.oy) << c.w << "x" << c.h;
    }
    FloatVector k, offset;
    lk::graphics::ComputeLetterbox(1366, 768, 0, 0, k, offset);
    EXPECT_FLOAT_EQ(k.x, 1.0f);
}

TEST(Renderer, FramesAndQuadsOnTheNullDevice)
{
    CRenderer renderer;
    EXPECT_FALSE(renderer.BeginFrame()); // no device yet
    renderer.GetDevice().UseNullBackend(true);
    ASSERT_TRUE(renderer.SetScreenMode(false, true, 1366, 868));
    auto* device = static_cast<CNullDevice*>(renderer.GetDevice().Get());
    ASSERT_NE(device, nullptr);
    const lk::graphics::ViewportRect viewport = renderer.GetAspectViewport();
    EXPECT_EQ(viewport.x, 0);
    EXPECT_EQ(viewport.y, 50);
    EXPECT_EQ(viewport.width, 1366);
    EXPECT_EQ(viewport.height, 768);
    // The same mode again changes nothing and keeps the device.
    EXPECT_TRUE(renderer.SetScreenMode(false, true, 1366, 868));
    EXPECT_EQ(renderer.GetDevice().Get(), device);

    device->ClearCalls();
    ASSERT_TRUE(renderer.BeginFrame());
    EXPECT_FALSE(renderer.BeginFrame());
    renderer.SetCurrentColor(lk::misc::Color(255, 255, 255, 128));
    const FloatVector quad[4] = {{0, -50}, {1366, -50}, {1366, 0}, {0, 0}};
    renderer.FillQuad(quad, lk::misc::Color(0, 0, 0, 255));
    renderer.EndFrame();
    std::vector<lk::plat::gpu::RecordedCall> calls;
    for (const auto& call : device->GetCalls())
        if (call.kind == CallKind::BeginScene || call.kind == CallKind::Clear || call.kind == CallKind::Draw ||
            call.kind == CallKind::EndScene || call.kind == CallKind::Present)
            calls.push_back(call);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, CallKind::BeginScene);
    EXPECT_EQ(calls[1].kind, CallKind::Clear);
    ASSERT_EQ(calls[2].kind, CallKind::Draw);
    EXPECT_EQ(calls[3].kind, CallKind::EndScene);
    EXPECT_EQ(calls[4].kind, CallKind::Present);
    ASSERT_EQ(calls[2].vertices.size(), 6u);
    // The top bar covers window rows 0..49 (pixel centres on whole numbers, edges on halves).
    EXPECT_FLOAT_EQ(calls[2].vertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(calls[2].vertices[0].y, -0.5f);
    EXPECT_FLOAT_EQ(calls[2].vertices[2].x, 1365.5f);
    EXPECT_FLOAT_EQ(calls[2].vertices[2].y, 49.5f);
    // Modulated by the current colour's alpha.
    EXPECT_EQ(calls[2].vertices[0].diffuse, 0x80000000u);

    renderer.ResetDevice(false);
    EXPECT_EQ(renderer.GetDevice().Get(), nullptr);
    EXPECT_FALSE(renderer.BeginFrame());
    lk::graphics::CD3D9Device::Destroy();
}

TEST(Renderer, PendingResizeAsksTheApplicationOnlyWhenWindowed)
{
    CRenderer renderer;
    int asked = 0;
    bool colour32 = false;
    renderer.SetResizeRequestHandler([&](bool c) {
        ++asked;
        colour32 = c;
    });
    renderer.m_ResizePending = true;
    renderer.m_PendingColour32 = true;
    renderer.m_IsFullscreen = true;
    renderer.ApplyPendingResize();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(renderer.m_ResizePending);
    renderer.m_IsFullscreen = false;
    renderer.ApplyPendingResize();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(colour32);
    EXPECT_FALSE(renderer.m_ResizePending);
    renderer.ApplyPendingResize();
    EXPECT_EQ(asked, 1);
}

TEST(Renderer, DesignAreaLandsOnTheLetterboxedPixelsOnOpenGL)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        auto window = lk::test::CreateHiddenWindow("renderer", 200, 150);
        ASSERT_NE(window, nullptr);
        CRenderer renderer;
        ASSERT_TRUE(renderer.PrepareGraphics());
        EXPECT_FALSE(renderer.m_ScreenModes.empty());
        renderer.SetWindow(window.get());
        ASSERT_TRUE(renderer.SetScreenMode(false, true, 200, 150));
        lk::test::PinLoadedModules();
        EXPECT_EQ(renderer.m_Width, 200);
        EXPECT_EQ(renderer.m_Height, 150);
        const lk::graphics::ViewportRect viewport = renderer.GetAspectViewport();
        EXPECT_EQ(viewport.x, 0);
        EXPECT_EQ(viewport.width, 200);
        EXPECT_EQ(viewport.y, (150 - viewport.height) / 2);

        ASSERT_TRUE(renderer.BeginFrame());
        const FloatVector design[4] = {{0, 0}, {1366, 0}, {1366, 768}, {0, 768}};
        renderer.FillQuad(design, lk::misc::Color(255, 255, 255, 255));
        renderer.Flush();
        std::vector<uint32_t> pixels;
        int32_t w = 0;
        int32_t h = 0;
        ASSERT_EQ(renderer.GetDevice().Get()->GetBackBufferData(pixels, w, h), lk::plat::gpu::kOk);
        renderer.EndFrame();
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
        const int top = viewport.y;
        const int bottom = viewport.y + viewport.height - 1;
        EXPECT_EQ(at(0, top), 0xFFFFFFFFu);
        EXPECT_EQ(at(199, bottom), 0xFFFFFFFFu);
        EXPECT_EQ(at(100, top - 1), 0xFF000000u);
        EXPECT_EQ(at(100, bottom + 1), 0xFF000000u);
        renderer.SetWindow(nullptr);
        EXPECT_EQ(renderer.GetDevice().Get(), nullptr);
    }
    lk::plat::ShutdownVideo();
}
