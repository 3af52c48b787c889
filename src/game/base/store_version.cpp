#include "game/base/store_version.h"

#include <atomic>
#include <iterator>

#include "core/system/game_description.h"

namespace game
{
namespace
{
constexpr int32_t kUnknown = -1;

std::atomic<int32_t>& StoreVersion()
{
    static std::atomic<int32_t> version{kUnknown};
    return version;
}
} // namespace

int32_t GetStoreVersion()
{
    std::atomic<int32_t>& version = StoreVersion();
    if (const int32_t known = version.load(); known != kUnknown)
        return known;
    int32_t found = 0;
    const lk::core::CSettingsGroup* settings =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("settings"), false);
    for (int32_t number = 0; settings && number < static_cast<int32_t>(std::size(kStoreVersions)); ++number)
    {
        if (settings->GetValue(lk::core::SettingsName(kStoreVersions[number])) == "true")
        {
            found = number;
            break;
        }
    }
    version.store(found);
    return found;
}

void ResetStoreVersion()
{
    StoreVersion().store(kUnknown);
}
} // namespace game
