/*
 * Wraps SDL's video layer, its windows and its display queries. InitVideo has to succeed before a
 * window is made, as it also sets the OpenGL attributes that SDL reads at window creation. Each
 * CWindow owns one SDL window and stores its own address in that window's data, which is how an
 * SDL window or an event's window id leads back to the object. SDL destroys the windows that are
 * left when the video layer quits, so CWindow objects should go before the last ShutdownVideo.
 */
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/sys/plat_log.h"

namespace lk::plat
{
namespace
{
// Create, FromSdl and the destructor must use the same key, or the lookup finds nothing.
const char* const kWindowDataKey = "lk.window";
// Successful InitVideo calls not yet matched by ShutdownVideo; SDL's video layer is started at the
// first and stopped after the last.
int g_VideoRefs = 0;

// Bytes, not colour bits: a 24-bit colour desktop in 32-bit pixels counts as 32, as on Windows. Virtual
// displays that name no format count as 32-bit.
int32_t BitsPerPixel(Uint32 format)
{
    // RGB565 takes 2 bytes a pixel, so it gives 2 * 8 = 16.
    return format == SDL_PIXELFORMAT_UNKNOWN ? 32 : static_cast<int32_t>(SDL_BYTESPERPIXEL(format) * 8);
}

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so an empty DISPLAY does not pass for a
    // display.
    return value != nullptr && value[0] != 0;
}
} // namespace

bool InitVideo()
{
    if (g_VideoRefs > 0)
    {
        ++g_VideoRefs;
        return true;
    }
    // The driver hint has to be set before SDL_InitSubSystem, which picks the driver. An explicit
    // SDL_VIDEODRIVER is left to decide by itself.
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        Log(1, "no display found (DISPLAY and WAYLAND_DISPLAY unset): using the offscreen video driver");
    }
    // The engine reads the desktop's real pixels and restores a maximised window itself.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The click that gives a window the focus also arrives as a mouse event instead of being
    // swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // On failure the count stays 0, so a later call tries the whole start again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        Log(3, "video initialisation failed: %s", SDL_GetError());
        return false;
    }
    // SDL refuses these attributes before video is up and reads them when an OpenGL window is
    // created, so they belong between the two.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Log(1, "video driver: %s", SDL_GetCurrentVideoDriver());
    g_VideoRefs = 1;
    return true;
}

