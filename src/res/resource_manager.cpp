/*
 * Keeps the registry of collections, packages, package holders and factories, and moves assets
 * from their source to the factory of their type. InitForProfile settles the profile and fills the
 * registry: collections and XML packages in live mode, packed package files otherwise. Packages
 * get CreateResource as a callback and LoadAsset calls it directly, so both ways end in a lookup
 * by type name. Update drives packages, factories and holders each frame and applies the holder
 * registrations queued since the previous call.
 */
#include "res/resource_manager.h"

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/fs/file_manager.h"
#include "core/system/engine_constants.h"
#include "core/system/game_description.h"
#include "res/collection.h"
#include "res/package.h"
#include "res/project_profiles.h"
#include "res/resource_factory.h"
#include "res/xml_asset_desc.h"

namespace lk::res
{
namespace
{
CResourceManager* g_ResourceManager = nullptr;
// Called at the start of ReleaseAllResources, before packages and factories let go of anything;
// null means that there is nothing to call.
StopAllSoundsHandler g_StopAllSounds = nullptr;
} // namespace

void SetStopAllSoundsHandler(StopAllSoundsHandler handler)
{
    g_StopAllSounds = handler;
}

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
    // The global pointer is cleared only after the delete, so code that runs during the destructor
    // still reaches the manager through GetInstance.
    delete g_ResourceManager;
    g_ResourceManager = nullptr;
}

// Calls into every factory still registered, so a factory destroyed earlier must have removed
// itself, which its base destructor does. A factory that outlives the manager finds no instance
// and skips that step.
CResourceManager::~CResourceManager()
{
    if (ReleaseAllResources() == kOk)
    {
        m_Packages.clear();
        m_Collections.clear();
    }
}

// Everything loaded is released first, but collections and packages that are already registered
// stay and are reused. The results of the searches only go to the log; the return value is kOk
// once the release has succeeded.
Result CResourceManager::InitForProfile(const lk::String<char, 88>& profile, bool live)
{
    if (ReleaseAllResources() != kOk)
        return kFail;
    CProjectProfiles& profiles = CProjectProfiles::Instance();
    m_Profile = profile;
    // An empty name and the default name both mean "choose for me": the current profile of the
    // profiles file if that was read, else the default of the game description. With
    // current_profile="en" in the file, an empty name gives "en".
    if (profile.IsEmpty() || profile == lk::core::kDefaultProfileName)
    {
        m_Profile =
            profiles.IsLoaded() ? profiles.GetCurrentProfile() : lk::core::GetGameDescription()->GetDefaultProfileId();
    }
    // The profile and its chain are settled before the searches, because new packages are created
    // for m_Profile.
    profiles.GetProfileChain(m_ProfileChain, m_Profile);
    m_LiveMode = live;
    LK_LOG("res", 1, "Init resource system for profile '%s'.", m_Profile.c_str());
    if (m_LiveMode)
    {
        LK_LOG("res", 1, "CResourceManager::SearchForCollections()");
        const Result collections = m_Collections.empty() ? SearchForCollections() : kOk;
        LK_LOG("res", 1, "SearchForCollections returned: 0x%08X", collections);
    }
    LK_LOG("res", 1, "CResourceManager::SearchForPackages()");
    Result packages = kOk;
    // Registered packages are switched to the new profile and no search takes place. Going between
    // live and packed mode therefore needs ChangeProfile with forget, or the packages of the
    // former mode remain.
    if (!m_Packages.empty())
    {
        for (const std::shared_ptr<CPackage>& package : m_Packages)
        {
            if (package->ChangeProfile(m_Profile) != kOk)
            {
                LK_LOG("res", 3, "Can not change profile for package '%s'", package->GetName().c_str());
                packages = kFail;
                break;
            }
        }
    }
    else
    {
        packages = m_LiveMode ? SearchForXmlPackages() : SearchForBinPackages();
    }
    LK_LOG("res", 1, "SearchForPackages returned: 0x%08X", packages);
    return kOk;
}

