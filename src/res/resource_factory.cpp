#include "res/resource_factory.h"

#include "res/resource_manager.h"

namespace lk::res
{
CResourceFactory::CResourceFactory(const std::string& typeName) : CResourceFactory(std::vector<std::string>{typeName})
{
}

CResourceFactory::CResourceFactory(const std::vector<std::string>& typeNames) : m_TypeNames(typeNames)
{
    if (CResourceManager* manager = CResourceManager::GetInstance())
    {
        for (const std::string& name : m_TypeNames)
            manager->RegisterFactory(name, this);
    }
}

CResourceFactory::~CResourceFactory()
{
    if (CResourceManager* manager = CResourceManager::GetInstance())
    {
        for (const std::string& name : m_TypeNames)
            manager->UnregisterFactory(name, this);
    }
}
} // namespace lk::res
