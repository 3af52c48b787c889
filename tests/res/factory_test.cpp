// The factory base: registration by type name, live-mode lookups and loading one asset, and the files factory.
#include <gtest/gtest.h>

#include "res/common_asset_desc.h"
#include "res/files_factory.h"
#include "res_fixture.h"

namespace
{
using lk::res::CFilesFactory;
using lk::test::Xml;

// Counts the manager's calls.
class CCountingFactory : public lk::res::CEmptyResourceFactory
{
public:
    using CEmptyResourceFactory::CEmptyResourceFactory;
    void Update() override { ++m_Updates; }
    void ReleaseAllResources() override { ++m_Releases; }
    int m_Updates = 0;
    int m_Releases = 0;
};

class FactoryTest : public lk::test::ResTest
{
protected:
    // A live collection "main" with the file asset "notes", an image "pic" and an asset whose XML names
    // another id.
    void StartLive()
    {
        Write("assets/main.col/collection.xml",
              Xml(R"(<collection id="main"><res id="notes"/><res id="pic"/><res id="alias"/></collection>)"));
        Write("assets/main.col/notes.xml", Xml(R"(<File id="notes"><profile id="en" file1="notes.txt"/></File>)"));
        Write("assets/main.col/notes.txt", "hello");
        Write("assets/main.col/pic.xml", Xml(R"(<Image id="pic"><profile id="en" file="pic.png"/></Image>)"));
        Write("assets/main.col/pic.png", "PNG");
        Write("assets/main.col/alias.xml", Xml(R"(<File id="renamed"><profile id="en" file="notes.txt"/></File>)"));
        StartManager("en");
    }
    void TearDown() override
    {
        CFilesFactory::DestroyInstance();
        ResTest::TearDown();
    }
};
} // namespace

TEST_F(FactoryTest, RegistrationByTypeName)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    // A name with stale characters behind its end is the same key as the clean name.
    lk::String<char, 88> dirty("Thingamajig");
    dirty.Resize(5);
    CCountingFactory first(dirty);
    EXPECT_EQ(manager->FindFactory("Thing"), &first);
    {
        CCountingFactory second(lk::String<char, 88>("Thing"));
        EXPECT_EQ(manager->FindFactory("Thing"), &second);
    }
    EXPECT_EQ(manager->FindFactory("Thing"), nullptr);

    CCountingFactory five(std::vector<lk::String<char, 88>>{"A", "B", "C", "D", "E"});
    manager->Update();
    EXPECT_EQ(manager->ReleaseAllResources(), lk::res::kOk);
    EXPECT_EQ(five.m_Updates, 5);
    EXPECT_EQ(five.m_Releases, 5);
}

TEST_F(FactoryTest, LiveLookups)
{
    lk::String<char, 88> type, collection;
    EXPECT_EQ(lk::res::GetAssetType("notes", type), lk::res::kNotAvailable); // no manager
    lk::res::CResourceManager::CreateInstance();
    ASSERT_EQ(lk::res::CResourceManager::GetInstance()->InitForProfile("en", false), lk::res::kOk);
    EXPECT_EQ(lk::res::GetAssetType("notes", type), lk::res::kNotAvailable);
    EXPECT_EQ(LogText().find("Can not find asset"), std::string::npos);
    lk::res::CResourceManager::DestroyInstance();

    StartLive();
    EXPECT_EQ(lk::res::GetAssetType("", type), lk::res::kEmptyId);
    ASSERT_EQ(lk::res::GetAssetType("pic", type), lk::res::kOk);
    EXPECT_EQ(type.ToStdString(), "Image");
    ASSERT_EQ(lk::res::GetAssetCollection("pic", collection), lk::res::kOk);
    EXPECT_EQ(collection.ToStdString(), "main");
    EXPECT_EQ(lk::res::GetAssetCollection("nope", collection), lk::res::kInvalidAsset);
    EXPECT_NE(LogText().find("[res][2]: Can not find asset 'nope'"), std::string::npos);

    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    EXPECT_EQ(manager->LoadAsset("pic"), lk::res::kInvalidAsset); // no factory serves "Image"
    EXPECT_NE(LogText().find("Error loading asset 'pic', unknown type 'Image'"), std::string::npos);
    EXPECT_EQ(manager->LoadAsset(""), lk::res::kEmptyId);
}

TEST_F(FactoryTest, FilesFactory)
{
    StartLive();
    CFilesFactory* files = CFilesFactory::GetInstance();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->CreateAssetDesc("x", "en", "Image"), nullptr);

    // Loaded on demand, then held.
    lk::res::FileAsset file;
    EXPECT_FALSE(files->IsLoaded("notes"));
    ASSERT_EQ(files->GetFile("notes", file), lk::res::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data.data), file.data.size), "hello");
    EXPECT_EQ(file.fileName.ToStdString(), "notes.txt");
    EXPECT_TRUE(files->IsLoaded("notes"));
    EXPECT_NE(LogText().find("<res id=\"notes\" collection =\"main\" />"), std::string::npos);
    EXPECT_EQ(files->GetFile("unknown", file), lk::res::kInvalidAsset);

    // Reloading an asset that is held releases it first; one that is not held is simply loaded.
    ASSERT_EQ(lk::res::ReloadAsset("notes"), lk::res::kOk);
    EXPECT_TRUE(files->IsLoaded("notes"));
    EXPECT_EQ(files->ReleaseResource("notes"), lk::res::kOk);
    EXPECT_EQ(files->ReleaseResource("notes"), lk::res::kInvalidAsset);
    ASSERT_EQ(lk::res::ReloadAsset("notes"), lk::res::kOk);
    EXPECT_TRUE(files->IsLoaded("notes"));

    // A second description of a held asset, and a description of another type, are refused and disposed of.
    auto* again = new lk::res::CCommonAssetDesc("File", "notes", "en");
    EXPECT_EQ(files->OnNewResource(again, std::make_unique<lk::res::AssetData>()), lk::res::kAlreadyPresent);
    auto* image = new lk::res::CCommonAssetDesc("Image", "pic", "en");
    EXPECT_EQ(files->OnNewResource(image, std::make_unique<lk::res::AssetData>()), lk::res::kInvalidAsset);
    EXPECT_NE(LogText().find("[res][3]: CFilesFactory::OnNewResource called with invalid asset: pic"),
              std::string::npos);
    EXPECT_EQ(files->OnNewResource(nullptr, std::make_unique<lk::res::AssetData>()), lk::res::kNullArgument);

    // The XML's own id differs from the one asked for: logged, and the resource takes the XML's id.
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    EXPECT_EQ(manager->LoadAsset("alias"), lk::res::kOk);
    EXPECT_NE(LogText().find("Asset name mismatch: wanted - \"alias\", got - \"renamed\""), std::string::npos);
    EXPECT_TRUE(files->IsLoaded("renamed"));
    EXPECT_EQ(manager->ReleaseAllResources(), lk::res::kOk);
    EXPECT_FALSE(files->IsLoaded("notes"));
}