Result CResourceManager::SearchForCollections()
{
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    for (const lk::fs::FileEntry& entry :
         files->FindFiles(lk::fs::CPath(lk::core::kAssetsFolder), u"*.col", false, false))
    {
        // The mask can match plain files too, but a collection is a folder with a collection.xml
        // inside.
        if (!entry.IsFolder())
            continue;
        const std::string where = entry.path.GetNarrow();
        lk::fs::FileData text;
        if (!files->MapFile(lk::fs::CPath::Combine(entry.path, u"collection.xml"), text))
        {
            LK_LOG("res", 3, "Can not load collection from '%s'", where.c_str());
            continue;
        }
        auto collection = std::make_shared<CCollection>(entry.path);
        const Result indexed = collection->LoadIndex(&text);
        // Unmapped before the result is looked at, so that the failing path gives the mapping back
        // too. The collection must not keep pointers into this text.
        files->UnmapFile(text);
        if (indexed != kOk)
        {
            LK_LOG("res", 3, "Can not load collection from '%s'", where.c_str());
            continue;
        }
        // The id is known only after the index was read. A duplicate ends the search: collections
        // found so far stay and later folders are not read, whereas an unreadable collection is
        // merely skipped.
        if (FindCollection(collection->GetId()))
        {
            LK_LOG("res", 3, "Collection '%s' has non unique id", collection->GetId().c_str());
            return kAlreadyPresent;
        }
        m_Collections.push_back(std::move(collection));
    }
    return kOk;
}

Result CResourceManager::SearchForXmlPackages()
{
    LK_LOG("res", 1, "CResourceManager::SearchForXmlPackages()");
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    for (const lk::fs::FileEntry& entry :
         files->FindFiles(lk::fs::CPath(lk::core::kPackagesFolder), u"*.xml", false, true))
    {
        const std::string where = entry.path.GetNarrow();
        lk::fs::FileData text;
        if (!files->MapFile(entry.path, text))
        {
            LK_LOG("res", 3, "Can not load package from '%s'", where.c_str());
            continue;
        }
        // Created with an empty path. The name comes from the XML, so the check for duplicates has
        // to wait until AttachXml has run.
        std::shared_ptr<CPackage> package = CPackage::Create(m_Profile, lk::fs::CPath());
        const Result attached = package->AttachXml(&text);
        files->UnmapFile(text);
        if (attached != kOk)
        {
            LK_LOG("res", 3, "Can not load package from '%s'", where.c_str());
            continue;
        }
        if (FindPackage(package->GetName(), false) >= 0)
        {
            LK_LOG("res", 3, "Package '%s' has non unique id", package->GetName().c_str());
            return kAlreadyPresent;
        }
        m_Packages.push_back(std::move(package));
    }
    return kOk;
}

Result CResourceManager::SearchForBinPackages()
{
    LK_LOG("res", 1, "CResourceManager::SearchForBinPackages()");
    const std::u16string mask = std::u16string(u"*") + lk::core::kPackageExtension;
    for (const lk::fs::FileEntry& entry :
         lk::fs::GetFileAccess()->FindFiles(lk::fs::CPath(lk::core::kPackedPackagesFolder), mask, false))
    {
        if (entry.IsFolder())
            continue;
        std::shared_ptr<CPackage> package = CPackage::Create(m_Profile, entry.path);
        if (package->Open(entry.path) != kOk)
        {
            LK_LOG("res", 3, "Can not load package from '%s'", entry.path.GetNarrow().c_str());
            continue;
        }
        if (FindPackage(package->GetName(), false) >= 0)
        {
            // Unlike XML packages, a duplicate does not end the search.
            LK_LOG("res", 3, "Package '%s' has non unique id", package->GetName().c_str());
            continue;
        }
        m_Packages.push_back(std::move(package));
    }
    return kOk;
}

// With forget the lists are emptied, which makes InitForProfile search again; without it the known
// packages are only switched to the new profile.
Result CResourceManager::ChangeProfile(const lk::String<char, 88>& profile, bool live, bool forget)
{
    if (ReleaseAllResources() != kOk)
        return kFail;
    if (forget)
    {
        m_Collections.clear();
        m_Packages.clear();
    }
    return InitForProfile(profile, live);
}

