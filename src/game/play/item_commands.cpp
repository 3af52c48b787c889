/*
 * Runs script commands that move scene objects between a scene and the player's inventory. Each
 * constructor does the whole work: it reads the record's arguments, looks up what it needs,
 * changes flags, fires a signal or event of the game, and calls SetComplete whatever happened
 * before. What the HUD learns of an object travels in a CInventoryItem, built on the spot by
 * PlainItem or with its fuller constructor and sent by FireItem. The order of hiding and firing
 * differs between commands, and listeners can see that in the object's flags. The register
 * functions at the end tie the script names to the classes.
 */
#include "game/play/item_commands.h"

#include <cstring>

#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/hud/hud.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/scene/active_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
using qe::CSceneObject;

// Looks the path up in the command's own scene and still returns null after the report, so callers
// have to test the result. Commands that call FindSceneObject directly pass over a missing object
// without this report.
CSceneObject* FindOrReport(const CGameCommand& command, const CGameCommand::Name& path)
{
    CSceneObject* object = FindSceneObject(command.GetScene(), path);
    if (object == nullptr)
        CGameCommand::ReportMissing(CGameCommand::Missing::kObject, path);
    return object;
}

// Adds the flag to those already set, so the object's other flags survive. CRemoveCommand sets the
// flags outright instead.
void Hide(CSceneObject& object)
{
    object.SetFlags(object.GetFlags() | CSceneObject::kHidden);
}

// An item that stands for one object: no second object, and counts of 1 and 1, that is, one part
// of one. CTakeCompositeCommand fills the same constructor with a part and a larger total.
CInventoryItem PlainItem(CSceneObject* object)
{
    return CInventoryItem(object, nullptr, 1, 1);
}

// Searches the whole level, because the wanted scene is usually not the one the command runs in.
// Gives null when the command has no scene, the scene has no level, or the level lacks the id.
qe::CScene* FindLevelScene(const CGameCommand& command, const CGameCommand::Name& id)
{
    qe::CScene* scene = command.GetScene();
    return scene != nullptr && scene->GetLevel() != nullptr ? scene->GetLevel()->FindScene(id) : nullptr;
}

// Null without a game window, so callers test the result before they select or deselect.
CActiveObject* HeldObject(const CGameCommand& command)
{
    IGameWindow* window = command.GetGameWindow();
    return window != nullptr ? window->GetActiveObject() : nullptr;
}

CSignalHub::HudSignals& HudSignals()
{
    return CSignalHub::GetInstance().GetHudSignals();
}

// The signal passes its item by non-const reference, which a temporary such as PlainItem's result
// cannot bind to; taking the item by value gives it a name. What listeners change in it stays in
// this copy, and the copy ends with the call, so a listener that needs the item later must copy
// it.
void FireItem(CSignal<CInventoryItem&>& signal, CInventoryItem item)
{
    CSignalHub::FireSignal<CInventoryItem&>(signal, item);
}
} // namespace

CTakeCommand::CTakeCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const Name path = GetArgument("object");
    // An empty path is not reported: the command then only completes.
    if (!path.IsEmpty())
    {
        if (CSceneObject* object = FindOrReport(*this, path))
        {
            Hide(*object);
            // Only the exact text "true" counts; "1" or "yes" gives false.
            const bool instant = GetArgument("instant") == Name("true");
            // Goes through the event of the panel named "inventory" and not through a HUD signal
            // as the commands below do.
            InventoryTakeEvent().Get(EventName("inventory")).Fire(PlainItem(object), instant);
        }
    }
    SetComplete();
}

