#include "res/resource_factory.h"

#include "core/diag/log.h"
#include "res/collection.h"
#include "res/common_asset_desc.h"
#include "res/resource_manager.h"

namespace lk::res
{
CResourceFactory::CResourceFactory(const lk::String<char, 88>& typeName)
    : CResourceFactory(std::vector<lk::String<char, 88>>{typeName})
{
}

CResourceFactory::CResourceFactory(const std::vector<lk::String<char, 88>>& typeNames) : m_TypeNames(typeNames)
{
    if (CResourceManager* manager = CResourceManager::GetInstance())
    {
        for (const lk::String<char, 88>& name : m_TypeNames)
            manager->RegisterFactory(name, this);
    }
}

CResourceFactory::~CResourceFactory()
{
    if (CResourceManager* manager = CResourceManager::GetInstance())
    {
        for (const lk::String<char, 88>& name : m_TypeNames)
            manager->UnregisterFactory(name, this);
    }
}

Result CResourceFactory::PrepareDataForPackaginge(CXmlAssetDesc*, AssetData*, uint32_t)
{
    return kOk;
}

Result CEmptyResourceFactory::OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    ReleaseAssetDesc(desc);
    (void)CResourceManager::FreeAssetData(std::move(data), true);
    return kInvalidAsset;
}

CXmlAssetDesc* CEmptyResourceFactory::CreateAssetDesc(const lk::String<char, 88>& id,
                                                      const lk::String<char, 88>& profile,
                                                      const lk::String<char, 88>& type)
{
    return new CCommonAssetDesc(type, id, profile);
}

namespace
{
// The first collection that knows the asset, or the failure code.
Result FindAssetCollection(const lk::String<char, 88>& id, std::shared_ptr<CCollection>& found,
                           lk::String<char, 88>& type)
{
    const CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager || !manager->IsLiveMode())
        return kNotAvailable;
    if (id.IsEmpty())
        return kEmptyId;
    for (const std::shared_ptr<CCollection>& collection : manager->GetCollections())
    {
        if (collection->GetAssetType(id, type) == kOk)
        {
            found = collection;
            return kOk;
        }
    }
    LK_LOG("res", 2, "Can not find asset '%s'", id.c_str());
    return kInvalidAsset;
}
} // namespace

Result GetAssetType(const lk::String<char, 88>& id, lk::String<char, 88>& type)
{
    std::shared_ptr<CCollection> collection;
    return FindAssetCollection(id, collection, type);
}

Result GetAssetCollection(const lk::String<char, 88>& id, lk::String<char, 88>& collectionId)
{
    std::shared_ptr<CCollection> collection;
    lk::String<char, 88> type;
    const Result result = FindAssetCollection(id, collection, type);
    if (result == kOk)
        collectionId = collection->GetId();
    return result;
}

Result ReloadAsset(const lk::String<char, 88>& id)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager || !manager->IsLiveMode())
        return kNotAvailable;
    lk::String<char, 88> type;
    if (GetAssetType(id, type) != kOk)
        return kInvalidAsset;
    if (CResourceFactory* factory = manager->FindFactory(type))
        (void)CResourceManager::ReleaseResource(id, factory);
    return manager->LoadAsset(id);
}
} // namespace lk::res
