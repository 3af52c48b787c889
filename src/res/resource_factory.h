#pragma once
// Base of every asset factory: registers itself with the resource manager under the asset type names it
// serves, and is stepped and released by it.
#include <string>
#include <vector>

#include "res/asset_dependencies.h"

namespace lk::res
{
class CResourceFactory : public IAssetDependencies
{
public:
    explicit CResourceFactory(const std::string& typeName);
    explicit CResourceFactory(const std::vector<std::string>& typeNames);
    ~CResourceFactory() override;
    CResourceFactory(const CResourceFactory&) = delete;
    CResourceFactory& operator=(const CResourceFactory&) = delete;

    virtual bool IsLoaded(const std::string& name) = 0;
    virtual Result ReleaseResource(const std::string& name) = 0;
    virtual void ReleaseAllResources() = 0;
    virtual void Update() {}

    const std::vector<std::string>& GetTypeNames() const { return m_TypeNames; }

private:
    std::vector<std::string> m_TypeNames;
};

// A factory whose asset kind is not loadable yet: it holds no resource.
class CEmptyResourceFactory : public CResourceFactory
{
public:
    using CResourceFactory::CResourceFactory;
    Result CollectDependencies(std::vector<std::string>&, const std::string&) override { return kOk; }
    bool IsLoaded(const std::string&) override { return false; }
    Result ReleaseResource(const std::string&) override { return kInvalidAsset; }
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
