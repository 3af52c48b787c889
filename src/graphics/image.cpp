/*
 * Draws a texture, still or animated, with a rectangle, tint, scale, transform and optional source
 * rectangle of its own. Setting a texture decides whether a timer exists: animated textures get
 * one from the time system, and a reset with a still texture destroys it. The draw methods differ
 * only in the rectangle and matrix they hand to DrawImpl, which turns the timer's time into a
 * frame and calls the renderer. The texture is shared between copies, while the timer and source
 * rectangle belong to one image.
 */
#include "graphics/image.h"

#include <cmath>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"

namespace lk::graphics
{
CImage::CImage(const lk::String<char, 88>& id) : CImage(CTexture::Find(id)) {}

CImage::CImage(CTexture* texture) : m_Texture(texture)
{
    Reset();
}

CImage::CImage(const CImage& other)
{
    // The clone gives the copy its own timer, so pausing or seeking one image leaves the other
    // alone.
    if (other.m_Timer)
        m_Timer = other.m_Timer->Clone();
    CopyFrom(other);
}

CImage& CImage::operator=(const CImage& other)
{
    // Without this check, self-assignment would destroy the very timer it is about to clone.
    if (this == &other)
        return *this;
    DestroyTimer();
    if (other.m_Timer)
        m_Timer = other.m_Timer->Clone();
    CopyFrom(other);
    return *this;
}

CImage::~CImage()
{
    DestroyTimer();
}

// Copies everything but the timer, which both callers clone beforehand.
void CImage::CopyFrom(const CImage& other)
{
    m_Texture = other.m_Texture;
    for (int i = 0; i < 4; ++i)
        m_Rect[i] = other.m_Rect[i];
    m_Transform = other.m_Transform;
    m_Scale = other.m_Scale;
    m_Color = other.m_Color;
    m_Flags = other.m_Flags;
    if (!other.m_SourceRect)
        m_SourceRect.reset();
    else if (m_SourceRect)
        *m_SourceRect = *other.m_SourceRect;
    else
        m_SourceRect = std::make_unique<PixelRect>(*other.m_SourceRect);
}

void CImage::DestroyTimer()
{
    if (m_Timer)
        m_Timer->Destroy();
    m_Timer = nullptr;
}

// Without a time system the timer stays null; drawing then uses frame 0, and GetSpeed reports 1.
void CImage::EnsureTimer()
{
    if (m_Timer)
        return;
    if (lk::core::CTimeSystem* time = lk::core::GetTimeSystem())
        m_Timer = time->CreateTimer(time->GetRoot());
}

lk::res::Result CImage::CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>&)
{
    if (m_Texture && m_Texture->GetDescription())
        outIds.push_back(m_Texture->GetDescription()->m_Id);
    return lk::res::kOk;
}

// Without a texture only the timer is dropped; rectangle, colour, scale, transform and flags keep
// their values. The source rectangle survives in every case.
void CImage::Reset()
{
    if (m_Texture && m_Texture->IsAnimated())
    {
        if (m_Timer)
        {
            m_Timer->m_Time = 0;
            m_Timer->m_Speed = 1.0f;
        }
        else
            EnsureTimer();
    }
    else
        DestroyTimer();
    if (!m_Texture)
        return;
    m_Transform = lk::misc::Matrix3x3();
    m_Color = lk::misc::Color(255, 255, 255, 255);
    m_Scale = 1.0f;
    // Zero width and height make SetRect take the texture's full size.
    SetRect(0.0f, 0.0f, 0.0f, 0.0f);
    m_Flags = 0;
}

// Without reset, the rectangle stays as sized for the previous texture and an existing timer runs
// on.
void CImage::SetTexture(CTexture* texture, bool reset)
{
    m_Texture = texture;
    if (reset)
        Reset();
    else if (texture && texture->IsAnimated())
        EnsureTimer();
}

void CImage::SetImage(const lk::String<char, 88>& id, bool reset)
{
    SetTexture(CTexture::Find(id), reset);
}

lk::misc::IntVector CImage::GetTextureSize() const
{
    if (!m_Texture)
        return {0, 0};
    return {m_Texture->GetWidth(), m_Texture->GetHeight()};
}

void CImage::SetRect(float x, float y, float width, float height)
{
    m_Rect[0] = x;
    m_Rect[1] = y;
    m_Rect[2] = width;
    m_Rect[3] = height;
    if (!m_Texture)
        return;
    if (width == 0.0f)
        m_Rect[2] = static_cast<float>(m_Texture->GetWidth());
    if (height == 0.0f)
        m_Rect[3] = static_cast<float>(m_Texture->GetHeight());
}

