#include "graphics/renderer.h"

#include <algorithm>

#include "core/diag/log.h"
#include "platform/window/window.h"

namespace lk::misc
{
uint32_t Color::ToArgb() const
{
    auto channel = [](uint16_t v) { return static_cast<uint32_t>(std::min<uint16_t>(v, 255)); };
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}
} // namespace lk::misc

namespace lk::graphics
{
CRenderer::CRenderer() = default;
CRenderer::~CRenderer() = default;

bool CRenderer::PrepareGraphics()
{
    m_ScreenModes.clear();
    for (const lk::plat::DisplayMode& mode : lk::plat::GetDisplayModes(0))
    {
        if (mode.bitsPerPixel >= 24)
            m_ScreenModes.push_back(ScreenMode{mode.width, mode.height, true});
    }
    return true;
}

bool CRenderer::SetScreenMode(bool fullscreen, bool colour32, int32_t width, int32_t height)
{
    if (m_Device && fullscreen == m_IsFullscreen && colour32 == m_IsColour32 && width == m_Width &&
        height == m_Height)
        return true;
    m_IsFullscreen = fullscreen;
    m_IsColour32 = colour32;
    m_Width = width;
    m_Height = height;
    return InitGraphics();
}

bool CRenderer::InitGraphics()
{
    if (!m_IsFullscreen && m_Window)
        m_Window->GetClientSize(m_Width, m_Height);
    bool ok = true;
    if (m_Device)
        ok = m_Device->Reset(m_Width, m_Height, m_IsFullscreen);
    else if (m_Window)
        ok = CreateOrResetDevice(m_Window, m_Width, m_Height, m_IsFullscreen);
    else
        m_Device = lk::plat::gpu::CreateNullDevice(m_Width, m_Height);
    UpdateAspect();
    return ok && m_Device != nullptr;
}

void CRenderer::ResetDevice(bool /*keepResources*/)
{
    // No surface or shader exists yet; an injected device stays, a window device is made again.
    m_InFrame = false;
    if (!m_DeviceInjected)
        m_Device.reset();
}

bool CRenderer::CreateOrResetDevice(lk::plat::CWindow* window, int32_t width, int32_t height, bool fullscreen)
{
    if (m_Device)
        return m_Device->Reset(width, height, fullscreen);
    if (!window)
        return false;
    m_Device = lk::plat::gpu::CreateGLDevice(*window, width, height, fullscreen);
    if (!m_Device)
    {
        LK_LOG("graphics", 3, "%s failed, result: %x", "Create D3D device", 0x80000000u);
        return false;
    }
    return true;
}

void CRenderer::ApplyPendingResize()
{
    if (!m_ResizePending || m_IsFullscreen)
        return;
    m_ResizePending = false;
    if (m_ResizeHandler)
        m_ResizeHandler(m_PendingColour32);
}

bool CRenderer::BeginFrame()
{
    if (!m_Device || m_InFrame)
        return false;
    if (!m_Device->BeginScene())
        return false;
    m_InFrame = true;
    return true;
}

void CRenderer::EndFrame()
{
    if (!m_Device || !m_InFrame)
        return;
    m_InFrame = false;
    m_Device->EndScene();
    m_Device->Present();
}

void CRenderer::Clear(const lk::misc::Color& color)
{
    if (m_Device)
        m_Device->Clear(color.ToArgb());
}

void CRenderer::FillQuad(const Vec2 corners[4], const lk::misc::Color& color)
{
    if (!m_Device)
        return;
    lk::plat::gpu::ColourVertex v[4];
    for (int i = 0; i < 4; ++i)
    {
        v[i].x = corners[i].x * m_AspectK.x + m_AspectOffset.x;
        v[i].y = corners[i].y * m_AspectK.y + m_AspectOffset.y;
        v[i].colour = color.ToArgb();
    }
    const lk::plat::gpu::ColourVertex triangles[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    m_Device->DrawTriangles(triangles, 6);
}

void CRenderer::GetSourceSize(int32_t& width, int32_t& height) const
{
    width = m_SourceWidth;
    height = m_SourceHeight;
}

Viewport CRenderer::GetAspectViewport() const
{
    return Viewport{static_cast<int32_t>(m_AspectOffset.x), static_cast<int32_t>(m_AspectOffset.y),
                    static_cast<int32_t>(static_cast<float>(m_SourceWidth) * m_AspectK.x),
                    static_cast<int32_t>(static_cast<float>(m_SourceHeight) * m_AspectK.y)};
}

void CRenderer::SetDevice(std::unique_ptr<lk::plat::gpu::IDevice> device)
{
    m_Device = std::move(device);
    m_DeviceInjected = m_Device != nullptr;
    if (m_Device)
        m_Device->GetBackBufferSize(m_Width, m_Height);
    UpdateAspect();
}

void CRenderer::UpdateAspect()
{
    if (m_Width <= 0 || m_Height <= 0 || m_SourceWidth <= 0 || m_SourceHeight <= 0)
    {
        m_AspectK = Vec2{1.0f, 1.0f};
        m_AspectOffset = Vec2{0.0f, 0.0f};
        return;
    }
    float k = std::min(static_cast<float>(m_Width) / static_cast<float>(m_SourceWidth),
                       static_cast<float>(m_Height) / static_cast<float>(m_SourceHeight));
    m_AspectK = Vec2{k, k};
    m_AspectOffset = Vec2{(static_cast<float>(m_Width) - static_cast<float>(m_SourceWidth) * k) * 0.5f,
                          (static_cast<float>(m_Height) - static_cast<float>(m_SourceHeight) * k) * 0.5f};
}
} // namespace lk::graphics
