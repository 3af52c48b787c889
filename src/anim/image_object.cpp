/*
 * Draws one image as a quad inside a clip. The setters store position, corners, rotation and
 * mirror flags and mark the quad dirty; Render rebuilds the world corners when they are marked and
 * reuses them otherwise. UpdateHook moves the animation time, from which Render picks the frame.
 */
#include "anim/image_object.h"

#include <cmath>
#include <utility>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::misc::anim
{
namespace
{
lk::graphics::CTexture* FindImage(const String<char, 88>& name)
{
    return name.IsEmpty() ? nullptr : lk::graphics::CTexture::Find(name);
}

// Callers compare with the stored value, so slow drift is not lost: from 0, steps of 0.04 skip
// 0.04 and 0.08 and take 0.12.
bool Near(const FloatVector& a, const FloatVector& b)
{
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f;
}
} // namespace

CImageObject::CImageObject(const String<char, 88>& name) : m_Image(FindImage(name))
{
    ResetCorners();
}

lk::res::Result CImageObject::CollectDependencies(std::vector<String<char, 88>>& outIds, const String<char, 88>& name)
{
    const String<char, 88> image = GetImageName();
    if (!image.IsEmpty())
        outIds.push_back(image);
    return CClipObject::CollectDependencies(outIds, name);
}

void CImageObject::Render(lk::graphics::CRenderer& renderer)
{
    if (!IsVisible() || m_Image == nullptr)
        return;
    if (m_QuadDirty)
    {
        const CBoundingQuad quad = GetBounds();
        quad.GetWorldCorners(m_WorldQuad);
        // Mirroring reorders the corners and keeps the shape: Y turns 0,1,2,3 into 3,2,1,0, and X
        // after it gives 2,3,0,1, a half turn.
        if ((m_Flags & kMirrorY) != 0)
        {
            std::swap(m_WorldQuad[0], m_WorldQuad[3]);
            std::swap(m_WorldQuad[1], m_WorldQuad[2]);
        }
        if ((m_Flags & kMirrorX) != 0)
        {
            std::swap(m_WorldQuad[0], m_WorldQuad[1]);
            std::swap(m_WorldQuad[2], m_WorldQuad[3]);
        }
        m_QuadDirty = false;
    }
    if (m_AdditiveBlend)
    {
        // Saved here and restored after the draw, so additive mode does not reach later objects.
        renderer.PushBlendMode();
        renderer.SetBlendMode(3);
    }
    // A negative time is held at 0, as the cast to unsigned would make it huge.
    const int32_t frame =
        m_Image->IsAnimated() ? m_Image->GetFrameAtTime(static_cast<uint32_t>(std::max(0, m_AnimationTime))) : 0;
    renderer.DrawImageQuad(m_Image, m_WorldQuad, frame, m_Color);
    if (m_AdditiveBlend)
        renderer.PopBlendMode();
}

void CImageObject::UpdateHook()
{
    m_AnimationTime += lk::core::GetTimeSystem()->GetRoot()->m_Delta;
}

void CImageObject::SetPosition(const FloatVector& point)
{
    if (Near(point, m_Position))
        return;
    m_Position = point;
    m_QuadDirty = true;
}

void CImageObject::SetCorners(const FloatVector corners[4])
{
    if (Near(corners[0], m_Corners[0]) && Near(corners[1], m_Corners[1]) && Near(corners[2], m_Corners[2]) &&
        Near(corners[3], m_Corners[3]))
        return;
    for (int i = 0; i < 4; ++i)
        m_Corners[i] = corners[i];
    m_QuadDirty = true;
}

void CImageObject::GetCorners(FloatVector out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_Corners[i];
}

void CImageObject::ResetCorners()
{
    // Without an image there is no size to take, so the corners stay as they are.
    if (m_Image == nullptr)
        return;
    const float w = m_Image->GetWidth();
    const float h = m_Image->GetHeight();
    // Centred on the object's position: an image of 64 by 32 gets corners from (-32, -16) to (32,
    // 16).
    m_Corners[0] = {-w / 2.0f, -h / 2.0f};
    m_Corners[1] = {w / 2.0f, -h / 2.0f};
    m_Corners[2] = {w / 2.0f, h / 2.0f};
    m_Corners[3] = {-w / 2.0f, h / 2.0f};
    m_QuadDirty = true;
}

void CImageObject::SetRotation(float angle)
{
    if (std::fabs(angle - m_Rotation) <= 0.001f)
        return;
    m_Rotation = angle;
    m_QuadDirty = true;
}

void CImageObject::SetFlags(uint32_t flags)
{
    // Just the low byte is kept: 0x101 counts as 0x01, so higher bits change nothing.
    const auto low = static_cast<uint8_t>(flags & 0xFF);
    if (low == m_Flags)
        return;
    m_Flags = low;
    m_QuadDirty = true;
}

void CImageObject::Init(const ClipObjectRecord& record, LoadPathHelper* paths)
{
    m_Image = FindImage(record.assetId);
    CClipObject::Init(record, paths);
}

void CImageObject::Play()
{
    CClipObject::Play();
    m_AnimationTime = 0;
}

bool CImageObject::Prefetch()
{
    if (m_Image != nullptr && m_Image->GetSurface() != nullptr)
        (void)m_Image->GetSurface()->GetDeviceTexture();
    // True even without an image, so the prefetcher does not wait on this object.
    return true;
}

void CImageObject::SetImage(const String<char, 88>& name)
{
    m_Image = FindImage(name);
}

String<char, 88> CImageObject::GetImageName() const
{
    // CollectDependencies relies on the empty name to leave out an object without an image.
    return m_Image != nullptr ? lk::graphics::GetTextureAssetId(*m_Image) : String<char, 88>();
}
} // namespace lk::misc::anim