// Leaves the factories, the profile and the mode as they are. InitForProfile has to run again
// before there are collections and packages from the search folders.
Result CResourceManager::Reset()
{
    if (ReleaseAllResources() != kOk)
        return kFail;
    m_Packages.clear();
    m_Collections.clear();
    return kOk;
}

// The caller has opened the package and checked that its name is unique. The package stays
// registered even when loading fails, so a failure code from here does not mean that the name is
// free.
Result CResourceManager::AddOpenedPackage(const std::shared_ptr<CPackage>& package, lk::String<char, 88>& name,
                                          bool load, const PackageList& holderList)
{
    m_Packages.push_back(package);
    name = package->GetName();
    if (!load)
        return kOk;
    if (!holderList)
        return package->Load(&CResourceManager::CreateResource, false);
    const Result loaded = package->Load(&CResourceManager::CreateResource, true);
    // Added only after a successful load, because each entry of the list stands for one load
    // reference to be released later. Without a list the caller has to release the package itself.
    if (loaded == kOk)
        holderList->push_back(package);
    return loaded;
}

Result CResourceManager::RegisterPackageFile(const lk::fs::CPath& path, lk::String<char, 88>& name, bool load,
                                             const PackageList& holderList)
{
    if (!lk::fs::GetFileManager()->Exists(path))
        return kFileNotFound;
    // Until AddOpenedPackage stores it, the package is held only by this pointer, so each early
    // return below drops it. The name is written only when the package gets registered.
    std::shared_ptr<CPackage> package = CPackage::Create(m_Profile, path);
    if (package->Open(path) != kOk)
    {
        LK_LOG("res", 3, "Can not load package from '%s'", path.GetNarrow().c_str());
        return kBadData;
    }
    if (FindPackage(package->GetName(), false) >= 0)
    {
        LK_LOG("res", 3, "Package from '%s' has non unique id", path.GetNarrow().c_str());
        return kAlreadyPresent;
    }
    return AddOpenedPackage(package, name, load, holderList);
}

Result CResourceManager::RegisterPackage(const lk::fs::FileData& data, lk::String<char, 88>& name, bool load,
                                         const PackageList& holderList)
{
    std::shared_ptr<CPackage> package = CPackage::Create(m_Profile, lk::fs::CPath());
    if (package->Attach(data) != kOk)
    {
        LK_LOG("res", 3, "Can not register package");
        return kBadData;
    }
    if (FindPackage(package->GetName(), false) >= 0)
    {
        LK_LOG("res", 3, "Package '%s' has non unique id", package->GetName().c_str());
        // The data stay with the caller.
        package->Detach();
        return kAlreadyPresent;
    }
    return AddOpenedPackage(package, name, load, holderList);
}

Result CResourceManager::DropPackage(size_t index, bool force, bool whateverState)
{
    // A copy of the pointer, so the package outlives its removal from the vector. With a load
    // count of 2 and no force the answer is kStillReferenced and nothing changes; with force, or a
    // count of 1, it is released and removed.
    const std::shared_ptr<CPackage> package = m_Packages[index];
    // An unloaded package has nothing to release; a step-by-step operation without load references completes.
    if (package->IsLoaded() || (whateverState && package->GetLoadCount() != 0))
    {
        // Without force a package that others still hold stays registered, and keeps every load reference: a
        // release would take one away from an owner that still counts on it.
        const Result released =
            !force && package->GetLoadCount() > 1 ? kStillReferenced : package->Release(force, false);
        if (released != kOk)
        {
            LK_LOG("res", 3, "Can not unregister package '%s'", package->GetName().c_str());
            return released;
        }
    }
    else
    {
        package->FinishPendingOperation();
    }
    // Moves all later packages down by one, so an index found before this call no longer fits
    // them.
    m_Packages.erase(m_Packages.begin() + static_cast<std::ptrdiff_t>(index));
    return kOk;
}

