// The store flags of the description's "settings": the lowest-numbered flag that reads exactly "true" wins.
#include <gtest/gtest.h>

#include <string>

#include "core/settings/settings.h"
#include "game/base/store_version.h"

namespace
{
TEST(StoreVersionTest, TheFirstFlagThatIsExactlyTrueNamesTheStore)
{
    // "True" and "1" do not count as set, which leaves 0, the result without flags. "default"
    // gives 0 as well, and it wins over a "win_version" that is true.
    const struct
    {
        const char* attributes;
        int32_t version;
    } cases[] = {{"", 0},
                 {R"(gplay_version="true")", 1},
                 {R"(win_version="true" mac_version="true")", 7},
                 {R"(kindle_version="True" nook_version="1")", 0},
                 {R"(default="true" win_version="true")", 0}};
    for (const auto& c : cases)
    {
        // A new settings object for each case keeps the attributes of the one before out of the
        // result.
        lk::core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlString(
            (std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><settings ") + c.attributes + "/>").c_str()));
        EXPECT_EQ(game::ReadStoreVersion(settings.GetFirstGroup()), c.version) << c.attributes;
    }
}
} // namespace
