/*
 * Keeps loaded alpha bindumps by asset name, answers pixel queries from them and turns image lists
 * into bindumps for packaging. OnNewResource has a block checked by CheckAlphamasksBindump and
 * then stores its file data in m_Masks, where TestPixelByName searches it without checking again.
 * The map is responsible for that file data, so entries go through ReleaseFileData before they are
 * dropped. PrepareDataForPackaginge works apart from the map, through m_Builder. IsTexelOpaque
 * asks the masks first and turns to the picture's own pixels when none covers it.
 */
#include "graphics/alphamasks_factory.h"

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/system/engine_constants.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "res/collection.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"
#include "res/xml_alphamasks.h"

namespace lk::res
{
CAlphamasksFactory* CAlphamasksFactory::GetInstance()
{
    CreateInstance();
    return CFactorySingleton<CAlphamasksFactory>::GetInstance();
}

CAlphamasksFactory::CAlphamasksFactory() : CResourceFactory(lk::core::kAssetTypeAlphamasks)
{
    SetAlphamaskBuilder(&m_Builder);
}

CAlphamasksFactory::~CAlphamasksFactory()
{
    // The builder is a member and is destroyed after this body, so its registration has to be
    // withdrawn here, while the pointer is still valid.
    ClearAlphamaskBuilder(&m_Builder);
    ReleaseAllResources();
}

// A bindump depends on no other asset, so the list is left as it came.
Result CAlphamasksFactory::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    return kOk;
}

// The first test that fails decides the result. The description is released on success and failure
// alike, so the caller must not use it afterwards.
Result CAlphamasksFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    Result result = kOk;
    if (!desc)
    {
        result = kNullArgument;
    }
    else if (IsLoaded(desc->GetId()))
    {
        result = kAlreadyPresent;
    }
    else if (!desc->GetType().Equals(lk::core::kAssetTypeAlphamasks))
    {
        LK_LOG("res", 3, "CAlphamasksFactory::OnNewResource called with invalid asset: %s", desc->GetId().c_str());
        result = kInvalidAsset;
    }
    else if (!IsBindumpName(desc->GetFile0()) || !data || data->count == 0)
    {
        LK_LOG("res", 3, "Alpha masks '%s' have no bindump to load", desc->GetId().c_str());
        result = kInvalidAsset;
    }
    else
    {
        // Needed before the block is stored, since queries follow its record offsets as they
        // stand.
        result = CheckAlphamasksBindump(data->files[0].data, data->files[0].size, desc->GetId().c_str());
    }
    if (result == kOk)
    {
        // The map takes over the first file's data, a second file is released at once, and only
        // then is the container freed, with false because the first file is still in use.
        m_Masks[desc->GetId()] = data->files[0];
        if (data->count > 1)
            (void)lk::fs::ReleaseFileData(&data->files[1]);
        (void)CResourceManager::FreeAssetData(std::move(data), false);
    }
    // Comes after the last use of the description, whose id is the map key above.
    ReleaseAssetDesc(desc);
    // Nothing was stored on failure, so the data is freed together with its container.
    if (result != kOk && data)
        (void)CResourceManager::FreeAssetData(std::move(data), true);
    return result;
}

bool CAlphamasksFactory::IsLoaded(const lk::String<char, 88>& name)
{
    return m_Masks.count(name) != 0;
}

CXmlAssetDesc* CAlphamasksFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                                   const lk::String<char, 88>& type)
{
    if (!type.Equals(lk::core::kAssetTypeAlphamasks))
        return nullptr;
    return new CCommonAssetDesc(lk::core::kAssetTypeAlphamasks, id, profile);
}

Result CAlphamasksFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    // An unknown name gives kInvalidAsset. The file data is released through the iterator, so the
    // entry may be erased only afterwards.
    auto it = m_Masks.find(name);
    if (it == m_Masks.end())
        return kInvalidAsset;
    (void)lk::fs::ReleaseFileData(&it->second);
    m_Masks.erase(it);
    return kOk;
}

void CAlphamasksFactory::ReleaseAllResources()
{
    for (auto& entry : m_Masks)
        (void)lk::fs::ReleaseFileData(&entry.second);
    m_Masks.clear();
}