Result CResourceManager::UnregisterPackage(const lk::String<char, 88>& name, bool force)
{
    if (name.IsEmpty())
        return kNotRegistered;
    const int index = FindPackage(name, false);
    if (index < 0)
    {
        LK_LOG("res", 3, "Package '%s' is not registered", name.c_str());
        return kNotRegistered;
    }
    return DropPackage(static_cast<size_t>(index), force, false);
}

Result CResourceManager::UnregisterPackageByPath(const lk::fs::CPath& path, bool force)
{
    if (path.IsEmpty())
        return kNotRegistered;
    for (size_t i = 0; i < m_Packages.size(); ++i)
    {
        // The texts are compared as they stand, so the path must be written just as the package
        // reports it. Returning at once matters, since DropPackage may have shifted the vector
        // under the loop.
        if (m_Packages[i]->GetSourcePath().m_Text == path.m_Text)
            return DropPackage(i, force, true);
    }
    LK_LOG("res", 3, "Package for path '%s' is not registered", path.GetNarrow().c_str());
    return kNotRegistered;
}

// Each name is handled on its own: one that is not registered is logged by ReleasePackage and the
// rest still follow, so the result is kOk in every case.
Result CResourceManager::ReleasePackagesFromText(const std::string& names, bool force)
{
    for (const lk::String<char, 88>& name : SplitPackageNames(names))
        (void)ReleasePackage(name, force, false);
    return kOk;
}

Result CResourceManager::ReloadPackage(const lk::String<char, 88>& name)
{
    if (!m_LiveMode)
        return kNotAvailable;
    // Only loaded packages are searched, so one that is registered but not loaded also gives
    // kNotRegistered.
    const int index = FindPackage(name, true);
    if (index < 0)
        return kNotRegistered;
    return m_Packages[static_cast<size_t>(index)]->Reload(&CResourceManager::CreateResource);
}

// Fetches the raw data without building a resource, so no factory receives it. The description is
// needed only during the load and is released here; the data pass to the caller. Null stands for
// every kind of failure, packed mode included.
std::unique_ptr<AssetData> CResourceManager::LoadAssetData(const lk::String<char, 88>& id)
{
    std::unique_ptr<AssetData> data;
    CXmlAssetDesc* desc = nullptr;
    if (FindAndLoadAsset(id, desc, data) != kOk)
        return nullptr;
    ReleaseAssetDesc(desc);
    return data;
}

Result CResourceManager::GetAssetData(CXmlAssetDesc* desc, std::unique_ptr<AssetData>& data)
{
    data.reset();
    if (!desc)
        return kNullArgument;
    if (m_LiveMode)
    {
        std::shared_ptr<CCollection> collection = FindCollection(desc->GetCollection());
        return collection ? collection->LoadAsset(desc->GetId(), data, desc) : kNoSource;
    }
    // In packed mode the description's collection field is used as a package name, and that
    // package must be loaded.
    const int index = FindPackage(desc->GetCollection(), true);
    if (index < 0)
        return kNoSource;
    return m_Packages[static_cast<size_t>(index)]->GetAssetData(desc->GetId(), data);
}

Result CResourceManager::PrepareAssetForPackaging(CXmlAssetDesc* desc, AssetData* data, uint32_t flags)
{
    CResourceFactory* factory = desc ? FindFactory(desc->GetType()) : nullptr;
    // A null description and a type without a factory give the same kNullArgument.
    return factory ? factory->PrepareDataForPackaginge(desc, data, flags) : kNullArgument;
}

Result CResourceManager::CollectAssetDependencies(std::vector<lk::String<char, 88>>& out,
                                                  const lk::String<char, 88>& id)
{
    if (!m_LiveMode || id.IsEmpty())
        return kNotAvailable;
    // Lookups write to a variable of their own, so a collection that does not know the id cannot
    // disturb a type found earlier.
    lk::String<char, 88> type, found;
    for (const std::shared_ptr<CCollection>& collection : m_Collections)
    {
        // The last collection that knows the id decides.
        if (collection->GetAssetType(id, found) == kOk)
            type = found;
    }
    CResourceFactory* factory = type.IsEmpty() ? nullptr : FindFactory(type);
    return factory ? factory->CollectDependencies(out, id) : kInvalidAsset;
}

