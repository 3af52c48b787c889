// The sample game's resource data: its profiles, its collection and "main_package" read as the engine reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/fs/file_manager.h"
#include "res/collection.h"
#include "res/xml_package.h"
#include "res_fixture.h"

namespace
{
class SampleDataTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        lk::test::ResTest::SetUp();
        std::filesystem::current_path(LK_SOURCE_DIR "/data/sample");
    }
};
} // namespace

TEST_F(SampleDataTest, MainPackageLoadsFromTheFirstCollection)
{
    StartManager("__default_profile");
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    EXPECT_EQ(manager->GetProfile().ToStdString(), "en");

    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    lk::fs::FileData text;
    ASSERT_TRUE(files->MapFile(lk::fs::CPath(u"assets/main.col/collection.xml"), text));
    lk::res::CCollection collection(lk::fs::CPath(u"assets/main.col"));
    ASSERT_EQ(collection.LoadIndex(&text), lk::res::kOk);
    files->UnmapFile(text);
    EXPECT_EQ(collection.GetId().ToStdString(), "main");

    ASSERT_TRUE(files->MapFile(lk::fs::CPath(u"packages/main_package.xml"), text));
    const lk::res::CXmlPackage package("package", &text);
    files->UnmapFile(text);
    EXPECT_EQ(package.m_Name.ToStdString(), "main_package");
    ASSERT_EQ(package.m_Entries.size(), 2u);

    const std::pair<const char*, const char*> expected[] = {{"logo", "Image"}, {"ui_strings", "Strings"}};
    for (size_t i = 0; i < 2; ++i)
    {
        const lk::res::IAssetPackageEntry& entry = *package.m_Entries[i];
        SCOPED_TRACE(entry.GetId()->c_str());
        EXPECT_EQ(entry.GetId()->ToStdString(), expected[i].first);
        EXPECT_TRUE(entry.GetCollection()->Equals(collection.GetId()));
        lk::String<char, 88> type, profile;
        ASSERT_EQ(collection.GetAssetInfo(*entry.GetId(), type, profile), lk::res::kOk);
        EXPECT_EQ(type.ToStdString(), expected[i].second);
        EXPECT_EQ(profile.ToStdString(), "en");

        lk::test::CTestAssetDesc desc(type, *entry.GetId(), profile);
        std::unique_ptr<lk::res::AssetData> data;
        ASSERT_EQ(collection.LoadAsset(*entry.GetId(), data, &desc), lk::res::kOk);
        ASSERT_EQ(data->count, 1u);
        EXPECT_GT(data->files[0].size, 0u);
        files->UnmapFile(data->files[0]);
    }
}
