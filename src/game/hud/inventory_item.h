#pragma once
// What the player carries: the scene object that was taken and, for special items, the part just taken of a
// composite item (its picture flies into the panel), the close-up scene it opens, and the parts collected of those
// needed. Copied by value; two items are the same item when they name the same object. The saved form keeps the
// object by its path and the close-up by its id; the part is not saved.
#include <cstdint>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "gamestate/savable.h"

namespace qe
{
class CLevel;
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
class CInventoryItemState : public gamestate::CSavableGameState
{
public:
    explicit CInventoryItemState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());
    gamestate::CSavable<gamestate::Id> m_ObjectId;
    gamestate::CSavable<gamestate::Id> m_InteractiveId;
    gamestate::CSavable<int32_t> m_CompositeCount;
    gamestate::CSavable<int32_t> m_CompositeTotalCount;
};

class CInventoryItem
{
public:
    CInventoryItem() = default;
    CInventoryItem(qe::CSceneObject* object, qe::CScene* interactiveScene);
    CInventoryItem(qe::CSceneObject* object, qe::CSceneObject* iconObject, int32_t count, int32_t total);

    // The inventory picture of the part when there is one, else of the object.
    lk::String<char, 88> GetIconName() const;
    // The centre of that same object in scene coordinates.
    lk::misc::FloatVector GetIconCenter() const;
    // Always true; an object path that names nothing leaves the item without an object.
    bool FromState(const CInventoryItemState& state, const qe::CLevel* level);
    void ToState(CInventoryItemState& state) const;

    bool IsSameItem(const CInventoryItem& other) const { return m_Object != nullptr && m_Object == other.m_Object; }
    bool IsInteractive() const { return m_InteractiveScene != nullptr; }
    bool IsUnassembled() const { return m_CompositeTotalCount > 1 && m_CompositeCount != m_CompositeTotalCount; }

    qe::CSceneObject* m_Object = nullptr;
    qe::CSceneObject* m_IconObject = nullptr;
    qe::CScene* m_InteractiveScene = nullptr;
    int32_t m_CompositeCount = 1;
    int32_t m_CompositeTotalCount = 1;
};
} // namespace game
