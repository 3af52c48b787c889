#pragma once
// The script commands that move an object into an inventory panel or out of it by the panel's id: "take_to"
// (attributes "object" and "to") hides the object and flies it into the panel; "remove_from" ("object", "from")
// hides and disables the object and takes its item out of the panel. A missing or empty panel id is "inventory";
// an object name with "/" is a path from the level's scenes. An object the scene lacks is reported and nothing
// changes. Both are complete when made.
#include "game/play/game_command.h"

namespace game
{
class CTakeToCommand : public CGameCommand
{
public:
    CTakeToCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CRemoveFromCommand : public CGameCommand
{
public:
    CRemoveFromCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// Put "take_to" and "remove_from" into the command registry.
void RegisterTakeToCommand();
void RegisterRemoveFromCommand();
} // namespace game
