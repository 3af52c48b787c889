#pragma once
// Mouse cursor, pointer position and clipboard of the desktop session.
#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace lk::plat
{
enum class SystemCursor : uint8_t
{
    Arrow,
    IBeam,
    Wait,
    Crosshair,
    WaitArrow,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Hand,
};

// Shows the system cursor of that shape over the program's windows.
void SetSystemCursor(SystemCursor cursor);
void ShowCursor(bool show);
// Shows a cursor made from 0xAARRGGBB pixels (rows top to bottom) with its hot spot; false when the system
// cannot make it.
[[nodiscard]] bool SetColorCursor(const uint32_t* argb, int32_t width, int32_t height, int32_t hotX, int32_t hotY);
bool IsCursorShown();

// Pointer position in screen coordinates: over one of our windows, that window's position plus the client point
// its last mouse event gave; elsewhere the desktop's answer.
void GetGlobalMousePosition(int32_t& x, int32_t& y);
// The event pump's record of the pointer: a mouse event's client point in its window, and the pointer leaving it.
void NotePointerInWindow(uint32_t windowId, int32_t x, int32_t y);
void NotePointerLeftWindow(uint32_t windowId);
void WarpMouseGlobal(int32_t x, int32_t y);
// Keeps delivering mouse input to the program while a button is held outside its window.
void SetMouseCapture(bool capture);
// Confines the pointer to a rectangle of the window's client area; null frees it.
[[nodiscard]] bool SetWindowMouseRect(CWindow& window, const Rect* clientRect);

bool HasClipboardText();
// UTF-8 text of the clipboard; false when it has no text or can't be read.
bool GetClipboardTextUtf8(std::string& text);
[[nodiscard]] bool SetClipboardTextUtf8(const std::string& text);
} // namespace lk::plat
