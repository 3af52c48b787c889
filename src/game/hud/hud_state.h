#pragma once
// The HUD's part of the saved game ("hud"): the hint button, the two hidden-object inventories, the notepad, the
// task list, the map, the HUD's mode with its stack of earlier modes, and one record per inventory. Written by the
// HUD's save and read by its restore.
#include <cstdint>

#include "game/hud/inventory_state.h"
#include "gamestate/savable.h"

namespace game
{
using gamestate::CSavable;
using gamestate::CSavableContainer;
using gamestate::CSavableGameState;
using gamestate::ISavable;

class CHintButtonState : public CSavableGameState
{
public:
    explicit CHintButtonState(ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    CSavable<gamestate::Id> m_Skin;
    CSavable<int32_t> m_State;
    CSavable<float> m_Time;
};

class CHogInventoryState : public CSavableGameState
{
public:
    explicit CHogInventoryState(ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    CSavable<gamestate::Id> m_Scene;
};

class CTextHogInventoryState : public CHogInventoryState
{
public:
    explicit CTextHogInventoryState(ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    CSavable<int32_t> m_ObjectsCount;
};

class CNotepadState : public CSavableGameState
{
public:
    explicit CNotepadState(ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    CSavable<int32_t> m_CurrentPage;
    CSavable<int32_t> m_CurrentState;
    CSavableContainer<gamestate::Id> m_Notes;
};

class CTaskListState : public CSavableGameState
{
public:
    explicit CTaskListState(ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    CSavableContainer<int32_t> m_TaskIds;
};

class CMapState : public CSavableGameState
{
public:
    explicit CMapState(ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    CSavable<bool> m_Active;
};

class CHudState : public CSavableGameState
{
public:
    explicit CHudState(ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id("hud"));
    CHintButtonState m_HintButton;
    CHogInventoryState m_ActionHog;
    CTextHogInventoryState m_TextHog;
    CNotepadState m_Notepad;
    CTaskListState m_TaskList;
    CMapState m_Map;
    CSavable<int32_t> m_State;
    CSavableContainer<int32_t> m_PreviousStates;
    CSavableContainer<CInventoryState> m_Inventories;
};
} // namespace game
