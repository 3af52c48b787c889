// The resource manager's package registry and factory map, and packages' load counting.
#include <gtest/gtest.h>

#include "res/package.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"

namespace
{
struct ResourceFixture : ::testing::Test
{
    void SetUp() override { lk::res::CResourceManager::CreateInstance(); }
    void TearDown() override { lk::res::CResourceManager::DestroyInstance(); }
};

// A factory serving a type name in three versions, as the fonts factory does.
class CVersionedFactory : public lk::res::CEmptyResourceFactory
{
public:
    CVersionedFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Font", "Font.2", "Font.3"}) {}
};
} // namespace

TEST_F(ResourceFixture, LoadPackageNeedsListAndRegistration)
{
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    EXPECT_EQ(manager->LoadPackage("main_package", nullptr), lk::res::kNotAvailable);
    auto list = std::make_shared<lk::res::CPackagePrefetchCtx>();
    EXPECT_EQ(manager->LoadPackage("main_package", list), lk::res::kNotRegistered);
    EXPECT_TRUE(list->empty());
}

TEST_F(ResourceFixture, FactoryLeavesOnlyItsOwnRegistration)
{
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    auto older = std::make_unique<CVersionedFactory>();
    EXPECT_EQ(manager->FindFactory("Font.3"), older.get());
    // A newer factory for the same type name survives the old one's destruction.
    CVersionedFactory newer;
    older.reset();
    EXPECT_EQ(manager->FindFactory("Font"), &newer);
}

// A package that was never opened or attached has nothing to load or release.
TEST(Package, NeverOpenedPackageRefusesLoadAndRelease)
{
    lk::res::CPackage package("en", lk::fs::CPath());
    EXPECT_EQ(package.GetState(), lk::res::CPackage::State::NotOpened);
    EXPECT_EQ(package.Load(nullptr, true), lk::res::kNotAvailable);
    EXPECT_EQ(package.Load(&lk::res::CResourceManager::CreateResource, true), lk::res::kEmpty);
    EXPECT_EQ(package.Release(true, false), lk::res::kEmpty);
    EXPECT_EQ(package.GetState(), lk::res::CPackage::State::NotOpened);
}