void CImage::SetSourceRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_Texture && m_Texture->IsAnimated())
        return;
    // A -1 in either dimension removes the source rectangle, so drawing goes back to whole frames.
    if (width == -1 || height == -1)
    {
        m_SourceRect.reset();
        return;
    }
    if (!m_SourceRect)
        m_SourceRect = std::make_unique<PixelRect>();
    m_SourceRect->x = static_cast<int16_t>(x);
    m_SourceRect->y = static_cast<int16_t>(y);
    m_SourceRect->width = static_cast<int16_t>(width);
    m_SourceRect->height = static_cast<int16_t>(height);
}

// Without an explicit rectangle, frame 0's UV edges are scaled to surface pixels: on a 256-wide
// surface, edges 0.25 and 0.75 give x 64 and width 128. That result lives in one static shared by
// all images, so copy it before the next call.
const PixelRect& CImage::GetSourceRect() const
{
    if (m_SourceRect)
        return *m_SourceRect;
    static PixelRect computed;
    computed = PixelRect();
    if (!m_Texture || !m_Texture->GetSurface())
        return computed;
    float region[4];
    m_Texture->GetFrameUVRect(0, region);
    const auto w = static_cast<float>(m_Texture->GetSurface()->GetWidth());
    const auto h = static_cast<float>(m_Texture->GetSurface()->GetHeight());
    computed.x = static_cast<int16_t>(w * region[0]);
    computed.y = static_cast<int16_t>(h * region[1]);
    computed.width = static_cast<int16_t>((region[2] - region[0]) * w);
    computed.height = static_cast<int16_t>((region[3] - region[1]) * h);
    return computed;
}

// Pauses nest: two Pause(true) calls need two Pause(false) calls, and surplus resumes are ignored
// so the count never drops below zero.
void CImage::Pause(bool pause)
{
    if (!m_Timer)
        return;
    if (pause)
        ++m_Timer->m_PauseCount;
    else if (m_Timer->m_PauseCount > 0)
        --m_Timer->m_PauseCount;
}

void CImage::SetSpeed(float speed)
{
    if (m_Timer)
        m_Timer->m_Speed = speed;
}

float CImage::GetSpeed() const
{
    return m_Timer ? m_Timer->m_Speed : 1.0f;
}

void CImage::SetFrame(int32_t position)
{
    // Moving the time to the frame's start lets the next draw pick the frame through
    // GetFrameAtTime.
    if (m_Timer && m_Texture)
        m_Timer->m_Time = static_cast<int32_t>(m_Texture->GetFrameStartTime(position));
}

void CImage::Draw(CRenderer& renderer)
{
    DrawImpl(renderer, m_Rect, m_Transform);
}

// Takes its size from the texture instead of m_Rect; m_Scale still applies in DrawImpl.
void CImage::DrawAt(CRenderer& renderer, float x, float y)
{
    const lk::misc::IntVector size = GetTextureSize();
    const float rect[4] = {x, y, static_cast<float>(size.x), static_cast<float>(size.y)};
    DrawImpl(renderer, rect, m_Transform);
}

void CImage::DrawInRect(CRenderer& renderer, const float rect[4])
{
    DrawImpl(renderer, rect, m_Transform);
}

void CImage::DrawTransformed(CRenderer& renderer, const lk::misc::Matrix3x3& m)
{
    DrawImpl(renderer, m_Rect, m);
}

void CImage::DrawEx(CRenderer& renderer, const float rect[4], const lk::misc::Matrix3x3& m)
{
    DrawImpl(renderer, rect, m);
}

void CImage::DrawImpl(CRenderer& renderer, const float rect[4], const lk::misc::Matrix3x3& m)
{
    if (!m_Texture)
        return;
    // Scale changes the size but not the position: {10, 20, 64, 32} at 0.5 becomes {10, 20, 32,
    // 16}.
    float r[4] = {rect[0], rect[1], rect[2] * m_Scale, rect[3] * m_Scale};
    if (r[2] == 0.0f || r[3] == 0.0f)
        return;
    // The early returns come before this push, so each push meets its pop below.
    renderer.PushTransform();
    renderer.MultiplyTransform(m);
    if (m_Flags & kFlagSnap)
        for (float& v : r)
            v = std::trunc(v);
    const bool ninePart = (m_Flags & kFlagNinePart) != 0;
    // A source rectangle takes precedence over frame selection.
    if (m_SourceRect)
    {
        if (ninePart)
            renderer.DrawImagePartNinePart(m_Texture, r, *m_SourceRect, m_Color);
        else
            renderer.DrawImagePart(m_Texture, r, *m_SourceRect, m_Color);
    }
    else
    {
        const int32_t frame =
            m_Texture->IsAnimated() && m_Timer ? m_Texture->GetFrameAtTime(static_cast<uint32_t>(m_Timer->m_Time)) : 0;
        if (ninePart)
            renderer.DrawImageNinePart(m_Texture, r, frame, m_Color);
        else
            renderer.DrawImageRect(m_Texture, r, frame, m_Color);
    }
    renderer.PopTransform();
}
} // namespace lk::graphics
