#pragma once
// Game event records: a record read from event data is a condition (take three items of one id, open a scene, a
// combination of such things) that counts the events offered to it which it matches; it holds once its count
// reaches its required quantity. A persistent record keeps its count through a save and a load, the others start
// again from 0. The counts are saved in a tree of nodes that mirrors the record and its sub-records.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "core/misc/fixed_string.h"
#include "gamestate/savable.h"

namespace lk::core
{
class CSettingsGroup;
}

namespace qe
{
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
// By the name of the data element that gives a record its kind.
enum GameEventKind : int32_t
{
    kGameEventOther = 0,
    kGameEventCombination = 1,
    kGameEventOpenScene = 2,
    kGameEventCloseScene = 3,
    kGameEventTakeItem = 4,
    kGameEventRemoveItem = 5,
    kGameEventSelectItem = 6,
    kGameEventHint = 7,
    kGameEventInventory = 8,
    kGameEventMap = 9,
    kGameEventCustomCommand = 10,
    kGameEventHogItem = 11,
    kGameEventTakeToCursor = 12,
    kGameEventTakeCandy = 13,
    kGameEventHog = 14,
    kGameEventMinigame = 15,
    kGameEventGameFinished = 16,
    kGameEventNotepad = 17,
    kGameEventTasks = 18,
    kGameEventExtras = 19,
};

// The kind of an element name, compared exactly; kGameEventOther for a name of no kind.
GameEventKind GetGameEventKind(std::string_view elementName);

// The saved counts of one record: {"real_quantity": n, "events": [the sub-records' states in order]}.
class CGameEventState : public gamestate::CSavableGameState
{
public:
    explicit CGameEventState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());

    gamestate::CSavable<int32_t> m_RealQuantity;
    gamestate::CSavableContainer<CGameEventState> m_Events;
};

class CGameEvent
{
public:
    using Name = lk::String<char, 88>;
    using Ptr = std::shared_ptr<CGameEvent>;
    using Attributes = std::map<Name, Name>;

    explicit CGameEvent(GameEventKind kind);
    CGameEvent(const Name& id, GameEventKind kind);
    // "id" is the scene's id; a null scene sets no attribute.
    CGameEvent(const qe::CScene* scene, GameEventKind kind);
    // "id" is the object's id (empty when it has none); a null object sets no attribute.
    CGameEvent(const qe::CSceneObject* object, GameEventKind kind);
    // Reads a record from an element of event data. ok is false (logged) when the element or one of its
    // sub-records has a "required_quantity" that is no whole number: such a record must not be used.
    CGameEvent(const lk::core::CSettingsGroup& element, bool& ok);
    // The record of the element, or null when it is refused.
    static Ptr Read(const lk::core::CSettingsGroup& element);

    ~CGameEvent();
    CGameEvent(const CGameEvent&) = delete;
    CGameEvent& operator=(const CGameEvent&) = delete;

    // Offers an event that happened: the count rises when the record matches it.
    void Match(const CGameEvent& happened);
    bool IsSatisfied() const { return m_RealQuantity >= m_RequiredQuantity; }

    // Empty when the attribute is absent.
    Name GetAttribute(const Name& name) const;
    void SetAttribute(const Name& name, const Name& value);
    void SetPersistent(bool persistent) { m_Persistent = persistent; }
    void ResetCount() { m_RealQuantity = 0; }

    void SaveState(CGameEventState& state) const;
    // False, the sub-records keeping their counts, when the state has another number of sub-states.
    bool LoadState(const CGameEventState& state);

    const Attributes& GetAttributes() const { return m_Attributes; }
    GameEventKind GetKind() const { return m_Kind; }
    bool IsPersistent() const { return m_Persistent; }
    const std::vector<Ptr>& GetSubEvents() const { return m_SubEvents; }
    int32_t GetRequiredQuantity() const { return m_RequiredQuantity; }
    int32_t GetRealQuantity() const { return m_RealQuantity; }

private:
    void Count();

    Attributes m_Attributes;
    GameEventKind m_Kind = kGameEventOther;
    bool m_Persistent = false;
    std::vector<Ptr> m_SubEvents;
    int32_t m_RequiredQuantity = 1;
    int32_t m_RealQuantity = 0;
};
} // namespace game
