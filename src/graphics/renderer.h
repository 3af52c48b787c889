#pragma once
// The 2D renderer as far as the application and the shell use it now: the device for the main window,
// the design size and its letterboxed scale to the window, frames, solid quads and the display modes.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/misc/color.h"
#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "graphics/d3d9_device.h"
#include "graphics/vertex_batcher.h"

namespace lk::plat
{
class CWindow;
}

namespace lk::graphics
{
struct ScreenMode
{
    int32_t width = 0;
    int32_t height = 0;
    bool colour32 = true;
};

// Window pixels.
struct ViewportRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class CRenderer
{
public:
    CRenderer();
    ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Lists the display's 32-bit modes.
    bool PrepareGraphics();
    // Stores the mode and (re)creates the device for it; in windowed mode the size is the window's client
    // size. True at once when nothing changes.
    bool SetScreenMode(bool fullscreen, bool colour32, int32_t width, int32_t height);
    // Re-fits the device keeping what it holds (true), or releases the device (false, at shutdown).
    void ResetDevice(bool keepResources);
    // A windowed renderer with a pending resize asks the application to fit the window again.
    void ApplyPendingResize();

    // False when nothing can be drawn this frame.
    bool BeginFrame();
    // Ends the frame and presents it.
    void EndFrame();
    // Draws what the batcher has queued.
    void Flush();
    // A solid quadrilateral in design coordinates, modulated by the current colour.
    void FillQuad(const lk::misc::FloatVector points[4], const lk::misc::Color& color);

    lk::misc::IntVector GetSourceSize() const { return {m_SourceWidth, m_SourceHeight}; }
    void SetSourceSize(int32_t width, int32_t height);
    const lk::misc::FloatVector* GetAspectK() const { return &m_AspectK; }
    ViewportRect GetAspectViewport() const;

    void SetCurrentColor(const lk::misc::Color& color) { m_CurrentColor = color; }
    const lk::misc::Color& GetCurrentColor() const { return m_CurrentColor; }

    // The main window the device is made for; the shell sets it when it creates the window and clears it
    // (releasing the device) before it destroys the window.
    void SetWindow(lk::plat::CWindow* window);
    lk::plat::CWindow* GetWindow() const { return m_Window; }
    // How ApplyPendingResize reaches the application (its ChangeScreenMode, windowed, at its mode size).
    using ResizeRequest = std::function<void(bool colour32)>;
    void SetResizeRequestHandler(ResizeRequest handler) { m_ResizeRequest = std::move(handler); }

    // The process-wide device wrapper the renderer drives.
    CD3D9Device& GetDevice() { return CD3D9Device::Instance(); }
    CVertexBatcher& GetBatcher() { return m_Batcher; }

    // Read and written by the application and the shell.
    bool m_IsFullscreen = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_IsColour32 = false;
    std::vector<ScreenMode> m_ScreenModes;
    bool m_ResizePending = false;
    bool m_PendingColour32 = false;
    int32_t m_SourceWidth = 1366;
    int32_t m_SourceHeight = 768;

private:
    bool InitGraphics();
    // Creates the device or re-fits it to the current mode.
    bool FitDevice();
    void UpdateAspect();

    CVertexBatcher m_Batcher;
    lk::plat::CWindow* m_Window = nullptr;
    ResizeRequest m_ResizeRequest;
    lk::misc::FloatVector m_AspectK{1.0f, 1.0f};
    lk::misc::FloatVector m_AspectOffset{0.0f, 0.0f};
    lk::misc::Color m_CurrentColor;
    bool m_ResetOnNextModeChange = false;
    bool m_InFrame = false;
};

// Scale and offsets that fit a design area into a window, centred (letterbox or pillarbox).
void ComputeLetterbox(int32_t sourceWidth, int32_t sourceHeight, int32_t windowWidth, int32_t windowHeight,
                      lk::misc::FloatVector& scale, lk::misc::FloatVector& offset);
} // namespace lk::graphics
