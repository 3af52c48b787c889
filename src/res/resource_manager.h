#pragma once
// The one object through which assets are found, loaded, served and released: the current resource profile,
// the registered packages, the factory of each asset type and the packages holders stepped each frame.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "res/packages_holder.h"
#include "res/result_codes.h"

namespace lk::res
{
class CPackage;
class CResourceFactory;

class CResourceManager
{
public:
    static void CreateInstance();
    static CResourceManager* GetInstance();
    static void DestroyInstance();

    CResourceManager() = default;
    ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    [[nodiscard]] Result InitForProfile(const lk::String<char, 88>& profile, bool live);
    const lk::String<char, 88>& GetProfile() const { return m_Profile; }
    bool IsLiveMode() const { return m_LiveMode; }

    // Position of the first registered package of that name, or -1.
    int FindPackage(const lk::String<char, 88>& name, bool onlyLoaded) const;
    [[nodiscard]] Result LoadPackage(const lk::String<char, 88>& name, const PackageList& holderList);
    [[nodiscard]] Result ReleasePackage(const lk::String<char, 88>& name, bool force, bool stepByStep);
    [[nodiscard]] Result ReleaseAllPackages(bool force, bool stepByStep);
    [[nodiscard]] Result ReleaseAllResources();

    void RegisterFactory(const lk::String<char, 88>& typeName, CResourceFactory* factory);
    // Removes the entry only while it still names this factory, so a newer registration survives.
    void UnregisterFactory(const lk::String<char, 88>& typeName, CResourceFactory* factory);
    CResourceFactory* FindFactory(const lk::String<char, 88>& typeName) const;

    void RegisterPackagesHolder(CPackagesHolder* holder);
    void UnregisterPackagesHolder(CPackagesHolder* holder, bool immediately);

    void Update();

private:
    bool m_LiveMode = false;
    lk::String<char, 88> m_Profile;
    std::vector<lk::String<char, 88>> m_ProfileChain;
    std::vector<std::shared_ptr<CPackage>> m_Packages;
    std::map<lk::String<char, 88>, CResourceFactory*> m_Factories;
    std::set<CPackagesHolder*> m_Holders;
    std::set<CPackagesHolder*> m_ToRegister;
    std::set<CPackagesHolder*> m_ToUnregister;
};
} // namespace lk::res
