#include "res/packages_holder.h"

#include <algorithm>

#include "res/package.h"
#include "res/resource_manager.h"

namespace lk::res
{
CPackagePrefetchCtx::~CPackagePrefetchCtx()
{
    for (const std::weak_ptr<CPackage>& ref : *this)
    {
        if (std::shared_ptr<CPackage> package = ref.lock())
            // Another holder may still reference it (0x81000003); the last release starts the step-by-step release.
            static_cast<void>(package->Release(false, true));
    }
}

CPackagesHolder::CPackagesHolder(const std::vector<lk::String<char, 88>>& names)
{
    AddPackages(names);
}

void CPackagesHolder::AddPackages(const std::vector<lk::String<char, 88>>& names)
{
    for (const lk::String<char, 88>& name : names)
    {
        if (!name.empty() && std::find(m_Names.begin(), m_Names.end(), name) == m_Names.end())
            m_Names.push_back(name);
    }
}

void CPackagesHolder::LoadPackages(bool stepByStep)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    if (!m_LoadedList)
        m_LoadedList = std::make_shared<CPackagePrefetchCtx>();
    if (manager)
    {
        for (const lk::String<char, 88>& name : m_Names)
        {
            // The manager logs a package that fails; the holder goes on with the others.
            if (manager->FindPackage(name, false) >= 0)
                static_cast<void>(manager->LoadPackage(name, m_LoadedList));
        }
    }
    OnLoadPackages(stepByStep);
}

void CPackagesHolder::ReleasePackages()
{
    OnReleasePackages();
    m_LoadedList.reset();
}
} // namespace lk::res
