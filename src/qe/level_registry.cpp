/*
 * Keeps a loaded description for each level id in a map behind one global instance. ScanLevels
 * fills the map from the folder "levels"; LoadLevel looks up an id there and lets its description
 * build the level. Create has to run before GetInstance is of use, and ids are known only after a
 * scan.
 */
#include "qe/level_registry.h"

#include <vector>

#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_description.h"

namespace qe
{
namespace
{
CLevelRegistry* g_Registry = nullptr;
} // namespace

CLevelRegistry::CLevelRegistry()
{
    // Timed actions and widget effects run on it from now on.
    static_cast<void>(actions::GetActionsClock());
}

CLevelRegistry::~CLevelRegistry()
{
    Clear();
}

void CLevelRegistry::Create()
{
    if (g_Registry == nullptr)
        g_Registry = new CLevelRegistry();
}

void CLevelRegistry::Destroy()
{
    // Deleting null does nothing, so Destroy may be called twice or without Create.
    delete g_Registry;
    g_Registry = nullptr;
}

CLevelRegistry* CLevelRegistry::GetInstance()
{
    return g_Registry;
}

void CLevelRegistry::Clear()
{
    m_Levels.clear();
}

void CLevelRegistry::ScanLevels(bool rescan)
{
    // A scan that registered nothing leaves the map empty, so the next call searches again even
    // without rescan.
    if (!m_Levels.empty() && !rescan)
        return;
    // This destroys the old descriptions, so pointers obtained from FindDescription must not be
    // kept across a rescan.
    Clear();
    lk::fs::CFileAccess* files = lk::fs::GetFileAccess();
    const lk::fs::CPath folder(u"levels");
    std::vector<lk::fs::FileEntry> found = files->FindFiles(folder, std::u16string(kBindumpPrefix) + u"*.xml", false);
    const bool bindumps = !found.empty();
    // The choice is made by file name before anything is loaded. A single bindump hides every
    // level.xml, even if that bindump then fails to load.
    if (!bindumps)
        found = files->FindFiles(folder, u"level.xml", true);
    if (found.empty())
    {
        LK_LOG("qe", 3, "Can not find any level");
        return;
    }
    for (const lk::fs::FileEntry& entry : found)
    {
        auto description = std::make_unique<CLevelDescription>();
        if (!description->LoadFromPath(entry.path))
        {
            LK_LOG("qe", 3, "Can not load level from '%s'", entry.path.GetNarrow().c_str());
            continue;
        }
        const LevelText id = *description->GetLevelId();
        // As a scene id is a file name of its level's folder, a level id is a folder name of "levels".
        if (!CheckLevelIdForPath(id))
        {
            LK_LOG("qe", 3, "Can not load level from '%s': its id is no single folder name",
                   entry.path.GetNarrow().c_str());
            continue;
        }
        if (m_Levels.count(id) != 0)
            LK_LOG("qe", 3, "Level '%s' is not unique", id.c_str());
        LK_LOG("qe", 1, "level '%s' from %s '%s'", id.c_str(), bindumps ? "the bindump" : "the XML file",
               entry.path.GetNarrow().c_str());
        // For a repeated id the assignment destroys the description registered before it.
        m_Levels[id] = std::move(description);
    }
}

std::unique_ptr<CLevel> CLevelRegistry::LoadLevel(const LevelText& levelId, void* scriptContext,
                                                  CSavableState* listener)
{
    CLevelDescription* description = FindDescription(levelId);
    return description != nullptr ? description->CreateLevel(scriptContext, listener) : nullptr;
}

CLevelDescription* CLevelRegistry::FindDescription(const LevelText& levelId) const
{
    // The registry keeps ownership of the description it returns.
    const auto it = m_Levels.find(levelId);
    return it != m_Levels.end() ? it->second.get() : nullptr;
}
} // namespace qe
