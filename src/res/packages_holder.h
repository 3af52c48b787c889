#pragma once
// Objects that need packages loaded while they live (windows, scenes) derive from the packages holder: it keeps
// the names, finds out which are registered, loads them (at once or step by step through the resource manager's
// frames), notices when all are loaded, waits for packages a package source will provide, and releases what it
// loaded. The loaded packages are held through a prefetch context: weak references, one load each.
#include <cstdint>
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
    CPackagesHolder(const std::vector<lk::String<char, 88>>& names, bool stepByStep);
    // Names separated by blanks.
    explicit CPackagesHolder(const std::string& text);
    CPackagesHolder(const std::string& text, bool stepByStep);
    // Leaves the manager at once; the packages it loaded are released step by step.
    virtual ~CPackagesHolder();
    // A copy (a cloned window) shares the loaded list and is not registered with the manager.
    CPackagesHolder(const CPackagesHolder&) = default;
    CPackagesHolder& operator=(const CPackagesHolder&) = default;

    // Appends each non-empty name not held yet and resolves when any was appended; returns whether any was.
    bool AddPackages(const std::vector<lk::String<char, 88>>& names);
    bool ParsePackageList(const std::string& text);
    // Forget every held name (nothing is released), then add.
    [[nodiscard]] bool SetPackages(const std::vector<lk::String<char, 88>>& names);
    [[nodiscard]] bool SetPackagesFromText(const std::string& text);
    // Sorts the names into registered, pending (a package source will provide them) and missing.
    void ResolvePackages();
    // The holder has asked for its packages and every registered one of them is loaded.
    bool ArePackagesLoaded() const;

    void LoadPackages(bool stepByStep);
    // Completes the loads at once.
    void FinishLoading();
    void ReleasePackages();
    // Asks the package source for the pending names and waits for them.
    void RequestPending();
    void SetStepDelay(uint32_t ms) { m_StepDelay = ms; }
    uint32_t GetStepDelay() const { return m_StepDelay; }

    // Registration with the resource manager, applied at its next Update.
    void Register();
    void UnregisterIfDone();
    void Unregister(bool immediately);
    // The manager's per-frame call: resolve, or the timed loading step.
    void Step(bool resolve);

    // No loaded list and nothing pending, or everything of the loaded list loaded and nothing pending.
    bool IsDone() const;
    bool IsLoaded() const { return m_Loaded; }
    const std::vector<lk::String<char, 88>>& GetPackageNames() const { return m_Names; }
    const std::vector<lk::String<char, 88>>& GetPending() const { return m_Pending; }
    const std::vector<lk::String<char, 88>>& GetMissing() const { return m_Missing; }
    const PackageList& GetLoadedList() const { return m_LoadedList; }

    virtual void OnLoadPackages(bool /*stepByStep*/) {}
    virtual void OnReleasePackages() {}
    virtual void OnPackagesLoaded() {}
    virtual void OnNothingPending() {}
    virtual void OnRegistered() {}
    virtual void OnUnregistered() {}

private:
    [[nodiscard]] bool AddName(const lk::String<char, 88>& name);
    // Every package of the loaded list completes its pending operation now.
    void CompleteLoads();
    // Sets the loaded flag from the loaded list, calling OnPackagesLoaded when everything is loaded.
    void CheckLoaded();

    std::vector<lk::String<char, 88>> m_Names;
    std::vector<lk::String<char, 88>> m_Pending;
    std::vector<lk::String<char, 88>> m_Missing;
    PackageList m_LoadedList;
    uint32_t m_StepDelay = 0;
    uint32_t m_LastStepTime = 0;
    bool m_Loaded = false;
};

// The words of a text separated by blanks, empty words skipped.
std::vector<lk::String<char, 88>> SplitPackageNames(const std::string& text);
// Logged wherever a loaded list still refers to a package that no longer exists.
void LogDeadPackageLink();
} // namespace lk::res
