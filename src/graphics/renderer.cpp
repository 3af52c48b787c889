/*
 * Drives the device through its life and each frame through the batcher. Mode changes and device
 * recovery lead to InitGraphics, which drops what a reset would lose, creates or resets the
 * device, then recomputes the aspect and the configuration stamp. BeginFrame checks the device
 * before it opens a scene and restores the default state; EndFrame closes the scene and presents
 * it. Failures are mostly not returned: m_NeedsReinit or a missing device makes a later
 * CheckDevice try again. Shader programs are released before the device that made them.
 */
#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/diag/log.h"
#include "core/misc/crc32.h"
#include "graphics/graphics_factory.h"
#include "graphics/shaders_factory.h"
#include "graphics/surface.h"
#include "platform/window/window.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;

void ComputeAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t windowWidth, int32_t windowHeight,
                   bool keepAspect, lk::misc::FloatVector& scale, lk::misc::FloatVector& offset)
{
    scale = {1.0f, 1.0f};
    offset = {0.0f, 0.0f};
    // Zero or negative sizes leave scale 1 and offset 0, which also keeps the divisions below from
    // a zero divisor.
    if ((sourceWidth == 0 && sourceHeight == 0) || (sourceWidth == windowWidth && sourceHeight == windowHeight) ||
        windowWidth <= 0 || windowHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const float sw = static_cast<float>(sourceWidth);
    const float sh = static_cast<float>(sourceHeight);
    const float ww = static_cast<float>(windowWidth);
    const float wh = static_cast<float>(windowHeight);
    const float sa = sw / sh;
    const float wa = ww / wh;
    float usedWidth = ww;
    float usedHeight = wh;
    if (keepAspect)
    {
        // The tolerance avoids hairline bars: 1366x768 in 1920x1080 differs by about 0.0009 and is
        // stretched to the full window.
        if (wa - sa > 0.001f)
        {
            // Bars go left and right in a wider window. For 800x600 in 1920x1080 the used width is
            // 1080 * 4/3 = 1440, the offset (1920 - 1440) / 2 = 240 and both scales 1.8.
            usedWidth = std::trunc(wh * sa);
            offset.x = (ww - usedWidth) * 0.5f;
        }
        else if (sa - wa > 0.001f)
        {
            usedHeight = std::trunc(ww / sa);
            offset.y = (wh - usedHeight) * 0.5f;
        }
    }
    scale = {usedWidth / sw, usedHeight / sh};
}

CRenderer::CRenderer()
{
    CShader::SetConstantListener(this);
    // The callback captures this, so the destructor has to unregister it under the same key.
    lk::res::CShadersFactory::SetForgetDeviceState(this, [this]() { DropShaderReferences(); });
}

CRenderer::~CRenderer()
{
    // Another renderer may have registered itself since; its registration must survive this
    // destructor.
    if (CShader::GetConstantListener() == this)
        CShader::SetConstantListener(nullptr);
    lk::res::CShadersFactory::ClearForgetDeviceState(this);
    ReleaseShaderPrograms();
    GetDevice().Release(false);
}

void CRenderer::ForgetShaderConstants()
{
    if (lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance())
        shaders->ResetDeviceObjects(true);
}

void CRenderer::ReleaseShaderPrograms()
{
    if (lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance())
        shaders->ResetDeviceObjects(false);
}

bool CRenderer::PrepareGraphics()
{
    m_DisplayModes.clear();
    for (const lk::plat::DisplayMode& mode : lk::plat::GetDisplayModes(0))
    {
        // Modes reported with 24 bits are accepted as well as those with 32.
        if (mode.bitsPerPixel == 32 || mode.bitsPerPixel == 24)
            m_DisplayModes.push_back({mode.width, mode.height, true});
    }
    return true;
}

void CRenderer::SetSourceSize(int32_t width, int32_t height)
{
    m_SourceWidth = width;
    m_SourceHeight = height;
    UpdateAspect();
    UpdateConfigStamp();
}

void CRenderer::SetKeepAspect(bool keep)
{
    m_KeepAspect = keep;
    UpdateAspect();
    UpdateConfigStamp();
}

// Hashes ten 32-bit words: two flags, four sizes and the bit patterns of the four aspect floats.
// Callers update the aspect first, or the stamp would describe the old one. m_IsTrueColor is not
// part of it.
void CRenderer::UpdateConfigStamp()
{
    uint32_t words[10] = {m_KeepAspect ? 1u : 0u,
                          m_IsFullscreen ? 1u : 0u,
                          static_cast<uint32_t>(m_Width),
                          static_cast<uint32_t>(m_Height),
                          static_cast<uint32_t>(m_SourceWidth),
                          static_cast<uint32_t>(m_SourceHeight)};
    const float floats[4] = {m_AspectK.x, m_AspectK.y, m_AspectOffset.x, m_AspectOffset.y};
    std::memcpy(words + 6, floats, sizeof(floats));
    uint8_t bytes[sizeof(words)];
    // Writing the bytes lowest first makes the checksum independent of the machine's byte order.
    for (size_t i = 0; i < 10; ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    m_ConfigStamp = lk::misc::Crc32(bytes, sizeof(bytes));
}

bool CRenderer::IsConfigCurrent(uint32_t& stamp) const
{
    // Zero means that no stamp has been computed yet. A cache that starts with 0 gets false on its
    // first call, then true until the configuration changes.
    const bool current = stamp == m_ConfigStamp && m_ConfigStamp != 0;
    stamp = m_ConfigStamp;
    return current;
}

bool CRenderer::SetScreenMode(bool fullscreen, bool trueColor, int32_t width, int32_t height)
{
    if (fullscreen == m_IsFullscreen && trueColor == m_IsTrueColor && width == m_Width && height == m_Height &&
        GetDevice().Get())
        return true;
    // A pending full reset is carried out only when switching between windowed and fullscreen. The
    // device is then released completely, so InitGraphics creates a new one instead of resetting
    // the old.
    if (fullscreen != m_IsFullscreen && m_FullResetPending)
    {
        m_FullResetPending = false;
        ResetDevice(false);
    }
    m_IsFullscreen = fullscreen;
    m_IsTrueColor = trueColor;
    m_Width = width;
    m_Height = height;
    return InitGraphics();
}

bool CRenderer::InitGraphics()
{
    m_StateStack.Reset();
    CD3D9Device& device = GetDevice();
    device.Release(true);
    // In windowed mode the client size replaces the requested one; fullscreen keeps the size
    // passed to SetScreenMode.
    if (!m_IsFullscreen && m_Window)
        m_Window->GetClientSize(m_Width, m_Height);
    LK_LOG("renderer", 1,
           "CRenderer::InitGraphics called with m_SourceWidth=%i m_SourceHeight=%i m_Width=%i m_Height=%i "
           "m_IsFullscreen=%i",
           m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_IsFullscreen ? 1 : 0);
    m_NeedsReinit = true;
    // This and the next two steps must come before CreateOrReset: Direct3D 9 refuses to reset a
    // device while default-pool resources are still alive, and a reset loses the shader constants.
    m_Batcher.OnDeviceChanging();
    ForgetShaderConstants();
    // Render targets live in the device's default pool, which a reset empties.
    if (lk::res::CGraphicsFactory* factory = lk::res::CGraphicsFactory::GetInstance())
        factory->ReleaseRenderTargets();
    // Without a device the check before the next frame tries again.
    static_cast<void>(device.CreateOrReset(m_Window, m_Width, m_Height, m_IsFullscreen));
    UpdateAspect();
    LK_LOG("renderer", 1,
           "CRenderer::InitGraphics calculated aspect: m_AspectK.X=%f m_AspectK.Y=%f m_AspectOffset.Y=%f "
           "m_AspectOffset.X=%f",
           static_cast<double>(m_AspectK.x), static_cast<double>(m_AspectK.y), static_cast<double>(m_AspectOffset.y),
           static_cast<double>(m_AspectOffset.x));
    if (device.Get())
        static_cast<void>(m_Batcher.InitDeviceStates()); // the device's result check logs a refused state
    // Cleared even when creation failed, and the result is still true. Callers see the failure
    // through device.Get(), which CheckDevice and BeginFrame test.
    m_NeedsReinit = false;
    UpdateConfigStamp();
    return true;
}

// Overwrites the view transform, so one set through SetViewTransform lasts only until the next
// size, aspect or device change. The stamp is left to the callers.
void CRenderer::UpdateAspect()
{
    ComputeAspect(m_SourceWidth, m_SourceHeight, m_Width, m_Height, m_KeepAspect, m_AspectK, m_AspectOffset);
    m_StateStack.SetViewFromAspect(m_AspectK, m_AspectOffset);
}

ViewportRect CRenderer::GetAspectViewport() const
{
    // The bars are equal on both sides, hence twice the offset: a 1920-pixel window with an offset
    // of 240 gives a width of 1440.
    return {m_AspectOffset.x, m_AspectOffset.y, static_cast<float>(m_Width) - 2.0f * m_AspectOffset.x,
            static_cast<float>(m_Height) - 2.0f * m_AspectOffset.y};
}

void CRenderer::ResetDevice(bool keep)
{
    m_StateStack.Reset();
    // A kept device loses only its default pool (render targets); a released one every texture.
    if (lk::res::CGraphicsFactory* factory = lk::res::CGraphicsFactory::GetInstance())
    {
        if (keep)
            factory->ReleaseRenderTargets();
        else
            factory->ReleaseDeviceTextures();
    }
    if (!keep)
        ReleaseShaderPrograms();
    GetDevice().Release(keep);
}

void CRenderer::ReleaseGraphics()
{
    m_StateStack.Reset();
    ReleaseShaderPrograms();
    if (lk::res::CGraphicsFactory* factory = lk::res::CGraphicsFactory::GetInstance())
        factory->ReleaseDeviceTextures();
    GetDevice().Release(false);
    m_DisplayModes.clear();
}

// Resets the whole state stack and not just the shader entries, so pushed transforms, colours and
// clip regions are lost too. The loop starts at stage 1 and does not touch stage 0.
void CRenderer::DropShaderReferences()
{
    m_StateStack.Reset();
    m_Batcher.SetRequestedShader(nullptr);
    for (uint32_t stage = 1; stage < gpu::kStageCount; ++stage)
        m_Batcher.SetStageTexture(stage, nullptr);
}

void CRenderer::ApplyPendingResize()
{
    if (!m_DisplayChangePending || m_IsFullscreen)
        return;
    // The flags change before the handler runs, because it may call straight back into
    // SetScreenMode, which reads m_FullResetPending. The fullscreen case is handled by
    // CheckDevice.
    m_DisplayChangePending = false;
    m_FullResetPending = true;
    if (m_ResizeRequest)
        m_ResizeRequest(false, m_PendingTrueColor);
}

// Only releases the old device; the next BeginFrame creates one for the new window through
// CheckDevice.
void CRenderer::SetWindow(lk::plat::CWindow* window)
{
    if (window == m_Window)
        return;
    // The device belongs to the old window's surface.
    ReleaseShaderPrograms();
    GetDevice().Release(false);
    m_Window = window;
}

bool CRenderer::CheckDevice()
{
    CD3D9Device& device = GetDevice();
    if (gpu::IDevice* d = device.Get())
    {
        const gpu::HResult r = d->TestCooperativeLevel();
        // CheckResult is true for a failure. A device that reports "not reset" can be recovered
        // now; with any other failure, such as a device still lost, the frame is skipped and the
        // test repeated next time.
        if (CD3D9Device::CheckResult(r, "Test cooperative level", 0))
        {
            m_NeedsReinit = true;
            if (r != gpu::kDeviceNotReset)
                return false;
        }
    }
    if (m_NeedsReinit)
    {
        if (m_DisplayChangePending && m_IsFullscreen)
        {
            // Clearing this flag first means that if the handler does not reinitialise the
            // graphics, the next frame takes the InitGraphics branch instead of asking again.
            m_DisplayChangePending = false;
            m_FullResetPending = true;
            ResetDevice(false);
            if (m_ResizeRequest)
                m_ResizeRequest(true, m_PendingTrueColor);
        }
        else
            static_cast<void>(InitGraphics()); // retried before the next frame
        // True does not promise a device, since InitGraphics may have failed; BeginFrame checks
        // for one separately.
        return true;
    }
    if (!device.Get())
        static_cast<void>(InitGraphics()); // retried before the next frame
    return true;
}

bool CRenderer::BeginFrame()
{
    m_RenderTarget = nullptr;
    // m_InFrame is tested first so that a nested call cannot reach CheckDevice and reset the
    // device in the middle of a scene.
    if (m_InFrame || !CheckDevice() || !GetDevice().Get())
        return false;
    if (!m_Batcher.BeginScene())
    {
        m_NeedsReinit = true;
        return false;
    }
    // Pushes left unbalanced by the previous frame end here, and the textured shader becomes the
    // bottom entry of the shader stack.
    m_StateStack.Reset();
    if (lk::res::CShadersFactory* shaders = lk::res::CShadersFactory::GetInstance())
        SetShaderRef(shaders->GetTexturedShader());
    m_InFrame = true;
    return true;
}

// Without a matching successful BeginFrame nothing is presented, yet the result is still true.
bool CRenderer::EndFrame()
{
    if (m_InFrame)
    {
        m_InFrame = false;
        static_cast<void>(m_Batcher.EndSceneAndPresent()); // a lost device is found before the next frame
    }
    return true;
}

void CRenderer::Flush()
{
    m_Batcher.Flush();
}

void CRenderer::Clear(const lk::misc::Color& color)
{
    m_Batcher.Clear(color.ToArgb());
}

void CRenderer::MultiplyTransform(const lk::misc::Matrix3x3& m)
{
    lk::misc::Matrix3x3& current = m_StateStack.m_Transform.Top();
    // Points are row vectors, so the left factor acts first: with a current shift of 10 and m
    // scaling by 2, x = 3 becomes 6 and then 16.
    current = m * current;
}

void CRenderer::SetStageTexture(CSurface* surface, uint32_t stage)
{
    // Stores a borrowed pointer in the top entry; a stage out of range is ignored. The batcher is
    // not told here.
    if (stage < gpu::kStageCount)
        m_StateStack.m_TextureStages.Top()[stage] = surface;
}

void CRenderer::SetRenderTarget(CSurface* surface)
{
    if (!surface)
        m_Batcher.SetRequestedRenderTarget(nullptr);
    else if (surface->GetFlags() & CSurface::kFlagRenderTarget)
        m_Batcher.SetRequestedRenderTarget(surface->GetDeviceTexture());
    m_RenderTarget = surface;
}

bool CRenderer::TakeScreenshot(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height, int32_t x, int32_t y,
                               int32_t w, int32_t h)
{
    pixels.clear();
    width = 0;
    height = 0;
    gpu::IDevice* d = GetDevice().Get();
    if (m_NeedsReinit || !d)
        return false;
    // Draws the queued geometry first, so the picture includes everything drawn up to this call.
    m_Batcher.Flush();
    std::vector<uint32_t> back;
    int32_t bw = 0;
    int32_t bh = 0;
    if (gpu::Failed(d->GetBackBufferData(back, bw, bh)))
        return false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = bw;
    int32_t bottom = bh;
    if (w != 0 && h != 0)
    {
        // The rectangle is cut to the design area, then mapped to window pixels. With scale 1.8
        // and offset 240, x = 100 and w = 200 give 420 to 780.
        const float x0 = static_cast<float>(std::max(x, 0));
        const float y0 = static_cast<float>(std::max(y, 0));
        const float x1 = static_cast<float>(std::min(x + w, m_SourceWidth));
        const float y1 = static_cast<float>(std::min(y + h, m_SourceHeight));
        const float px0 = x0 * m_AspectK.x + m_AspectOffset.x;
        const float py0 = y0 * m_AspectK.y + m_AspectOffset.y;
        const float px1 = x1 * m_AspectK.x + m_AspectOffset.x;
        const float py1 = y1 * m_AspectK.y + m_AspectOffset.y;
        // A negative width or height puts the second corner before the first; min and fabs turn
        // that into the same rectangle measured from its other side.
        left = static_cast<int32_t>(std::min(px0, px1));
        top = static_cast<int32_t>(std::min(py0, py1));
        right = left + static_cast<int32_t>(std::fabs(px1 - px0));
        bottom = top + static_cast<int32_t>(std::fabs(py1 - py0));
    }
    left = std::clamp(left, 0, bw);
    // Using left as the lower bound keeps the width from going negative; a rectangle outside the
    // back buffer yields zero pixels and still returns true.
    right = std::clamp(right, left, bw);
    top = std::clamp(top, 0, bh);
    bottom = std::clamp(bottom, top, bh);
    width = right - left;
    height = bottom - top;
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The back buffer holds bw pixels per row, the result only width, so each row is copied
    // separately.
    for (int32_t row = 0; row < height; ++row)
        std::copy_n(back.begin() + (static_cast<ptrdiff_t>(top + row) * bw + left), width,
                    pixels.begin() + static_cast<ptrdiff_t>(row) * width);
    return true;
}
} // namespace lk::graphics
