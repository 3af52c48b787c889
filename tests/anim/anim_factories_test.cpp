// The clips and particles factories: XML parsed when an asset arrives, stored blocks checked and taken without
// parsing, assets of another type refused, and packaging that turns XML into the stored block under a "_b_" name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anim/clip.h"
#include "anim/clips_factory.h"
#include "anim/particles_factory.h"
#include "anim_test_utils.h"
#include "core/system/engine_constants.h"
#include "res/common_asset_desc.h"

using lk::res::CClipsFactory;
using lk::res::CParticlesFactory;

namespace
{
// Two records, an image and a nested clip, that name three other assets: "pic", "bell" and
// "other". The tests look for these names in the records and in the dependencies.
const std::string kClipXml = R"(<?xml version="1.0"?><Clip w="10" h="10"><image id="i" i_id="pic" vis="true">
    <sd k="0" id="bell"/></image><clip id="n" clip_id="other" vis="true"/></Clip>)";
// The id differs from the asset names used below, so a test can tell which of the two ends up in
// the settings.
const std::string kParticleXml = R"(<?xml version="1.0"?><particle id="ignored" tex_id="spark" emission="5"/>)";

// Builds a one-file asset around a copy of the bytes, so that a factory can take it over or
// packaging can replace its contents while the source array stays as it was.
std::unique_ptr<lk::res::AssetData> Data(const void* bytes, size_t size)
{
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 1;
    EXPECT_TRUE(lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(size)));
    // The buffer is exposed as read-only data, hence the cast to fill it.
    std::memcpy(const_cast<uint8_t*>(data->files[0].data), bytes, size);
    return data;
}

// Returns a raw pointer that the caller must pass on or wrap. The file name matters: one that
// starts with "_b_" announces a stored block, another one XML.
lk::res::CCommonAssetDesc* Desc(const lk::String<char, 88>& type, const char* id, const char* file)
{
    auto* desc = new lk::res::CCommonAssetDesc(type, id, "");
    desc->SetFile0(file);
    return desc;
}

class AnimFactoriesTest : public ::testing::Test
{
protected:
    // The factories are singletons that outlive a test; without this, assets stored by one test
    // would still be present in the next.
    void TearDown() override
    {
        CClipsFactory::DestroyInstance();
        CParticlesFactory::DestroyInstance();
    }
};
} // namespace

TEST_F(AnimFactoriesTest, ClipXmlAndItsPackagedBlockGiveTheSameClip)
{
    CClipsFactory* clips = CClipsFactory::GetInstance();
    ASSERT_EQ(
        clips->OnNewResource(Desc(lk::core::kAssetTypeClip, "xml", "c.xml"), Data(kClipXml.data(), kClipXml.size())),
        lk::res::kOk);
    // The same id a second time is reported as present and does not replace the first clip.
    EXPECT_EQ(
        clips->OnNewResource(Desc(lk::core::kAssetTypeClip, "xml", "c.xml"), Data(kClipXml.data(), kClipXml.size())),
        lk::res::kAlreadyPresent);

    // Held by a smart pointer because the test reads the descriptor after packaging, and a failed
    // ASSERT leaves the function early.
    auto desc = std::unique_ptr<lk::res::CCommonAssetDesc>(Desc(lk::core::kAssetTypeClip, "packed", "c.xml"));
    auto data = Data(kClipXml.data(), kClipXml.size());
    // Packaging works in place: the descriptor gets the prefixed file name and the data gets the
    // block instead of the XML.
    ASSERT_EQ(clips->PrepareDataForPackaginge(desc.get(), data.get(), 0), lk::res::kOk);
    EXPECT_STREQ(desc->GetFile0().c_str(), "_b_c.xml");
    // Copied now, because the data is moved into the factory below. The first four bytes of a
    // block hold its whole size.
    std::vector<uint8_t> block(data->files[0].data, data->files[0].data + data->files[0].size);
    EXPECT_EQ(lk::test::U32At(block, 0), block.size());
    ASSERT_EQ(clips->OnNewResource(desc.release(), std::move(data)), lk::res::kOk);

    const auto* fromXml = clips->FindLoadedClip("xml");
    const auto* fromBlock = clips->FindLoadedClip("packed");
    ASSERT_TRUE(fromXml && fromBlock);
    ASSERT_EQ(fromBlock->records.size(), 2u);
    EXPECT_STREQ(fromBlock->records[0].assetId.c_str(), "pic");
    EXPECT_STREQ(fromBlock->records[0].sounds[0].id.c_str(), "bell");

    std::vector<lk::String<char, 88>> dependencies;
    EXPECT_EQ(clips->CollectDependencies(dependencies, "packed"), lk::res::kOk);
    ASSERT_EQ(dependencies.size(), 2u) << "no image or nested clip loads here: the sound and the nested clip's name";
    EXPECT_STREQ(dependencies[0].c_str(), "bell");
    EXPECT_STREQ(dependencies[1].c_str(), "other");
    // An empty name is answered with an error of its own, not with an empty list.
    EXPECT_EQ(clips->CollectDependencies(dependencies, ""), lk::res::kNotAvailable);
}

