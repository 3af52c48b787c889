/*
 * Implements the lookups and additions of the saved tree of a level. Each constructor hands its
 * fields itself as parent and their own key. The Find functions walk one container and return null
 * when no guid matches. The Add functions append an entry that carries only the guid, so a caller
 * looks first, adds on a miss and then fills the entry in. Entries are held by unique_ptr, so a
 * pointer to one stays good while others are appended.
 */
#include "qe/quest_state.h"

namespace qe
{
namespace
{
// The element of the container whose guid matches, in element order.
template <class T> T* FindByGuid(gamestate::CSavableContainer<T>& container, long long guid)
{
    for (const std::unique_ptr<T>& element : container.GetElements())
    {
        if (element->m_Guid.Get() == guid)
            return element.get();
    }
    return nullptr;
}

// Does not look for the guid first: adding one twice leaves two entries, of which FindByGuid
// returns the earlier.
template <class T> T& AddWithGuid(gamestate::CSavableContainer<T>& container, long long guid)
{
    T& element = container.Append();
    element.m_Guid = guid;
    return element;
}
} // namespace

CSceneObjectState::CSceneObjectState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Guid(this, Id("id")), m_Flags(this, Id("flags")), m_Z(this, Id("z")),
      m_Attributes(this, Id("attributes"))
{
}

CGroupObjectState::CGroupObjectState(gamestate::ISavable* parent, const Id& id)
    : CSceneObjectState(parent, id), m_Objects(this, Id("objects"))
{
}

CSceneObjectState* CGroupObjectState::FindObjectState(long long guid)
{
    return FindByGuid(m_Objects, guid);
}

CSceneObjectState& CGroupObjectState::AddObjectState(long long guid)
{
    return AddWithGuid(m_Objects, guid);
}

CSceneState::CSceneState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Guid(this, Id("id")), m_Visited(this, Id("visited")),
      m_ZOrder(this, Id("zorder")), m_Objects(this, Id("objects")), m_Groups(this, Id("groups"))
{
}

// A guid present in both lists yields the plain object's entry. Children of a group are not
// searched here; they are found through the group's own entry.
CSceneObjectState* CSceneState::FindObjectState(long long guid)
{
    if (CSceneObjectState* object = FindByGuid(m_Objects, guid))
        return object;
    return FindByGuid(m_Groups, guid);
}

CSceneObjectState& CSceneState::AddObjectState(long long guid)
{
    return AddWithGuid(m_Objects, guid);
}

CGroupObjectState& CSceneState::AddGroupState(long long guid)
{
    return AddWithGuid(m_Groups, guid);
}

CBlockState::CBlockState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Guid(this, Id("id")), m_Flags(this, Id("flags"))
{
}

CSceneScriptState::CSceneScriptState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Guid(this, Id("id")), m_BlockStates(this, Id("block_states"))
{
}

CBlockState* CSceneScriptState::FindBlockState(long long guid)
{
    return FindByGuid(m_BlockStates, guid);
}

CBlockState& CSceneScriptState::AddBlockState(long long guid)
{
    return AddWithGuid(m_BlockStates, guid);
}

CLevelScriptState::CLevelScriptState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_SceneScripts(this, Id("scene_scripts"))
{
}

CSceneScriptState* CLevelScriptState::FindSceneScriptState(long long guid)
{
    return FindByGuid(m_SceneScripts, guid);
}

CSceneScriptState& CLevelScriptState::AddSceneScriptState(long long guid)
{
    return AddWithGuid(m_SceneScripts, guid);
}

CLevelState::CLevelState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_LevelScriptState(this, Id("level_script_state")),
      m_LevelId(this, Id("level_id")), m_SceneStates(this, Id("scene_states"))
{
}

CSceneState* CLevelState::FindSceneState(long long guid)
{
    return FindByGuid(m_SceneStates, guid);
}

CSceneState& CLevelState::AddSceneState(long long guid)
{
    return AddWithGuid(m_SceneStates, guid);
}

gamestate::CSavable<Id>& SetAttributeEntry(AttributeMap& attributes, const Id& key)
{
    // The search comes first because Append takes no key and so cannot tell that a pair for it is
    // already there.
    for (const auto& pair : attributes.GetElements())
    {
        if (pair->m_First.Get() == key)
            return pair->m_Second;
    }
    auto& pair = attributes.Append();
    // Set before returning, so that the next call with this key finds the pair instead of
    // appending another.
    pair.m_First = key;
    return pair.m_Second;
}
} // namespace qe
