#pragma once
// The game's sounds by id: short names ("inventory_open", "object_taken", ...) mapped to sound assets by the group
// "GameSounds" of the property files, and the sounds it plays on its own for the HUD's events: a note added, a hint
// or a skip ready or used. Between a minigame's start and close only one of the two "ready" sounds can sound: the
// skip's for a minigame that offers the skip, else the hint's; outside minigames only the hint's.
#include <cstdint>
#include <map>

#include "core/misc/fixed_string.h"
#include "game/base/events.h"

namespace lk::core
{
class CSettingsGroup;
}

namespace game
{
class CGameSounds : public Listener
{
public:
    using Id = lk::String<char, 88>;

    // The one instance, made on first use from the application description's settings tree; the game makes it
    // once the property files are read, and a later reload of them does not refresh it.
    static CGameSounds& GetInstance();

    // The table from the first group "GameSounds" found (depth first) in the tree: each child gives its "id" and
    // "sound"; a later child of the same id wins.
    explicit CGameSounds(const lk::core::CSettingsGroup& settings);
    virtual ~CGameSounds();
    CGameSounds(const CGameSounds&) = delete;
    CGameSounds& operator=(const CGameSounds&) = delete;

    // The handle of the sound started with its asset's own pan, volume, priority and repeat count; 0, and nothing
    // played or logged, for an id not in the table.
    uint32_t Play(const Id& id);

    const std::map<Id, Id>& GetSounds() const { return m_Sounds; }

private:
    std::map<Id, Id> m_Sounds;
    bool m_SkipReadyArmed = false;
    bool m_HintReadyArmed = true;
};
} // namespace game
