#pragma once
// Objects that need packages loaded while they live (windows, scenes) hold them through a prefetch context:
// a list of weak references to the packages loaded for them.
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"

namespace lk::res
{
class CPackage;

class CPackagePrefetchCtx : public std::list<std::weak_ptr<CPackage>>
{
public:
    CPackagePrefetchCtx() = default;
    CPackagePrefetchCtx(const CPackagePrefetchCtx&) = delete;
    CPackagePrefetchCtx& operator=(const CPackagePrefetchCtx&) = delete;
    // Releases one load reference of every package that still exists, step by step.
    ~CPackagePrefetchCtx();
};

using PackageList = std::shared_ptr<CPackagePrefetchCtx>;

class CPackagesHolder
{
public:
    CPackagesHolder() = default;
    explicit CPackagesHolder(const std::vector<lk::String<char, 88>>& names);
    virtual ~CPackagesHolder() = default;

    void AddPackages(const std::vector<lk::String<char, 88>>& names);
    // Adds the names of a blank-separated list that are not held yet; true when any was added.
    bool ParsePackageList(const std::string& list);
    // The holder has asked for its packages and every registered one of them is loaded.
    bool ArePackagesLoaded() const;
    const std::vector<lk::String<char, 88>>& GetPackageNames() const { return m_Names; }
    const PackageList& GetLoadedList() const { return m_LoadedList; }

    // Loads the named packages that are registered (step by step when asked).
    void LoadPackages(bool stepByStep);
    // Drops the loaded list, which releases one load of each package.
    void ReleasePackages();

    virtual void OnLoadPackages(bool /*stepByStep*/) {}
    virtual void OnReleasePackages() {}
    virtual void OnPackagesLoaded() {}
    virtual void OnNothingPending() {}
    virtual void OnRegistered() {}
    virtual void OnUnregistered() {}

private:
    std::vector<lk::String<char, 88>> m_Names;
    PackageList m_LoadedList;
};
} // namespace lk::res
