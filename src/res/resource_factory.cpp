#include "res/resource_factory.h"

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
} // namespace lk::res
