#pragma once
// The 2D renderer the application owns: the device on the main window, the screen mode, the design size
// (1366 x 768) scaled into the window with letterbox bars, and the frame's begin and end.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"

namespace lk::plat
{
class CWindow;
}

namespace lk::misc
{
// Four 16-bit channels, each 0 to 255.
struct Color
{
    uint16_t r = 0;
    uint16_t g = 0;
    uint16_t b = 0;
    uint16_t a = 255;

    uint32_t ToArgb() const;
};
} // namespace lk::misc

namespace lk::graphics
{
struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;
};

struct ScreenMode
{
    int32_t width = 0;
    int32_t height = 0;
    bool colour32 = true;
};

struct Viewport
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class CRenderer
{
public:
    static constexpr int32_t kDesignWidth = 1366;
    static constexpr int32_t kDesignHeight = 768;

    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Lists the adapter's screen modes (every one marked colour32).
    bool PrepareGraphics();
    // True at once when nothing changes; otherwise stores the mode and (re)creates the device for it.
    bool SetScreenMode(bool fullscreen, bool colour32, int32_t width, int32_t height);
    // Releases (false) or keeps (true) the resources and lets the device go.
    void ResetDevice(bool keepResources);
    // Creates the device on the window, or fits the existing one to a new size.
    bool CreateOrResetDevice(lk::plat::CWindow* window, int32_t width, int32_t height, bool fullscreen);
    // A windowed renderer with a pending resize asks the handler for the windowed mode again.
    void ApplyPendingResize();
    void SetResizeHandler(std::function<void(bool colour32)> handler) { m_ResizeHandler = std::move(handler); }

    // False when nothing can be drawn this frame.
    bool BeginFrame();
    void EndFrame();
    void Clear(const lk::misc::Color& color);
    // A solid quadrilateral given by four corners in design coordinates.
    void FillQuad(const Vec2 corners[4], const lk::misc::Color& color);

    void GetSourceSize(int32_t& width, int32_t& height) const;
    const Vec2* GetAspectK() const { return &m_AspectK; }
    Viewport GetAspectViewport() const;

    // The window the device is created on; set by the application with each mode change.
    void SetWindow(lk::plat::CWindow* window) { m_Window = window; }
    // A device given from outside (tests give the null device).
    void SetDevice(std::unique_ptr<lk::plat::gpu::IDevice> device);
    lk::plat::gpu::IDevice* GetDevice() const { return m_Device.get(); }

    bool m_IsFullscreen = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_IsColour32 = true;
    std::vector<ScreenMode> m_ScreenModes;
    bool m_ResizePending = false;
    bool m_PendingColour32 = true;
    int32_t m_SourceWidth = kDesignWidth;
    int32_t m_SourceHeight = kDesignHeight;

private:
    bool InitGraphics();
    void UpdateAspect();

    lk::plat::CWindow* m_Window = nullptr;
    std::unique_ptr<lk::plat::gpu::IDevice> m_Device;
    bool m_DeviceInjected = false;
    bool m_InFrame = false;
    Vec2 m_AspectK{1.0f, 1.0f};
    Vec2 m_AspectOffset{0.0f, 0.0f};
    std::function<void(bool)> m_ResizeHandler;
};
} // namespace lk::graphics
