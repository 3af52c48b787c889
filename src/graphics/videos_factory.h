#pragma once
// Factory of "Video" assets: one playable video per asset, shared by everyone who asks for it by name, loaded on
// demand and trimmed to the least recently used beyond 1000 videos or 1 GiB of video data.
#include <map>
#include <memory>

#include "graphics/video/video.h"
#include "res/recently_used_list.h"
#include "res/resource_factory.h"

namespace lk::res
{
class CVideosFactory : public CResourceFactory, public CFactorySingleton<CVideosFactory>
{
public:
    static constexpr size_t kMaxVideos = 1000;
    static constexpr uint64_t kMaxVideoBytes = 0x40000000;

    CVideosFactory();
    ~CVideosFactory() override;

    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>& list,
                                             const lk::String<char, 88>& name) override;
    [[nodiscard]] Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    // Also for an asset whose video could not be made.
    bool IsLoaded(const lk::String<char, 88>& name) override;
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>& name) override;
    void ReleaseAllResources() override;

    // The asset's video rewound to its start, loaded when missing; null when it cannot be had. The video and
    // its data stay alive while a holder keeps it, even after the factory released or trimmed the asset.
    std::shared_ptr<lk::graphics::CVideo> GetVideo(const lk::String<char, 88>& name);

    size_t GetVideoCount() const { return m_Recent.GetCount(); }

private:
    // The video and the data it reads; the video goes first, ending its decoding.
    struct SHeldVideo
    {
        ~SHeldVideo();
        std::unique_ptr<AssetData> data;
        std::unique_ptr<lk::graphics::CVideo> video;
    };

    void CreateVideo(const CXmlAssetDesc& desc, std::unique_ptr<AssetData> data);
    // Releases the least recently used videos nobody else holds until the bounds are kept.
    void TrimCache();

    std::map<lk::String<char, 88>, std::shared_ptr<SHeldVideo>> m_Videos;
    CRecentlyUsedList<lk::graphics::CVideo> m_Recent;
};
} // namespace lk::res
