#pragma once
// The registry of minigames by name, through which minigame blocks make their minigames. Made on first use, empty;
// a later registration of a name replaces the earlier one.
#include <functional>
#include <map>

#include "qe/level_data.h"

namespace qe
{
class CMinigameBase;
}

namespace qe::scripts
{
class CMinigameBlock;

// A new minigame of the name, or none; the game owns what it makes.
using MinigameCreator = std::function<CMinigameBase*(const LevelText& name)>;
// Told of every minigame made, after its Start.
using MinigameCreatedCallback = void (*)(const LevelText& name, CMinigameBase* minigame, void* context);

class CMinigameFactory
{
public:
    void Register(const LevelText& name, MinigameCreator creator);
    void SetCreatedCallback(MinigameCreatedCallback callback, void* context);
    // Makes the minigame, gives it the block, starts it and tells the callback. A name that is not registered
    // shows "Minigame is not registered: '%s'" and gives none.
    CMinigameBase* Create(CMinigameBlock* block, const LevelText& name) const;
    bool IsRegistered(const LevelText& name) const { return m_Creators.count(name) != 0; }

private:
    std::map<LevelText, MinigameCreator> m_Creators;
    MinigameCreatedCallback m_Callback = nullptr;
    void* m_CallbackContext = nullptr;
};

CMinigameFactory* GetMinigameFactory();
// A fresh, empty registry (tests).
void ResetMinigameFactory();
} // namespace qe::scripts
