/*
 * Builds the HUD's saved records. Each constructor passes its parent and id to the base and
 * attaches the fields to itself under fixed text keys, so the records nest into one tree with
 * CHudState at its root.
 */
#include "game/hud/hud_state.h"

namespace game
{
using gamestate::Id;

CHintButtonState::CHintButtonState(ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Skin(this, Id("skin")), m_State(this, Id("state")), m_Time(this, Id("time"))
{
}

CHogInventoryState::CHogInventoryState(ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Scene(this, Id("scene"))
{
}

// The base attaches "scene" first, so this record carries both the scene and the count.
CTextHogInventoryState::CTextHogInventoryState(ISavable* parent, const Id& id)
    : CHogInventoryState(parent, id), m_ObjectsCount(this, Id("objects_count"))
{
}

CNotepadState::CNotepadState(ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_CurrentPage(this, Id("current_page")), m_CurrentState(this, Id("current_state")),
      m_Notes(this, Id("notes"))
{
}

CTaskListState::CTaskListState(ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_TaskIds(this, Id("task_id"))
{
}

CMapState::CMapState(ISavable* parent, const Id& id) : CSavableGameState(parent, id), m_Active(this, Id("active")) {}

// The HUD's mode is kept under "state" and the stack of earlier modes under "previous_states".
CHudState::CHudState(ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_HintButton(this, Id("hint_button")),
      m_ActionHog(this, Id("inventory_action_hog")), m_TextHog(this, Id("inventory_text_hog")),
      m_Notepad(this, Id("notepad")), m_TaskList(this, Id("task_list")), m_Map(this, Id("map")),
      m_State(this, Id("state")), m_PreviousStates(this, Id("previous_states")), m_Inventories(this, Id("inventories"))
{
}
} // namespace game
