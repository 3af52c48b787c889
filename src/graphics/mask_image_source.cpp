#include "graphics/mask_image_source.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/system/engine_constants.h"
#include "misc/imagelib/image_decoder.h"
#include "res/collection.h"
#include "res/common_asset_desc.h"
#include "res/image_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::res
{
Result CCollectionImageSource::ReadImagePixels(const lk::String<char, 88>& name, MaskImage& image, bool& loadedHere)
{
    loadedHere = false;
    return ReadPixels(name, image, 0);
}

Result CCollectionImageSource::ReadPixels(const lk::String<char, 88>& name, MaskImage& image, int depth)
{
    CResourceManager* manager = CResourceManager::GetInstance();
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
    CXmlAssetDesc* desc = manager->CreateAssetDesc(name, type, profile);
    if (!desc)
        desc = new CCommonAssetDesc(type, name, profile);
    std::unique_ptr<AssetData> data;
    const Result loaded = collection->LoadAsset(name, data, desc);
    const lk::fs::CPath file(lk::Utf8ToWide(desc->GetFile0().ToStdString()));
    // A picture cut from an atlas has no file of its own: its rectangle of the atlas's pixels.
    const auto* cut = dynamic_cast<const CImageAssetDesc*>(desc);
    const bool inAtlas = loaded == kOk && data && data->count == 0 && cut && !cut->GetAtlas().IsEmpty();
    const lk::String<char, 88> atlas = inAtlas ? cut->GetAtlas() : lk::String<char, 88>();
    const int32_t x = inAtlas ? cut->m_LogicalPos.m_X : 0;
    const int32_t y = inAtlas ? cut->m_LogicalPos.m_Y : 0;
    const int32_t width = inAtlas ? cut->m_LogicalSize.m_Width : 0;
    const int32_t height = inAtlas ? cut->m_LogicalSize.m_Height : 0;
    ReleaseAssetDesc(desc);
    if (inAtlas)
    {
        (void)CResourceManager::FreeAssetData(std::move(data), true);
        MaskImage whole;
        // An atlas is a picture of its own; one cut from another atlas is not followed further.
        if (depth > 0 || ReadPixels(atlas, whole, depth + 1) != kOk || x < 0 || y < 0 || width <= 0 || height <= 0 ||
            x + width > whole.width || y + height > whole.height)
            return kBadData;
        image.name = name;
        image.width = static_cast<uint16_t>(width);
        image.height = static_cast<uint16_t>(height);
        image.pixels.resize(size_t(width) * size_t(height));
        for (int32_t row = 0; row < height; ++row)
        {
            const size_t from = size_t(y + row) * whole.width + size_t(x);
            std::copy_n(whole.pixels.begin() + std::ptrdiff_t(from), width,
                        image.pixels.begin() + std::ptrdiff_t(size_t(row) * size_t(width)));
        }
        return kOk;
    }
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
