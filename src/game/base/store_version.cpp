/*
 * Turns the store flags into a number, the position of the flag in the list, so reordering the
 * list changes the results.
 */
#include "game/base/store_version.h"

#include <iterator>

#include "core/settings/settings.h"
#include "core/system/game_description.h"

namespace game
{
int32_t ReadStoreVersion(const lk::core::CSettingsGroup& settings)
{
    static constexpr const char* kFlags[] = {"default",          "gplay_version",    "kindle_version",   "nook_version",
                                             "partners_version", "iosstore_version", "macstore_version", "mac_version",
                                             "winstore_version", "win_version"};
    // The first match wins: with "gplay_version" and "win_version" both "true" the result is 1.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kFlags)); ++i)
    {
        if (settings.GetValue(lk::core::SettingsName(kFlags[i])) == "true")
            return i;
    }
    return 0;
}

int32_t GetStoreVersion()
{
    // The settings must be loaded before the first call; later changes go unseen.
    static const int32_t version =
        ReadStoreVersion(lk::core::GetGameDescription()->GetSettings().GetGroup(lk::core::SettingsName("settings")));
    return version;
}
} // namespace game
