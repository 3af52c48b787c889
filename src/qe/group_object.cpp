/*
 * Holds an owned, ordered list of child scene objects and passes its work on to them. Order
 * carries meaning: hit tests and lookups walk from the front and stop at the first match, drawing
 * walks from the back, and the group's own position, size and angle are read from the front child.
 * Loading is spread over repeated LoadAssets calls by the m_LoadingChild index, which both release
 * methods set back to -1. Saving flattens nested groups into one state keyed by guid, and loading
 * walks the same tree to pick the entries up again.
 */
#include "qe/group_object.h"

#include "graphics/renderer.h"
#include "qe/area_object.h"
#include "qe/clip_object.h"
#include "qe/image_object.h"
#include "qe/quest_state.h"
#include "qe/scene.h"
#include "qe/video_object.h"

namespace qe
{
CGroupObject::CGroupObject(CScene* scene) : CSceneObject(scene) {}

// Children are cloned, so the copy owns its own objects in the same order. m_LoadingChild counts
// into that order and stays valid in the copy.
CGroupObject::CGroupObject(const CGroupObject& other) : CSceneObject(other), m_LoadingChild(other.m_LoadingChild)
{
    m_Children.reserve(other.m_Children.size());
    for (const std::unique_ptr<CSceneObject>& child : other.m_Children)
        m_Children.push_back(child->Clone());
}

CGroupObject::~CGroupObject() = default;

void CGroupObject::InitFromData(const CObjectView& record)
{
    CSceneObject::InitFromData(record);
    m_Children.clear();
    if (!m_Scene)
        return;
    const uint32_t count = record.GetChildCount();
    CObjectView cursor = record.GetFirstChild();
    for (uint32_t i = 0; i < count; ++i)
    {
        // A null result is left out, so m_Children may be shorter than count. Nothing else in the
        // loop moves the cursor, so the step to the next record rests with this call.
        if (std::unique_ptr<CSceneObject> child = m_Scene->CreateObject(cursor))
            m_Children.push_back(std::move(child));
    }
}

std::unique_ptr<CSceneObject> CGroupObject::Clone() const
{
    return std::make_unique<CGroupObject>(*this);
}

lk::res::Result CGroupObject::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                  const lk::String<char, 88>&)
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        if (child->CollectDependencies(outIds, {}) != lk::res::kOk)
            return 0x80000000;
    }
    return lk::res::kOk;
}

void CGroupObject::Update()
{
    const bool visibleOnly = m_Scene && m_Scene->IsVisibleOnlyUpdates();
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        if (!visibleOnly || !child->HasFlag(kNotDrawn))
            child->Update();
    }
}

bool CGroupObject::HitTest(const lk::misc::IntVector& point)
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        // Only kInactive is checked here, not kNotDrawn, so a child that is not drawn can still
        // take the hit.
        if (!child->HasFlag(kInactive) && child->HitTest(point))
            return true;
    }
    return false;
}

void CGroupObject::Render(lk::graphics::CRenderer& renderer)
{
    for (auto child = m_Children.rbegin(); child != m_Children.rend(); ++child)
    {
        if (!(*child)->HasFlag(kNotDrawn))
            (*child)->DrawObject(renderer);
    }
}

bool CGroupObject::LoadAssets()
{
    // The first call only sets the index and loads nothing. With two children that each load in
    // one call, the results are false, false, true as the index goes 0, 1, 2. Past the end,
    // further calls return true without touching the children until a release resets the index.
    if (m_LoadingChild < 0)
    {
        m_LoadingChild = 0;
        return m_Children.empty();
    }
    if (static_cast<size_t>(m_LoadingChild) >= m_Children.size())
        return true;
    if (m_Children[static_cast<size_t>(m_LoadingChild)]->LoadAssets())
        ++m_LoadingChild;
    return static_cast<size_t>(m_LoadingChild) >= m_Children.size();
}

void CGroupObject::ReleaseAssetsKeepingVideos()
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        if (child->GetType() != kTypeVideo)
            child->ReleaseAssets();
    }
    // The next load visits all children again, kept videos included.
    m_LoadingChild = -1;
}

void CGroupObject::ReleaseAssets()
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
        child->ReleaseAssets();
    // The next load goes through the children again.
    m_LoadingChild = -1;
}

void CGroupObject::SetPosition(float x, float y)
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
        child->SetPosition(x, y);
}

lk::misc::FloatVector CGroupObject::GetPosition() const
{
    return m_Children.empty() ? lk::misc::FloatVector{0.0f, 0.0f} : m_Children.front()->GetPosition();
}

lk::misc::FloatVector CGroupObject::GetSize() const
{
    return m_Children.empty() ? lk::misc::FloatVector{0.0f, 0.0f} : m_Children.front()->GetSize();
}

void CGroupObject::SetSize(float width, float height)
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
        child->SetSize(width, height);
}

