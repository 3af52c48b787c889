/*
 * Gives access to the inventory events, each found by name in the registry of its argument list.
 * The accessors keep the found reference in a local static, so the lookup runs only on the first
 * call.
 */
#include "game/hud/inventory_events.h"

#include "game/hud/inventory_item.h"

namespace game
{
InventoryTakeEvents& InventoryTakeEventsRoot()
{
    return EventRegistry<const CInventoryItem&, bool>();
}

InventoryRemoveEvents& InventoryRemoveEventsRoot()
{
    return EventRegistry<const CInventoryItem&>();
}

InventoryGatherEvents& InventoryGatherEventsRoot()
{
    return EventRegistry<std::vector<CInventoryItem>&>();
}

InventoryTakeEvents& InventoryTakeEvent()
{
    // The kept reference requires the registry to leave this entry in place.
    static InventoryTakeEvents& event = InventoryTakeEventsRoot().Get(EventName("take"));
    return event;
}

InventoryRemoveEvents& InventoryRemoveEvent()
{
    static InventoryRemoveEvents& event = InventoryRemoveEventsRoot().Get(EventName("remove"));
    return event;
}

InventoryGatherEvents& InventoryGatherEvent()
{
    static InventoryGatherEvents& event = InventoryGatherEventsRoot().Get(EventName("gather"));
    return event;
}
} // namespace game
