#pragma once
// Windows virtual-key codes (which the platform layer produces) to the engine's key codes.
#include <cstdint>

namespace lk::core
{

// Engine key codes of the keys that are not digits or capital letters.
enum EngineKey : int32_t
{
    kKeyLeft = 10000,
    kKeyRight = 10001,
    kKeyUp = 10002,
    kKeyDown = 10003,
    kKeyHome = 10004,
    kKeyEnd = 10005,
    kKeyPageUp = 10006,
    kKeyPageDown = 10007,
    kKeyInsert = 10008,
    kKeyDelete = 10009,
    kKeySpace = 10010,
    kKeyBackspace = 10011,
    kKeyReturn = 10012,
    kKeyTab = 10013,
    kKeyEscape = 10014,
    kKeyF1 = 10015, // F1 to F12 follow on
    kKeySlash = 10027,
    kKeyMinus = 10029,
    kKeyPlus = 10030,
    // The back key of devices that have one; no key of this platform sends it.
    kKeyBack = 10031,
};

// Digits and capital letters keep their codes; every key the engine does not know gives 0.
int32_t TranslateVirtualKey(uint32_t virtualKey);

} // namespace lk::core
