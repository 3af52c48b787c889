#include "graphics/mask_image_source.h"

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/system/engine_constants.h"
#include "misc/imagelib/image_decoder.h"
#include "res/collection.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::res
{
Result CCollectionImageSource::ReadImagePixels(const lk::String<char, 88>& name, MaskImage& image, bool& loadedHere)
{
    loadedHere = false;
    const CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager || !manager->IsLiveMode() || name.IsEmpty())
        return kInvalidAsset;
    lk::String<char, 88> type, profile;
    std::shared_ptr<CCollection> collection;
    for (const std::shared_ptr<CCollection>& candidate : manager->GetCollections())
    {
        if (candidate->GetAssetInfo(name, type, profile) == kOk)
        {
            collection = candidate;
            break;
        }
    }
    if (!collection || !(type.Equals(lk::core::kAssetTypeImage) || type.Equals(lk::core::kAssetTypeAtlas)))
        return kInvalidAsset;
    auto* desc = new CCommonAssetDesc(type, name, profile);
    std::unique_ptr<AssetData> data;
    const Result loaded = collection->LoadAsset(name, data, desc);
    const lk::fs::CPath file(lk::Utf8ToWide(desc->GetFile0().ToStdString()));
    ReleaseAssetDesc(desc);
    if (loaded != kOk || !data || data->count == 0)
    {
        (void)CResourceManager::FreeAssetData(std::move(data), true);
        return kBadData;
    }
    lk::misc::imagelib::CImageData decoded;
    const bool decodedOk = lk::misc::imagelib::DecodeMemory(file, decoded, data->files[0]);
    (void)CResourceManager::FreeAssetData(std::move(data), true);
    if (!decodedOk || decoded.m_Width > 0xFFFF || decoded.m_Height > 0xFFFF ||
        decoded.m_Pixels.size() < size_t{decoded.m_Width} * decoded.m_Height)
        return kBadData;
    image.name = name;
    image.width = static_cast<uint16_t>(decoded.m_Width);
    image.height = static_cast<uint16_t>(decoded.m_Height);
    // Frame 0 only.
    image.pixels.assign(decoded.m_Pixels.begin(),
                        decoded.m_Pixels.begin() + static_cast<std::ptrdiff_t>(size_t{image.width} * image.height));
    return kOk;
}
} // namespace lk::res
