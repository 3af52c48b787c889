#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>

#include "core/diag/log.h"
#include "platform/window/window.h"

namespace lk::graphics
{
void ComputeLetterbox(int32_t sourceWidth, int32_t sourceHeight, int32_t windowWidth, int32_t windowHeight,
                      lk::misc::FloatVector& scale, lk::misc::FloatVector& offset)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
    {
        scale = {1.0f, 1.0f};
        offset = {0.0f, 0.0f};
        return;
    }
    const float k = std::min(static_cast<float>(windowWidth) / static_cast<float>(sourceWidth),
                             static_cast<float>(windowHeight) / static_cast<float>(sourceHeight));
    scale = {k, k};
    // Whole pixels, so the bars and the picture meet on a pixel edge.
    const float usedWidth = std::round(static_cast<float>(sourceWidth) * k);
    const float usedHeight = std::round(static_cast<float>(sourceHeight) * k);
    offset = {std::floor((static_cast<float>(windowWidth) - usedWidth) / 2.0f),
              std::floor((static_cast<float>(windowHeight) - usedHeight) / 2.0f)};
}

CRenderer::CRenderer() = default;

CRenderer::~CRenderer()
{
    GetDevice().Release(false);
}

bool CRenderer::PrepareGraphics()
{
    m_ScreenModes.clear();
    for (const lk::plat::DisplayMode& mode : lk::plat::GetDisplayModes(0))
    {
        if (mode.bitsPerPixel == 32)
            m_ScreenModes.push_back({mode.width, mode.height, true});
    }
    LK_LOG("graphics", 1, "%u screen modes", static_cast<unsigned>(m_ScreenModes.size()));
    return true;
}

void CRenderer::SetSourceSize(int32_t width, int32_t height)
{
    m_SourceWidth = width;
    m_SourceHeight = height;
    UpdateAspect();
}

bool CRenderer::SetScreenMode(bool fullscreen, bool colour32, int32_t width, int32_t height)
{
    if (!m_ResetOnNextModeChange && GetDevice().Get() && fullscreen == m_IsFullscreen && colour32 == m_IsColour32 &&
        width == m_Width && height == m_Height)
        return true;
    m_ResetOnNextModeChange = false;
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
    const bool ok = FitDevice();
    UpdateAspect();
    return ok;
}

bool CRenderer::FitDevice()
{
    // A windowed back buffer follows its window; without a window (null device) it has the mode's size.
    const bool modeSize = m_IsFullscreen || !m_Window;
    CD3D9Device& device = GetDevice();
    m_Batcher.OnDeviceChanging();
    if (!device.CreateOrReset(m_Window, modeSize ? m_Width : 0, modeSize ? m_Height : 0, m_IsFullscreen))
        return false;
    return m_Batcher.InitDeviceStates();
}

void CRenderer::UpdateAspect()
{
    ComputeLetterbox(m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_AspectK, m_AspectOffset);
}

ViewportRect CRenderer::GetAspectViewport() const
{
    ViewportRect r;
    r.x = static_cast<int32_t>(m_AspectOffset.x);
    r.y = static_cast<int32_t>(m_AspectOffset.y);
    r.width = static_cast<int32_t>(std::round(static_cast<float>(m_SourceWidth) * m_AspectK.x));
    r.height = static_cast<int32_t>(std::round(static_cast<float>(m_SourceHeight) * m_AspectK.y));
    return r;
}

void CRenderer::ResetDevice(bool keepResources)
{
    m_CurrentColor = lk::misc::Color();
    if (!keepResources)
    {
        GetDevice().Release(false);
        return;
    }
    if (GetDevice().Get())
        FitDevice();
}

void CRenderer::ApplyPendingResize()
{
    if (!m_ResizePending || m_IsFullscreen)
        return;
    m_ResizePending = false;
    m_ResetOnNextModeChange = true;
    if (m_ResizeRequest)
        m_ResizeRequest(m_PendingColour32);
}

void CRenderer::SetWindow(lk::plat::CWindow* window)
{
    if (window == m_Window)
        return;
    // The device belongs to the old window's surface.
    GetDevice().Release(false);
    m_Window = window;
}

bool CRenderer::BeginFrame()
{
    if (!GetDevice().Get() || m_InFrame || !m_Batcher.BeginScene())
        return false;
    m_InFrame = true;
    m_CurrentColor = lk::misc::Color();
    return true;
}

void CRenderer::EndFrame()
{
    if (!GetDevice().Get() || !m_InFrame)
        return;
    m_InFrame = false;
    m_Batcher.EndSceneAndPresent();
}

void CRenderer::Flush()
{
    m_Batcher.Flush();
}

void CRenderer::FillQuad(const lk::misc::FloatVector points[4], const lk::misc::Color& color)
{
    if (!GetDevice().Get() || !points)
        return;
    auto modulate = [](uint16_t a, uint16_t b) {
        return static_cast<uint16_t>(std::min<uint32_t>(a, 255) * std::min<uint32_t>(b, 255) / 255);
    };
    const lk::misc::Color c(modulate(color.r, m_CurrentColor.r), modulate(color.g, m_CurrentColor.g),
                            modulate(color.b, m_CurrentColor.b), modulate(color.a, m_CurrentColor.a));
    const uint32_t argb = c.ToArgb();
    lk::plat::gpu::Vertex v[4];
    for (int i = 0; i < 4; ++i)
    {
        // Window pixels with the half-pixel shift that lines pixel edges up with design edges.
        v[i].x = points[i].x * m_AspectK.x + m_AspectOffset.x - 0.5f;
        v[i].y = points[i].y * m_AspectK.y + m_AspectOffset.y - 0.5f;
        v[i].diffuse = argb;
    }
    const lk::plat::gpu::Vertex triangles[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    m_Batcher.SetStageTexture(0, nullptr);
    m_Batcher.AddEngineVertices(static_cast<uint32_t>(lk::plat::gpu::PrimitiveType::TriangleList), triangles, 6);
}
} // namespace lk::graphics
