/*
 * Builds a scene from its compiled record and runs it: lookups, changes of the object list,
 * drawing, input, loading and saved state. Each record gives a prototype, which stays as the data
 * made it, and a live clone, which play changes. The live array runs from front to back, so input
 * walks it forwards and drawing backwards. Insertions and removals are queued and carried out in
 * ApplyObjectChanges, once per update, so handlers can ask for them while the array is being
 * walked. Questions about blocks, hints and exits go to the script, and a scene without one gives
 * empty answers.
 */
#include "qe/scene.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/diag/log.h"
#include "core/diag/message_box.h"
#include "graphics/render_pipeline_control.h"
#include "qe/area_object.h"
#include "qe/clip_object.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/quest_state.h"
#include "qe/scripts/interactive_blocks.h"
#include "qe/scripts/scene_script.h"
#include "qe/video_object.h"

namespace qe
{
namespace
{
// 2^-23: z keys closer than this are equal and the guid decides.
constexpr float kZEpsilon = 1.1920929e-7f;

// A static inside the function exists from the first call on, so types can be registered from the
// static initialisers of other source files, whatever order those run in.
std::map<LevelText, SceneObjectCreator>& Registry()
{
    static std::map<LevelText, SceneObjectCreator> registry;
    return registry;
}

// One callback shared by all scenes. While it is empty, OnClick skips the search for needed items.
std::function<void(const LevelText&)>& NeededItemCallback()
{
    static std::function<void(const LevelText&)> callback;
    return callback;
}

template <class T> std::unique_ptr<CSceneObject> CreateKind(CScene* scene, const LevelText& type)
{
    if (!type.IsEmpty())
    {
        // A registered creator that returns null is treated like an unknown type: the object still
        // gets the base class of its record's kind, and the scene is not rejected for it.
        if (std::unique_ptr<CSceneObject> object = CreateSceneObjectByType(type, scene))
            return object;
        LK_LOG("qe", 3, "object type is not registered: '%s', using base type", type.c_str());
    }
    return std::make_unique<T>(scene);
}

// A group whose record names a child that could not be built, at any depth.
bool MissesChild(const CSceneObject& object)
{
    const auto* group = dynamic_cast<const CGroupObject*>(&object);
    if (!group || !object.HasRecord())
        return false;
    // The comparison of counts sees only the direct children, so the recursion below looks into
    // the groups among them. Anything that is not a group, or has no record, ends it.
    if (group->GetChildCount() != object.GetRecord().GetChildCount())
        return true;
    return std::any_of(group->GetObjects().begin(), group->GetObjects().end(),
                       [](const std::unique_ptr<CSceneObject>& child) { return MissesChild(*child); });
}

LevelText ToText(std::string_view text)
{
    // The length is passed along because a view may be cut from a longer text, as the group part
    // of a dotted id is, and then no zero follows it.
    LevelText out;
    out.AssignCount(text.data(), text.size());
    return out;
}

const char* TypeWord(int32_t type)
{
    // Indexed by the type number, so the order of the words and the bound of 4 must follow the
    // object types.
    static const char* const words[] = {"Area", "Group", "Image", "Clip", "Video"};
    return type >= 0 && type <= 4 ? words[type] : "Object";
}

// The object in front of the other: a larger z by at least the epsilon, else the larger guid.
bool InFrontOf(const std::unique_ptr<CSceneObject>& a, const std::unique_ptr<CSceneObject>& b)
{
    // With z -1 and -2 the difference is 1, so the first object is in front. With equal z, guid 7
    // is in front of guid 5. Guids are compared as signed numbers, so one with the top bit set
    // sorts behind the others.
    const float za = a->GetZ();
    const float zb = b->GetZ();
    if (za - zb >= kZEpsilon)
        return true;
    if (zb - za >= kZEpsilon)
        return false;
    return static_cast<int64_t>(a->GetGuid()) > static_cast<int64_t>(b->GetGuid());
}
} // namespace

CScene::CScene(CLevel* level) : m_Level(level) {}

CScene::~CScene()
{
    // Objects reach the scene while they go (mask markers, groups): they go before the rest of it.
    m_PendingInsertions.clear();
    m_Objects.clear();
    m_Prototypes.clear();
}

bool CScene::InitFromData(const CSceneDataView& record, CLevel* level)
{
    // Checked before any member is touched, so a call without a level leaves the scene as it was.
    if (!level)
        return false;
    m_Level = level;
    const SceneHeader header = record.GetHeader();
    m_Id = header.id;
    m_Guid = header.guid;
    m_Flags = header.flags;
    m_Size = {header.width, header.height};
    std::copy(std::begin(header.workArea), std::end(header.workArea), m_WorkArea);
    (void)SetPackagesFromText(std::string(record.GetPackages().GetText()));

    const uint32_t count = header.objectCount;
    m_Prototypes.clear();
    m_Objects.clear();
    m_Prototypes.reserve(count);
    m_Objects.reserve(static_cast<size_t>(count) * 2);
    CObjectView cursor = record.GetFirstObject();
    for (uint32_t i = 0; i < count; ++i)
    {
        // CreateObject moves the cursor on, so the record is kept here for the log message to name
        // the one that failed.
        const CObjectView at = cursor;
        std::unique_ptr<CSceneObject> object = CreateObject(cursor);
        if (!object || MissesChild(*object))
        {
            LK_LOG("qe", 3, "scene '%s': object %u ('%s') is or holds a record of no known kind; the scene is rejected",
                   m_Id.c_str(), i, std::string(at.GetId().GetText()).c_str());
            // A rejected scene keeps no objects at all, although its id, size and flags have been
            // taken over by now.
            m_Prototypes.clear();
            m_Objects.clear();
            return false;
        }
        std::unique_ptr<CSceneObject> live = object->Clone();
        // The record order is the order from front to back: record 0 gets z -1, record 1 gets -2,
        // and the larger z is in front. The array is thus already in the order that SortByZ would
        // give it. The prototype's z is not set here.
        live->SetZ(-static_cast<float>(i + 1));
        m_Prototypes.push_back(std::move(object));
        m_Objects.push_back(std::move(live));
    }
    return true;
}

std::unique_ptr<CSceneObject> CScene::CreateObject(CObjectView& cursor)
{
    const CObjectView record = cursor;
    // Moved on before the kind is examined, so the caller's cursor is past the record even when
    // null is returned.
    cursor = record.GetNext();
    const LevelText type = ToText(record.GetCustomType().GetText());
    std::unique_ptr<CSceneObject> object;
    // The kind of the record picks the creator and the base class to fall back on; the custom type
    // is only looked up inside that creator.
    switch (record.GetKind())
    {
    case kObjectGroup:
        object = CreateGroupObject(type);
        break;
    case kObjectArea:
        object = CreateAreaObject(type);
        break;
    case kObjectImage:
        object = CreateImageObject(type);
        break;
    case kObjectClip:
        object = CreateClipObject(type);
        break;
    case kObjectVideo:
        object = CreateVideoObject(type);
        break;
    default:
        // The null makes InitFromData reject the whole scene, unlike an unregistered custom type,
        // which falls back to a base class.
        return nullptr;
    }
    object->InitFromData(record);
    return object;
}

std::unique_ptr<CSceneObject> CScene::CreateAreaObject(const LevelText& type)
{
    return CreateKind<CAreaObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateClipObject(const LevelText& type)
{
    return CreateKind<CClipObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateGroupObject(const LevelText& type)
{
    return CreateKind<CGroupObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateImageObject(const LevelText& type)
{
    return CreateKind<CImageObject>(this, type);
}

std::unique_ptr<CSceneObject> CScene::CreateVideoObject(const LevelText& type)
{
    return CreateKind<CVideoObject>(this, type);
}

// Lookups --------------------------------------------------------------------------------------------------------

CSceneObject* CScene::FindOwnObject(const LevelText& id) const
{
    // The array runs from front to back, so of several objects with the same id the front one is
    // found. Queued insertions are not searched and cannot be found until they are applied.
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
    {
        if (object->GetId() == id)
            return object.get();
    }
    return nullptr;
}

CSceneObject* CScene::FindObject(const LevelText& id) const
{
    const std::string_view text(id.c_str(), id.size());
    // The last dot splits the id: "a.b.c" asks the group "a.b" for its object "c".
    const size_t dot = text.rfind('.');
    if (dot != std::string_view::npos)
    {
        const LevelText groupId = ToText(text.substr(0, dot));
        for (const std::unique_ptr<CSceneObject>& object : m_Objects)
        {
            // The first group with that id settles the search, even if it has no such child and
            // the answer is null. Only when no group matches is the whole id, dot included, tried
            // as the id of an object of the scene.
            if (object->GetType() == CSceneObject::kTypeGroup && object->GetId() == groupId)
                return static_cast<const CGroupObject*>(object.get())->FindObject(ToText(text.substr(dot + 1)));
        }
    }
    return FindOwnObject(id);
}

CSceneObject* ResolveTypedLookup(CSceneObject* found, const LevelText& id, int32_t type, const LevelText& owner,
                                 const CLevel* level, bool message)
{
    // The callers cast the result to the class of the asked type without a check, so a found
    // object passes only when its type is equal. Otherwise the answer is the level's placeholder
    // for that type, or null without a level.
    if (found && found->GetType() == type)
        return found;
    if (message)
        lk::diag::ShowMessage(1, "Error",
                              "Can't find object or object has different type.\nId: '%s'  Type: '%s'  Scene: '%s'.",
                              id.c_str(), TypeWord(type), owner.c_str());
    return level ? level->GetPlaceholder(type) : nullptr;
}

// For callers that expect the object to exist: a miss shows a message box and hands back the
// placeholder, so the script code can carry on. The four typed lookups that follow work alike.
CImageObject* CScene::FindImage(const LevelText& id) const
{
    return static_cast<CImageObject*>(
        ResolveTypedLookup(FindObject(id), id, CSceneObject::kTypeImage, m_Id, m_Level, true));
}

CClipObject* CScene::FindClip(const LevelText& id) const
{
    return static_cast<CClipObject*>(
        ResolveTypedLookup(FindObject(id), id, CSceneObject::kTypeClip, m_Id, m_Level, true));
}

CVideoObject* CScene::FindVideo(const LevelText& id) const
{
    return static_cast<CVideoObject*>(
        ResolveTypedLookup(FindObject(id), id, CSceneObject::kTypeVideo, m_Id, m_Level, true));
}

CAreaObject* CScene::FindArea(const LevelText& id) const
{
    return static_cast<CAreaObject*>(
        ResolveTypedLookup(FindObject(id), id, CSceneObject::kTypeArea, m_Id, m_Level, true));
}

CGroupObject* CScene::FindGroup(const LevelText& id) const
{
    return static_cast<CGroupObject*>(
        ResolveTypedLookup(FindObject(id), id, CSceneObject::kTypeGroup, m_Id, m_Level, true));
}

namespace
{
template <class T> bool TryFindTyped(const CScene& scene, const LevelText& id, int32_t type, T*& out)
{
    CSceneObject* found = scene.FindObject(id);
    // Worked out before the placeholder is put in, since out may be set on a miss as well. Callers
    // have to go by the returned bool and not by the pointer.
    const bool ok = found && found->GetType() == type;
    out = static_cast<T*>(ResolveTypedLookup(found, id, type, scene.GetId(), scene.GetLevel(), false));
    return ok;
}
} // namespace

bool CScene::TryFindImage(const LevelText& id, CImageObject*& out) const
{
    return TryFindTyped(*this, id, CSceneObject::kTypeImage, out);
}

bool CScene::TryFindClip(const LevelText& id, CClipObject*& out) const
{
    return TryFindTyped(*this, id, CSceneObject::kTypeClip, out);
}

bool CScene::TryFindVideo(const LevelText& id, CVideoObject*& out) const
{
    return TryFindTyped(*this, id, CSceneObject::kTypeVideo, out);
}

bool CScene::TryFindArea(const LevelText& id, CAreaObject*& out) const
{
    return TryFindTyped(*this, id, CSceneObject::kTypeArea, out);
}

bool CScene::TryFindGroup(const LevelText& id, CGroupObject*& out) const
{
    return TryFindTyped(*this, id, CSceneObject::kTypeGroup, out);
}

std::unique_ptr<CSceneObject> CScene::CreateObjectCopy(const LevelText& id) const
{
    // Searches the prototypes, so the copy starts in the state the data describes, whatever play
    // has done to the live object. Only objects directly in the scene are found, not the children
    // of groups. The caller owns the copy and can hand it to one of the insert functions.
    for (const std::unique_ptr<CSceneObject>& prototype : m_Prototypes)
    {
        if (prototype->GetId() == id)
            return prototype->Clone();
    }
    return nullptr;
}

size_t CScene::IndexOfObject(const CSceneObject* object) const
{
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if (m_Objects[i].get() == object)
            return i;
    }
    // The size of the array stands for "not found"; RemoveObject tests for it.
    return m_Objects.size();
}

// Z order and changes --------------------------------------------------------------------------------------------

void CScene::InsertObjectBehind(std::unique_ptr<CSceneObject> object, const CSceneObject* reference)
{
    // Only queued: inserting at once could move the array under a loop that is calling this
    // object's handler. A null object is dropped. The scene owns the object from here on.
    if (object)
        m_PendingInsertions.push_back({std::move(object), reference, true});
}

void CScene::InsertObjectInFront(std::unique_ptr<CSceneObject> object, const CSceneObject* reference)
{
    if (object)
        m_PendingInsertions.push_back({std::move(object), reference, false});
}

void CScene::InsertObjectOnTop(std::unique_ptr<CSceneObject> object)
{
    if (!object)
        return;
    // With no front object to refer to, the object goes straight in. It then serves as the
    // reference for the next one put on top.
    if (m_Objects.empty())
    {
        m_Objects.push_back(std::move(object));
        return;
    }
    // The reference is the front object at the time of the call; queued objects do not count as
    // front until they are applied.
    m_PendingInsertions.push_back({std::move(object), m_Objects.front().get(), false});
}

void CScene::RemoveObject(CSceneObject* object)
{
    if (!object)
        return;
    // An object that is not live may still be waiting for insertion. It is then destroyed here and
    // never reaches the array, so the caller's pointer is dead on return.
    if (IndexOfObject(object) == m_Objects.size())
    {
        const auto pending = std::find_if(m_PendingInsertions.begin(), m_PendingInsertions.end(),
                                          [object](const PendingInsertion& p) { return p.object.get() == object; });
        if (pending != m_PendingInsertions.end())
        {
            m_PendingInsertions.erase(pending);
            return;
        }
    }
    // A live object stays in the array and can be used until the next ApplyObjectChanges.
    m_PendingRemovals.push_back(object);
}

void CScene::ApplyObjectChanges()
{
    // Insertions go before removals, so that an object about to be removed can still mark the
    // place of its replacement.
    if (!m_PendingInsertions.empty())
        ApplyInsertions();
    if (!m_PendingRemovals.empty())
    {
        // One pass over the live objects for all removals. An object that is not live is not the scene's to
        // delete: it is left alone.
        std::vector<CSceneObject*> removals = std::move(m_PendingRemovals);
        // The queue is emptied before the erase, because objects destroyed by it may call back
        // into the scene. Removals they ask for wait for the next call instead of changing the
        // list being searched.
        m_PendingRemovals.clear();
        std::sort(removals.begin(), removals.end());
        std::erase_if(m_Objects, [&removals](const std::unique_ptr<CSceneObject>& object) {
            return std::binary_search(removals.begin(), removals.end(), object.get());
        });
    }
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
    {
        // In this mode an object that is not drawn stands still: it gets no Update until the flag
        // is cleared.
        if (!m_VisibleOnlyUpdates || !object->HasFlag(CSceneObject::kNotDrawn))
            object->Update();
    }
    // Sorted after the updates, as these may change z. With sorting on, the place chosen by an
    // insertion only counts between objects equal in both z and guid.
    if (m_DepthSorting)
        SortByZ();
}

void CScene::ApplyInsertions()
{
    // Inserting one by one into the array costs a search and a shift of the array per object. Instead each
    // insertion hangs off its reference: just in front of it (after those hung there before) or just behind it
    // (before those hung there before), which is where the array insertion of the moment puts it; an unknown
    // reference appends to the back. One walk then lays out the new array.
    const auto live = static_cast<int32_t>(m_Objects.size());
    const auto added = static_cast<int32_t>(m_PendingInsertions.size());
    const int32_t nodes = live + added;
    // Node i < live is live object i, node live + k the k-th insertion.
    std::vector<int32_t> beforeFirst(static_cast<size_t>(nodes), -1);
    // These arrays are linked lists over node numbers, with -1 as the end: the first and last node
    // hung in front of a node, and the first hung behind it. A queued node hangs in exactly one
    // list, so a single next array serves them all.
    std::vector<int32_t> beforeLast(static_cast<size_t>(nodes), -1);
    std::vector<int32_t> afterFirst(static_cast<size_t>(nodes), -1);
    std::vector<int32_t> next(static_cast<size_t>(nodes), -1);
    int32_t tailFirst = -1;
    int32_t tailLast = -1;

    // The live index of every reference, in one pass over the live objects.
    std::vector<const CSceneObject*> references;
    references.reserve(m_PendingInsertions.size());
    for (const PendingInsertion& insertion : m_PendingInsertions)
    {
        if (insertion.reference)
            references.push_back(insertion.reference);
    }
    // Sorted and without duplicates, so each live object costs one binary search, and each
    // reference has one slot in referenceNode. A slot that stays -1 belongs to a reference that is
    // not live.
    std::sort(references.begin(), references.end());
    references.erase(std::unique(references.begin(), references.end()), references.end());
    std::vector<int32_t> referenceNode(references.size(), -1);
    for (int32_t i = 0; i < live; ++i)
    {
        const auto found =
            std::lower_bound(references.begin(), references.end(), m_Objects[static_cast<size_t>(i)].get());
        if (found != references.end() && *found == m_Objects[static_cast<size_t>(i)].get())
            referenceNode[static_cast<size_t>(found - references.begin())] = i;
    }
    // Objects inserted earlier in this frame are references too, from their own insertion on.
    std::vector<std::pair<const CSceneObject*, int32_t>> insertedNodes;
    insertedNodes.reserve(m_PendingInsertions.size());
    const auto nodeOf = [&](const CSceneObject* reference) {
        // Holds only the insertions handled so far. One that refers to an object queued after it
        // finds no node and goes to the back.
        for (auto it = insertedNodes.rbegin(); it != insertedNodes.rend(); ++it)
        {
            if (it->first == reference)
                return it->second;
        }
        const auto found = std::lower_bound(references.begin(), references.end(), reference);
        return found != references.end() && *found == reference
                   ? referenceNode[static_cast<size_t>(found - references.begin())]
                   : -1;
    };

    // Example: live X, Y; then A in front of Y, B behind X, C in front of Y, D behind X. X is node
    // 0, Y 1, and A to D are 2 to 5. The lists become Y: A, C in front, and X: D, B behind, so the
    // result is X, D, B, A, C, Y.
    for (int32_t k = 0; k < added; ++k)
    {
        const PendingInsertion& insertion = m_PendingInsertions[static_cast<size_t>(k)];
        const int32_t node = live + k;
        const int32_t anchor = insertion.reference ? nodeOf(insertion.reference) : -1;
        // No reference, or one that is not found: the node joins the list that is laid out after
        // all live objects, in the order of the calls.
        if (anchor < 0)
        {
            (tailLast < 0 ? tailFirst : next[static_cast<size_t>(tailLast)]) = node;
            tailLast = node;
        }
        else if (insertion.behind)
        {
            // Put at the head of the list, so the newest sits closest to the reference.
            next[static_cast<size_t>(node)] = afterFirst[static_cast<size_t>(anchor)];
            afterFirst[static_cast<size_t>(anchor)] = node;
        }
        else
        {
            const auto a = static_cast<size_t>(anchor);
            (beforeLast[a] < 0 ? beforeFirst[a] : next[static_cast<size_t>(beforeLast[a])]) = node;
            // Put at the end of the list, which again leaves the newest closest to the reference.
            beforeLast[a] = node;
        }
        // Recorded after its own reference was looked up, so a node can only hang off one with a
        // smaller number. That rules out cycles, and the recursion below comes to an end.
        insertedNodes.emplace_back(insertion.object.get(), node);
    }

    std::vector<std::unique_ptr<CSceneObject>> laid;
    laid.reserve(static_cast<size_t>(nodes));
    const auto take = [&](int32_t node) -> std::unique_ptr<CSceneObject>& {
        return node < live ? m_Objects[static_cast<size_t>(node)]
                           : m_PendingInsertions[static_cast<size_t>(node - live)].object;
    };
    // A node with what hangs in front of it, itself, then what hangs behind it; chains are short.
    const auto emit = [&](auto&& self, int32_t node) -> void {
        for (int32_t child = beforeFirst[static_cast<size_t>(node)]; child >= 0;
             child = next[static_cast<size_t>(child)])
            self(self, child);
        // Each node is reached once, through the loop over the live objects, the tail list or the
        // one list it hangs in, so no pointer is moved twice.
        laid.push_back(std::move(take(node)));
        for (int32_t child = afterFirst[static_cast<size_t>(node)]; child >= 0;
             child = next[static_cast<size_t>(child)])
            self(self, child);
    };
    for (int32_t i = 0; i < live; ++i)
        emit(emit, i);
    for (int32_t node = tailFirst; node >= 0; node = next[static_cast<size_t>(node)])
        emit(emit, node);
    // All pointers have been moved out of both lists by now, so neither this assignment nor the
    // clear destroys an object. Their addresses stay the same, and pointers queued for removal
    // still match.
    m_Objects = std::move(laid);
    m_PendingInsertions.clear();
}

void CScene::SortByZ()
{
    std::stable_sort(m_Objects.begin(), m_Objects.end(), InFrontOf);
}

// Play -----------------------------------------------------------------------------------------------------------

void CScene::Render(lk::graphics::CRenderer& renderer)
{
    // The null at the bottom stands for "no effect". Objects change the stack while they are
    // drawn, and the top decides what the next object is drawn under.
    m_EffectStack.push_back(nullptr);
    m_ActiveEffect = nullptr;
    // From back to front, so that objects in front cover those behind.
    for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object)
    {
        if (!(*object)->HasFlag(CSceneObject::kNotDrawn))
            (*object)->DrawObject(renderer);
        lk::graphics::CRenderPipelineControl* top = m_EffectStack.empty() ? nullptr : m_EffectStack.back();
        // Begin and End are called only when the top changes, the old effect ending before the new
        // one begins, so no two are active at once. With A on the stack and B pushed over it, A
        // ends and B begins; once B is popped, B ends and A begins again.
        if (top != m_ActiveEffect)
        {
            if (m_ActiveEffect)
                m_ActiveEffect->End(renderer);
            m_ActiveEffect = top;
            if (m_ActiveEffect)
                m_ActiveEffect->Begin(renderer);
        }
    }
    // A mask that no end marker closed is ended with the pass, so the renderer is left as it was found.
    if (m_ActiveEffect)
        m_ActiveEffect->End(renderer);
    // Drawn after the last effect has ended, so no mask cuts the overlay.
    if (m_Script != nullptr)
        m_Script->DrawCheatOverlay(renderer);
    m_EffectStack.clear();
    m_ActiveEffect = nullptr;
}

// Without a script only the objects' own handlers react, as they do for a level whose script data has no record
// of it. With one, an object whose handler does not take the click is offered to the script.
bool CScene::OnClick(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    // The front object under the point has the first chance, and the walk ends with the one that
    // takes the click. One that does not take it lets the click through to the objects behind.
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
    {
        if (!object->HitTest(point))
            continue;
        // The inactive flag silences only the object's own handler; the script is still asked
        // about it below.
        if (!object->HasFlag(CSceneObject::kInactive) && object->HandleClick(point))
            return true;
        if (m_Script == nullptr)
            continue;
        if (m_Script->OnObjectClick(object.get(), heldItem))
            return true;
        // Reached when neither the object nor the script took the click. The report does not end
        // the walk, so objects further back may report too.
        if (!heldItem.IsEmpty() && NeededItemCallback())
            ReportNeededItems(*object);
    }
    return false;
}

void CScene::ReportNeededItems(const CSceneObject& object) const
{
    const LevelText id = object.HasRecord() ? object.GetId() : LevelText();
    // OnClick has tested the script and the callback before calling. The callback runs once for
    // each available action block of this object, so it may be called several times or not at all.
    for (uint32_t i = 0; i < m_Script->GetCount(kActionBlock); ++i)
    {
        const auto* block = static_cast<const scripts::CActionBlock*>(m_Script->GetBlock(kActionBlock, i));
        if (block->GetObjectId() == id && block->IsAvailable())
            NeededItemCallback()(block->GetRequiredItem());
    }
}

bool CScene::OnMouseMove(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    // The same walk as for a click, front first and the object's own handler before the script,
    // but without a report of needed items.
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
    {
        if (!object->HitTest(point))
            continue;
        if (!object->HasFlag(CSceneObject::kInactive) && object->HandleHover(point))
            return true;
        if (m_Script != nullptr && m_Script->OnObjectHover(object.get(), heldItem))
            return true;
    }
    return false;
}

bool CScene::HitTestScript(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    return m_Script != nullptr && m_Script->HitTest(point, heldItem);
}

int32_t CScene::GetHitResult(CSceneObject*& object) const
{
    // Takes no point of its own: it reads the hit that the script's block graph holds. The object
    // is written in either case, as null when there is no script.
    object = m_Script != nullptr ? m_Script->GetBlockGraph().GetHitObject() : nullptr;
    return m_Script != nullptr ? m_Script->GetBlockGraph().GetHitKind() : kHitNothing;
}

CScene* CScene::GetHitTargetScene() const
{
    return m_Script != nullptr ? m_Script->GetBlockGraph().GetHitTargetScene() : nullptr;
}

bool CScene::HitTestCheat(const lk::misc::IntVector& point)
{
    return m_Script != nullptr && m_Script->CheatClick(point);
}

void CScene::SetCheatOverlayVisible(bool visible)
{
    if (m_Script != nullptr)
        m_Script->SetCheatOverlayVisible(visible);
}

CSceneObject* CScene::FindHintTarget(const LevelText* heldItem, bool thisSceneOnly) const
{
    return m_Script != nullptr ? m_Script->GetBlockGraph().FindHintTarget(heldItem, thisSceneOnly) : nullptr;
}

CScene* CScene::GetNextSceneForItem(const LevelText& heldItem, int32_t& steps) const
{
    // Set first, so that the caller reads a defined 0 when there is no script to count the steps.
    steps = 0;
    return m_Script != nullptr ? m_Script->GetBlockGraph().FindHintExit(heldItem, steps) : nullptr;
}

int32_t CScene::GetExitScenes(CScene** out, int32_t capacity) const
{
    // Without a script the result is 0 and the caller's array is left untouched. The three
    // functions after this one keep to the same rule.
    return m_Script != nullptr ? m_Script->GetBlockGraph().GetExitScenes(out, capacity) : 0;
}

int32_t CScene::GetMiniSceneExitScenes(CScene** out, int32_t capacity) const
{
    return m_Script != nullptr ? m_Script->GetBlockGraph().GetMiniSceneExitScenes(out, capacity) : 0;
}

int32_t CScene::GetExitObjects(CSceneObject** out, int32_t capacity) const
{
    return m_Script != nullptr ? m_Script->GetBlockGraph().GetExitObjects(out, capacity) : 0;
}

int32_t CScene::GetMiniSceneExitObjects(CSceneObject** out, int32_t capacity) const
{
    return m_Script != nullptr ? m_Script->GetBlockGraph().GetMiniSceneExitObjects(out, capacity) : 0;
}

int32_t CScene::GetAvailableActionBlockCount() const
{
    return m_Script ? static_cast<int32_t>(m_Script->GetBlockGraph().GetAvailableActions().size()) : 0;
}

const std::unique_ptr<scripts::CBlockBase>* CScene::GetScriptBlocks() const
{
    // Points into the script's own list of blocks, which keeps owning them. GetScriptBlockCount
    // gives the length, and null goes with a count of 0.
    return m_Script && m_Script->GetBlockCount() != 0 ? m_Script->GetBlocks().data() : nullptr;
}

int32_t CScene::GetScriptBlockCount() const
{
    return m_Script ? static_cast<int32_t>(m_Script->GetBlockCount()) : 0;
}

scripts::CMinigameBlock* CScene::GetFirstAvailableMinigameBlock() const
{
    // The emptiness test has to come first, since the begin of an empty collection must not be
    // dereferenced.
    if (!m_Script || m_Script->GetBlockGraph().GetAvailableMinigames().empty())
        return nullptr;
    return *m_Script->GetBlockGraph().GetAvailableMinigames().begin();
}

int32_t CScene::GetAvailableMinigameBlockCount() const
{
    return m_Script ? static_cast<int32_t>(m_Script->GetBlockGraph().GetAvailableMinigames().size()) : 0;
}

// Lifecycle ------------------------------------------------------------------------------------------------------

template <class F> void CScene::ForEachVideo(F f) const
{
    // Reaches videos of the scene and those directly in its groups; a video in a group inside a
    // group is not visited.
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
    {
        if (object->GetType() == CSceneObject::kTypeVideo)
            f(static_cast<CVideoObject&>(*object));
        else if (object->GetType() == CSceneObject::kTypeGroup)
        {
            for (const std::unique_ptr<CSceneObject>& child : static_cast<CGroupObject&>(*object).GetObjects())
            {
                if (child->GetType() == CSceneObject::kTypeVideo)
                    f(static_cast<CVideoObject&>(*child));
            }
        }
    }
}

void CScene::LoadAllAssets()
{
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
    {
        // LoadAssets may do its work in parts and returns true once it is done, so this loop
        // blocks until then. Each object type must return true in the end, or the call does not
        // come back.
        while (!object->LoadAssets())
        {
        }
    }
    for (const std::unique_ptr<CSceneObject>& object : m_Prototypes)
    {
        while (!object->LoadAssets())
        {
        }
    }
    m_AssetsLoaded = true;
    // -1 says that no loading in steps is under way; a half finished one is dropped here.
    m_LoadingLive = m_LoadingPrototype = -1;
}

void CScene::ReleaseAllAssets()
{
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
        object->ReleaseAssets();
    for (const std::unique_ptr<CSceneObject>& object : m_Prototypes)
        object->ReleaseAssets();
    m_AssetsLoaded = false;
    m_LoadingLive = m_LoadingPrototype = -1;
}

void CScene::Load()
{
    if (m_Open)
        return;
    // Tells apart never opened (0), opened once (1) and opened again (2); it stays at 2 from then
    // on. SaveState stores this number.
    if (m_Visits < 2)
        ++m_Visits;
    // The packages have to be in before the assets are loaded. The assets may already be there
    // when LoadAssetsStep has run to its end, and are then not loaded again.
    FinishLoading();
    if (!m_AssetsLoaded)
        LoadAllAssets();
    ForEachVideo([](CVideoObject& video) { video.Start(); });
    // Set before the script is told, so that a Load called from its handler returns at once
    // instead of counting another visit.
    m_Open = true;
    if (m_Script)
        m_Script->OnSceneEvent(1);
}

int32_t CScene::Unload(bool releaseVideos)
{
    if (!m_Open)
        return 0;
    // Cleared first, so a nested Unload returns at once.
    m_Open = false;
    if (releaseVideos)
        ForEachVideo([](CVideoObject& video) { video.ReleaseAssets(); });
    if (m_AssetsLoaded)
    {
        // Videos, also those directly in groups, stay loaded unless asked, so that a main scene keeps them while
        // one of its miniscenes is shown.
        for (const std::vector<std::unique_ptr<CSceneObject>>* list : {&m_Objects, &m_Prototypes})
        {
            for (const std::unique_ptr<CSceneObject>& object : *list)
            {
                if (releaseVideos)
                    object->ReleaseAssets();
                else if (object->GetType() == CSceneObject::kTypeGroup)
                    static_cast<CGroupObject&>(*object).ReleaseAssetsKeepingVideos();
                else if (object->GetType() != CSceneObject::kTypeVideo)
                    object->ReleaseAssets();
            }
        }
        m_AssetsLoaded = false;
        m_LoadingLive = m_LoadingPrototype = -1;
    }
    // The packages go after the objects have released what they hold, the reverse of the order in
    // Load.
    if (GetLoadedList())
        ReleasePackages();
    // The counterpart of the event 1 sent by Load; a scene that was not open sends none.
    if (m_Script)
        m_Script->OnSceneEvent(0);
    return 0;
}

void CScene::LoadPackages(bool load)
{
    if (load)
        CPackagesHolder::LoadPackages(true);
    else
        ReleasePackages();
}

bool CScene::LoadAssetsStep()
{
    if (m_AssetsLoaded)
        return true;
    if (m_LoadingLive < 0)
    {
        // The loading positions stay at -1 until the packages are in and nothing is pending, so
        // calls before that change nothing.
        if (!ArePackagesLoaded() || !GetPending().empty())
            return false;
        m_LoadingLive = 0;
        m_LoadingPrototype = 0;
        return false;
    }
    const auto live = static_cast<size_t>(m_LoadingLive);
    const auto prototype = static_cast<size_t>(m_LoadingPrototype);
    // Each call gives one live object and one prototype a turn, and a position moves on only when
    // its object is done. With three of each, every one done in a single turn, the first call sets
    // the positions and the fourth returns true.
    if (live < m_Objects.size() && m_Objects[live]->LoadAssets())
        ++m_LoadingLive;
    if (prototype < m_Prototypes.size() && m_Prototypes[prototype]->LoadAssets())
        ++m_LoadingPrototype;
    // Tests the members and not the copies taken above, so the call that finishes the last object
    // already returns true. A scene without objects is done on the second call.
    if (static_cast<size_t>(m_LoadingLive) >= m_Objects.size() &&
        static_cast<size_t>(m_LoadingPrototype) >= m_Prototypes.size())
    {
        m_AssetsLoaded = true;
        m_LoadingLive = m_LoadingPrototype = -1;
        return true;
    }
    return false;
}

// State ----------------------------------------------------------------------------------------------------------

void CScene::SaveState(CSceneState& state) const
{
    state.m_Visited = m_Visits;
    // Every capture matches each object to its entry: the entries' guids are gathered once, objects before groups
    // as FindObjectState searches them, so that the matching reads a short list instead of every entry's node.
    using Entry = std::pair<long long, CSceneObjectState*>;
    // Kept between calls to save allocations. They hold pointers into the tree of the previous
    // call, so they must be cleared before use.
    thread_local std::vector<Entry> objects;
    thread_local std::vector<Entry> groups;
    objects.clear();
    groups.clear();
    for (const auto& element : state.m_Objects.GetElements())
        objects.emplace_back(element->m_Guid.Get(), element.get());
    for (const auto& element : state.m_Groups.GetElements())
        groups.emplace_back(element->m_Guid.Get(), element.get());
    const auto find = [](const std::vector<Entry>& entries, long long guid) -> CSceneObjectState* {
        for (const Entry& entry : entries)
        {
            if (entry.first == guid)
                return entry.second;
        }
        return nullptr;
    };
    // The objects and entries are allocations of their own: the next ones are fetched while one is copied.
    for (size_t i = 0; i < std::min<size_t>(4, objects.size()); ++i)
        __builtin_prefetch(objects[i].second);
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const std::unique_ptr<CSceneObject>& object = m_Objects[i];
        // Looks four places ahead and checks both lists against their ends. A prefetch is only a
        // hint: if the entry there belongs to another object, the result is the same.
        if (i + 4 < m_Objects.size())
        {
            __builtin_prefetch(m_Objects[i + 4].get());
            if (i + 4 < objects.size())
                __builtin_prefetch(objects[i + 4].second);
        }
        const auto guid = static_cast<long long>(object->GetGuid());
        CSceneObjectState* entry = find(objects, guid);
        if (!entry)
            entry = find(groups, guid);
        if (!entry)
        {
            // The type matters only for a new entry; one found above is used whichever list it
            // came from.
            if (object->GetType() == CSceneObject::kTypeGroup)
            {
                entry = &state.AddGroupState(guid);
                // Added to the local list as well, so that a later object with the same guid finds
                // this entry instead of adding a second one.
                groups.emplace_back(guid, entry);
            }
            else
            {
                entry = &state.AddObjectState(guid);
                objects.emplace_back(guid, entry);
            }
        }
        object->SaveState(*entry);
    }
}

bool CScene::LoadState(const CSceneState& state)
{
    m_Visits = state.m_Visited;
    // FindObjectState is not const; the cast is only for the lookup, and the entry found is read
    // through a const pointer.
    auto& states = const_cast<CSceneState&>(state);
    for (const std::unique_ptr<CSceneObject>& object : m_Objects)
    {
        const CSceneObjectState* entry = states.FindObjectState(static_cast<long long>(object->GetGuid()));
        // An object without an entry keeps the state it has. A failure stops at once, and the
        // objects before it keep what they have already loaded.
        if (entry && !object->LoadState(*entry))
            return false;
    }
    // Loading may have changed the z keys, so the order is restored before anything draws or is
    // hit-tested.
    if (m_DepthSorting)
        SortByZ();
    return true;
}

lk::res::Result CScene::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                            const lk::String<char, 88>& objectId)
{
    // The objects are asked with their assets loaded, so the call can block for as long as
    // LoadAllAssets does.
    if (!m_AssetsLoaded)
        LoadAllAssets();
    lk::res::Result result = lk::res::kOk;
    for (const std::vector<std::unique_ptr<CSceneObject>>* list : {&m_Objects, &m_Prototypes})
    {
        for (const std::unique_ptr<CSceneObject>& object : *list)
        {
            // An empty id selects all objects. An id that matches nothing gives kOk and leaves
            // outIds as it was.
            if (!objectId.IsEmpty() && object->GetId() != objectId)
                continue;
            if (object->CollectDependencies(outIds, {}) != lk::res::kOk)
            {
                result = 0x80000000;
                break;
            }
            // Leaves only the inner loop: the first match among the live objects is followed by
            // the first among the prototypes.
            if (!objectId.IsEmpty())
                break;
        }
        if (result != lk::res::kOk)
            break;
    }
    // Runs after a failure too, and also when the assets were loaded before the call, so the
    // caller is left with a scene without assets.
    ReleaseAllAssets();
    return result;
}

void CScene::SetNeededItemCallback(std::function<void(const LevelText&)> callback)
{
    // Replaces the callback for every scene; an empty function turns the reports off.
    NeededItemCallback() = std::move(callback);
}

void RegisterSceneObjectType(const LevelText& type, SceneObjectCreator creator)
{
    // A second registration of the same type replaces the first and applies to objects created
    // from then on.
    Registry()[type] = std::move(creator);
}

std::unique_ptr<CSceneObject> CreateSceneObjectByType(const LevelText& type, CScene* scene)
{
    // Uses find and not the index operator, which would add an entry for each unknown type asked
    // about. An empty creator gives null, since calling it would throw.
    const auto found = Registry().find(type);
    return found == Registry().end() || !found->second ? nullptr : found->second(scene);
}

bool IsSceneObjectTypeRegistered(const LevelText& type)
{
    const auto found = Registry().find(type);
    // An entry with an empty creator counts as not registered, in line with
    // CreateSceneObjectByType.
    return found != Registry().end() && found->second;
}

void ClearSceneObjectTypes()
{
    // Objects already built are not affected; later ones with a custom type get their base class
    // until types are registered again.
    Registry().clear();
}
} // namespace qe
