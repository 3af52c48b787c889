// The store version: the number of the first store flag, in the flags' order, that is "true" exactly.
#include <gtest/gtest.h>

#include <string>

#include "core/system/game_description.h"
#include "game/base/store_version.h"

namespace
{
int32_t VersionOf(const std::string& attributes)
{
    lk::core::DestroyGameDescription();
    const std::string xml = "<?xml version=\"1.0\"?><settings " + attributes + "/>";
    EXPECT_TRUE(lk::core::GetGameDescription()->LoadXmlBuffer(xml.data(), xml.size())) << attributes;
    game::ResetStoreVersion();
    return game::GetStoreVersion();
}
} // namespace

TEST(StoreVersionTest, TheFirstTrueFlagInTheirOrderGivesTheNumber)
{
    const struct
    {
        const char* m_Attributes;
        int32_t m_Version;
    } cases[] = {
        {"", 0},
        {R"(win_version="true")", game::kWinVersion},
        {R"(mac_version="true")", game::kMacVersion},
        // The lower number wins, whatever the order of the attributes.
        {R"(win_version="true" gplay_version="true")", 1},
        {R"(win_version="true" winstore_version="true")", 8},
        {R"(default="true" win_version="true")", 0},
        {R"(win_version="True" mac_version="1")", 0},
        {R"(nook_version="false" partners_version="true")", 4},
        {R"(iosstore_version="true")", 5},
        {R"(macstore_version="true")", 6},
    };
    for (const auto& each : cases)
        EXPECT_EQ(VersionOf(each.m_Attributes), each.m_Version) << each.m_Attributes;
    lk::core::DestroyGameDescription();
    game::ResetStoreVersion();
}

TEST(StoreVersionTest, ItIsWorkedOutOnceUntilReset)
{
    EXPECT_EQ(VersionOf(R"(win_version="true")"), game::kWinVersion);
    lk::core::DestroyGameDescription();
    const std::string other = R"(<?xml version="1.0"?><settings mac_version="true"/>)";
    ASSERT_TRUE(lk::core::GetGameDescription()->LoadXmlBuffer(other.data(), other.size()));
    EXPECT_EQ(game::GetStoreVersion(), game::kWinVersion) << "kept";
    game::ResetStoreVersion();
    EXPECT_EQ(game::GetStoreVersion(), game::kMacVersion);
    lk::core::DestroyGameDescription();
    game::ResetStoreVersion();
}
