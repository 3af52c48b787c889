#include "res/resource_factory.h"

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
} // namespace lk::res
