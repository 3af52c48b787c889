#pragma once
// Graphics tests on the recording device: a fresh device wrapper with the memory backend, the log in a
// private file the test can read, and the surface list and time stamp reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/misc/matrix3x3.h"
#include "core/time/time_system.h"
#include "graphics/d3d9_device.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "platform/gpu/null_device.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

namespace lk::test
{
// A hidden window of the offscreen driver (the video subsystem must be up) for tests that draw with OpenGL.
inline std::unique_ptr<lk::plat::CWindow> CreateHiddenWindow(const char* title, int32_t width, int32_t height)
{
    lk::plat::WindowDesc desc;
    desc.titleUtf8 = title;
    desc.width = width;
    desc.height = height;
    desc.hidden = true;
    return lk::plat::CWindow::Create(desc);
}

// Which factories CGLRenderer makes beside the renderer (and takes back before the device goes).
enum GLFactories : uint32_t
{
    kGraphicsFactory = 0x1, // render targets and picture assets
    kShadersFactory = 0x2,  // the default and effect shaders
};

// The renderer on the OpenGL device of a hidden window (200 x 150 by default) with a design area (200 x 100 by
// default) and the factories asked for, for pixel checks. The video subsystem must be up; a test checks window
// (and the device) before it draws.
struct CGLRenderer
{
    explicit CGLRenderer(int32_t w = 200, int32_t h = 150, int32_t sourceWidth = 200, int32_t sourceHeight = 100,
                         uint32_t withFactories = kGraphicsFactory)
        : width(w), height(h), factories(withFactories)
    {
        window = CreateHiddenWindow("pixels", width, height);
        lk::graphics::CD3D9Device::Destroy();
        if (factories & kShadersFactory)
            lk::res::CShadersFactory::CreateInstance();
        if (factories & kGraphicsFactory)
            lk::res::CGraphicsFactory::CreateInstance();
        if (!window)
            return;
        EXPECT_TRUE(renderer.PrepareGraphics());
        renderer.SetWindow(window.get());
        renderer.SetSourceSize(sourceWidth, sourceHeight);
        EXPECT_TRUE(renderer.SetScreenMode(false, true, width, height));
        PinLoadedModules();
    }
    ~CGLRenderer()
    {
        if (factories & kGraphicsFactory)
            lk::res::CGraphicsFactory::DestroyInstance();
        if (factories & kShadersFactory)
            lk::res::CShadersFactory::DestroyInstance();
        renderer.SetWindow(nullptr);
        lk::graphics::CD3D9Device::Destroy();
    }
    uint32_t Pixel(int32_t x, int32_t y)
    {
        std::vector<uint32_t> shot;
        int32_t w = 0;
        int32_t h = 0;
        EXPECT_TRUE(renderer.TakeScreenshot(shot, w, h));
        return shot.size() == static_cast<size_t>(width * height) ? shot[static_cast<size_t>(y * w + x)] : 0;
    }
    void Fill(float x, float y, float w, float h, const lk::misc::Color& color)
    {
        const lk::misc::FloatVector q[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        renderer.FillQuad(q, color);
    }

    int32_t width;
    int32_t height;
    uint32_t factories;
    std::unique_ptr<lk::plat::CWindow> window;
    lk::graphics::CRenderer renderer;
};

// A translation by (x, y).
inline lk::misc::Matrix3x3 Offset(float x, float y)
{
    lk::misc::Matrix3x3 m;
    m.m31 = x;
    m.m32 = y;
    return m;
}

// Render targets other than the back buffer made current on the recording device.
inline size_t TargetSwitches(const lk::plat::gpu::CNullDevice& device)
{
    return static_cast<size_t>(std::count_if(device.GetCalls().begin(), device.GetCalls().end(), [](const auto& c) {
        return c.kind == lk::plat::gpu::CallKind::SetRenderTarget && c.a != 0;
    }));
}

// The device texture's pixels (0xAARRGGBB), read back into the surface's copy.
inline std::vector<uint32_t> ReadBackPixels(lk::graphics::CSurface* surface)
{
    surface->AllocPixels();
    surface->ReadPixels(true);
    std::vector<uint32_t> pixels(static_cast<size_t>(surface->GetWidth()) * surface->GetHeight());
    std::memcpy(pixels.data(), surface->GetPixels(), pixels.size() * 4);
    surface->FreePixels();
    return pixels;
}

class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lk::diag::GetLog()->Reopen(m_Dir / "log.lklog", true));
        lk::graphics::CD3D9Device::Destroy();
        lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
        lk::core::g_FrameTimeStamp = 0;
    }
    void TearDown() override
    {
        lk::graphics::CSurface::SetFactory(nullptr);
        lk::graphics::CD3D9Device::Destroy();
        lk::diag::DestroyLog();
    }

    // Creates the memory device (w x h back buffer) and returns it.
    lk::plat::gpu::CNullDevice& CreateDevice(int32_t width = 64, int32_t height = 48)
    {
        EXPECT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, width, height, false));
        return Device();
    }
    lk::plat::gpu::CNullDevice& Device()
    {
        return *static_cast<lk::plat::gpu::CNullDevice*>(lk::graphics::CD3D9Device::Instance().Get());
    }
    std::string Log()
    {
        lk::diag::GetLog()->Flush();
        return ReadWholeFile(m_Dir / "log.lklog");
    }
    // How often the text was logged: a line that came again at once is written once, followed by its count.
    size_t CountInLog(const std::string& text)
    {
        const std::string log = Log();
        const std::string repeated = "(the line above came ";
        size_t count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        {
            ++count;
            const size_t next = log.find('\n', at);
            const size_t end = next == std::string::npos ? next : log.find('\n', next + 1);
            const size_t mark = next == std::string::npos ? next : log.find(repeated, next);
            if (mark != std::string::npos && mark < end)
                count += std::stoul(log.substr(mark + repeated.size())) - 1;
        }
        return count;
    }

    TempDir m_Dir;
};

// A renderer of w x h on the recording device, with the shaders factory, and the vertices it draws.
class RecordingRendererTest : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        lk::res::CShadersFactory::CreateInstance();
        m_Renderer = std::make_unique<lk::graphics::CRenderer>();
        m_Renderer->SetSourceSize(200, 100);
        ASSERT_TRUE(m_Renderer->SetScreenMode(false, true, 200, 100));
    }
    void TearDown() override
    {
        m_Renderer.reset();
        lk::res::CShadersFactory::DestroyInstance();
        RecordingDeviceTest::TearDown();
    }
    std::vector<lk::plat::gpu::Vertex>
    Drawn(lk::plat::gpu::PrimitiveType type = lk::plat::gpu::PrimitiveType::TriangleList)
    {
        std::vector<lk::plat::gpu::Vertex> out;
        for (const auto& call : Device().GetCalls())
            if (call.kind == lk::plat::gpu::CallKind::Draw && call.a == static_cast<uint32_t>(type))
                out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    }
    // Draws inside a frame with a fresh call log.
    template <typename F> std::vector<lk::plat::gpu::Vertex> Frame(F draw)
    {
        Device().ClearCalls();
        EXPECT_TRUE(m_Renderer->BeginFrame());
        draw(*m_Renderer);
        EXPECT_TRUE(m_Renderer->EndFrame());
        return Drawn();
    }
    std::unique_ptr<lk::graphics::CRenderer> m_Renderer;
};
} // namespace lk::test
