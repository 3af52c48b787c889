/*
 * Maps a Windows virtual-key code to the engine's key code in three steps: digits and capital
 * letters pass unchanged, function keys go by offset, and the rest go through a switch. It keeps
 * no state, and a result of 0 means the key has no engine code.
 */
#include "core/misc/virtual_keys.h"

#include "platform/window/keys.h"

namespace lk::core
{

int32_t TranslateVirtualKey(uint32_t virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<int32_t>(virtualKey);
    // Both sides number F1 to F12 in sequence, so an offset is enough: F12 lies 11 past F1 and
    // gives 10015 + 11 = 10026, just below kKeySlash.
    if (virtualKey >= plat::VK_F1 && virtualKey <= plat::VK_F12)
        return kKeyF1 + static_cast<int32_t>(virtualKey - plat::VK_F1);
    switch (virtualKey)
    {
    case plat::VK_LEFT:
        return kKeyLeft;
    case plat::VK_RIGHT:
        return kKeyRight;
    case plat::VK_UP:
        return kKeyUp;
    case plat::VK_DOWN:
        return kKeyDown;
    case plat::VK_HOME:
        return kKeyHome;
    case plat::VK_END:
        return kKeyEnd;
    case plat::VK_PRIOR:
        return kKeyPageUp;
    case plat::VK_NEXT:
        return kKeyPageDown;
    case plat::VK_INSERT:
        return kKeyInsert;
    case plat::VK_DELETE:
        return kKeyDelete;
    case plat::VK_SPACE:
        return kKeySpace;
    case plat::VK_BACK:
        return kKeyBackspace;
    case plat::VK_RETURN:
        return kKeyReturn;
    case plat::VK_TAB:
        return kKeyTab;
    case plat::VK_ESCAPE:
        return kKeyEscape;
    case plat::VK_OEM_2:
        return kKeySlash;
    case plat::VK_OEM_MINUS:
        return kKeyMinus;
    case plat::VK_OEM_PLUS:
        return kKeyPlus;
    default:
        return 0;
    }
}

} // namespace lk::core
