/*
 * Turns clip files into ClipData held by asset id, and finds them again by name. OnNewResource
 * hands its files to StoreClip, which decodes a block or parses XML and puts the result in
 * m_Clips. FindClip reads that map and, on a miss, asks the resource manager to load the asset
 * before looking again. The pointers it returns belong to the map, so releasing or replacing an
 * asset ends them.
 */
#include "anim/clips_factory.h"

#include "anim/clip.h"
#include "core/diag/log.h"
#include "core/system/engine_constants.h"
#include "core/system/system_info.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
using lk::misc::anim::ClipData;

CClipsFactory* CClipsFactory::GetInstance()
{
    CreateInstance();
    return CFactorySingleton<CClipsFactory>::GetInstance();
}

CClipsFactory::CClipsFactory() : CResourceFactory(lk::core::kAssetTypeClip), m_Language(lk::core::GetUILanguage()) {}

CClipsFactory::~CClipsFactory()
{
    ReleaseAllResources();
}

Result CClipsFactory::CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>& name)
{
    if (name.IsEmpty())
        return kNotAvailable;
    // A temporary clip does the walk; a failed load is not reported here, and the result is that
    // of the walk.
    lk::misc::anim::CClip clip;
    (void)clip.Load(name, true);
    return clip.CollectDependencies(outIds, {});
}

Result CClipsFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    // What is kept is decoded: the file bytes are freed in every case.
    return StoreNewResource(
        *this, desc, std::move(data), "CClipsFactory::OnNewResource called with invalid asset: ",
        [this](const CXmlAssetDesc& asset, std::unique_ptr<AssetData>& files) { return StoreClip(asset, files); });
}

Result CClipsFactory::StoreClip(const CXmlAssetDesc& desc, std::unique_ptr<AssetData>& data)
{
    if (!data || data->count == 0 || data->files[0].data == nullptr)
    {
        LK_LOG("res", 3, "Clip '%s' has no data", desc.GetId().c_str());
        return kBadData;
    }
    const lk::fs::FileData& file = data->files[0];
    auto clip = std::make_unique<ClipData>();
    // The file name decides the format: a bindump name holds the stored block, other names hold
    // XML.
    if (IsBindumpName(desc.GetFile0()))
    {
        const Result result = lk::misc::anim::ReadClipBlock(file.data, file.size, *clip);
        if (result != kOk)
            return result;
    }
    else if (!lk::misc::anim::ParseClipsXml(reinterpret_cast<const char*>(file.data), file.size, *clip))
    {
        return kBadData;
    }
    // Storing an id again destroys the earlier data, so pointers to it from FindClip go stale.
    m_Clips[desc.GetId()] = std::move(clip);
    return kOk;
}

bool CClipsFactory::IsLoaded(const lk::String<char, 88>& name)
{
    // Exact name: the localised variant is not tried, unlike in FindLoadedClip.
    return m_Clips.count(name) != 0;
}

CXmlAssetDesc* CClipsFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                              const lk::String<char, 88>&)
{
    return new CCommonAssetDesc(lk::core::kAssetTypeClip, id, profile);
}

Result CClipsFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    return m_Clips.erase(name) != 0 ? kOk : kInvalidAsset;
}

void CClipsFactory::ReleaseAllResources()
{
    m_Clips.clear();
}

Result CClipsFactory::PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t)
{
    if (desc == nullptr || data == nullptr || data->count == 0 || data->files[0].data == nullptr)
        return kBadData;
    // The XML is checked and converted before the files are touched, so a refused document leaves
    // the description and data as they were.
    std::vector<uint8_t> block;
    if (!lk::misc::anim::ParseClipsXml(reinterpret_cast<const char*>(data->files[0].data), data->files[0].size, block))
        return kBadData;
    return ReplaceWithBindump(*desc, *data, block.data(), block.size(), lk::fs::kFileDataHeapArray);
}

lk::String<char, 88> CClipsFactory::LocalizedName(const lk::String<char, 88>& name) const
{
    lk::String<char, 88> localized = name;
    // With the language "de", "intro" becomes "intro_de".
    localized.AppendText("_");
    localized.Append(m_Language);
    return localized;
}

const ClipData* CClipsFactory::FindLoadedClip(const lk::String<char, 88>& name) const
{
    auto it = m_Clips.find(LocalizedName(name));
    if (it == m_Clips.end())
        it = m_Clips.find(name);
    return it != m_Clips.end() ? it->second.get() : nullptr;
}

const ClipData* CClipsFactory::FindClip(const lk::String<char, 88>& name)
{
    // Data held under either name is returned without a load.
    if (const ClipData* clip = FindLoadedClip(name))
        return clip;
    CResourceManager* manager = CResourceManager::GetInstance();
    if (manager == nullptr)
        return nullptr;
    // The && stops at the first success, so the plain asset is not loaded when the localised one
    // is there.
    if (manager->LoadAsset(LocalizedName(name)) != kOk && manager->LoadAsset(name) != kOk)
        return nullptr;
    return FindLoadedClip(name);
}
} // namespace lk::res
