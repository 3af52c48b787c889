/*
 * Keeps one shared video per asset name in a map, next to a recency list that orders the opened
 * ones and adds up their bytes. A request by name that misses the map trims old entries, asks the
 * resource manager to load the asset and looks again. The list holds raw pointers, so an entry
 * leaves it before its map record is dropped. Callers share ownership with the map, so a video in
 * use outlives its release.
 */
#include "graphics/videos_factory.h"

#include <vector>

#include "core/diag/log.h"
#include "core/system/engine_constants.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::res
{
CVideosFactory::SHeldVideo::~SHeldVideo()
{
    // The body runs before the members are destroyed, so the video is reset by hand here;
    // otherwise it would still exist while the data it reads is freed below.
    video.reset();
    if (data)
        static_cast<void>(CResourceManager::FreeAssetData(std::move(data), true)); // only a null record fails
}

CVideosFactory::CVideosFactory() : CResourceFactory(lk::core::kAssetTypeVideo) {}

CVideosFactory::~CVideosFactory()
{
    ReleaseAllResources();
}

Result CVideosFactory::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    return kOk;
}

Result CVideosFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    return StoreNewResource(*this, desc, std::move(data), "CCVideosFactory::OnNewResource called with invalid asset: ",
                            [this](const CXmlAssetDesc& asset, std::unique_ptr<AssetData>& files) {
                                // The result is kOk even when no video opens; that shows later,
                                // when GetVideo returns null for the held entry.
                                CreateVideo(asset, std::move(files));
                                return kOk;
                            });
}

void CVideosFactory::CreateVideo(const CXmlAssetDesc& desc, std::unique_ptr<AssetData> data)
{
    auto held = std::make_shared<SHeldVideo>();
    held->data = std::move(data);
    const AssetData* files = held->data.get();
    const lk::fs::FileData none;
    const lk::fs::FileData& colour = files != nullptr && files->count > 0 ? files->files[0] : none;
    const lk::fs::FileData& alpha = files != nullptr && files->count > 1 ? files->files[1] : none;
    // The loader logs its own failures; an asset whose video does not open is held all the same.
    bool ok = false;
    held->video = lk::graphics::CreateVideo(desc.GetFile0(), colour.data, colour.size, alpha.data, alpha.size, &ok);
    if (held->video)
        m_Recent.PushFront(held->video.get(), static_cast<uint64_t>(colour.size) + alpha.size);
    m_Videos[desc.GetId()] = std::move(held);
}

bool CVideosFactory::IsLoaded(const lk::String<char, 88>& name)
{
    return m_Videos.count(name) != 0;
}

CXmlAssetDesc* CVideosFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                               const lk::String<char, 88>&)
{
    return new CVideoAssetDesc(lk::core::kAssetTypeVideo, id, profile);
}

Result CVideosFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    const auto entry = m_Videos.find(name);
    if (entry == m_Videos.end())
        return kInvalidAsset;
    // Must come before the erase, which may destroy the video whose address is the list's key.
    // Entries without a video were never listed.
    if (entry->second->video)
        m_Recent.Remove(entry->second->video.get());
    // The last holder deletes the video, then frees its data.
    m_Videos.erase(entry);
    return kOk;
}

void CVideosFactory::ReleaseAllResources()
{
    for (const auto& [name, held] : m_Videos)
    {
        if (held->video)
            m_Recent.Remove(held->video.get());
    }
    m_Videos.clear();
}

void CVideosFactory::TrimCache()
{
    // Copied out first because ReleaseResource removes entries from the list being walked.
    std::vector<const lk::graphics::CVideo*> oldestFirst;
    for (auto it = m_Recent.GetList().rbegin(); it != m_Recent.GetList().rend(); ++it)
        oldestFirst.push_back(it->first);
    for (const lk::graphics::CVideo* video : oldestFirst)
    {
        // Both bounds are inclusive and trimming runs before a load: with 1000 videos nothing
        // goes, the load makes 1001, and the next miss releases one.
        if (m_Recent.GetCount() <= kMaxVideos && m_Recent.GetTotal() <= kMaxVideoBytes)
            break;
        for (const auto& [name, held] : m_Videos)
        {
            if (held->video.get() != video)
                continue;
            // A video someone still plays stays; trimming it would only load a second copy.
            if (held.use_count() == 1)
            {
                // A copy, since the erase destroys the map key that name refers to. The break
                // below then leaves the loop before its invalid iterator is used.
                const lk::String<char, 88> id = name;
                static_cast<void>(ReleaseResource(id)); // the name was just found
            }
            break;
        }
    }
}

std::shared_ptr<lk::graphics::CVideo> CVideosFactory::GetVideo(const lk::String<char, 88>& name)
{
    auto entry = m_Videos.find(name);
    if (entry == m_Videos.end())
    {
        TrimCache();
        CResourceManager* manager = CResourceManager::GetInstance();
        if (manager == nullptr || manager->LoadAsset(name) != kOk)
            return nullptr;
        entry = m_Videos.find(name);
        if (entry == m_Videos.end())
            return nullptr;
    }
    const std::shared_ptr<SHeldVideo>& held = entry->second;
    if (!held->video)
        return nullptr;
    m_Recent.MoveToFront(held->video.get());
    held->video->Seek(0);
    // Points at the video but counts as an owner of the whole record, which keeps the data alive
    // and raises the use count TrimCache checks.
    return std::shared_ptr<lk::graphics::CVideo>(held, held->video.get());
}
} // namespace lk::res
