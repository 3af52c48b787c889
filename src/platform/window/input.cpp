#include "platform/window/input.h"

#include <SDL2/SDL.h>

#include "platform/sys/plat_log.h"

namespace lk::plat
{
namespace
{
// The pointer as our windows' own motion events place it. The desktop-wide query is not exact: on X11 SDL answers
// it from a copy refreshed only by raw device motion, which a warped pointer (ours, or another program's) never
// sends, and drivers without such a query answer in window coordinates.
struct PointerInWindow
{
    uint32_t windowId = 0;
    int32_t x = 0;
    int32_t y = 0;
};
PointerInWindow g_Pointer;

SDL_SystemCursor ToSdl(SystemCursor cursor)
{
    switch (cursor)
    {
    case SystemCursor::Arrow:
        return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Crosshair:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::WaitArrow:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    case SystemCursor::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::No:
        return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// System cursors live as long as the video layer; SDL frees them when it shuts down.
SDL_Cursor* g_Cursors[SDL_NUM_SYSTEM_CURSORS] = {};
} // namespace

void SetSystemCursor(SystemCursor cursor)
{
    const SDL_SystemCursor id = ToSdl(cursor);
    if (!g_Cursors[id])
        g_Cursors[id] = SDL_CreateSystemCursor(id);
    if (g_Cursors[id])
        SDL_SetCursor(g_Cursors[id]);
    else
        LogOnce("cursor.system", 2, "system cursor %d is not available: %s", static_cast<int>(id), SDL_GetError());
}

bool SetColorCursor(const uint32_t* argb, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    // SDL keeps using the cursor until another is set: the previous colour cursor goes after the switch.
    static SDL_Cursor* s_Current = nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    SDL_Cursor* cursor = surface ? SDL_CreateColorCursor(surface, hotX, hotY) : nullptr;
    if (surface)
        SDL_FreeSurface(surface);
    if (!cursor)
    {
        LogOnce("cursor.color", 2, "colour cursor is not available: %s", SDL_GetError());
        return false;
    }
    SDL_SetCursor(cursor);
    if (s_Current)
        SDL_FreeCursor(s_Current);
    s_Current = cursor;
    return true;
}

void ShowCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool IsCursorShown()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

void NotePointerInWindow(uint32_t windowId, int32_t x, int32_t y)
{
    g_Pointer = {windowId, x, y};
}

void NotePointerLeftWindow(uint32_t windowId)
{
    if (g_Pointer.windowId == windowId)
        g_Pointer = {};
}

void GetGlobalMousePosition(int32_t& x, int32_t& y)
{
    if (const CWindow* window = g_Pointer.windowId != 0 ? CWindow::FromId(g_Pointer.windowId) : nullptr)
    {
        window->GetPosition(x, y);
        x += g_Pointer.x;
        y += g_Pointer.y;
        return;
    }
    int px = 0;
    int py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    x = px;
    y = py;
}

void WarpMouseGlobal(int32_t x, int32_t y)
{
    if (SDL_WarpMouseGlobal(x, y) != 0)
    {
        LogOnce("cursor.warp", 1, "moving the pointer is not supported here: %s", SDL_GetError());
        return;
    }
    // The move's own motion event comes later; until then the pointer is already where it was sent.
    if (const CWindow* window = g_Pointer.windowId != 0 ? CWindow::FromId(g_Pointer.windowId) : nullptr)
    {
        int32_t wx = 0;
        int32_t wy = 0;
        window->GetPosition(wx, wy);
        g_Pointer.x = x - wx;
        g_Pointer.y = y - wy;
    }
}

void SetMouseCapture(bool capture)
{
    if (SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE) != 0)
        LogOnce("cursor.capture", 1, "mouse capture is not supported here: %s", SDL_GetError());
}

bool SetWindowMouseRect(CWindow& window, const Rect* clientRect)
{
    SDL_Rect r{};
    if (clientRect)
        r = {clientRect->x, clientRect->y, clientRect->width, clientRect->height};
    if (SDL_SetWindowMouseRect(window.GetSdlWindow(), clientRect ? &r : nullptr) != 0)
    {
        LogOnce("cursor.clip", 1, "confining the pointer is not supported here: %s", SDL_GetError());
        return false;
    }
    return true;
}

bool HasClipboardText()
{
    return SDL_HasClipboardText() == SDL_TRUE;
}

bool GetClipboardTextUtf8(std::string& text)
{
    text.clear();
    char* value = SDL_GetClipboardText();
    if (!value)
        return false;
    text = value;
    SDL_free(value);
    return true;
}

bool SetClipboardTextUtf8(const std::string& text)
{
    if (SDL_SetClipboardText(text.c_str()) != 0)
    {
        Log(2, "setting the clipboard failed: %s", SDL_GetError());
        return false;
    }
    return true;
}
} // namespace lk::plat
