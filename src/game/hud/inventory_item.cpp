/*
 * Describes a carried item by pointers into the level and converts it to and from a saved record.
 * ToState writes the object's path and the close-up's id, and FromState looks both up again in the
 * level it is given, so that level must already hold its scenes and objects. The icon methods read
 * the part first and fall back to the object.
 */
#include "game/hud/inventory_item.h"

#include <string_view>

#include "game/base/game_functions.h"
#include "qe/group_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
using gamestate::Id;

namespace
{
// The object of a saved path. A member of a group is saved under its own id, which its scene does not know by
// itself: that id is looked for among the members of the scene's groups too.
qe::CSceneObject* FindSavedObject(const qe::CLevel& level, std::string_view path)
{
    if (qe::CSceneObject* object = level.FindObjectByPath(path))
        return object;
    // The text before the first slash is the scene and all after it the id: "attic/lamp" gives
    // "attic" and "lamp". FromState calls this only for a path with a slash; without one, npos
    // would be passed on as a length.
    const size_t slash = path.find('/');
    qe::LevelText sceneId;
    sceneId.AssignCount(path.data(), slash);
    const qe::CScene* scene = level.FindScene(sceneId);
    if (scene == nullptr)
        return nullptr;
    qe::LevelText id;
    id.AssignCount(path.data() + slash + 1, path.size() - slash - 1);
    for (const std::unique_ptr<qe::CSceneObject>& object : scene->GetObjects())
    {
        // This test is what makes the cast to CGroupObject below valid.
        if (object->GetType() != qe::CSceneObject::kTypeGroup)
            continue;
        if (qe::CSceneObject* member = static_cast<const qe::CGroupObject*>(object.get())->FindObject(id))
            return member;
    }
    return nullptr;
}
} // namespace

CInventoryItemState::CInventoryItemState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_ObjectId(this, Id("object_id")), m_InteractiveId(this, Id("interactive_id")),
      m_CompositeCount(this, Id("composite_count")), m_CompositeTotalCount(this, Id("composite_total_count"))
{
}

// Both counts keep their default of 1, so the item counts as complete.
CInventoryItem::CInventoryItem(qe::CSceneObject* object, qe::CScene* interactiveScene)
    : m_Object(object), m_InteractiveScene(interactiveScene)
{
}

// No close-up is set, so IsInteractive is false. Counts of 2 and 5 make IsUnassembled true, 5 and
// 5 make it false.
CInventoryItem::CInventoryItem(qe::CSceneObject* object, qe::CSceneObject* iconObject, int32_t count, int32_t total)
    : m_Object(object), m_IconObject(iconObject), m_CompositeCount(count), m_CompositeTotalCount(total)
{
}

lk::String<char, 88> CInventoryItem::GetIconName() const
{
    const qe::CSceneObject* shown = m_IconObject != nullptr ? m_IconObject : m_Object;
    return shown != nullptr ? GetInventoryName(*shown) : lk::String<char, 88>();
}

lk::misc::FloatVector CInventoryItem::GetIconCenter() const
{
    const qe::CSceneObject* shown = m_IconObject != nullptr ? m_IconObject : m_Object;
    if (shown == nullptr)
        return {};
    const lk::misc::FloatVector position = shown->GetPosition();
    const lk::misc::FloatVector size = shown->GetSize();
    // Half the size is added to the position: at 100, 40 with a size of 60, 20 the centre is 130,
    // 50.
    return {position.x + size.x / 2.0f, position.y + size.y / 2.0f};
}

bool CInventoryItem::FromState(const CInventoryItemState& state, const qe::CLevel* level)
{
    const Id& path = state.m_ObjectId.Get();
    const std::string_view text(path.c_str(), path.size());
    // A null level or a path without a slash clears the object, even if the item held one before.
    m_Object = level != nullptr && text.find('/') != std::string_view::npos ? FindSavedObject(*level, text) : nullptr;
    const Id& interactive = state.m_InteractiveId.Get();
    m_InteractiveScene =
        level != nullptr && !interactive.IsEmpty() ? level->FindScene(qe::LevelText(interactive.c_str())) : nullptr;
    m_CompositeCount = state.m_CompositeCount;
    m_CompositeTotalCount = state.m_CompositeTotalCount;
    return true;
}

void CInventoryItem::ToState(CInventoryItemState& state) const
{
    state.m_ObjectId = m_Object != nullptr ? Id(m_Object->GetPath().c_str()) : Id();
    state.m_InteractiveId = m_InteractiveScene != nullptr ? Id(m_InteractiveScene->GetId().c_str()) : Id();
    state.m_CompositeCount = m_CompositeCount;
    state.m_CompositeTotalCount = m_CompositeTotalCount;
}
} // namespace game
