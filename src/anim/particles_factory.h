#pragma once
// Factory of particle system settings (type "ParticlesSystem"): one settings block per asset, parsed from
// particle XML or decoded from the stored 384-byte block of a packed package.
#include <map>
#include <memory>

#include "anim/particle_settings.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CParticlesFactory : public CResourceFactory, public CFactorySingleton<CParticlesFactory>
{
public:
    CParticlesFactory();
    ~CParticlesFactory() override;

    // The particle texture of the named system, when it has one. 0x80000007 for an empty name.
    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                             const lk::String<char, 88>& name) override;
    [[nodiscard]] Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override;
    // A "ParticlesSystem" description whatever the type asked for.
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;
    // Particle XML becomes the stored block named after the asset, and the first file's name gets the
    // binary-dump prefix; a stored block is checked and kept.
    [[nodiscard]] Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t flags) override;

    // The settings of an asset, loading it when it is not held; null when it does not load.
    const lk::graphics::ParticleSettings* FindParticle(const lk::String<char, 88>& name);

private:
    [[nodiscard]] Result StoreParticle(const CXmlAssetDesc& desc, std::unique_ptr<AssetData>& data);

    std::map<lk::String<char, 88>, std::unique_ptr<lk::graphics::ParticleSettings>> m_Particles;
};
} // namespace lk::res
