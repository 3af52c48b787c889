// The sample game in packed mode: its "main_package" is written as a packed package from the sample's XML data
// (with the engine's own factories, as the package writer would), stored in a "game.pack", and the application
// started with live="false" finds it there, loads it before the first frame and drops it at shutdown.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fakes.h"
#include "core/fs/engine_folders_fixture.h"
#include "graphics/texture.h"
#include "res/collection.h"
#include "res/game_pack_manager.h"
#include "res/lkg_builder.h"
#include "res/lkp_builder.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace
{
namespace fs = std::filesystem;
using lk::res::CResourceManager;
using lk::test::CTestApplication;

// The packed form of a registered XML package: each asset's description record and files, read from its
// collection and prepared for packaging by its factory.
std::vector<uint8_t> PackXmlPackage(const lk::String<char, 88>& name)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    const int index = manager->FindPackage(name, false);
    EXPECT_GE(index, 0);
    if (index < 0)
        return {};
    const lk::res::CXmlPackage* xml = manager->GetPackages()[static_cast<size_t>(index)]->GetXmlPackage();
    lk::test::CLkgBuilder lkg(name.ToStdString());
    std::vector<lk::test::CLkgBuilder::Entry> entries;
    for (const auto& entry : xml->m_Entries)
    {
        SCOPED_TRACE(entry->GetId()->c_str());
        std::shared_ptr<lk::res::CCollection> collection = manager->FindCollection(*entry->GetCollection());
        lk::String<char, 88> type, profile;
        EXPECT_TRUE(collection && collection->GetAssetInfo(*entry->GetId(), type, profile) == lk::res::kOk);
        if (!collection)
            continue;
        std::unique_ptr<lk::res::CXmlAssetDesc> desc(manager->CreateAssetDesc(type, profile));
        std::unique_ptr<lk::res::AssetData> data;
        EXPECT_EQ(collection->LoadAsset(*entry->GetId(), data, desc.get()), lk::res::kOk);
        EXPECT_EQ(manager->PrepareAssetForPackaging(desc.get(), data.get(), 0), lk::res::kOk);
        desc->SetCollection(name);
        std::vector<uint8_t> record;
        desc->BeginImage();
        desc->GetBinaryImage(record);
        desc->EndImage();
        lk::test::CLkgBuilder::Entry words = {lkg.AddRecord(record), lk::test::CLkgBuilder::kNoFile,
                                              lk::test::CLkgBuilder::kNoFile};
        for (uint32_t i = 0; i < data->count; ++i)
            words[i + 1] =
                lkg.AddBlock(std::string(reinterpret_cast<const char*>(data->files[i].data), data->files[i].size));
        entries.push_back(words);
        EXPECT_EQ(CResourceManager::FreeAssetData(std::move(data), true), lk::res::kOk);
    }
    lkg.AddTable("", entries);
    return lkg.Build();
}

struct PackedSampleTest : lk::test::EngineFoldersTest
{
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        lk::fs::CGamePackManager::DestroyInstance();
        fs::copy(LK_SOURCE_DIR "/data/sample", m_Dir / "work", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        lk::fs::CGamePackManager::DestroyInstance();
        EngineFoldersTest::TearDown();
    }
};
} // namespace

TEST_F(PackedSampleTest, SampleRunsFromItsGamePack)
{
    std::vector<std::string> journal;
    std::vector<uint8_t> package;
    size_t assets = 0;
    // A picture cut from an atlas: its rectangle in the atlas and its size.
    const auto CutOut = [](const char* id) {
        const lk::graphics::CTexture* texture = lk::graphics::CTexture::Find(lk::String<char, 88>(id));
        const lk::graphics::ImageDescription* desc = texture ? texture->GetDescription() : nullptr;
        EXPECT_NE(desc, nullptr) << id;
        return desc ? std::vector<float>{desc->m_Region[0],
                                         desc->m_Region[1],
                                         desc->m_Region[2],
                                         desc->m_Region[3],
                                         static_cast<float>(desc->m_ImageWidth),
                                         static_cast<float>(desc->m_LogicalWidth)}
                    : std::vector<float>{};
    };
    std::vector<float> liveCutOut;
    {
        CTestApplication live(&journal);
        CResourceManager* manager = CResourceManager::GetInstance();
        ASSERT_TRUE(manager->IsLiveMode());
        const int index = manager->FindPackage("main_package", true);
        ASSERT_GE(index, 0);
        assets = manager->GetPackages()[static_cast<size_t>(index)]->GetXmlPackage()->m_Entries.size();
        package = PackXmlPackage("main_package");
        liveCutOut = CutOut("gem_gold");
    }
    ASSERT_FALSE(package.empty());
    const std::vector<uint8_t> pack = lk::test::CLkpBuilder().Add(u"packages/main_package.pkg", package).Build();
    lk::test::WriteWholeFile(m_Dir / "work/game.pack", std::string(pack.begin(), pack.end()));
    // Nothing of the live data remains: the pack alone must serve the game.
    fs::remove_all(m_Dir / "work/assets");
    fs::remove_all(m_Dir / "work/packages");
    std::string description = lk::test::ReadWholeFile(m_Dir / "work/game.xml");
    for (size_t at = description.find("live=\"true\""); at != std::string::npos;
         at = description.find("live=\"true\"", at))
        description.replace(at, 11, "live=\"false\"");
    lk::test::WriteWholeFile(m_Dir / "work/game.xml", description);
    Reset();
    lk::fs::CGamePackManager::DestroyInstance();

    {
        CTestApplication packed(&journal, lk::core::GetGameDescription()->IsLive() ? 1 : 0);
        CResourceManager* manager = CResourceManager::GetInstance();
        EXPECT_FALSE(manager->IsLiveMode());
        ASSERT_TRUE(lk::fs::CGamePackManager::GetInstance().HasPack("game.pack"));
        EXPECT_TRUE(lk::fs::CGamePackManager::GetInstance().GetPack("game.pack")->IsMapped());
        const int index = manager->FindPackage("main_package", true);
        ASSERT_GE(index, 0) << "loaded before the first frame";
        const auto& registered = manager->GetPackages()[static_cast<size_t>(index)];
        EXPECT_TRUE(registered->GetSourcePath().IsEmpty()) << "read from the pack's mapping";
        EXPECT_EQ(registered->GetXmlPackage()->m_Entries.size(), assets);
        // The package writer completed the cut-out without its atlas's size; loaded, it is cut as in live mode.
        EXPECT_EQ(CutOut("gem_gold"), liveCutOut);
        packed.Update();
    }
    EXPECT_FALSE(lk::fs::CGamePackManager::GetInstance().GetPack("game.pack")->IsMapped());
    const std::string log = LogText();
    EXPECT_NE(log.find("CResourceManager::SearchForBinPackages()"), std::string::npos) << log;
    for (const char* fault : {"is not registered", "Can not", "Abnormal usage", "malformed", "is invalid"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    EXPECT_NE(log.find("shutdown complete"), std::string::npos);
}