float CGroupObject::GetAngle() const
{
    return m_Children.empty() ? 0.0f : m_Children.front()->GetAngle();
}

void CGroupObject::SetAngle(float angle)
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
        child->SetAngle(angle);
}

void CGroupObject::SaveChildren(CGroupObjectState& outer) const
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        const auto guid = static_cast<long long>(child->GetGuid());
        CSceneObjectState* entry = outer.FindObjectState(guid);
        // An entry already there for this guid is written over, so saving twice into one state
        // adds no duplicates.
        if (!entry)
            entry = &outer.AddObjectState(guid);
        if (const auto* group = dynamic_cast<const CGroupObject*>(child.get()))
        {
            // Only the base part goes into this entry; the nested group's children go to outer
            // through SaveChildren. The entry is filled before the recursion adds more to outer.
            group->CSceneObject::SaveState(*entry);
            group->SaveChildren(outer);
        }
        else
        {
            child->SaveState(*entry);
        }
    }
}

bool CGroupObject::LoadChildren(const CGroupObjectState& outer)
{
    auto& states = const_cast<CGroupObjectState&>(outer);
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        const CSceneObjectState* entry = states.FindObjectState(static_cast<long long>(child->GetGuid()));
        // An object with no entry keeps its present state. For a nested group this also passes
        // over its descendants, even those with entries of their own.
        if (!entry)
            continue;
        if (auto* group = dynamic_cast<CGroupObject*>(child.get()))
        {
            // A failure stops the load at once; children already restored are not rolled back.
            if (!group->CSceneObject::LoadState(*entry) || !group->LoadChildren(outer))
                return false;
        }
        else if (!child->LoadState(*entry))
        {
            return false;
        }
    }
    return true;
}

void CGroupObject::SaveState(CSceneObjectState& state) const
{
    CSceneObject::SaveState(state);
    if (auto* group = dynamic_cast<CGroupObjectState*>(&state))
        SaveChildren(*group);
}

bool CGroupObject::LoadState(const CSceneObjectState& state)
{
    if (!CSceneObject::LoadState(state))
        return false;
    const auto* group = dynamic_cast<const CGroupObjectState*>(&state);
    return !group || LoadChildren(*group);
}

CSceneObject* CGroupObject::FindObject(const LevelText& id) const
{
    // Searches direct children only; with duplicate ids the one nearest the front wins.
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        if (child->GetId() == id)
            return child.get();
    }
    return nullptr;
}

CSceneObject* CGroupObject::FindTyped(const LevelText& id, int32_t type, bool message, bool* found) const
{
    CSceneObject* object = FindObject(id);
    // Set from the child itself, because the returned pointer may be a placeholder and so cannot
    // tell a hit from a miss.
    if (found)
        *found = object && object->GetType() == type;
    return ResolveTypedLookup(object, id, type, GetId(), m_Scene ? m_Scene->GetLevel() : nullptr, message);
}

CImageObject* CGroupObject::FindImage(const LevelText& id) const
{
    // Mask markers inherit kTypeImage, so they are found here too, and the cast to their base
    // class holds for them.
    return static_cast<CImageObject*>(FindTyped(id, kTypeImage, true, nullptr));
}

CClipObject* CGroupObject::FindClip(const LevelText& id) const
{
    return static_cast<CClipObject*>(FindTyped(id, kTypeClip, true, nullptr));
}

CVideoObject* CGroupObject::FindVideo(const LevelText& id) const
{
    return static_cast<CVideoObject*>(FindTyped(id, kTypeVideo, true, nullptr));
}

CAreaObject* CGroupObject::FindArea(const LevelText& id) const
{
    return static_cast<CAreaObject*>(FindTyped(id, kTypeArea, true, nullptr));
}

bool CGroupObject::TryFindImage(const LevelText& id, CImageObject*& out) const
{
    bool found = false;
    out = static_cast<CImageObject*>(FindTyped(id, kTypeImage, false, &found));
    return found;
}

bool CGroupObject::TryFindClip(const LevelText& id, CClipObject*& out) const
{
    bool found = false;
    out = static_cast<CClipObject*>(FindTyped(id, kTypeClip, false, &found));
    return found;
}

bool CGroupObject::TryFindVideo(const LevelText& id, CVideoObject*& out) const
{
    bool found = false;
    out = static_cast<CVideoObject*>(FindTyped(id, kTypeVideo, false, &found));
    return found;
}

bool CGroupObject::TryFindArea(const LevelText& id, CAreaObject*& out) const
{
    bool found = false;
    out = static_cast<CAreaObject*>(FindTyped(id, kTypeArea, false, &found));
    return found;
}

CSceneObject* CGroupObject::GetFirstActiveChild() const
{
    for (const std::unique_ptr<CSceneObject>& child : m_Children)
    {
        if (!child->HasFlag(kInactive))
            return child.get();
    }
    return nullptr;
}
} // namespace qe
