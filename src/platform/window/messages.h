#pragma once
// Window message records as the engine's message handlers read them: the codes, flags and the packing of
// wParam and lParam carry the Windows values, so handlers written against those values apply unchanged.
#include <cstdint>

namespace lk::plat
{
class CWindow;
using WindowHandle = CWindow*;

struct WindowMessage
{
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    intptr_t result = 0;
    // Milliseconds since the video layer started (the event's time stamp).
    uint32_t time = 0;
    // The modifier keys held when the message was made (SDL's KMOD_* bits), so that a key read while the message is
    // handled answers as of its own moment; -1 for messages made elsewhere (posted ones).
    int32_t keyMods = -1;
};

// Message codes.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_ENDSESSION = 0x0016;
inline constexpr uint32_t WM_SETTINGCHANGE = 0x001A;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_DEADCHAR = 0x0103;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_WTSSESSION_CHANGE = 0x02B1;
inline constexpr uint32_t WM_DWMNCRENDERINGCHANGED = 0x031F;
inline constexpr uint32_t WM_DWMSENDICONICTHUMBNAIL = 0x0323;
// First code a program may use for its own messages.
inline constexpr uint32_t WM_USER = 0x0400;
// First code of the range handed out for registered (named) messages.
inline constexpr uint32_t WM_REGISTERED_FIRST = 0xC000;

// WM_SIZE wParam.
inline constexpr uintptr_t SIZE_RESTORED = 0;
inline constexpr uintptr_t SIZE_MINIMIZED = 1;
inline constexpr uintptr_t SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND wParam.
inline constexpr uintptr_t SC_KEYMENU = 0xF100;
inline constexpr uintptr_t SC_RESTORE = 0xF120;

// WM_WTSSESSION_CHANGE wParam.
inline constexpr uintptr_t WTS_SESSION_LOCK = 0x7;
inline constexpr uintptr_t WTS_SESSION_UNLOCK = 0x8;

// WM_SETCURSOR hit-test code (low word of lParam).
inline constexpr uint16_t HTCLIENT = 1;

// Button and modifier bits of mouse messages' wParam.
inline constexpr uintptr_t MK_LBUTTON = 0x0001;
inline constexpr uintptr_t MK_RBUTTON = 0x0002;
inline constexpr uintptr_t MK_SHIFT = 0x0004;
inline constexpr uintptr_t MK_CONTROL = 0x0008;
inline constexpr uintptr_t MK_MBUTTON = 0x0010;
inline constexpr uintptr_t MK_XBUTTON1 = 0x0020;
inline constexpr uintptr_t MK_XBUTTON2 = 0x0040;

inline constexpr int32_t WHEEL_DELTA = 120;

// Low word x, high word y, each a 16-bit two's-complement value.
inline constexpr intptr_t MakeLParam(int32_t low, int32_t high)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
inline constexpr uint16_t LoWord(uintptr_t value)
{
    return static_cast<uint16_t>(value & 0xFFFF);
}
inline constexpr uint16_t HiWord(uintptr_t value)
{
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}
// Signed coordinates of a packed point.
inline constexpr int32_t GetXLParam(intptr_t lParam)
{
    return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)));
}
inline constexpr int32_t GetYLParam(intptr_t lParam)
{
    return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)));
}
} // namespace lk::plat
