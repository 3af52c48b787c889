#pragma once
// The program's windows on SDL2, and the display queries that go with them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace lk::plat
{
// Brings the video and event layers up (reference counted with ShutdownVideo). Without a display server
// and without an explicit SDL_VIDEODRIVER it chooses SDL's offscreen driver, so the program runs headless.
[[nodiscard]] bool InitVideo();
void ShutdownVideo();
// The video driver in use ("x11", "wayland", "offscreen", ...), empty before InitVideo.
std::string GetVideoDriverName();
// Milliseconds since the video layer started: the clock of message time stamps.
uint32_t GetTicks();

enum class WindowMode : uint8_t
{
    Windowed,
    FullscreenDesktop,
    FullscreenExclusive,
};

inline constexpr int32_t kWindowPosCentred = INT32_MIN;

struct WindowDesc
{
    std::string titleUtf8;
    int32_t x = kWindowPosCentred;
    int32_t y = kWindowPosCentred;
    int32_t width = 1366;
    int32_t height = 768;
    WindowMode mode = WindowMode::Windowed;
    bool resizable = false;
    bool hidden = false;
    bool openGL = true;
};

struct Rect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class CWindow
{
public:
    static std::unique_ptr<CWindow> Create(const WindowDesc& desc);
    // The window object of an SDL window made by Create; null for any other.
    static CWindow* FromSdl(SDL_Window* window);
    static CWindow* FromId(uint32_t windowId);
    ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    SDL_Window* GetSdlWindow() const { return m_Window; }
    uint32_t GetId() const;

    void SetTitle(const std::string& titleUtf8);
    std::string GetTitle() const;

    // Restyles the window: windowed (client size width x height), fullscreen on the desktop's mode, or
    // exclusive fullscreen in the display mode nearest width x height.
    [[nodiscard]] bool SetMode(WindowMode mode, int32_t width, int32_t height, bool resizable);
    WindowMode GetMode() const { return m_Mode; }

    void SetPosition(int32_t x, int32_t y);
    // Screen position of the client area.
    void GetPosition(int32_t& x, int32_t& y) const;
    void GetClientSize(int32_t& width, int32_t& height) const;
    // Frame thickness around the client area; false (and zeros) when the window manager does not say.
    bool GetBordersSize(int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const;
    // Index of the display the window is on (0 when unknown).
    int32_t GetDisplayIndex() const;

    void Show();
    void Hide();
    void Restore();
    void Raise();
    bool IsMinimized() const;
    bool IsMaximized() const;
    bool IsShown() const;

private:
    explicit CWindow(SDL_Window* window, WindowMode mode) : m_Window(window), m_Mode(mode) {}
    SDL_Window* m_Window = nullptr;
    WindowMode m_Mode = WindowMode::Windowed;
};

struct DisplayMode
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshRate = 0;
};

bool GetDesktopMode(int32_t displayIndex, DisplayMode& mode);
// The display's area without task bars and panels, in screen coordinates.
bool GetUsableBounds(int32_t displayIndex, Rect& bounds);
// Every full-screen mode of the display, as the driver lists them (largest first).
std::vector<DisplayMode> GetDisplayModes(int32_t displayIndex);
// Horizontal and vertical logical pixels per inch over 96.
void GetDisplayScale(int32_t displayIndex, float& scaleX, float& scaleY);
} // namespace lk::plat
