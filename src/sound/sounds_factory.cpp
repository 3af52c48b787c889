/*
 * Keeps the loaded sound types in a map by asset name, beside a recency list that holds each
 * type's address and data size. GetSoundType is the way in: on a miss it trims, asks the resource
 * manager to load the asset and looks in the map again, where OnNewResource and CreateSoundType
 * put new types. Releasing goes through Unload, which must run before the map entry is erased,
 * since the list still points into that entry.
 */
#include "sound/sounds_factory.h"

#include "core/system/engine_constants.h"
#include "res/resource_manager.h"
#include "sound/audio_manager.h"
#include "sound/sound_asset_desc.h"

namespace lk::res
{
CSoundsFactory::CSoundsFactory() : CResourceFactory(lk::core::kAssetTypeSound) {}

CSoundsFactory::~CSoundsFactory()
{
    ReleaseAllResources();
}

// Leaves the list untouched and reports success, whatever the name: a sound adds no further
// assets.
Result CSoundsFactory::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    return kOk;
}

Result CSoundsFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    return StoreNewResource(*this, desc, std::move(data), "CCSoundsFactory::OnNewResource called with invalid asset: ",
                            [this](const CXmlAssetDesc& asset, std::unique_ptr<AssetData>& files) {
                                CreateSoundType(asset, std::move(files));
                                return kOk;
                            });
}

void CSoundsFactory::CreateSoundType(const CXmlAssetDesc& desc, std::unique_ptr<AssetData> data)
{
    // An id that is already in the map keeps its entry and gets new defaults and data. Map nodes
    // do not move when others are added or erased, so the address may be kept in m_Recent.
    lk::sound::CSoundType& type = m_Types.try_emplace(desc.GetId()).first->second;
    // A description of the type is always a sound description: CreateAssetDesc made it.
    if (const auto* sound = dynamic_cast<const CSoundAssetDesc*>(&desc))
        type.SetDefaults(sound->GetGroupId(), sound->GetVolume(), sound->GetRepeatCount(), sound->GetMaxConcurrent(),
                         sound->GetConcurrentDelay());
    // Read before the move below empties the pointer. Missing data counts as 0 bytes towards the
    // limit.
    const uint64_t size = data && data->count > 0 ? data->files[0].size : 0;
    type.SetData(std::move(data));
    m_Recent.PushFront(&type, size);
}

bool CSoundsFactory::IsLoaded(const lk::String<char, 88>& name)
{
    return m_Types.count(name) != 0;
}

CXmlAssetDesc* CSoundsFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                               const lk::String<char, 88>&)
{
    return new CSoundAssetDesc(lk::core::kAssetTypeSound, id, profile);
}

void CSoundsFactory::Unload(lk::sound::CSoundType& type)
{
    // The instances read the data while they play: they go first. The factory does not make a manager for it.
    if (lk::sound::HasAudioManager())
        lk::sound::GetAudioManager()->StopSoundsOfType(&type);
    if (std::unique_ptr<AssetData> data = type.TakeData())
        static_cast<void>(CResourceManager::FreeAssetData(std::move(data), true)); // not null
    m_Recent.Remove(&type);
}

Result CSoundsFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    const auto entry = m_Types.find(name);
    if (entry == m_Types.end())
        return kInvalidAsset;
    Unload(entry->second);
    m_Types.erase(entry);
    return kOk;
}

void CSoundsFactory::ReleaseAllResources()
{
    // Unload leaves the map alone, so the iteration stays valid; the entries go together
    // afterwards.
    for (auto& [name, type] : m_Types)
        Unload(type);
    m_Types.clear();
}

void CSoundsFactory::TrimCache()
{
    // Both limits must be exceeded to matter: at 1001 sounds one goes, at exactly 1000 none does.
    while (!m_Recent.GetList().empty() && (m_Recent.GetCount() > kMaxSounds || m_Recent.GetTotal() > kMaxSoundBytes))
    {
        const lk::sound::CSoundType* oldest = m_Recent.GetList().back().first;
        bool released = false;
        // The list knows the type by address alone, so its name has to be searched for in the map.
        for (const auto& [name, type] : m_Types)
        {
            if (&type != oldest)
                continue;
            // A copy, because the loop's name lives in the node that ReleaseResource erases. The
            // break is needed for the same reason: the iterator is gone too.
            const lk::String<char, 88> id = name;
            released = ReleaseResource(id) == kOk;
            break;
        }
        // A pair without its entry cannot be trimmed; dropping it keeps the loop finite.
        if (!released)
            m_Recent.Remove(oldest);
    }
}

lk::sound::CSoundType* CSoundsFactory::GetSoundType(const lk::String<char, 88>& name)
{
    if (name.empty())
        return nullptr;
    auto entry = m_Types.find(name);
    if (entry == m_Types.end())
    {
        // Trimming comes before the load, so the sound being asked for cannot be the one released.
        TrimCache();
        CResourceManager* manager = CResourceManager::GetInstance();
        if (!manager || manager->LoadAsset(name) != kOk)
            return nullptr;
        // A successful load does not by itself prove that an entry was made here, so the map is
        // asked again.
        entry = m_Types.find(name);
        if (entry == m_Types.end())
            return nullptr;
    }
    // A use makes the type the newest. The pointer holds until the type is released, which a later
    // miss may do through TrimCache.
    m_Recent.MoveToFront(&entry->second);
    return &entry->second;
}
} // namespace lk::res
