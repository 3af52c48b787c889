#pragma once
// The levels of the game folder: one description per level id, found in the folder "levels" at start-up, from
// which the game builds the live level it plays. Made once, destroyed at shutdown.
#include <map>
#include <memory>

#include "qe/level_data.h"

namespace qe
{
class CLevel;
class CLevelDescription;
class CSavableState;

class CLevelRegistry
{
public:
    // Makes the registry once (and the time line "qe_actions" of timed actions when it is missing); later calls do
    // nothing.
    static void Create();
    // Clears and deletes the registry.
    static void Destroy();
    // Null before Create and after Destroy.
    static CLevelRegistry* GetInstance();

    // Bindumps ("levels/_b_*.xml") when there are any, else every "level.xml" below "levels". Nothing happens when
    // levels are registered and rescan is false. A file that fails is left out; of two files with the same level
    // id the later one wins.
    void ScanLevels(bool rescan);
    // A new level of the registered id, or null (unregistered id, or the level does not build).
    std::unique_ptr<CLevel> LoadLevel(const LevelText& levelId, void* scriptContext, CSavableState* listener);
    void Clear();

    const std::map<LevelText, std::unique_ptr<CLevelDescription>>& GetDescriptions() const { return m_Levels; }
    // The description of the id, or null.
    CLevelDescription* FindDescription(const LevelText& levelId) const;

private:
    CLevelRegistry();
    ~CLevelRegistry();

    std::map<LevelText, std::unique_ptr<CLevelDescription>> m_Levels;
};
} // namespace qe
