/*
 * Keeps decoded particle settings in a map keyed by asset id and fills it on demand. A lookup that
 * misses asks the resource manager to load the asset, then searches the map again. Data delivered
 * to OnNewResource goes through StoreParticle, which picks the decoder by the first file's name
 * and adds the entry. Packaging makes the same choice on the same two formats but leaves the map
 * alone.
 */
#include "anim/particles_factory.h"

#include "core/diag/log.h"
#include "core/system/engine_constants.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
using lk::graphics::ParticleSettings;

CParticlesFactory::CParticlesFactory() : CResourceFactory(lk::core::kAssetTypeParticlesSystem) {}

CParticlesFactory::~CParticlesFactory()
{
    ReleaseAllResources();
}

Result CParticlesFactory::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                              const lk::String<char, 88>& name)
{
    if (name.IsEmpty())
        return kNotAvailable;
    // This lookup can load the asset. A failed load is only logged, and the result is still kOk
    // with nothing appended.
    const ParticleSettings* settings = FindParticle(name);
    if (settings == nullptr)
        LK_LOG("particle", 3, "cannot load particle: %s", name.c_str());
    else if (!settings->textureId.IsEmpty())
        outIds.push_back(settings->textureId);
    return kOk;
}

Result CParticlesFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    // What is kept is decoded: the file bytes are freed in every case.
    return StoreNewResource(
        *this, desc, std::move(data), "CCParticlesFactory::OnNewResource called with invalid asset: ",
        [this](const CXmlAssetDesc& asset, std::unique_ptr<AssetData>& files) { return StoreParticle(asset, files); });
}

Result CParticlesFactory::StoreParticle(const CXmlAssetDesc& desc, std::unique_ptr<AssetData>& data)
{
    if (!data || data->count == 0 || data->files[0].data == nullptr)
    {
        LK_LOG("res", 3, "Particle system '%s' has no data", desc.GetId().c_str());
        return kBadData;
    }
    const lk::fs::FileData& file = data->files[0];
    std::unique_ptr<ParticleSettings> settings;
    // The file name alone selects the decoder; the bytes are not probed. A stored block keeps the
    // name it carries, while parsed XML takes the asset id as its name.
    if (IsBindumpName(desc.GetFile0()))
    {
        settings = std::make_unique<ParticleSettings>();
        const Result result = lk::graphics::ReadParticleSettings(file.data, file.size, *settings);
        if (result != kOk)
            return result;
    }
    else
    {
        if (!lk::graphics::ParseParticleXml(reinterpret_cast<const char*>(file.data), file.size, settings))
            return kBadData;
        settings->name = desc.GetId();
        // As a stored block has them: zero-filled after the length, with the hash.
        settings->name.UpdateHash();
        settings->textureId.UpdateHash();
    }
    // Reached only after decoding succeeded, so a failed reload leaves the earlier entry in place.
    // A successful one destroys the old settings, which ends the life of pointers FindParticle
    // gave out for this id.
    m_Particles[desc.GetId()] = std::move(settings);
    return kOk;
}

bool CParticlesFactory::IsLoaded(const lk::String<char, 88>& name)
{
    return m_Particles.count(name) != 0;
}

CXmlAssetDesc* CParticlesFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                                  const lk::String<char, 88>&)
{
    return new CCommonAssetDesc(lk::core::kAssetTypeParticlesSystem, id, profile);
}

Result CParticlesFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    // Erasing by key gives 0 or 1, so releasing an asset that is not held returns kInvalidAsset.
    return m_Particles.erase(name) != 0 ? kOk : kInvalidAsset;
}

void CParticlesFactory::ReleaseAllResources()
{
    m_Particles.clear();
}

Result CParticlesFactory::PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t)
{
    if (desc == nullptr || data == nullptr || data->count == 0 || data->files[0].data == nullptr)
        return kBadData;
    if (IsBindumpName(desc->GetFile0()))
    {
        // Decoded into a temporary just to get the result code; the packaged data stays as it was.
        ParticleSettings stored;
        return lk::graphics::ReadParticleSettings(data->files[0].data, data->files[0].size, stored);
    }
    std::unique_ptr<ParticleSettings> settings;
    if (!lk::graphics::ParseParticleXml(reinterpret_cast<const char*>(data->files[0].data), data->files[0].size,
                                        settings))
        return kBadData;
    settings->name = desc->GetId();
    uint8_t block[lk::graphics::kParticleSettingsSize];
    lk::graphics::WriteParticleSettings(*settings, block);
    return ReplaceWithBindump(*desc, *data, block, sizeof(block), lk::fs::kFileDataHeap);
}

const ParticleSettings* CParticlesFactory::FindParticle(const lk::String<char, 88>& name)
{
    auto it = m_Particles.find(name);
    if (it == m_Particles.end())
    {
        if (CResourceManager* manager = CResourceManager::GetInstance())
            (void)manager->LoadAsset(name);
        // The load result is ignored because this second search decides: the asset counts as
        // loaded only if an entry now exists.
        it = m_Particles.find(name);
    }
    return it != m_Particles.end() ? it->second.get() : nullptr;
}
} // namespace lk::res
