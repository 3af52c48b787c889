#pragma once
// Base of every asset factory: registers itself with the resource manager under the asset type names it
// serves, and is stepped and released by it. A factory lives in the library of the objects it makes (graphics,
// anim, gui, sound) and is created by the application at start-up; code below that library finds it through
// CResourceManager::FindFactory by type name and talks to it through this base, never through its header.
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "res/asset_dependencies.h"

namespace lk::res
{
class CResourceFactory : public IAssetDependencies
{
public:
    explicit CResourceFactory(const lk::String<char, 88>& typeName);
    explicit CResourceFactory(const std::vector<lk::String<char, 88>>& typeNames);
    ~CResourceFactory() override;
    CResourceFactory(const CResourceFactory&) = delete;
    CResourceFactory& operator=(const CResourceFactory&) = delete;

    virtual bool IsLoaded(const lk::String<char, 88>& name) = 0;
    virtual Result ReleaseResource(const lk::String<char, 88>& name) = 0;
    virtual void ReleaseAllResources() = 0;
    virtual void Update() {}

    const std::vector<lk::String<char, 88>>& GetTypeNames() const { return m_TypeNames; }

private:
    std::vector<lk::String<char, 88>> m_TypeNames;
};

// A factory whose asset kind is not loadable yet: it holds no resource.
class CEmptyResourceFactory : public CResourceFactory
{
public:
    using CResourceFactory::CResourceFactory;
    Result CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&) override { return kOk; }
    bool IsLoaded(const lk::String<char, 88>&) override { return false; }
    Result ReleaseResource(const lk::String<char, 88>&) override { return kInvalidAsset; }
    void ReleaseAllResources() override {}
};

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