CTakeToCursorCommand::CTakeToCursorCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(2, 2))
    {
        // The path's object is looked up first, even when a cursor id is given. If it is missing,
        // the command ends here and the cursor id is not tried.
        CSceneObject* cursor = FindOrReport(*this, GetArgument(1u));
        const Name cursorId = GetArgument(0u);
        if (cursor != nullptr && !cursorId.IsEmpty())
        {
            // The id replaces the path's object as the cursor. It is searched as an id in this
            // scene alone, and when it is missing there is no falling back to the path's object.
            cursor = scene != nullptr ? scene->FindObject(cursorId) : nullptr;
            if (cursor == nullptr)
                ReportMissing(Missing::kObject, cursorId);
        }
        if (cursor != nullptr)
        {
            // Without a held object the selection is skipped, but the signal below still goes out.
            if (CActiveObject* held = HeldObject(*this))
                held->Select(cursor);
            CSignalHub::FireSignal<CSceneObject&>(CSignalHub::GetInstance().m_ItemTakenToCursor, *cursor);
        }
    }
    SetComplete();
}

CClearCursorCommand::CClearCursorCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (CActiveObject* held = HeldObject(*this))
        held->Deselect();
    SetComplete();
}

CTakeCompositeCommand::CTakeCompositeCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(4, 4))
    {
        // Indexes count from 0: the composite is the 3rd argument and the part the 1st.
        CSceneObject* composite = FindSceneObject(scene, GetArgument(2u));
        CSceneObject* part = FindSceneObject(scene, GetArgument(0u));
        // Both have to be there before either is hidden, so a half-found pair leaves the scene as
        // it was.
        if (composite != nullptr && part != nullptr)
        {
            Hide(*composite);
            Hide(*part);
            // The counts are the parts this take brings and the parts in all: a 4th argument of
            // "3" gives 1 and 3.
            FireItem(HudSignals().m_TakeComposite,
                     CInventoryItem(composite, part, 1, ParseInt(GetArgument(3u).c_str())));
        }
    }
    SetComplete();
}

CTakeInteractiveCommand::CTakeInteractiveCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(2, 2))
    {
        if (CSceneObject* object = FindOrReport(*this, GetArgument(0u)))
        {
            // Needs a named item, since the scene has to be set before FireItem takes its copy.
            CInventoryItem item = PlainItem(object);
            // An id the level lacks leaves the scene null, and the item is sent all the same.
            item.m_InteractiveScene = FindLevelScene(*this, GetArgument(1u));
            FireItem(HudSignals().m_TakeInteractive, item);
            // Hidden only after the signal, so listeners still see the object with the flags it
            // had in the scene.
            Hide(*object);
        }
    }
    SetComplete();
}

CTakeTextHogItemCommand::CTakeTextHogItemCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(1, 1))
    {
        if (CSceneObject* object = FindSceneObject(scene, GetArgument(0u)))
        {
            Hide(*object);
            FireItem(HudSignals().m_TakeTextHogItem, PlainItem(object));
            // Inside the test, so that a missing object makes no sound.
            PlayGameSound(Name("object_taken"));
        }
    }
    SetComplete();
}

CRemoveCommand::CRemoveCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(1, 1))
    {
        if (CSceneObject* object = FindSceneObject(scene, GetArgument(0u)))
        {
            // Replaces the whole flag set: whatever other flags the object had are dropped, which
            // Hide would keep.
            object->SetFlags(CSceneObject::kDisabled | CSceneObject::kHidden);
            FireItem(HudSignals().m_Remove, PlainItem(object));
        }
    }
    SetComplete();
}

CEndActionHOGCommand::CEndActionHOGCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(2, 2))
    {
        if (CSceneObject* object = FindOrReport(*this, GetArgument(0u)))
        {
            // Fired before the object is hidden, as for an interactive item.
            FireItem(HudSignals().m_FinishActionHog, PlainItem(object));
            Hide(*object);
        }
    }
    SetComplete();
}