void ShutdownVideo()
{
    // A call without a matching InitVideo does nothing, so the count never goes below zero.
    if (g_VideoRefs == 0)
        return;
    if (--g_VideoRefs == 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string GetVideoDriverName()
{
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

uint32_t GetTicks()
{
    return SDL_GetTicks();
}

std::unique_ptr<CWindow> CWindow::Create(const WindowDesc& desc)
{
    Uint32 flags = 0;
    if (desc.openGL)
        flags |= SDL_WINDOW_OPENGL;
    if (desc.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    // A full-screen window ignores the resizable wish here; SetMode takes it anew when going back
    // to windowed.
    if (desc.resizable && desc.mode == WindowMode::Windowed)
        flags |= SDL_WINDOW_RESIZABLE;
    if (desc.mode == WindowMode::FullscreenDesktop)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (desc.mode == WindowMode::FullscreenExclusive)
        flags |= SDL_WINDOW_FULLSCREEN;
    // kWindowPosCentred is INT32_MIN, which keeps ordinary negative positions, as on a monitor
    // left of the main one, usable as they are.
    const int x = desc.x == kWindowPosCentred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.x;
    const int y = desc.y == kWindowPosCentred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.y;
    SDL_Window* window = SDL_CreateWindow(desc.titleUtf8.c_str(), x, y, desc.width, desc.height, flags);
    if (!window)
    {
        Log(3, "window creation failed: %s", SDL_GetError());
        return nullptr;
    }
    // The constructor is private, so std::make_unique can't call it.
    std::unique_ptr<CWindow> result(new CWindow(window, desc.mode));
    // SDL keeps only a plain pointer here. It stays right because the object is on the heap and
    // can't be copied; moving the unique_ptr does not move the object.
    SDL_SetWindowData(window, kWindowDataKey, result.get());
    return result;
}

CWindow* CWindow::FromSdl(SDL_Window* window)
{
    return window ? static_cast<CWindow*>(SDL_GetWindowData(window, kWindowDataKey)) : nullptr;
}

CWindow* CWindow::FromId(uint32_t windowId)
{
    // An id whose window is already gone gives null, so callers must check; the pointer code in
    // input.cpp then asks the desktop instead.
    return FromSdl(SDL_GetWindowFromID(windowId));
}

CWindow::~CWindow()
{
    if (m_Window)
    {
        // The entry goes first, so that FromSdl gives null, not an object being destroyed, while
        // SDL takes the window down.
        SDL_SetWindowData(m_Window, kWindowDataKey, nullptr);
        SDL_DestroyWindow(m_Window);
    }
}

uint32_t CWindow::GetId() const
{
    return SDL_GetWindowID(m_Window);
}

void CWindow::SetTitle(const std::string& titleUtf8)
{
    SDL_SetWindowTitle(m_Window, titleUtf8.c_str());
}

std::string CWindow::GetTitle() const
{
    const char* title = SDL_GetWindowTitle(m_Window);
    return title ? title : "";
}

bool CWindow::SetMode(WindowMode mode, int32_t width, int32_t height, bool resizable)
{
    if (mode == WindowMode::Windowed)
    {
        // Full screen has to be left first, because SDL does not apply border and resizable
        // changes to a full-screen window.
        if (SDL_SetWindowFullscreen(m_Window, 0) != 0)
        {
            Log(3, "leaving full screen failed: %s", SDL_GetError());
            return false;
        }
        SDL_SetWindowBordered(m_Window, SDL_TRUE);
        SDL_SetWindowResizable(m_Window, resizable ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(m_Window, width, height);
    }
    else if (mode == WindowMode::FullscreenDesktop)
    {
        // The size and the resizable flag are not used in this mode; the window takes the
        // desktop's resolution.
        if (SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        {
            Log(3, "full screen failed: %s", SDL_GetError());
            return false;
        }
    }
    else
    {
        // Format and refresh rate stay zero, which lets SDL prefer the desktop's own. SDL looks
        // for a mode at least as large as the wanted one: 1300 x 700 can give 1366 x 768. When
        // there is none, the window's earlier display mode setting stays.
        SDL_DisplayMode wanted{};
        wanted.w = width;
        wanted.h = height;
        SDL_DisplayMode closest{};
        if (SDL_GetClosestDisplayMode(GetDisplayIndex(), &wanted, &closest) != nullptr)
            SDL_SetWindowDisplayMode(m_Window, &closest);
        SDL_SetWindowSize(m_Window, width, height);
        if (SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN) != 0)
        {
            Log(3, "exclusive full screen failed: %s", SDL_GetError());
            return false;
        }
    }
    // Reached only when the switch worked, so after a failure GetMode still gives the last mode
    // that was set successfully.
    m_Mode = mode;
    return true;
}

void CWindow::SetPosition(int32_t x, int32_t y)
{
    SDL_SetWindowPosition(m_Window, x, y);
}

void CWindow::GetPosition(int32_t& x, int32_t& y) const
{
    int px = 0;
    int py = 0;
    // GetGlobalMousePosition adds a client point to this position, so it has to be the corner of
    // the client area and not of the frame.
    SDL_GetWindowPosition(m_Window, &px, &py);
    x = px;
    y = py;
}

void CWindow::GetClientSize(int32_t& width, int32_t& height) const
{
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    width = w;
    height = h;
}

bool CWindow::GetBordersSize(int32_t& top, int32_t& left, int32_t& bottom, int32_t& right) const
{
    int t = 0;
    int l = 0;
    int b = 0;
    int r = 0;
    const bool ok = SDL_GetWindowBordersSize(m_Window, &t, &l, &b, &r) == 0;
    top = ok ? t : 0;
    left = ok ? l : 0;
    bottom = ok ? b : 0;
    right = ok ? r : 0;
    return ok;
}

int32_t CWindow::GetDisplayIndex() const
{
    const int index = SDL_GetWindowDisplayIndex(m_Window);
    // SDL reports an error as a negative index; 0 lets the result go straight into display calls,
    // as SetMode does.
    return index < 0 ? 0 : index;
}

void CWindow::Show()
{
    SDL_ShowWindow(m_Window);
}

void CWindow::Hide()
{
    SDL_HideWindow(m_Window);
}

void CWindow::Restore()
{
    // Read before the restore, which may change the flags the check below depends on.
    const Uint32 flags = SDL_GetWindowFlags(m_Window);
    SDL_RestoreWindow(m_Window);
    // On X11 the restore maps the minimised window but SDL does not learn of it: the window would count as
    // minimised and hidden from then on, and its next minimising would go unreported. Showing it puts SDL's
    // state right and reports the window as shown.
    if ((flags & SDL_WINDOW_MINIMIZED) && !(flags & SDL_WINDOW_SHOWN))
        SDL_ShowWindow(m_Window);
}

void CWindow::Raise()
{
    SDL_RaiseWindow(m_Window);
}

bool CWindow::IsMinimized() const
{
    return (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool CWindow::IsMaximized() const
{
    return (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool CWindow::IsShown() const
{
    return (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_SHOWN) != 0;
}

bool GetDesktopMode(int32_t displayIndex, DisplayMode& mode)
{
    SDL_DisplayMode m{};
    // On failure the caller's mode is left untouched.
    if (SDL_GetDesktopDisplayMode(displayIndex, &m) != 0)
        return false;
    mode.width = m.w;
    mode.height = m.h;
    mode.bitsPerPixel = BitsPerPixel(m.format);
    mode.refreshRate = m.refresh_rate;
    return true;
}

bool GetUsableBounds(int32_t displayIndex, Rect& bounds)
{
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(displayIndex, &r) != 0)
        return false;
    bounds = {r.x, r.y, r.w, r.h};
    return true;
}

std::vector<DisplayMode> GetDisplayModes(int32_t displayIndex)
{
    std::vector<DisplayMode> modes;
    // An error gives a negative count, so the loop does not run and the list is empty.
    const int count = SDL_GetNumDisplayModes(displayIndex);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode m{};
        // An unreadable mode is skipped, so an index into the result need not be SDL's mode index.
        if (SDL_GetDisplayMode(displayIndex, i, &m) != 0)
            continue;
        modes.push_back({m.w, m.h, BitsPerPixel(m.format), m.refresh_rate});
    }
    return modes;
}

// The display index is ignored; the standard 96 pixels per inch gives 96 / 96 = 1 on both axes.
void GetDisplayScale(int32_t, float& scaleX, float& scaleY)
{
    // Window sizes are in pixels here and SDL only knows the monitor's physical density, not the user's
    // chosen scaling, so the logical density is always the standard one.
    scaleX = 1.0f;
    scaleY = 1.0f;
}
} // namespace lk::plat
