#include "core/misc/virtual_keys.h"

namespace lk::core
{

int32_t TranslateVirtualKey(uint32_t virtualKey)
{
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<int32_t>(virtualKey);
    if (virtualKey >= 112 && virtualKey <= 123)
        return kKeyF1 + static_cast<int32_t>(virtualKey - 112);
    switch (virtualKey)
    {
    case 37:
        return kKeyLeft;
    case 39:
        return kKeyRight;
    case 38:
        return kKeyUp;
    case 40:
        return kKeyDown;
    case 36:
        return kKeyHome;
    case 35:
        return kKeyEnd;
    case 33:
        return kKeyPageUp;
    case 34:
        return kKeyPageDown;
    case 45:
        return kKeyInsert;
    case 46:
        return kKeyDelete;
    case 32:
        return kKeySpace;
    case 8:
        return kKeyBackspace;
    case 13:
        return kKeyReturn;
    case 9:
        return kKeyTab;
    case 27:
        return kKeyEscape;
    case 191:
        return kKeySlash;
    case 189:
        return kKeyMinus;
    case 187:
        return kKeyPlus;
    default:
        return 0;
    }
}

} // namespace lk::core
