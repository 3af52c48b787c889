#pragma once
// Factory of particle system settings: each particle asset becomes one settings block, parsed from its particle
// XML or taken from the 384 bytes a packed package stores. For the package writer it turns the XML into that
// block.
#include <map>
#include <memory>

#include "misc/anim/particle_settings.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CParticlesFactory : public CResourceFactory, public CFactorySingleton<CParticlesFactory>
{
public:
    CParticlesFactory();
    ~CParticlesFactory() override;

    // The texture the asset's system needs; 0x80000007 for an empty name.
    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                             const lk::String<char, 88>& name) override;
    Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override;
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;
    // Stores the asset as its settings block under the binary-dump name of its file.
    [[nodiscard]] Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t flags) override;

    // The settings of a particle asset, loaded when missing; null when it cannot be had. The factory keeps them.
    const lk::graphics::ParticleSettings* FindParticle(const lk::String<char, 88>& name);

private:
    std::map<lk::String<char, 88>, std::unique_ptr<lk::graphics::ParticleSettings>> m_Particles;
};
} // namespace lk::res
