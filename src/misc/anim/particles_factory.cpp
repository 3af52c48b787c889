/*
 * Keeps particle settings in memory by asset id. OnNewResource reads them from a delivered file,
 * either a stored binary block or XML, and FindParticle asks the resource manager for those not
 * yet present. PrepareDataForPackaginge turns XML into the binary block and renames the file, so
 * that ReadSettings takes the binary branch for it later.
 */
#include "misc/anim/particles_factory.h"

#include <cstring>

#include "core/diag/log.h"
#include "core/system/engine_constants.h"
#include "core/time/time_system.h"
#include "misc/anim/particle_system.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::res
{
namespace
{
using lk::graphics::ParticleSettings;

// The settings of an asset's file: the stored block of a binary dump, else its particle XML. Null when the data
// cannot be used (logged by the readers).
std::unique_ptr<ParticleSettings> ReadSettings(const CXmlAssetDesc& desc, const AssetData* data)
{
    if (!data || data->count == 0)
    {
        LK_LOG("res", 3, "Particle asset '%s' has no file", desc.GetId().c_str());
        return nullptr;
    }
    const lk::fs::FileData& file = data->files[0];
    std::unique_ptr<ParticleSettings> settings;
    // The file name alone decides the format, so name and content have to change together.
    if (IsBindumpName(desc.GetFile0()))
    {
        settings = std::make_unique<ParticleSettings>();
        if (lk::graphics::ReadParticleSettings(file.data, file.size, *settings) != kOk)
            return nullptr;
        return settings;
    }
    if (!lk::graphics::ParseParticleXml(reinterpret_cast<const char*>(file.data), file.size, settings))
        return nullptr;
    // XML settings are named after the asset, while a binary block is returned just as it was
    // read.
    settings->name = desc.GetId();
    // The stored strings are zero-filled after their length and carry their hash.
    settings->name.UpdateHash();
    settings->textureId.UpdateHash();
    return settings;
}

bool IsParticleAsset(const CXmlAssetDesc* desc)
{
    if (desc && desc->GetType().Equals(lk::core::kAssetTypeParticlesSystem))
        return true;
    LK_LOG("res", 3, "CCParticlesFactory::OnNewResource called with invalid asset: %s",
           desc ? desc->GetId().c_str() : "");
    return false;
}
} // namespace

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
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    // A temporary system on a timer of its own does the collecting. If it cannot load, the result
    // is still kOk and no ids are added here.
    lk::graphics::CParticleSystem system(time->CreateTimer(time->GetRoot()));
    if (!system.Load(name))
        return kOk;
    return system.CollectDependencies(outIds, lk::String<char, 88>());
}

Result CParticlesFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    Result result = kOk;
    if (IsLoaded(desc->GetId()))
        result = kAlreadyPresent;
    else if (!IsParticleAsset(desc))
        result = kInvalidAsset;
    else if (std::unique_ptr<ParticleSettings> settings = ReadSettings(*desc, data.get()))
        m_Particles[desc->GetId()] = std::move(settings);
    else
        result = kBadData;
    // Reached on every outcome, refusals included: descriptor and data are both given up here,
    // after the last use of the id.
    ReleaseAssetDesc(desc);
    (void)CResourceManager::FreeAssetData(std::move(data), true);
    return result;
}

bool CParticlesFactory::IsLoaded(const lk::String<char, 88>& name)
{
    return m_Particles.count(name) != 0;
}

CXmlAssetDesc* CParticlesFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                                  const lk::String<char, 88>& type)
{
    if (!type.Equals(lk::core::kAssetTypeParticlesSystem))
        return nullptr;
    return new CCommonAssetDesc(lk::core::kAssetTypeParticlesSystem, id, profile);
}

Result CParticlesFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    // Frees the settings, so pointers FindParticle returned for this name end here.
    return m_Particles.erase(name) != 0 ? kOk : kInvalidAsset;
}

void CParticlesFactory::ReleaseAllResources()
{
    m_Particles.clear();
}

Result CParticlesFactory::PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t)
{
    if (!IsParticleAsset(desc))
        return kInvalidAsset;
    // A file that is already binary is read as well, so a damaged one is refused before the early
    // return.
    const std::unique_ptr<ParticleSettings> settings = ReadSettings(*desc, data);
    if (!settings)
        return kBadData;
    if (IsBindumpName(desc->GetFile0()))
        return kOk;
    uint8_t block[lk::graphics::kParticleSettingsSize];
    lk::graphics::WriteParticleSettings(*settings, block);
    lk::fs::FileData file;
    // Allocated before the old files are released, so a failure leaves the asset's data as it was.
    if (!lk::fs::AllocateFileData(file, sizeof(block)))
        return kFail;
    std::memcpy(const_cast<uint8_t*>(file.data), block, sizeof(block));
    // Goes through every slot of the array, whatever the count says; only the first is filled
    // again.
    for (lk::fs::FileData& old : data->files)
        (void)lk::fs::ReleaseFileData(&old);
    data->files[0] = file;
    data->count = 1;
    desc->SetFile0(MakeBindumpName(desc->GetFile0()));
    return kOk;
}

const ParticleSettings* CParticlesFactory::FindParticle(const lk::String<char, 88>& name)
{
    auto it = m_Particles.find(name);
    if (it == m_Particles.end())
    {
        // The load's result is ignored: the second lookup decides whether the settings have
        // arrived.
        if (CResourceManager* manager = CResourceManager::GetInstance())
            (void)manager->LoadAsset(name);
        it = m_Particles.find(name);
        if (it == m_Particles.end())
            return nullptr;
    }
    // The map keeps ownership. Adding other particles does not move the settings, but releasing
    // this one ends the pointer.
    return it->second.get();
}
} // namespace lk::res
