/*
 * Implements a clip object by delegating to the CClip it holds. Time, play commands and sound
 * calls go first to the CClipObject base and then to the nested clip, so both stay in step.
 * Geometry is reduced to the nested clip's width and height.
 */
#include "anim/clip_view_object.h"

#include <cmath>

#include "anim/clip_geometry.h"

namespace lk::misc::anim
{
CClipViewObject::CClipViewObject(const String<char, 88>& name)
{
    SetClip(name);
}

void CClipViewObject::SetClip(const String<char, 88>& name)
{
    // The id is kept even when the load fails, since the result is dropped.
    m_ClipId = name;
    (void)m_Clip.Load(name, true);
}

lk::res::Result CClipViewObject::CollectDependencies(std::vector<String<char, 88>>& outIds,
                                                     const String<char, 88>& name)
{
    outIds.push_back(m_ClipId);
    if (m_Clip.CollectDependencies(outIds, {}) != lk::res::kOk)
        return lk::res::kFail;
    return CClipObject::CollectDependencies(outIds, name);
}

void CClipViewObject::Render(lk::graphics::CRenderer& renderer)
{
    if (IsVisible())
        m_Clip.Render(renderer);
}

void CClipViewObject::SetCorners(const FloatVector corners[4])
{
    // Corners 0 and 2 are opposite, so their distance per axis is the size: (-50, -20) and (50,
    // 20) give 100 by 40. An offset from the centre is lost.
    m_Clip.SetSize(std::fabs(corners[2].x - corners[0].x), std::fabs(corners[2].y - corners[0].y));
}

void CClipViewObject::GetCorners(FloatVector out[4]) const
{
    CenteredRect(m_Clip.GetWidth(), m_Clip.GetHeight(), out);
}

void CClipViewObject::ResetCorners()
{
    FloatVector corners[4];
    CenteredRect(m_Clip.GetAssetRect()[2], m_Clip.GetAssetRect()[3], corners);
    SetCorners(corners);
}

void CClipViewObject::Init(const ClipObjectRecord& record, LoadPathHelper* paths)
{
    SetClip(record.assetId);
    CClipObject::Init(record, paths);
}

void CClipViewObject::SetMuted(bool muted)
{
    CClipObject::SetMuted(muted);
    m_Clip.SetMuted(muted);
}

void CClipViewObject::StopSounds()
{
    CClipObject::StopSounds();
    m_Clip.StopSounds();
}

void CClipViewObject::SetTime(int32_t time, bool apply, const ClipTransform& transform)
{
    CClipObject::SetTime(time, apply, transform);
    // The nested clip gets the time alone; apply and the transform stop at this object.
    m_Clip.SetTime(time);
}

void CClipViewObject::AdvanceToTime(int32_t time, bool apply, const ClipTransform& transform)
{
    CClipObject::AdvanceToTime(time, apply, transform);
    m_Clip.AdvanceToTime(time);
}

void CClipViewObject::Play()
{
    CClipObject::Play();
    m_Clip.Play();
}

void CClipViewObject::Pause()
{
    CClipObject::Pause();
    m_Clip.Pause();
}

void CClipViewObject::Stop()
{
    CClipObject::Stop();
    m_Clip.Stop();
}
} // namespace lk::misc::anim