Result CAlphamasksFactory::PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t)
{
    if (!desc || !data)
        return kNullArgument;
    if (!desc->GetType().Equals(lk::core::kAssetTypeAlphamasks))
    {
        LK_LOG("res", 3, "CAlphamasksFactory::OnNewResource called with invalid asset: %s", desc->GetId().c_str());
        return kInvalidAsset;
    }
    // The first file is read as the list of image names; without any file the list is built from a
    // null pointer, and an empty list is refused below.
    CXmlAlphamasks list(lk::core::kAssetTypeAlphamasks, data->count > 0 ? &data->files[0] : nullptr);
    list.SortNames();
    if (list.m_Names.empty())
        return kInvalidAsset;
    // Images that could not be encoded are logged; the bindump holds the others.
    const Result built = m_Builder.BuildInformationFile(list, *data);
    // Of the builder's failures only kInvalidAsset is let through, so that single bad images do
    // not stop the package.
    if (built != kOk && built != kInvalidAsset)
        return built;
    // A name too long for the prefix is logged by MakeBindumpName; without it the package could not register
    // the bindump.
    const lk::String<char, 88> bindump = MakeBindumpName(desc->GetFile0());
    if (bindump.IsEmpty())
        return kInvalidAsset;
    // Set as the last step, so a failure before it leaves the description's file name unchanged.
    desc->SetFile0(bindump);
    return kOk;
}

int32_t CAlphamasksFactory::TestPixel(const CGraphicsFactory::Picture* texture, int32_t x, int32_t y) const
{
    if (!texture || !texture->m_Desc)
        return 0;
    return TestPixelByName(texture->m_Desc->GetId(), x, y);
}

int32_t CAlphamasksFactory::TestPixelByName(const lk::String<char, 88>& name, int32_t x, int32_t y) const
{
    // The first bindump that knows the name decides. Transparent (1) ends the search just as
    // opaque (2) does; only 0 moves on to the next one.
    for (const auto& entry : m_Masks)
    {
        const int32_t answer = TestBindumpPixel(entry.second.data, entry.second.size, name, x, y);
        if (answer != 0)
            return answer;
    }
    return 0;
}

// An image "button" under the profile "hd" gives "button_hd.alphabindump" in its collection's
// folder. Callers have to expect an empty path, which stands for each way this can fail.
lk::fs::CPath CAlphamasksFactory::GetBindumpPath(const lk::String<char, 88>& name)
{
    lk::String<char, 88> collectionId;
    if (GetAssetCollection(name, collectionId) != kOk)
        return lk::fs::CPath();
    const CResourceManager* manager = CResourceManager::GetInstance();
    const std::shared_ptr<CCollection> collection = manager ? manager->FindCollection(collectionId) : nullptr;
    if (!collection)
        return lk::fs::CPath();
    const std::u16string file = lk::Utf8ToWide(name.ToStdString()) + u"_" +
                                lk::Utf8ToWide(manager->GetProfile().ToStdString()) + u".alphabindump";
    if (!lk::fs::CheckSafeRelativeName(file, "res"))
        return lk::fs::CPath();
    return lk::fs::CPath::Combine(collection->GetFolder(), file);
}
} // namespace lk::res

namespace lk::graphics
{
// The frame matters only for the pixel copy, as masks are looked up by name alone.
bool IsTexelOpaque(CTexture& texture, uint32_t x, uint32_t y, int32_t frame)
{
    // Asks the singleton directly instead of going through CreateInstance; a null factory is
    // treated like a missing mask.
    const lk::res::CAlphamasksFactory* masks = lk::res::CFactorySingleton<lk::res::CAlphamasksFactory>::GetInstance();
    const lk::String<char, 88> name = GetTextureAssetId(texture);
    const int32_t answer =
        masks && !name.IsEmpty() ? masks->TestPixelByName(name, static_cast<int32_t>(x), static_cast<int32_t>(y)) : 0;
    // A transparent answer is final too and does not fall through to the pixel copy.
    if (answer != 0)
        return answer == 2;
    uint32_t argb = 0;
    if (texture.GetPixelColor(x, y, frame, argb))
        return (argb >> 24) != 0;
    // Without a copy the picture's source is decoded again and kept: reading the device texture back would stall
    // the pipeline on every first test, and a device reset would drop the copy.
    CSurface* surface = texture.GetSurface();
    // If the surface already has pixels, the failed read above was not for want of a copy, so
    // decoding again is not tried.
    if (!surface || surface->GetPixels() || !surface->KeepSourcePixels())
        return false;
    return texture.GetPixelColor(x, y, frame, argb) && (argb >> 24) != 0;
}
} // namespace lk::graphics
