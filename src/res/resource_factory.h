#pragma once
// Base of every asset factory: registers itself with the resource manager under the asset type names it
// serves, and is stepped and released by it. A factory lives in the library of the objects it makes (graphics,
// anim, gui, sound) and is created by the application at start-up; code below that library finds it through
// CResourceManager::FindFactory by type name and talks to it through this base, never through its header.
#include <string>
#include <vector>

#include <functional>
#include <memory>

#include "core/misc/fixed_string.h"
#include "res/asset_data.h"
#include "res/asset_dependencies.h"

namespace lk::res
{
class CXmlAssetDesc;

class CResourceFactory : public IAssetDependencies
{
public:
    explicit CResourceFactory(const lk::String<char, 88>& typeName);
    explicit CResourceFactory(const std::vector<lk::String<char, 88>>& typeNames);
    ~CResourceFactory() override;
    CResourceFactory(const CResourceFactory&) = delete;
    CResourceFactory& operator=(const CResourceFactory&) = delete;

    // Creates and registers the resource of an asset. Takes over both objects in every case: the description
    // is released (ReleaseAssetDesc) and the data freed with its files unless the factory keeps them.
    [[nodiscard]] virtual Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) = 0;
    virtual bool IsLoaded(const lk::String<char, 88>& name) = 0;
    // A new, empty description of the factory's kind for the asset and profile, owned by the caller; null
    // when the factory makes nothing of that type.
    virtual CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                           const lk::String<char, 88>& type) = 0;
    // 0x80000004 when the factory does not hold the resource.
    [[nodiscard]] virtual Result ReleaseResource(const lk::String<char, 88>& name) = 0;
    virtual void ReleaseAllResources() = 0;
    // Converts an asset's data and description for a packed package; the base changes nothing.
    [[nodiscard]] virtual Result PrepareDataForPackaginge(CXmlAssetDesc* desc, AssetData* data, uint32_t flags);
    virtual void Update() {}

    const std::vector<lk::String<char, 88>>& GetTypeNames() const { return m_TypeNames; }

private:
    std::vector<lk::String<char, 88>> m_TypeNames;
};

// A factory whose asset kind is not loadable yet: it holds no resource and refuses every asset.
class CEmptyResourceFactory : public CResourceFactory
{
public:
    using CResourceFactory::CResourceFactory;
    [[nodiscard]] Result CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&) override
    {
        return kOk;
    }
    Result OnNewResource(CXmlAssetDesc* desc, std::unique_ptr<AssetData> data) override;
    CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                   const lk::String<char, 88>& type) override;
    bool IsLoaded(const lk::String<char, 88>&) override { return false; }
    [[nodiscard]] Result ReleaseResource(const lk::String<char, 88>&) override { return kInvalidAsset; }
    void ReleaseAllResources() override {}
};

// OnNewResource of a factory that keeps one entry per asset of its one type: 0x80000002 (the data freed) without a
// description, 0x80000009 when the asset is held
// already, the invalid-asset message followed by the id (channel "res", level 3) and 0x80000004 for a description
// of another type, else what store gives. The description is released in every case; the data is freed with its
// files unless store took it (left it null).
using StoreResource = std::function<Result(const CXmlAssetDesc& desc, std::unique_ptr<AssetData>& data)>;
[[nodiscard]] Result StoreNewResource(CResourceFactory& factory, CXmlAssetDesc* desc, std::unique_ptr<AssetData> data,
                                      const char* invalidMessage, const StoreResource& store);

// PrepareDataForPackaginge of an asset whose packed form is a ready block: the first file is freed and replaced by
// a copy of the block (of the given file data kind), and its name gets the binary-dump prefix.
[[nodiscard]] Result ReplaceWithBindump(CXmlAssetDesc& desc, AssetData& data, const uint8_t* block, size_t size,
                                        int32_t kind);

// Live-mode lookups over the collections: 0x80000007 in packed mode, 0x8000000A for an empty id, 0x80000004
// (logged) for an asset no collection knows.
[[nodiscard]] Result GetAssetType(const lk::String<char, 88>& id, lk::String<char, 88>& type);
[[nodiscard]] Result GetAssetCollection(const lk::String<char, 88>& id, lk::String<char, 88>& collection);
// Releases an asset (when its factory holds it) and loads it again from its collection.
[[nodiscard]] Result ReloadAsset(const lk::String<char, 88>& id);

// The process-wide instance of a factory, created and destroyed explicitly by the application.
template <class T> class CFactorySingleton
{
public:
    static void CreateInstance()
    {
        if (!s_Instance)
            s_Instance = new T();
    }
    static T* GetInstance() { return s_Instance; }
    static void DestroyInstance()
    {
        delete s_Instance;
        s_Instance = nullptr;
    }

private:
    static inline T* s_Instance = nullptr;
};
} // namespace lk::res