// On kOk the description and the data both belong to the caller. On failure desc is null, and a
// description made on the way has been released.
Result CResourceManager::FindAndLoadAsset(const lk::String<char, 88>& id, CXmlAssetDesc*& desc,
                                          std::unique_ptr<AssetData>& data)
{
    desc = nullptr;
    if (!m_LiveMode)
        return kNotAvailable;
    if (id.IsEmpty())
        return kEmptyId;
    lk::String<char, 88> type, profile;
    std::shared_ptr<CCollection> found;
    // The first collection that knows the id wins, while CollectAssetDependencies takes the last
    // one.
    for (const std::shared_ptr<CCollection>& collection : m_Collections)
    {
        if (collection->GetAssetInfo(id, type, profile) == kOk)
        {
            found = collection;
            break;
        }
    }
    if (!found)
    {
        LK_LOG("res", 2, "Can not find asset '%s'", id.c_str());
        return kInvalidAsset;
    }
    // The description must exist before the load, since the collection is given it together with
    // the data to fill.
    CXmlAssetDesc* created = CreateAssetDesc(id, type, profile);
    if (!created)
    {
        LK_LOG("res", 3, "Error loading asset '%s', unknown type '%s'", id.c_str(), type.c_str());
        return kInvalidAsset;
    }
    LK_LOG("res", 1, "<res id=\"%s\" collection =\"%s\" />", id.c_str(), found->GetId().c_str());
    if (found->LoadAsset(id, data, created) != kOk)
    {
        LK_LOG("res", 3, "Error loading asset '%s'", id.c_str());
        ReleaseAssetDesc(created);
        return kInvalidAsset;
    }
    // A mismatch is only logged. The asset goes on under the id in its description, which is the
    // one a factory will see.
    if (!created->GetId().Equals(id))
        LK_LOG("res", 2, "Asset name mismatch: wanted - \"%s\", got - \"%s\"", id.c_str(), created->GetId().c_str());
    desc = created;
    return kOk;
}

Result CResourceManager::LoadAsset(const lk::String<char, 88>& id)
{
    CXmlAssetDesc* desc = nullptr;
    std::unique_ptr<AssetData> data;
    const Result found = FindAndLoadAsset(id, desc, data);
    // CreateResource takes over both objects whatever its result, so nothing is left to free here.
    return found == kOk ? CreateResource(desc, std::move(data)) : found;
}

std::shared_ptr<CCollection> CResourceManager::FindCollection(const lk::String<char, 88>& id) const
{
    for (const std::shared_ptr<CCollection>& collection : m_Collections)
    {
        if (collection->GetId().Equals(id))
            return collection;
    }
    return nullptr;
}

// The index holds only until m_Packages changes. With onlyLoaded a matching package that is not
// loaded is passed over, and -1 covers both "unknown" and "not loaded".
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
    // The list records the load reference taken below; without one there would be no record that
    // it has to be released.
    if (!holderList)
        return kNotAvailable;
    int index = FindPackage(name, false);
    if (index < 0)
    {
        LK_LOG("res", 3, "Package '%s' is not registered", name.c_str());
        return kNotRegistered;
    }
    const std::shared_ptr<CPackage>& package = m_Packages[static_cast<size_t>(index)];
    Result code = package->Load(&CResourceManager::CreateResource, true);
    if (code != kOk)
        return code;
    // One entry for each successful call, repeats included, so the entries match the load
    // references taken.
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
    // Holders go first so that each gives back what it loaded; the loop then reaches the packages
    // that were loaded without a holder.
    ForEachHolder([](CPackagesHolder& holder) { holder.ReleasePackages(); });
    // Packages that were never loaded answer 0x80000007; that is no failure of releasing all.
    for (const std::shared_ptr<CPackage>& package : m_Packages)
        static_cast<void>(package->Release(force, stepByStep));
    return kOk;
}

