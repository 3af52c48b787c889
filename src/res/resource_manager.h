#pragma once
// The one object through which assets are found, loaded, served and released: the current resource profile,
// the registered packages, the factory of each asset type and the packages holders stepped each frame.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/fs/path.h"
#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"
#include "res/asset_data.h"
#include "res/packages_holder.h"

namespace lk::res
{
class CCollection;
class CPackage;
class CResourceFactory;
class CXmlAssetDesc;

// Provides packages that are not registered yet. None is installed by the engine itself; while there is none,
// unregistered names are missing and requests do nothing.
class IPackageSource
{
public:
    virtual ~IPackageSource() = default;
    virtual void Request(const lk::String<char, 88>& name) = 0;
    // The package will be registered later.
    virtual bool IsExpected(const lk::String<char, 88>& name) = 0;
};

// Stops every sound at once; installed by the audio layer while its manager exists.
using StopAllSoundsHandler = void (*)();
void SetStopAllSoundsHandler(StopAllSoundsHandler handler);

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
    // Releases everything, with forget also the collections and packages (the next init searches again).
    [[nodiscard]] Result ChangeProfile(const lk::String<char, 88>& profile, bool live, bool forget);
    [[nodiscard]] Result Reset();
    const lk::String<char, 88>& GetProfile() const { return m_Profile; }
    // The profile followed by the profiles it falls back on.
    const std::vector<lk::String<char, 88>>& GetProfileChain() const { return m_ProfileChain; }
    const std::vector<std::shared_ptr<CPackage>>& GetPackages() const { return m_Packages; }
    // Live mode: creates the resource of one asset from the collections. 0x80000007 in packed mode, 0x8000000A
    // for an empty id, 0x80000004 for an asset no collection knows or that cannot be loaded.
    [[nodiscard]] Result LoadAsset(const lk::String<char, 88>& id);
    // The data of one asset as LoadAsset finds it, owned by the caller; null on any failure.
    std::unique_ptr<AssetData> LoadAssetData(const lk::String<char, 88>& id);
    // Live mode: from the collection the description names; packed: from the loaded package of that name.
    // 0x80000003 when there is no such source.
    [[nodiscard]] Result GetAssetData(CXmlAssetDesc* desc, std::unique_ptr<AssetData>& data);
    [[nodiscard]] Result PrepareAssetForPackaging(CXmlAssetDesc* desc, AssetData* data, uint32_t flags);
    [[nodiscard]] Result CollectAssetDependencies(std::vector<lk::String<char, 88>>& out,
                                                  const lk::String<char, 88>& id);
    const std::vector<std::shared_ptr<CCollection>>& GetCollections() const { return m_Collections; }
    // The first registered collection of that id.
    std::shared_ptr<CCollection> FindCollection(const lk::String<char, 88>& id) const;
    bool IsLiveMode() const { return m_LiveMode; }

    // Position of the first registered package of that name, or -1.
    int FindPackage(const lk::String<char, 88>& name, bool onlyLoaded) const;
    // Registers a packed package file; with load, loads it (step by step into the list when one is given).
    [[nodiscard]] Result RegisterPackageFile(const lk::fs::CPath& path, lk::String<char, 88>& name, bool load,
                                             const PackageList& holderList);
    // The same for a packed package in memory, which the package takes over on success.
    [[nodiscard]] Result RegisterPackage(const lk::fs::FileData& data, lk::String<char, 88>& name, bool load,
                                         const PackageList& holderList);
    [[nodiscard]] Result UnregisterPackage(const lk::String<char, 88>& name, bool force);
    [[nodiscard]] Result UnregisterPackageByPath(const lk::fs::CPath& path, bool force);
    [[nodiscard]] Result LoadPackage(const lk::String<char, 88>& name, const PackageList& holderList);
    [[nodiscard]] Result ReleasePackage(const lk::String<char, 88>& name, bool force, bool stepByStep);
    Result ReleasePackagesFromText(const std::string& names, bool force);
    [[nodiscard]] Result ReloadPackage(const lk::String<char, 88>& name);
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
    // An empty description of the type; an empty profile means the current one.
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& type, const lk::String<char, 88>& profile) const;
    // 0x80000002 without a factory; else the factory's release of the named resource.
    [[nodiscard]] static Result ReleaseResource(const lk::String<char, 88>& name, CResourceFactory* factory);
    // 0x80000002 for no record; with freeFiles, the record's files are released first.
    [[nodiscard]] static Result FreeAssetData(std::unique_ptr<AssetData> data, bool freeFiles);

    void RegisterPackagesHolder(CPackagesHolder* holder);
    void UnregisterPackagesHolder(CPackagesHolder* holder, bool immediately);
    bool IsHolderRegistered(CPackagesHolder* holder) const { return m_Holders.count(holder) != 0; }

    void SetPackageSource(std::shared_ptr<IPackageSource> source) { m_PackageSource = std::move(source); }
    IPackageSource* GetPackageSource() const { return m_PackageSource.get(); }

    void Update();

private:
    // Live mode: the collections ("*.col" under "assets") and the XML packages (under "packages").
    [[nodiscard]] Result SearchForCollections();
    [[nodiscard]] Result SearchForXmlPackages();
    // The description and data of a live asset (the steps LoadAsset and LoadAssetData share).
    [[nodiscard]] Result FindAndLoadAsset(const lk::String<char, 88>& id, CXmlAssetDesc*& desc,
                                          std::unique_ptr<AssetData>& data);
    // Packed mode: the "*.pkg" files under "packages" of every file source.
    [[nodiscard]] Result SearchForBinPackages();
    // Appends a package opened or attached elsewhere and loads it when asked.
    [[nodiscard]] Result AddOpenedPackage(const std::shared_ptr<CPackage>& package, lk::String<char, 88>& name,
                                          bool load, const PackageList& holderList);
    // Takes a package out of the registry after releasing it at once; the release's code when it fails.
    [[nodiscard]] Result DropPackage(size_t index, bool force, bool whateverState);
    // Calls f for each registered holder that is still registered when its turn comes.
    template <class F> void ForEachHolder(F&& f);

    bool m_LiveMode = false;
    lk::String<char, 88> m_Profile;
    std::vector<lk::String<char, 88>> m_ProfileChain;
    std::vector<std::shared_ptr<CCollection>> m_Collections;
    std::vector<std::shared_ptr<CPackage>> m_Packages;
    std::map<lk::String<char, 88>, CResourceFactory*> m_Factories;
    std::set<CPackagesHolder*> m_Holders;
    std::set<CPackagesHolder*> m_ToRegister;
    std::set<CPackagesHolder*> m_ToUnregister;
    std::shared_ptr<IPackageSource> m_PackageSource;
};

// Over the singleton. Without a list the loads answer 0x80000007; otherwise every name is loaded (failures
// logged) and the result is 0.
[[nodiscard]] Result LoadPackagesFromText(const std::string& names, const PackageList& holderList);
[[nodiscard]] Result LoadPackagesFromList(const std::vector<lk::String<char, 88>>& names,
                                          const PackageList& holderList);
// Asks the package source, when there is one, for each name.
[[nodiscard]] Result RequestPackagesFromText(const std::string& names);
[[nodiscard]] Result RequestPackages(const std::vector<lk::String<char, 88>>& names);
// Live mode: reloads every package of the list; the first failure's code.
[[nodiscard]] Result ReloadPackages(const PackageList& holderList);
std::vector<lk::String<char, 88>> GetPackageNames();
} // namespace lk::res
