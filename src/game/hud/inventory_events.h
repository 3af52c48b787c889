#pragma once
// The requests that reach the inventory panels without a pointer to any of them: "take" and "remove", each under
// the sub-event of a panel's id, and "gather", which every panel answers by appending its items. A request for an
// id that no panel has reaches nobody.
#include <vector>

#include "game/base/events.h"

namespace game
{
class CInventoryItem;

using InventoryTakeEvents = CEvents<const CInventoryItem&, bool>;
using InventoryRemoveEvents = CEvents<const CInventoryItem&>;
using InventoryGatherEvents = CEvents<std::vector<CInventoryItem>&>;

// The registries, one per argument list.
InventoryTakeEvents& InventoryTakeEventsRoot();
InventoryRemoveEvents& InventoryRemoveEventsRoot();
InventoryGatherEvents& InventoryGatherEventsRoot();
// "take" (the item and whether it enters at once) and "remove": fired under the panel's id.
InventoryTakeEvents& InventoryTakeEvent();
InventoryRemoveEvents& InventoryRemoveEvent();
// "gather": fired with an empty list.
InventoryGatherEvents& InventoryGatherEvent();
} // namespace game
