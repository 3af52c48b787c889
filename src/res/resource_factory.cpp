/*
 * Ties factories to the resource manager and holds the steps they share when taking in an asset. A
 * factory enters itself in the manager's type table when built and leaves it when destroyed, so
 * the manager has to exist first. StoreNewResource does the checks and the cleanup around a
 * factory's own store step. The lookups at the end ask the live-mode collections in turn, and
 * ReloadAsset builds on them to release and load one asset.
 */
#include "res/resource_factory.h"

#include <cstring>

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
    // Without a manager the factory is built but stays unregistered. The derived part does not
    // exist yet at this point, so the manager may only store the pointer.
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
        // The manager drops a name only while it still maps to this factory; a factory that took
        // the name over stays registered.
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
    // Refusing an asset still means taking it over, so both objects are let go before the failure
    // is returned.
    ReleaseAssetDesc(desc);
    (void)CResourceManager::FreeAssetData(std::move(data), true);
    return kInvalidAsset;
}

CXmlAssetDesc* CEmptyResourceFactory::CreateAssetDesc(const lk::String<char, 88>& id,
                                                      const lk::String<char, 88>& profile,
                                                      const lk::String<char, 88>& type)
{
    // Note the order of the arguments: type comes first here but last in the parameters, and all
    // three have the same C++ type.
    return new CCommonAssetDesc(type, id, profile);
}

Result StoreNewResource(CResourceFactory& factory, CXmlAssetDesc* desc, std::unique_ptr<AssetData> data,
                        const char* invalidMessage, const StoreResource& store)
{
    Result result = kOk;
    // The null test must come first, since the other branches read the description. Only the
    // factory's first type name is accepted.
    if (desc == nullptr)
        result = kNullArgument;
    else if (factory.IsLoaded(desc->GetId()))
    {
        result = kAlreadyPresent;
    }
    else if (factory.GetTypeNames().empty() || !desc->GetType().Equals(factory.GetTypeNames().front()))
    {
        LK_LOG("res", 3, "%s%s", invalidMessage, desc->GetId().c_str());
        result = kInvalidAsset;
    }
    else
    {
        // store receives the pointer by reference: if it moves the data out, data is null
        // afterwards and the cleanup below leaves it alone.
        result = store(*desc, data);
    }
    ReleaseAssetDesc(desc);
    if (data)
        (void)CResourceManager::FreeAssetData(std::move(data), true);
    return result;
}

Result ReplaceWithBindump(CXmlAssetDesc& desc, AssetData& data, const uint8_t* block, size_t size, int32_t kind)
{
    lk::fs::FileData stored;
    // Allocating before anything is released means that a failure leaves the old file and its name
    // untouched.
    if (!lk::fs::AllocateFileData(stored, static_cast<uint32_t>(size), kind))
        return kBadData;
    std::memcpy(const_cast<uint8_t*>(stored.data), block, size);
    (void)lk::fs::ReleaseFileData(&data.files[0]);
    data.files[0] = stored;
    desc.SetFile0(MakeBindumpName(desc.GetFile0()));
    return kOk;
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
    // The type is needed to find the factory that may hold the asset. Every lookup failure becomes
    // kInvalidAsset here, an empty id included.
    if (GetAssetType(id, type) != kOk)
        return kInvalidAsset;
    if (CResourceFactory* factory = manager->FindFactory(type))
        (void)CResourceManager::ReleaseResource(id, factory);
    return manager->LoadAsset(id);
}
} // namespace lk::res
