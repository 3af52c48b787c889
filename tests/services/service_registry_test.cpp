// The platform services as the game reaches them: none until the adapters register, made once from "game.xml" after,
// and a cloud-save service that reports at once that it left no copies.
#include <gtest/gtest.h>

#include "game/base/service_registry.h"
#include "services/registration.h"
#include "services/service_registry.h"

TEST(ServiceRegistryTest, TheAdaptersRegistryIsMadeOnceAndItsCloudSavesLeaveNothing)
{
    EXPECT_EQ(game::GetTools(), nullptr) << "nothing is registered yet";
    services::RegisterServices();
    game::IServiceRegistry* tools = game::GetTools();
    ASSERT_NE(tools, nullptr);
    EXPECT_NE(dynamic_cast<services::CServiceRegistry*>(tools), nullptr);
    EXPECT_EQ(game::GetTools(), tools) << "made once";
    int reports = 0;
    bool copies = true;
    tools->GetCloudSaves().RequestCopies("a1b2c3d4", [&](bool left) {
        ++reports;
        copies = left;
    });
    EXPECT_EQ(reports, 1) << "at once";
    EXPECT_FALSE(copies);
    services::UnregisterServices();
    EXPECT_EQ(game::GetTools(), nullptr);
}
