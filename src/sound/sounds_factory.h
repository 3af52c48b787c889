#pragma once
// Factory of "Sound" assets: one sound type (the defaults and the encoded sound) per asset, which the audio
// manager asks for by name whenever it starts or queries a sound. Sounds are loaded on demand; before a further
// one is, the least recently used are released down to 1000 sounds and 1 GiB of sound data, their playing
// instances stopped first.
#include <map>

#include "res/recently_used_list.h"
#include "res/resource_factory.h"
#include "sound/sound_type.h"

namespace lk::res
{
class CSoundsFactory : public CResourceFactory, public CFactorySingleton<CSoundsFactory>
{
public:
    static constexpr size_t kMaxSounds = 1000;
    static constexpr uint64_t kMaxSoundBytes = 0x40000000;
    using SoundTypeMap = std::map<lk::String<char, 88>, lk::sound::CSoundType>;

    CSoundsFactory();
    ~CSoundsFactory() override;

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& list,
                                             const lk::String<char, 88>& name) override;
    [[nodiscard]] Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override;
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;

    // The asset's sound type, loaded when missing; null for an empty name or one that cannot be loaded.
    lk::sound::CSoundType* GetSoundType(const lk::String<char, 88>& name);
    const SoundTypeMap& GetSoundTypeMap() const { return m_Types; }

private:
    void CreateSoundType(const CXmlAssetDesc& desc, std::unique_ptr<AssetData> data);
    void TrimCache();
    // Stops the type's instances and frees its data.
    void Unload(lk::sound::CSoundType& type);

    SoundTypeMap m_Types;
    CRecentlyUsedList<lk::sound::CSoundType> m_Recent;
};
} // namespace lk::res
