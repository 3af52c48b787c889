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
#include "res/asset_data.h"
#include "res/packages_holder.h"
#include "res/result_codes.h"

namespace lk::res
{
class CCollection;
class CPackage;
class CResourceFactory;
class CXmlAssetDesc;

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
    // The profile followed by the profiles it falls back on.
    const std::vector<lk::String<char, 88>>& GetProfileChain() const { return m_ProfileChain; }
    const std::vector<std::shared_ptr<CPackage>>& GetPackages() const { return m_Packages; }
    // Live mode: creates the resource of one asset from the collections. 0x80000007 in packed mode, 0x8000000A
    // for an empty id, 0x80000004 for an asset no collection knows or that cannot be loaded.
    [[nodiscard]] Result LoadAsset(const lk::String<char, 88>& id);
    const std::vector<std::shared_ptr<CCollection>>& GetCollections() const { return m_Collections; }
    // The first registered collection of that id.
    std::shared_ptr<CCollection> FindCollection(const lk::String<char, 88>& id) const;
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
    // Hands an asset to the factory of its description's type, which takes both over; 0x80000004 (both
    // disposed of) when no factory serves the type. The creation callback of packages.
    [[nodiscard]] static Result CreateResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data);
    // A new description for the type from its factory; null when no factory serves it.
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& type,
                                   const lk::String<char, 88>& profile) const;
    // 0x80000002 without a factory; else the factory's release of the named resource.
    [[nodiscard]] static Result ReleaseResource(const lk::String<char, 88>& name, CResourceFactory* factory);
    // 0x80000002 for no record; with freeFiles, the record's files are released first.
    [[nodiscard]] static Result FreeAssetData(std::unique_ptr<AssetData> data, bool freeFiles);

    void RegisterPackagesHolder(CPackagesHolder* holder);
    void UnregisterPackagesHolder(CPackagesHolder* holder, bool immediately);

    void Update();

private:
    // Live mode: the collections ("*.col" under "assets") and the XML packages (under "packages").
    Result SearchForCollections();
    Result SearchForXmlPackages();

    bool m_LiveMode = false;
    lk::String<char, 88> m_Profile;
    std::vector<lk::String<char, 88>> m_ProfileChain;
    std::vector<std::shared_ptr<CCollection>> m_Collections;
    std::vector<std::shared_ptr<CPackage>> m_Packages;
    std::map<lk::String<char, 88>, CResourceFactory*> m_Factories;
    std::set<CPackagesHolder*> m_Holders;
    std::set<CPackagesHolder*> m_ToRegister;
    std::set<CPackagesHolder*> m_ToUnregister;
};
} // namespace lk::res
