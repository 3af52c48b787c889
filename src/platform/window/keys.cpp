/*
 * Translates SDL keys to Windows virtual-key codes and tells whether such a key is down. The
 * translation goes by the keycode, which follows the keyboard layout, and falls back on the
 * scancode, the key's physical place, when the keycode is unknown. The key-down query translates
 * each held scancode the same way, except for the modifier and lock keys, which it reads from
 * SDL's modifier state. While a message is handled, the modifiers stored for it replace the live
 * ones.
 */
#include "platform/window/keys.h"

#include <SDL2/SDL.h>

namespace lk::plat
{
namespace
{
struct KeyEntry
{
    SDL_Keycode key;
    uint8_t vk;
};

// Left and right modifiers share one code, as do the main and keypad Enter keys. Letters, digits
// and function keys are missing because they are matched by range before this table is searched.
constexpr KeyEntry kKeyTable[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HELP, VK_HELP},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_0, VK_NUMPAD0 + 0},
    {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},
    {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},
    {SDLK_KP_7, VK_NUMPAD0 + 7},
    {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD0 + 9},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_COMMA, VK_SEPARATOR},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DECIMAL, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_PLUS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
    {SDLK_LESS, VK_OEM_102},
};
} // namespace

uint8_t SdlKeyToVirtualKey(int32_t sdlKeycode, int32_t sdlScancode)
{
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z)
        return static_cast<uint8_t>('A' + (sdlKeycode - SDLK_a));
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9)
        return static_cast<uint8_t>('0' + (sdlKeycode - SDLK_0));
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12)
        return static_cast<uint8_t>(VK_F1 + (sdlKeycode - SDLK_F1));
    // SDL numbers F13 to F24 apart from F1 to F12, so they need their own range; SDLK_F13 gives
    // VK_F12 + 1.
    if (sdlKeycode >= SDLK_F13 && sdlKeycode <= SDLK_F24)
        return static_cast<uint8_t>(VK_F12 + 1 + (sdlKeycode - SDLK_F13));
    for (const KeyEntry& e : kKeyTable)
    {
        if (e.key == sdlKeycode)
            return e.vk;
    }
    // A layout without Latin letters gives keycodes that match nothing above; the physical place
    // then decides, so shortcuts keep working there. This must come last: on a French layout the
    // key in the Q place has the keycode SDLK_a and has to give 'A'.
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z)
        return static_cast<uint8_t>('A' + (sdlScancode - SDL_SCANCODE_A));
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9)
        return static_cast<uint8_t>('1' + (sdlScancode - SDL_SCANCODE_1));
    // Scancodes run from 1 to 9 and then 0, so 0 can't be part of the range above.
    if (sdlScancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

namespace
{
// Only the main thread handles messages.
int32_t g_HandledMessageKeyMods = -1;
} // namespace

// Zero means that no modifier was held; only a negative value brings back the live state, so -1
// has to be set again once the message is done.
void SetHandledMessageKeyMods(int32_t mods)
{
    g_HandledMessageKeyMods = mods;
}

bool IsVirtualKeyDown(uint8_t vk)
{
    const SDL_Keymod live = SDL_GetModState();
    // The lock keys' state is the keyboard's own, not the message's.
    const int32_t held = KMOD_SHIFT | KMOD_CTRL | KMOD_ALT;
    // If Shift was down when the message was made and has been released since, the message's bit
    // still reports it as down, while Caps Lock comes from the live state.
    const SDL_Keymod mod =
        g_HandledMessageKeyMods < 0 ? live : static_cast<SDL_Keymod>((live & ~held) | (g_HandledMessageKeyMods & held));
    switch (vk)
    {
    case VK_SHIFT:
        return (mod & KMOD_SHIFT) != 0;
    case VK_CONTROL:
        return (mod & KMOD_CTRL) != 0;
    case VK_MENU:
        return (mod & KMOD_ALT) != 0;
    case VK_CAPITAL:
        return (mod & KMOD_CAPS) != 0;
    case VK_NUMLOCK:
        return (mod & KMOD_NUM) != 0;
    default:
        break;
    }
    // Other keys are read as they are now, not as of the message. Going through scancodes lets any
    // physical key with that code count, such as either Enter key for VK_RETURN.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int sc = 0; sc < count; ++sc)
    {
        if (state[sc] && SdlKeyToVirtualKey(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)), sc) == vk)
            return true;
    }
    return false;
}
} // namespace lk::plat
