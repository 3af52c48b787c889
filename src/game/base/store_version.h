#pragma once
// The store the build is for, from the store flags of the application description's "settings".
#include <cstdint>

namespace lk::core
{
class CSettingsGroup;
}

namespace game
{
// Read once: the number of the first store flag ("gplay_version" 1 ... "win_version" 9) whose value is exactly
// "true", 0 when none is.
int32_t GetStoreVersion();
// The same from a settings group.
int32_t ReadStoreVersion(const lk::core::CSettingsGroup& settings);
} // namespace game
