/*
 * Keeps the bytes of plain file assets in a map keyed by asset id and hands them out by name.
 * OnNewResource takes the first file out of the loaded record; GetFile looks in the map and, on a
 * miss, has the resource manager load the asset and looks once more.
 */
#include "res/files_factory.h"

#include "core/diag/log.h"
#include "core/system/engine_constants.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::res
{
CFilesFactory* CFilesFactory::GetInstance()
{
    CreateInstance();
    return CFactorySingleton<CFilesFactory>::GetInstance();
}

CFilesFactory::CFilesFactory() : CResourceFactory(lk::core::kAssetTypeFile) {}

CFilesFactory::~CFilesFactory()
{
    ReleaseAllResources();
}

Result CFilesFactory::CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&)
{
    return kOk;
}

Result CFilesFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    return StoreNewResource(*this, desc, std::move(data), "CFilesFactory::OnNewResource called with invalid asset: ",
                            [this](const CXmlAssetDesc& asset, std::unique_ptr<AssetData>& files) {
                                FileAsset& file = m_Files[asset.GetId()];
                                // An asset without files still gets an entry, with empty data, so
                                // IsLoaded reports true for it.
                                file.data = files && files->count > 0 ? files->files[0] : lk::fs::FileData{};
                                file.fileName = asset.GetFile0();
                                // The first file is the factory's now; a second one is not used.
                                if (files && files->count > 1)
                                    (void)lk::fs::ReleaseFileData(&files->files[1]);
                                files.reset();
                                return kOk;
                            });
}

bool CFilesFactory::IsLoaded(const lk::String<char, 88>& name)
{
    return m_Files.count(name) != 0;
}

CXmlAssetDesc* CFilesFactory::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                              const lk::String<char, 88>& type)
{
    if (!type.Equals(lk::core::kAssetTypeFile))
        return nullptr;
    // The caller receives a raw pointer to a new object.
    return new CCommonAssetDesc(lk::core::kAssetTypeFile, id, profile);
}

Result CFilesFactory::ReleaseResource(const lk::String<char, 88>& name)
{
    auto it = m_Files.find(name);
    if (it == m_Files.end())
        return kInvalidAsset;
    (void)lk::fs::ReleaseFileData(&it->second.data);
    // Copies returned by GetFile refer to the bytes just released and must not be used after this.
    m_Files.erase(it);
    return kOk;
}

void CFilesFactory::ReleaseAllResources()
{
    for (auto& entry : m_Files)
        (void)lk::fs::ReleaseFileData(&entry.second.data);
    m_Files.clear();
}

Result CFilesFactory::GetFile(const lk::String<char, 88>& name, FileAsset& out)
{
    auto it = m_Files.find(name);
    if (it == m_Files.end())
    {
        if (CResourceManager* manager = CResourceManager::GetInstance())
            (void)manager->LoadAsset(name);
        // The second search decides, not the result of the load: an asset of another type may load
        // without ever reaching this map.
        it = m_Files.find(name);
        if (it == m_Files.end())
            return kInvalidAsset;
    }
    out = it->second;
    return kOk;
}
} // namespace lk::res
