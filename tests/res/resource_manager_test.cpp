// The resource manager's package registry and factory map, packages' load counting and the strings factory's
// expansion of string references.
#include <gtest/gtest.h>

#include "res/package.h"
#include "res/resource_factory.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

namespace
{
struct ResourceFixture : ::testing::Test
{
    void SetUp() override { lk::res::CResourceManager::CreateInstance(); }
    void TearDown() override
    {
        lk::res::CStringsFactory::DestroyInstance();
        lk::res::CResourceManager::DestroyInstance();
    }
};

class CTableSource : public lk::res::IExtStringsSource
{
public:
    const char16_t* GetString(int32_t id) override
    {
        switch (id)
        {
        case 12:
            return u"twelve";
        case 7:
            return u"$1"; // inserted texts are not scanned again
        default:
            return nullptr;
        }
    }
};

// A factory serving a type name in three versions, as the fonts factory does.
class CVersionedFactory : public lk::res::CEmptyResourceFactory
{
public:
    CVersionedFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Font", "Font.2", "Font.3"}) {}
};
} // namespace

TEST_F(ResourceFixture, StringReferencesExpand)
{
    lk::res::CStringsFactory::CreateInstance();
    lk::res::CStringsFactory* strings = lk::res::CStringsFactory::GetInstance();
    strings->SetExtStringsSource(std::make_shared<CTableSource>());
    const struct
    {
        const char* text;
        std::u16string expected;
    } cases[] = {
        {"plain", u"plain"}, {"$12", u"twelve"},    {"a$12b", u"atwelveb"},
        {"$$12", u"$12"},    {"cost $", u"cost $"}, {"$x", u"$x"},
        {"$0", u"$"},        {"$7", u"$1"},         {"$99", u"! string 99 is not found !"},
        {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strings->ExpandStringReferences(c.text), c.expected) << c.text;
    EXPECT_EQ(strings->ExpandStringReferences(static_cast<const char*>(nullptr)), u"");
}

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