CActionHogObjectStateCommand::CActionHogObjectStateCommand(const qe::CCommandView& record, qe::CScene* scene,
                                                           void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    if (HasArgumentCount(2, 2))
    {
        if (CSceneObject* object = FindSceneObject(scene, GetArgument(0u)))
        {
            const bool found = GetArgument(1u) == Name("true");
            // With "true" the child "outline" is hidden and "__inv" shown; with any other text it
            // is the reverse. Each child is looked up by itself, so an object with only one of
            // them still has that one switched.
            if (CSceneObject* hidden = FindChildImage(object, Name(found ? "outline" : "__inv")))
                Hide(*hidden);
            if (CSceneObject* shown = FindChildImage(object, Name(found ? "__inv" : "outline")))
                shown->SetFlags(shown->GetFlags() & ~CSceneObject::kHidden);
            // Goes out even when the object has neither child.
            FireItem(HudSignals().m_ActionHogObjectState, PlainItem(object));
        }
    }
    SetComplete();
}

CSetInventoryModeCommand::CSetInventoryModeCommand(const qe::CCommandView& record, qe::CScene* scene,
                                                   void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    const Name given = GetArgument(0u);
    InventoryMode mode = InventoryMode::Normal;
    if (given == Name("hog_action"))
        mode = InventoryMode::HogAction;
    else if (given == Name("hog_text"))
        mode = InventoryMode::HogText;
    // The 2nd argument is optional and is read only when the record has it. One argument, or an id
    // the level lacks, sends a null scene.
    qe::CScene* target = GetArgumentCount() >= 2 ? FindLevelScene(*this, GetArgument(1u)) : nullptr;
    // The signal carries the mode as a plain int32_t, so a listener has to turn it back into
    // InventoryMode, and the numbers of that enum matter to both sides.
    CSignalHub::FireSignal<int32_t, qe::CScene*>(HudSignals().m_SetInventoryMode, static_cast<int32_t>(mode), target);
    SetComplete();
}

CHideInventoryCommand::CHideInventoryCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    CSignalHub::FireSignal<>(HudSignals().m_HideInventory);
    SetComplete();
}

CTextHOGDecrementCommand::CTextHOGDecrementCommand(const qe::CCommandView& record, qe::CScene* scene,
                                                   void* scriptContext)
    : CGameCommand(record, scene, scriptContext)
{
    // This one comes from the hub's search signals, not from its HUD signals.
    CSignalHub::FireSignal<>(CSignalHub::GetInstance().GetHogSignals().m_TextHogDecrement);
    SetComplete();
}

// The text given here and in the functions below is the name by which scripts ask for the command.
// The classes do not know it, so a rename has to be made here and in the scripts together.
void RegisterTakeCommand()
{
    RegisterGameCommand<CTakeCommand>("take");
}

void RegisterTakeToCursorCommand()
{
    RegisterGameCommand<CTakeToCursorCommand>("take_to_cursor");
}

void RegisterClearCursorCommand()
{
    RegisterGameCommand<CClearCursorCommand>("clear_cursor");
}

void RegisterTakeCompositeCommand()
{
    RegisterGameCommand<CTakeCompositeCommand>("take_composite");
}

void RegisterTakeInteractiveCommand()
{
    RegisterGameCommand<CTakeInteractiveCommand>("take_interactive");
}

void RegisterTakeTextHogItemCommand()
{
    RegisterGameCommand<CTakeTextHogItemCommand>("take_text_hog_item");
}

void RegisterRemoveCommand()
{
    RegisterGameCommand<CRemoveCommand>("remove");
}

void RegisterEndActionHogCommand()
{
    // The constructor does not look at the name it was called by, so both names act alike.
    RegisterGameCommand<CEndActionHOGCommand>("finish_action_hog");
    RegisterGameCommand<CEndActionHOGCommand>("finish_text_hog");
}

void RegisterActionHogObjectStateCommand()
{
    RegisterGameCommand<CActionHogObjectStateCommand>("action_hog_obj_state");
}

void RegisterSetInventoryModeCommand()
{
    RegisterGameCommand<CSetInventoryModeCommand>("set_inventory_mode");
}

void RegisterHideInventoryCommand()
{
    RegisterGameCommand<CHideInventoryCommand>("hide_inventory");
}

void RegisterTextHogDecrementCommand()
{
    RegisterGameCommand<CTextHOGDecrementCommand>("text_hog_decrement");
}
} // namespace game
