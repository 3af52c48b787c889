#include "res/resource_manager.h"

#include "core/diag/log.h"
#include "res/package.h"
#include "res/resource_factory.h"

namespace lk::res
{
namespace
{
CResourceManager* g_ResourceManager = nullptr;
const char* const kDefaultProfile = "__default_profile";
} // namespace

void CResourceManager::CreateInstance()
{
    if (!g_ResourceManager)
        g_ResourceManager = new CResourceManager();
}

CResourceManager* CResourceManager::GetInstance()
{
    return g_ResourceManager;
}

void CResourceManager::DestroyInstance()
{
    delete g_ResourceManager;
    g_ResourceManager = nullptr;
}

CResourceManager::~CResourceManager()
{
    if (ReleaseAllResources() == kOk)
        m_Packages.clear();
}

Result CResourceManager::InitForProfile(const lk::String<char, 88>& profile, bool live)
{
    if (ReleaseAllResources() != kOk)
        return kFail;
    // The profiles file and the description's default profile come with their readers; until then the
    // default profile stays unnamed.
    m_Profile = (profile == lk::String<char, 88>(kDefaultProfile)) ? lk::String<char, 88>() : profile;
    m_ProfileChain.assign(1, m_Profile);
    m_LiveMode = live;
    LK_LOG("res", 1, "Init resource system for profile '%s'.", m_Profile.c_str());
    if (m_LiveMode)
    {
        LK_LOG("res", 1, "CResourceManager::SearchForCollections()");
        LK_LOG("res", 1, "SearchForCollections returned: 0x%08X", kOk);
    }
    LK_LOG("res", 1, "CResourceManager::SearchForPackages()");
    LK_LOG("res", 1, "SearchForPackages returned: 0x%08X", kOk);
    return kOk;
}

int CResourceManager::FindPackage(const lk::String<char, 88>& name, bool onlyLoaded) const
{
    for (size_t i = 0; i < m_Packages.size(); ++i)
    {
        if (m_Packages[i]->GetName() != name)
            continue;
        if (onlyLoaded && !m_Packages[i]->IsLoaded())
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

Result CResourceManager::LoadPackage(const lk::String<char, 88>& name, const PackageList& holderList)
{
    if (!holderList)
        return kNotAvailable;
    int index = FindPackage(name, false);
    if (index < 0)
    {
        LK_LOG("res", 3, "Package '%s' is not registered", name.c_str());
        return kNotRegistered;
    }
    const std::shared_ptr<CPackage>& package = m_Packages[static_cast<size_t>(index)];
    Result code = package->Load(true);
    if (code != kOk)
        return code;
    holderList->push_back(package);
    return kOk;
}

Result CResourceManager::ReleasePackage(const lk::String<char, 88>& name, bool force, bool stepByStep)
{
    int index = FindPackage(name, false);
    if (index < 0)
    {
        LK_LOG("res", 3, "Package '%s' is not registered", name.c_str());
        return kNotRegistered;
    }
    return m_Packages[static_cast<size_t>(index)]->Release(force, stepByStep);
}

Result CResourceManager::ReleaseAllPackages(bool force, bool stepByStep)
{
    for (CPackagesHolder* holder : m_Holders)
        holder->ReleasePackages();
    for (const std::shared_ptr<CPackage>& package : m_Packages)
        package->Release(force, stepByStep);
    return kOk;
}

Result CResourceManager::ReleaseAllResources()
{
    LK_LOG("res", 1, "CResourceManager::ReleaseAllResources()");
    static_cast<void>(ReleaseAllPackages(true, false)); // forced: nothing stays held
    for (CPackagesHolder* holder : m_Holders)
        holder->OnUnregistered();
    m_Holders.clear();
    for (auto& entry : m_Factories)
        entry.second->ReleaseAllResources();
    return kOk;
}

void CResourceManager::RegisterFactory(const lk::String<char, 88>& typeName, CResourceFactory* factory)
{
    m_Factories[typeName] = factory;
}

void CResourceManager::UnregisterFactory(const lk::String<char, 88>& typeName, CResourceFactory* factory)
{
    auto it = m_Factories.find(typeName);
    if (it != m_Factories.end() && it->second == factory)
        m_Factories.erase(it);
}

CResourceFactory* CResourceManager::FindFactory(const lk::String<char, 88>& typeName) const
{
    auto it = m_Factories.find(typeName);
    return it == m_Factories.end() ? nullptr : it->second;
}

void CResourceManager::RegisterPackagesHolder(CPackagesHolder* holder)
{
    m_ToUnregister.erase(holder);
    m_ToRegister.insert(holder);
}

void CResourceManager::UnregisterPackagesHolder(CPackagesHolder* holder, bool immediately)
{
    m_ToRegister.erase(holder);
    if (immediately)
    {
        if (m_Holders.erase(holder) > 0)
            holder->OnUnregistered();
        m_ToUnregister.erase(holder);
        return;
    }
    m_ToUnregister.insert(holder);
}

void CResourceManager::Update()
{
    for (size_t i = 0; i < m_Packages.size(); ++i)
    {
        std::shared_ptr<CPackage> package = m_Packages[i];
        package->Update();
    }
    for (auto& entry : m_Factories)
        entry.second->Update();
    for (CPackagesHolder* holder : m_ToRegister)
    {
        if (m_Holders.insert(holder).second)
            holder->OnRegistered();
    }
    for (CPackagesHolder* holder : m_ToUnregister)
    {
        if (m_Holders.erase(holder) > 0)
            holder->OnUnregistered();
    }
    m_ToRegister.clear();
    m_ToUnregister.clear();
}
} // namespace lk::res
