/*
 * Flattens a clip and its nested clips into one list and asks the objects in turn to prefetch;
 * Start fills the list, then Step is called until it returns true.
 */
#include "anim/clip_prefetcher.h"

#include <string_view>

#include "anim/clip_view_object.h"

namespace lk::misc::anim
{
bool CClipPrefetcher::Start(const CClip& clip)
{
    Reset();
    CollectObjects(clip);
    m_Done = m_Objects.empty();
    return m_Done;
}

void CClipPrefetcher::CollectObjects(const CClip& clip)
{
    for (const auto& object : clip.GetObjects())
    {
        // Borrowed pointers: the clip must keep its objects until the last step or a Reset.
        m_Objects.push_back(object.get());
        if (std::string_view(object->KindName()) == "clip")
            CollectObjects(static_cast<const CClipViewObject&>(*object).GetClip());
    }
}

bool CClipPrefetcher::Step()
{
    if (m_Done)
        return true;
    if (m_Cursor < m_Objects.size() && !m_Objects[m_Cursor]->Prefetch())
        return false;
    ++m_Cursor;
    if (m_Cursor >= m_Objects.size())
    {
        m_Done = true;
        Reset();
        return true;
    }
    return false;
}

void CClipPrefetcher::Reset()
{
    m_Objects.clear();
    m_Cursor = 0;
}
} // namespace lk::misc::anim
