#pragma once
// The saved form of a level in play: per scene how often it was opened, per object its flags, z key and
// attributes, per script block its flags. Entries are matched to the live level by guid, never by position, so a
// level whose data changed keeps what still matches; entries are never removed.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gamestate/savable.h"

namespace qe
{
using gamestate::Id;
using AttributeMap = gamestate::CSavableMap<Id, Id>;

class CSceneObjectState : public gamestate::CSavableGameState
{
public:
    explicit CSceneObjectState(gamestate::ISavable* parent = nullptr, const Id& id = Id());

    gamestate::CSavable<long long> m_Guid;
    gamestate::CSavable<int32_t> m_Flags;
    gamestate::CSavable<float> m_Z;
    AttributeMap m_Attributes;
};

class CGroupObjectState : public CSceneObjectState
{
public:
    explicit CGroupObjectState(gamestate::ISavable* parent = nullptr, const Id& id = Id());

    CSceneObjectState* FindObjectState(long long guid);
    CSceneObjectState& AddObjectState(long long guid);

    gamestate::CSavableContainer<CSceneObjectState> m_Objects;
};

class CSceneState : public gamestate::CSavableGameState
{
public:
    explicit CSceneState(gamestate::ISavable* parent = nullptr, const Id& id = Id());

    // The object of the guid among the objects, then the groups.
    CSceneObjectState* FindObjectState(long long guid);
    CSceneObjectState& AddObjectState(long long guid);
    CGroupObjectState& AddGroupState(long long guid);

    gamestate::CSavable<long long> m_Guid;
    gamestate::CSavable<int32_t> m_Visited;
    // Kept as loaded and written again; the quest engine neither fills nor reads it.
    gamestate::CSavableMap<long long, float> m_ZOrder;
    gamestate::CSavableContainer<CSceneObjectState> m_Objects;
    gamestate::CSavableContainer<CGroupObjectState> m_Groups;
};

class CBlockState : public gamestate::CSavableGameState
{
public:
    explicit CBlockState(gamestate::ISavable* parent = nullptr, const Id& id = Id());

    gamestate::CSavable<long long> m_Guid;
    gamestate::CSavable<int32_t> m_Flags;
};

class CSceneScriptState : public gamestate::CSavableGameState
{
public:
    explicit CSceneScriptState(gamestate::ISavable* parent = nullptr, const Id& id = Id());

    CBlockState* FindBlockState(long long guid);
    CBlockState& AddBlockState(long long guid);

    gamestate::CSavable<long long> m_Guid;
    gamestate::CSavableContainer<CBlockState> m_BlockStates;
};

class CLevelScriptState : public gamestate::CSavableGameState
{
public:
    explicit CLevelScriptState(gamestate::ISavable* parent = nullptr, const Id& id = Id());

    CSceneScriptState* FindSceneScriptState(long long guid);
    CSceneScriptState& AddSceneScriptState(long long guid);

    gamestate::CSavableContainer<CSceneScriptState> m_SceneScripts;
};

class CLevelState : public gamestate::CSavableGameState
{
public:
    explicit CLevelState(gamestate::ISavable* parent = nullptr, const Id& id = Id());

    CSceneState* FindSceneState(long long guid);
    CSceneState& AddSceneState(long long guid);

    CLevelScriptState m_LevelScriptState;
    gamestate::CSavable<Id> m_LevelId;
    gamestate::CSavableContainer<CSceneState> m_SceneStates;
};

// The entries of a container by guid, the first of equal guids winning as with the Find functions. A pass that
// matches many guids (saving or loading a level's block flags) builds one, so that it stays linear: the
// container's entries sorted once in one block of memory, and the entries added during the pass beside them.
template <class T> class CGuidIndex
{
public:
    explicit CGuidIndex(gamestate::CSavableContainer<T>& container)
    {
        m_Sorted.reserve(container.GetElements().size());
        for (const std::unique_ptr<T>& element : container.GetElements())
            m_Sorted.push_back({element->m_Guid.Get(), m_Sorted.size(), element.get()});
        std::sort(m_Sorted.begin(), m_Sorted.end(), [](const Entry& a, const Entry& b) {
            return a.guid != b.guid ? a.guid < b.guid : a.order < b.order;
        });
    }
    T* Find(long long guid) const
    {
        const auto it = std::lower_bound(m_Sorted.begin(), m_Sorted.end(), guid,
                                         [](const Entry& e, long long g) { return e.guid < g; });
        if (it != m_Sorted.end() && it->guid == guid)
            return it->element;
        const auto added = m_Added.find(guid);
        return added != m_Added.end() ? added->second : nullptr;
    }
    // An entry appended to the container during the pass.
    void Add(T& element) { m_Added.try_emplace(element.m_Guid.Get(), &element); }

private:
    struct Entry
    {
        long long guid;
        size_t order;
        T* element;
    };
    std::vector<Entry> m_Sorted;
    std::unordered_map<long long, T*> m_Added;
};

// The value of the key's pair, added with an empty value when the map has none: written by the caller.
gamestate::CSavable<Id>& SetAttributeEntry(AttributeMap& attributes, const Id& key);
} // namespace qe
