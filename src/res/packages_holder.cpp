/*
 * Keeps a named set of packages loaded for its owner. Names the manager knows are loaded into
 * m_LoadedList, names the package source expects wait in m_Pending, and the others are recorded in
 * m_Missing. A step-by-step load or a request registers the holder with the resource manager; Step
 * then loads pending packages once they are registered and checks progress until the holder is
 * done. The list holds weak references, and destroying it releases the packages that still exist.
 */
#include "res/packages_holder.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "res/package.h"
#include "res/resource_manager.h"

namespace lk::res
{
namespace
{
bool Contains(const std::vector<lk::String<char, 88>>& names, const lk::String<char, 88>& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsRegistered(const lk::String<char, 88>& name)
{
    CResourceManager* manager = CResourceManager::GetInstance();
    return manager && manager->FindPackage(name, false) >= 0;
}

// Every package of the list that still exists, dead references logged and skipped.
template <class F> void ForEachLive(const CPackagePrefetchCtx& list, F&& f)
{
    // The locked pointer keeps the package alive during the callback, which returns false to end
    // the walk early.
    for (const std::weak_ptr<CPackage>& ref : list)
    {
        if (std::shared_ptr<CPackage> package = ref.lock())
        {
            if (!f(*package))
                return;
        }
        else
        {
            LogDeadPackageLink();
        }
    }
}
} // namespace

void LogDeadPackageLink()
{
    LK_LOG("res", 3,
           "Abnormal usage of resources subsystem. One of your objects has link to the package which had been "
           "deleted");
}

std::vector<lk::String<char, 88>> SplitPackageNames(const std::string& text)
{
    std::vector<lk::String<char, 88>> names;
    size_t at = 0;
    // Runs of spaces give no empty names: in "ui  hud" the pieces end at 2, 3 and 7, and the empty
    // middle one is skipped. For the last name find returns npos, which min turns into the text's
    // size.
    while (at < text.size())
    {
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            names.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

CPackagePrefetchCtx::~CPackagePrefetchCtx()
{
    for (const std::weak_ptr<CPackage>& ref : *this)
    {
        if (std::shared_ptr<CPackage> package = ref.lock())
            // Another holder may still reference it (0x81000003); the last release starts the step-by-step release.
            static_cast<void>(package->Release(false, true));
    }
}

CPackagesHolder::CPackagesHolder(const std::vector<lk::String<char, 88>>& names)
{
    AddPackages(names);
}

CPackagesHolder::CPackagesHolder(const std::vector<lk::String<char, 88>>& names, bool stepByStep)
{
    AddPackages(names);
    LoadPackages(stepByStep);
}

CPackagesHolder::CPackagesHolder(const std::string& text)
{
    ParsePackageList(text);
}

CPackagesHolder::CPackagesHolder(const std::string& text, bool stepByStep)
{
    ParsePackageList(text);
    LoadPackages(stepByStep);
}

CPackagesHolder::~CPackagesHolder()
{
    // The manager was given this object's address by Register, so the holder is unregistered
    // immediately, before its members go.
    Unregister(true);
    m_LoadedList.reset();
}

bool CPackagesHolder::AddName(const lk::String<char, 88>& name)
{
    if (name.IsEmpty() || Contains(m_Names, name))
        return false;
    m_Names.push_back(name);
    return true;
}

bool CPackagesHolder::AddPackages(const std::vector<lk::String<char, 88>>& names)
{
    bool added = false;
    // AddName stands left of the || so that it runs for each name. The other way round, the first
    // success would skip the rest.
    for (const lk::String<char, 88>& name : names)
        added = AddName(name) || added;
    if (added)
        ResolvePackages();
    return added;
}

bool CPackagesHolder::ParsePackageList(const std::string& text)
{
    return AddPackages(SplitPackageNames(text));
}

bool CPackagesHolder::SetPackages(const std::vector<lk::String<char, 88>>& names)
{
    // With the old names gone, a name present in both lists counts as added again and triggers a
    // fresh resolve.
    m_Names.clear();
    return AddPackages(names);
}

bool CPackagesHolder::SetPackagesFromText(const std::string& text)
{
    m_Names.clear();
    return ParsePackageList(text);
}

void CPackagesHolder::ResolvePackages()
{
    m_Pending.clear();
    // The next timed Step is then not held back by an earlier one.
    m_LastStepTime = 0;
    CResourceManager* manager = CResourceManager::GetInstance();
    for (const lk::String<char, 88>& name : m_Names)
    {
        if (IsRegistered(name))
            continue;
        IPackageSource* source = manager ? manager->GetPackageSource() : nullptr;
        if (source && source->IsExpected(name))
        {
            m_Pending.push_back(name);
            continue;
        }
        LK_LOG("res", 3, "Can not find package '%s'", name.c_str());
        m_Missing.push_back(name);
    }
    // Loads again only if loading was started before; otherwise resolving just sorts the names
    // into groups.
    if (m_LoadedList)
        LoadPackages(true);
    CheckLoaded();
    UnregisterIfDone();
}

bool CPackagesHolder::ArePackagesLoaded() const
{
    if (!m_LoadedList)
        return false;
    const CResourceManager* manager = CResourceManager::GetInstance();
    if (!manager)
        return true;
    // Only registered packages can hold the answer back. A name the manager does not know is
    // passed over, so true does not mean that each name was found.
    for (const lk::String<char, 88>& name : m_Names)
    {
        if (manager->FindPackage(name, false) >= 0 && manager->FindPackage(name, true) < 0)
            return false;
    }
    return true;
}

void CPackagesHolder::LoadPackages(bool stepByStep)
{
    // Keeps IsDone false while a step-by-step load is running.
    m_Loaded = false;
    // The old list goes first: its packages start their step-by-step release, which the new loads overtake.
    m_LoadedList = std::make_shared<CPackagePrefetchCtx>();
    std::vector<lk::String<char, 88>> names;
    // Pending names are left out here; Step loads them into the same list once they are
    // registered.
    for (const lk::String<char, 88>& name : m_Names)
    {
        if (!Contains(m_Pending, name) && !Contains(m_Missing, name))
            names.push_back(name);
    }
    (void)LoadPackagesFromList(names, m_LoadedList); // each failure is logged by the manager
    OnLoadPackages(stepByStep);
    if (stepByStep)
    {
        Register();
        return;
    }
    CompleteLoads();
}

// Needs m_LoadedList to be set. Each live package finishes its outstanding work now, so the flag
// is set without a further check.
void CPackagesHolder::CompleteLoads()
{
    ForEachLive(*m_LoadedList, [](CPackage& package) {
        package.FinishPendingOperation();
        return true;
    });
    m_Loaded = true;
    OnPackagesLoaded();
}

void CPackagesHolder::FinishLoading()
{
    if (!m_LoadedList)
    {
        LoadPackages(false);
        return;
    }
    CompleteLoads();
    UnregisterIfDone();
}

void CPackagesHolder::ReleasePackages()
{
    // The hook runs while the list is still held.
    OnReleasePackages();
    m_LoadedList.reset();
    UnregisterIfDone();
}

void CPackagesHolder::RequestPending()
{
    if (m_Pending.empty())
    {
        OnNothingPending();
        return;
    }
    (void)RequestPackages(m_Pending);
    // Registered even when no load has started, because Step is what notices that a requested
    // package has arrived.
    Register();
}

void CPackagesHolder::Register()
{
    if (CResourceManager* manager = CResourceManager::GetInstance())
        manager->RegisterPackagesHolder(this);
}

void CPackagesHolder::UnregisterIfDone()
{
    if (IsDone())
        Unregister(false);
}

void CPackagesHolder::Unregister(bool immediately)
{
    if (CResourceManager* manager = CResourceManager::GetInstance())
        manager->UnregisterPackagesHolder(this, immediately);
}

bool CPackagesHolder::IsDone() const
{
    if (!m_Pending.empty())
        return false;
    return !m_LoadedList || m_Loaded;
}

void CPackagesHolder::CheckLoaded()
{
    if (!m_LoadedList)
    {
        m_Loaded = false;
        return;
    }
    // Starts as true, so an empty list, or one with only dead references, counts as loaded. The
    // walk stops at the first package that is not.
    bool all = true;
    ForEachLive(*m_LoadedList, [&all](CPackage& package) {
        all = package.IsLoaded();
        return all;
    });
    m_Loaded = all;
    if (all)
        OnPackagesLoaded();
}

void CPackagesHolder::Step(bool resolve)
{
    if (resolve)
    {
        ResolvePackages();
        return;
    }
    const uint32_t now = static_cast<uint32_t>(lk::core::GetTimeSystem()->GetRoot()->m_Time);
    // With a delay of 100 and the last step at 1000, a call at 1050 returns and one at 1100 goes
    // on.
    if (m_StepDelay + m_LastStepTime > now)
        return;
    m_LastStepTime = now;
    // The names are copied out first, because erasing from m_Pending inside a loop over it would
    // invalidate the loop's iterators.
    std::vector<lk::String<char, 88>> ready;
    for (const lk::String<char, 88>& name : m_Pending)
    {
        if (IsRegistered(name))
            ready.push_back(name);
    }
    for (const lk::String<char, 88>& name : ready)
    {
        m_Pending.erase(std::find(m_Pending.begin(), m_Pending.end(), name));
        if (CResourceManager* manager = CResourceManager::GetInstance())
            (void)manager->LoadPackage(name, m_LoadedList); // failures are logged there
    }
    // The hook runs only in the step that empties the pending list, not in later ones.
    if (!ready.empty() && m_Pending.empty())
        OnNothingPending();
    CheckLoaded();
    UnregisterIfDone();
}
} // namespace lk::res
