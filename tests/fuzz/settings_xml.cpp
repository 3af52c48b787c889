// libFuzzer target: any bytes read as the player's "settings.xml". Nothing breaks; a file that parses chooses one of
// the manager's profiles; and what a save writes of the settings reads back to the same settings, written the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/quiet_fuzz_target.h"
#include "game/profile/profile_manager.h"

namespace
{
// Two profiles in memory, with the uids of a fixed seed (the seeds name them); without a folder no file is touched.
game::CProfileManager& Manager()
{
    static game::CProfileManager* manager = [] {
        auto* made = new game::CProfileManager(std::u16string());
        std::srand(1);
        made->CreateProfile(u"Ann");
        made->CreateProfile(u"Bob");
        return made;
    }();
    return *manager;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    game::CProfileManager& manager = Manager();
    manager.SelectProfile(nullptr);
    if (!manager.ReadSettings(data, size))
        return 0;
    // A file that parses always chooses one of the profiles.
    const game::CProfileManager::ProfilePtr current = manager.GetCurrentProfile();
    const std::vector<game::CProfileManager::ProfilePtr> profiles = manager.GetProfiles();
    lk::test::FuzzCheck(current == profiles[0] || current == profiles[1]);
    const std::string first = manager.MakeSettingsText();
    lk::test::FuzzCheck(manager.ReadSettings(first.data(), first.size()));
    const std::string second = manager.MakeSettingsText();
    lk::test::FuzzCheck(manager.ReadSettings(second.data(), second.size()));
    lk::test::FuzzCheck(manager.MakeSettingsText() == second);
    return 0;
}
