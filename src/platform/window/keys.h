#pragma once
// Windows virtual-key codes of the keys the engine reads, and the translation of SDL keys into them.
#include <cstdint>

namespace lk::plat
{
inline constexpr uint8_t VK_BACK = 0x08;
inline constexpr uint8_t VK_TAB = 0x09;
inline constexpr uint8_t VK_CLEAR = 0x0C;
inline constexpr uint8_t VK_RETURN = 0x0D;
inline constexpr uint8_t VK_SHIFT = 0x10;
inline constexpr uint8_t VK_CONTROL = 0x11;
inline constexpr uint8_t VK_MENU = 0x12;
inline constexpr uint8_t VK_PAUSE = 0x13;
inline constexpr uint8_t VK_CAPITAL = 0x14;
inline constexpr uint8_t VK_ESCAPE = 0x1B;
inline constexpr uint8_t VK_SPACE = 0x20;
inline constexpr uint8_t VK_PRIOR = 0x21;
inline constexpr uint8_t VK_NEXT = 0x22;
inline constexpr uint8_t VK_END = 0x23;
inline constexpr uint8_t VK_HOME = 0x24;
inline constexpr uint8_t VK_LEFT = 0x25;
inline constexpr uint8_t VK_UP = 0x26;
inline constexpr uint8_t VK_RIGHT = 0x27;
inline constexpr uint8_t VK_DOWN = 0x28;
inline constexpr uint8_t VK_SNAPSHOT = 0x2C;
inline constexpr uint8_t VK_INSERT = 0x2D;
inline constexpr uint8_t VK_DELETE = 0x2E;
inline constexpr uint8_t VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
inline constexpr uint8_t VK_LWIN = 0x5B;
inline constexpr uint8_t VK_RWIN = 0x5C;
inline constexpr uint8_t VK_APPS = 0x5D;
inline constexpr uint8_t VK_NUMPAD0 = 0x60;
inline constexpr uint8_t VK_MULTIPLY = 0x6A;
inline constexpr uint8_t VK_ADD = 0x6B;
inline constexpr uint8_t VK_SEPARATOR = 0x6C;
inline constexpr uint8_t VK_SUBTRACT = 0x6D;
inline constexpr uint8_t VK_DECIMAL = 0x6E;
inline constexpr uint8_t VK_DIVIDE = 0x6F;
inline constexpr uint8_t VK_F1 = 0x70;
inline constexpr uint8_t VK_F12 = 0x7B;
inline constexpr uint8_t VK_F24 = 0x87;
inline constexpr uint8_t VK_NUMLOCK = 0x90;
inline constexpr uint8_t VK_SCROLL = 0x91;
inline constexpr uint8_t VK_OEM_1 = 0xBA;      // ';:'
inline constexpr uint8_t VK_OEM_PLUS = 0xBB;   // '=+'
inline constexpr uint8_t VK_OEM_COMMA = 0xBC;  // ',<'
inline constexpr uint8_t VK_OEM_MINUS = 0xBD;  // '-_'
inline constexpr uint8_t VK_OEM_PERIOD = 0xBE; // '.>'
inline constexpr uint8_t VK_OEM_2 = 0xBF;      // '/?'
inline constexpr uint8_t VK_OEM_3 = 0xC0;      // '`~'
inline constexpr uint8_t VK_OEM_4 = 0xDB;      // '[{'
inline constexpr uint8_t VK_OEM_5 = 0xDC;      // '\|'
inline constexpr uint8_t VK_OEM_6 = 0xDD;      // ']}'
inline constexpr uint8_t VK_OEM_7 = 0xDE;      // quote
inline constexpr uint8_t VK_OEM_102 = 0xE2;    // the extra key of 102-key boards

// SDL key code (layout-dependent) and scan code (position) to the virtual-key code; 0 when the key has none.
// Letters and digits of layouts without Latin letters fall back to the key's position, as on Windows.
uint8_t SdlKeyToVirtualKey(int32_t sdlKeycode, int32_t sdlScancode);

// Whether the virtual key is held now (VK_SHIFT, VK_CONTROL, VK_MENU and the lock keys; other keys from the
// live keyboard state). While a message is handled, the modifiers answer as of that message (see
// SetHandledMessageKeyMods): the keyboard has moved on by then when several events came in one frame.
bool IsVirtualKeyDown(uint8_t vk);
// The modifiers of the message being handled (its keyMods); -1 when none is, and the live state answers.
void SetHandledMessageKeyMods(int32_t mods);
} // namespace lk::plat