TEST_F(AnimFactoriesTest, DamagedOrForeignAssetsAreRefused)
{
    CClipsFactory* clips = CClipsFactory::GetInstance();
    CParticlesFactory::CreateInstance();
    CParticlesFactory* particles = CParticlesFactory::GetInstance();
    // Read as a stored block, the first four bytes give a size of 200 + 1 * 256 = 456, far more
    // than the 8 bytes there are. Read as XML, they hold no clip.
    const uint8_t junk[8] = {200, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(clips->OnNewResource(Desc(lk::core::kAssetTypeClip, "bad", "_b_bad"), Data(junk, sizeof(junk))),
              lk::res::kBadData);
    // The same bytes under a plain name take the XML route and must fail there as well.
    EXPECT_EQ(clips->OnNewResource(Desc(lk::core::kAssetTypeClip, "bad", "bad.xml"), Data(junk, sizeof(junk))),
              lk::res::kBadData);
    // A foreign type gives kInvalidAsset rather than kBadData, which tells a wrong asset from a
    // damaged one.
    EXPECT_EQ(clips->OnNewResource(Desc(lk::core::kAssetTypeFile, "file", "f"), Data(junk, sizeof(junk))),
              lk::res::kInvalidAsset);
    EXPECT_EQ(
        particles->OnNewResource(Desc(lk::core::kAssetTypeParticlesSystem, "bad", "_b_p"), Data(junk, sizeof(junk))),
        lk::res::kBadData);
    // A refused asset must leave no entry behind, so releasing it finds nothing either.
    EXPECT_FALSE(clips->IsLoaded("bad"));
    EXPECT_FALSE(particles->IsLoaded("bad"));
    EXPECT_EQ(clips->ReleaseResource("bad"), lk::res::kInvalidAsset);

    // The requested type has no influence: the clips factory makes descriptors of its own type.
    auto* desc = clips->CreateAssetDesc("x", "", "Anything");
    EXPECT_STREQ(desc->GetType().c_str(), "Clip");
    lk::res::ReleaseAssetDesc(desc);
}

TEST_F(AnimFactoriesTest, ParticleBlockCarriesTheAssetsOwnName)
{
    CParticlesFactory::CreateInstance();
    CParticlesFactory* particles = CParticlesFactory::GetInstance();
    ASSERT_EQ(particles->OnNewResource(Desc(lk::core::kAssetTypeParticlesSystem, "sparks", "p.xml"),
                                       Data(kParticleXml.data(), kParticleXml.size())),
              lk::res::kOk);
    const lk::graphics::ParticleSettings* settings = particles->FindParticle("sparks");
    ASSERT_NE(settings, nullptr);
    // The asset's name wins over the id written in the XML.
    EXPECT_STREQ(settings->name.c_str(), "sparks");
    EXPECT_EQ(settings->emission, 5.0f);

    auto desc =
        std::unique_ptr<lk::res::CCommonAssetDesc>(Desc(lk::core::kAssetTypeParticlesSystem, "packed_sparks", "p.xml"));
    auto data = Data(kParticleXml.data(), kParticleXml.size());
    ASSERT_EQ(particles->PrepareDataForPackaginge(desc.get(), data.get(), 0), lk::res::kOk);
    // Particle blocks have one fixed size. The asset's name is at offset 0 and the texture's at
    // 288.
    ASSERT_EQ(data->files[0].size, lk::graphics::kParticleSettingsSize);
    const std::vector<uint8_t> block(data->files[0].data, data->files[0].data + data->files[0].size);
    EXPECT_EQ(lk::test::StringAt(block, 0), "packed_sparks");
    EXPECT_EQ(lk::test::StringAt(block, 288), "spark");
    ASSERT_EQ(particles->OnNewResource(desc.release(), std::move(data)), lk::res::kOk);
    ASSERT_NE(particles->FindParticle("packed_sparks"), nullptr);

    std::vector<lk::String<char, 88>> dependencies;
    // The texture is the sole dependency of a particle system.
    EXPECT_EQ(particles->CollectDependencies(dependencies, "packed_sparks"), lk::res::kOk);
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_STREQ(dependencies[0].c_str(), "spark");
}
