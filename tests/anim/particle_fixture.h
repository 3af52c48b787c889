#pragma once
// Particle tests: a private log, a fresh time system, the shared random source back at its start, the particles
// factory with assets added from XML text, and textures served by name without the graphics factory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "anim/particle_system.h"
#include "anim/particles_factory.h"
#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/time/time_system.h"
#include "graphics/texture.h"
#include "res/asset_data.h"
#include "res/xml_asset_desc.h"

namespace lk::test
{
// Serves the textures a test registers by name.
class TestTextures : public lk::graphics::ITextureProvider
{
public:
    TestTextures() { lk::graphics::CTexture::SetProvider(this); }
    ~TestTextures() override { lk::graphics::CTexture::SetProvider(nullptr); }
    lk::graphics::CTexture* GetTexture(const lk::String<char, 88>& id) override
    {
        const auto it = m_Textures.find(id.ToStdString());
        return it == m_Textures.end() ? nullptr : it->second;
    }
    void Add(const std::string& id, lk::graphics::CTexture* texture) { m_Textures[id] = texture; }

private:
    std::map<std::string, lk::graphics::CTexture*> m_Textures;
};

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lk::diag::GetLog()->Reopen(m_Dir / "log.lklog", true));
        lk::core::ResetTimeSystem();
        lk::graphics::SetParticleRandomState(7);
        lk::res::CParticlesFactory::CreateInstance();
    }
    void TearDown() override
    {
        lk::res::CParticlesFactory::DestroyInstance();
        lk::diag::DestroyLog();
    }

    // Registers a particle asset as a collection hands it to the factory: its XML (the attributes of one
    // "particle" element), or the bytes of a stored block under a "_b_" file name.
    lk::res::Result AddAsset(const std::string& id, const std::string& content, const std::string& file = "p.xml")
    {
        lk::res::CParticlesFactory* factory = lk::res::CParticlesFactory::GetInstance();
        lk::res::CXmlAssetDesc* desc = factory->CreateAssetDesc(id.c_str(), "en", "ParticlesSystem");
        desc->SetFile0(file.c_str());
        auto data = std::make_unique<lk::res::AssetData>();
        const std::string text = file.rfind("_b_", 0) == 0
                                     ? content
                                     : "<?xml version=\"1.0\" encoding=\"utf-8\"?><particle " + content + "/>";
        EXPECT_TRUE(lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(text.size())));
        std::memcpy(const_cast<uint8_t*>(data->files[0].data), text.data(), text.size());
        data->count = 1;
        return factory->OnNewResource(desc, std::move(data));
    }
    // A system on a fresh timer of the root time line, loaded from the attributes.
    std::unique_ptr<lk::graphics::CParticleSystem> Make(const std::string& attributes)
    {
        static int counter = 0;
        const std::string id = "p" + std::to_string(++counter);
        EXPECT_EQ(AddAsset(id, attributes), lk::res::kOk);
        auto system = std::make_unique<lk::graphics::CParticleSystem>(lk::core::GetTimeSystem()->CreateTimer());
        EXPECT_TRUE(system->Load(id.c_str()));
        return system;
    }
    std::string Log()
    {
        lk::diag::GetLog()->Flush();
        return ReadWholeFile(m_Dir / "log.lklog");
    }

    TempDir m_Dir;
};
} // namespace lk::test
