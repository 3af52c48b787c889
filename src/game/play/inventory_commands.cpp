/*
 * Both commands look up the object by its "object" argument, change its flags and then fire an
 * event at the inventory panel that the script names. The scene object itself stays in place; the
 * event carries an item built around a pointer to it. A missing object is reported and no event is
 * fired, but the command still completes.
 */
#include "game/play/inventory_commands.h"

#include "game/base/game_functions.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
// The object the command names, reported when the scene lacks it.
qe::CSceneObject* FindNamedObject(const CGameCommand& command)
{
    // There is no count check, so a command without "object" searches for an empty name.
    const CGameCommand::Name name = command.GetArgument("object");
    qe::CSceneObject* object = FindSceneObject(command.GetScene(), name);
    if (object == nullptr)
        CGameCommand::ReportMissing(CGameCommand::Missing::kObject, name);
    return object;
}

// The id selects which panel's event is fired; without one the id "inventory" is used.
EventName PanelId(const CGameCommand::Name& given)
{
    return given.IsEmpty() ? EventName("inventory") : EventName(given.c_str());
}
} // namespace

CTakeToCommand::CTakeToCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (qe::CSceneObject* object = FindNamedObject(*this))
    {
        // The object is hidden before the event, so listeners already find it out of view.
        object->SetFlags(object->GetFlags() | qe::CSceneObject::kHidden);
        InventoryTakeEvent().Get(PanelId(GetArgument("to"))).Fire(CInventoryItem(object, nullptr, 1, 1), false);
    }
    SetComplete();
}

CRemoveFromCommand::CRemoveFromCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (qe::CSceneObject* object = FindNamedObject(*this))
    {
        // Taking only hides the object; removal also disables it. The flags are again set before
        // the event is fired.
        object->SetFlags(object->GetFlags() | qe::CSceneObject::kDisabled | qe::CSceneObject::kHidden);
        InventoryRemoveEvent().Get(PanelId(GetArgument("from"))).Fire(CInventoryItem(object, nullptr, 1, 1));
    }
    SetComplete();
}

void RegisterTakeToCommand()
{
    RegisterGameCommand<CTakeToCommand>("take_to");
}

void RegisterRemoveFromCommand()
{
    RegisterGameCommand<CRemoveFromCommand>("remove_from");
}
} // namespace game
