#pragma once
// Which store's build the game is: the number of the first store flag, in the order of kStoreVersions, whose value
// in the description's "settings" group is "true" exactly; 0 when none is.
#include <cstdint>

namespace game
{
inline constexpr const char* kStoreVersions[] = {
    "default",          "gplay_version",    "kindle_version", "nook_version",     "partners_version",
    "iosstore_version", "macstore_version", "mac_version",    "winstore_version", "win_version",
};
inline constexpr int32_t kMacVersion = 7;
inline constexpr int32_t kWinVersion = 9;

// Worked out at the first call.
int32_t GetStoreVersion();
// The next call works it out again (tests that change the description).
void ResetStoreVersion();
} // namespace game
