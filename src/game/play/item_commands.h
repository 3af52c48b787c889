#pragma once
// The script commands that put scene objects into the player's hands: into the main panel ("take"), onto the
// cursor ("take_to_cursor", "clear_cursor"), as a part of a composite, an interactive item, into the lists of an
// action or text search, out of the inventory again ("remove"), and the commands that switch the HUD's inventory
// between its kinds. Each finds its object by its path, changes the object's flags and hands the object to the HUD;
// a missing object changes nothing and fires nothing. All are complete when made.
#include "game/play/game_command.h"

namespace game
{
// "object", "instant": hides the object and sends it to the panel "inventory", at once only for "true".
class CTakeCommand : public CGameCommand
{
public:
    CTakeCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// 1st the cursor object's id in the command's scene, or empty for the 2nd; 2nd the object's path.
class CTakeToCursorCommand : public CGameCommand
{
public:
    CTakeToCursorCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CClearCursorCommand : public CGameCommand
{
public:
    CClearCursorCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// 1st the part, 3rd the composite, 4th the number of parts.
class CTakeCompositeCommand : public CGameCommand
{
public:
    CTakeCompositeCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// 1st the object, 2nd the id of the scene it opens.
class CTakeInteractiveCommand : public CGameCommand
{
public:
    CTakeInteractiveCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CTakeTextHogItemCommand : public CGameCommand
{
public:
    CTakeTextHogItemCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// Leaves the object disabled and hidden (no longer taken) and takes its item out of the HUD's inventory.
class CRemoveCommand : public CGameCommand
{
public:
    CRemoveCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// "finish_action_hog" and "finish_text_hog": the object becomes the search's reward.
class CEndActionHOGCommand : public CGameCommand
{
public:
    CEndActionHOGCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// 1st an action object, 2nd "true" for its found look, else its outline.
class CActionHogObjectStateCommand : public CGameCommand
{
public:
    CActionHogObjectStateCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

// 1st "hog_action", "hog_text" or anything else for the main panel; 2nd the search's scene id.
class CSetInventoryModeCommand : public CGameCommand
{
public:
    CSetInventoryModeCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CHideInventoryCommand : public CGameCommand
{
public:
    CHideInventoryCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

class CTextHOGDecrementCommand : public CGameCommand
{
public:
    CTextHOGDecrementCommand(const qe::CCommandView& record, qe::CScene* scene, void* scriptContext);
};

void RegisterTakeCommand();
void RegisterTakeToCursorCommand();
void RegisterClearCursorCommand();
void RegisterTakeCompositeCommand();
void RegisterTakeInteractiveCommand();
void RegisterTakeTextHogItemCommand();
void RegisterRemoveCommand();
// "finish_action_hog" and "finish_text_hog".
void RegisterEndActionHogCommand();
void RegisterActionHogObjectStateCommand();
void RegisterSetInventoryModeCommand();
void RegisterHideInventoryCommand();
void RegisterTextHogDecrementCommand();
} // namespace game
