#pragma once
// Factory of clip animations (type "Clip"): one clip data per asset, parsed from clip XML or decoded from the
// stored block of a packed package, shared by every clip built from it. A clip asset may be localised: the
// variant named after the clip, "_" and the user's interface language is preferred to the plain asset.
#include <map>
#include <memory>

#include "anim/clip_data.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CClipsFactory : public CResourceFactory, public CFactorySingleton<CClipsFactory>
{
public:
    // Created on first use.
    static CClipsFactory* GetInstance();

    CClipsFactory();
    ~CClipsFactory() override;

    // The assets a clip needs: its sounds, images, fonts, nested clips and particle systems. 0x80000007 for an
    // empty name.
    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                             const lk::String<char, 88>& name) override;
    [[nodiscard]] Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    bool IsLoaded(const lk::String<char, 88>& name) override;
    // A "Clip" description whatever the type asked for.
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;
    // Clip XML becomes the stored block, and the first file's name gets the binary-dump prefix.
    [[nodiscard]] Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t flags) override;

    // The clip data of a name (its localised variant first), loading the asset when it is not held; null when
    // neither loads. The factory keeps it until the asset is released.
    const lk::misc::anim::ClipData* FindClip(const lk::String<char, 88>& name);
    // The held data of the localised variant, else of the plain name, else null.
    const lk::misc::anim::ClipData* FindLoadedClip(const lk::String<char, 88>& name) const;

    const lk::String<char, 88>& GetLanguage() const { return m_Language; }
    // Tests choose the interface language.
    void SetLanguage(const lk::String<char, 88>& language) { m_Language = language; }

private:
    [[nodiscard]] Result StoreClip(const CXmlAssetDesc& desc, std::unique_ptr<AssetData>& data);
    lk::String<char, 88> LocalizedName(const lk::String<char, 88>& name) const;

    std::map<lk::String<char, 88>, std::unique_ptr<lk::misc::anim::ClipData>> m_Clips;
    lk::String<char, 88> m_Language;
};
} // namespace lk::res