// The order matters: packages and holders let go first, then the factories drop what no package
// owned, such as assets brought in by LoadAsset.
Result CResourceManager::ReleaseAllResources()
{
    LK_LOG("res", 1, "CResourceManager::ReleaseAllResources()");
    if (g_StopAllSounds)
        g_StopAllSounds();
    static_cast<void>(ReleaseAllPackages(true, false)); // forced: nothing stays held
    // Each holder is told that it is out, then the set is emptied. The pending sets are not
    // touched, so a holder waiting in m_ToRegister still joins at the next Update.
    ForEachHolder([](CPackagesHolder& holder) { holder.OnUnregistered(); });
    m_Holders.clear();
    // The map has one entry per type name, so a factory serving two names is called twice here and
    // twice per frame in Update. Both methods must put up with that.
    for (auto& entry : m_Factories)
        entry.second->ReleaseAllResources();
    return kOk;
}

void CResourceManager::RegisterFactory(const lk::String<char, 88>& typeName, CResourceFactory* factory)
{
    // A later registration of the same type name replaces the earlier one.
    m_Factories[typeName] = factory;
}

void CResourceManager::UnregisterFactory(const lk::String<char, 88>& typeName, CResourceFactory* factory)
{
    // The pointer is compared as well, so a factory that has been replaced cannot remove its
    // successor when it is destroyed.
    auto it = m_Factories.find(typeName);
    if (it != m_Factories.end() && it->second == factory)
        m_Factories.erase(it);
}

CResourceFactory* CResourceManager::FindFactory(const lk::String<char, 88>& typeName) const
{
    auto it = m_Factories.find(typeName);
    return it == m_Factories.end() ? nullptr : it->second;
}

// Static, so that packages can take it as a plain callback. It takes over both objects:
// OnNewResource receives them, or they are released here when no factory serves the type.
Result CResourceManager::CreateResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data)
{
    CResourceFactory* factory = (desc && g_ResourceManager) ? g_ResourceManager->FindFactory(desc->GetType()) : nullptr;
    if (!factory)
    {
        if (desc)
            LK_LOG("res", 3, "No factory for asset '%s' of type '%s'", desc->GetId().c_str(), desc->GetType().c_str());
        ReleaseAssetDesc(desc);
        (void)FreeAssetData(std::move(data), true);
        return kInvalidAsset;
    }
    return factory->OnNewResource(desc, std::move(data));
}

CXmlAssetDesc* CResourceManager::CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& type,
                                                 const lk::String<char, 88>& profile) const
{
    CResourceFactory* factory = FindFactory(type);
    // The factory takes the profile before the type, the reverse of this method. All three are the
    // same string type, so the compiler would not notice a swap.
    return factory ? factory->CreateAssetDesc(id, profile, type) : nullptr;
}

CXmlAssetDesc* CResourceManager::CreateAssetDesc(const lk::String<char, 88>& type,
                                                 const lk::String<char, 88>& profile) const
{
    // Makes a description without an id; an empty profile stands for the manager's current one.
    return CreateAssetDesc(lk::String<char, 88>(), type, profile.IsEmpty() ? m_Profile : profile);
}

Result CResourceManager::ReleaseResource(const lk::String<char, 88>& name, CResourceFactory* factory)
{
    return factory ? factory->ReleaseResource(name) : kNullArgument;
}

// The AssetData object itself goes away on return, since it is passed by value. With freeFiles
// false its files are left alone, for a caller that has taken them over.
Result CResourceManager::FreeAssetData(std::unique_ptr<AssetData> data, bool freeFiles)
{
    if (!data)
        return kNullArgument;
    if (freeFiles)
    {
        // At most two files are released, even if count is higher.
        for (uint32_t i = 0; i < data->count && i < 2; ++i)
            (void)lk::fs::ReleaseFileData(&data->files[i]);
    }
    return kOk;
}

void CResourceManager::RegisterPackagesHolder(CPackagesHolder* holder)
{
    // The last request before an Update wins. A holder that registers and then unregisters within
    // one frame was never in m_Holders, so no hook runs; one already registered that leaves and
    // comes back also stays without a hook call.
    m_ToUnregister.erase(holder);
    m_ToRegister.insert(holder);
}

void CResourceManager::UnregisterPackagesHolder(CPackagesHolder* holder, bool immediately)
{
    m_ToRegister.erase(holder);
    // Meant for a holder that is about to disappear: all three sets forget the pointer at once and
    // OnUnregistered is not called.
    if (immediately)
    {
        m_Holders.erase(holder);
        m_ToUnregister.erase(holder);
        return;
    }
    m_ToUnregister.insert(holder);
}

template <class F> void CResourceManager::ForEachHolder(F&& f)
{
    // A hook may destroy its holder, which leaves the registered set at once: walk a copy and skip those gone.
    const std::set<CPackagesHolder*> holders = m_Holders;
    for (CPackagesHolder* holder : holders)
    {
        if (m_Holders.count(holder) != 0)
            f(*holder);
    }
}

void CResourceManager::Update()
{
    // Walks by index, reads the size anew each round and holds its own pointer, so a package
    // update may add or remove packages.
    for (size_t i = 0; i < m_Packages.size(); ++i)
    {
        std::shared_ptr<CPackage> package = m_Packages[i];
        package->Update();
    }
    for (auto& entry : m_Factories)
        entry.second->Update();
    for (CPackagesHolder* holder : m_ToRegister)
    {
        // insert reports whether the holder is new, so OnRegistered is not repeated for one that
        // is already in the set.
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
    // A holder that changes its registration here only touches the pending sets, applied next frame.
    ForEachHolder([](CPackagesHolder& holder) { holder.Step(false); });
}

Result LoadPackagesFromList(const std::vector<lk::String<char, 88>>& names, const PackageList& holderList)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    if (!holderList || !manager)
        return kNotAvailable;
    // A name that fails does not stop the others, and kOk does not tell whether all were loaded;
    // the holder list shows which loads were accepted.
    for (const lk::String<char, 88>& name : names)
        (void)manager->LoadPackage(name, holderList);
    return kOk;
}

Result LoadPackagesFromText(const std::string& names, const PackageList& holderList)
{
    return LoadPackagesFromList(SplitPackageNames(names), holderList);
}

Result RequestPackages(const std::vector<lk::String<char, 88>>& names)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    // Without a manager or a package source nothing is requested, and the answer is still kOk.
    if (IPackageSource* source = manager ? manager->GetPackageSource() : nullptr)
    {
        for (const lk::String<char, 88>& name : names)
            source->Request(name);
    }
    return kOk;
}

Result RequestPackagesFromText(const std::string& names)
{
    return RequestPackages(SplitPackageNames(names));
}

// Goes through the whole list even after a failure and returns the first one: kOk, kNotRegistered,
// kFail gives kNotRegistered. A package that no longer exists counts as kFail, and an empty list
// gives kOk.
Result ReloadPackages(const PackageList& holderList)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager || !manager->IsLiveMode())
        return kNotAvailable;
    if (!holderList)
        return kNullArgument;
    Result first = kOk;
    for (const std::weak_ptr<CPackage>& ref : *holderList)
    {
        Result result = kFail;
        if (std::shared_ptr<CPackage> package = ref.lock())
            result = manager->ReloadPackage(package->GetName());
        else
            LogDeadPackageLink();
        if (first == kOk)
            first = result;
    }
    return first;
}

// Lists every registered package, loaded or not; without a manager the result is empty.
std::vector<lk::String<char, 88>> GetPackageNames()
{
    std::vector<lk::String<char, 88>> names;
    if (CResourceManager* manager = CResourceManager::GetInstance())
    {
        for (const std::shared_ptr<CPackage>& package : manager->GetPackages())
            names.push_back(package->GetName());
    }
    return names;
}
} // namespace lk::res
