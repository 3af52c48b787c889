#include "qe/video_object.h"

#include <cmath>

#include "core/diag/log.h"
#include "core/misc/matrix3x3.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "graphics/videos_factory.h"
#include "qe/quest_state.h"

namespace qe
{
CVideoObject::CVideoObject(CScene* scene) : CSceneObject(scene) {}

CVideoObject::~CVideoObject() = default;

void CVideoObject::InitFromData(const CObjectView& record)
{
    CSceneObject::InitFromData(record);
    const VideoRecord video = record.GetVideo();
    m_X = video.x;
    m_Y = video.y;
    m_Width = video.width;
    m_Height = video.height;
    m_Angle = video.angle;
    m_Color = video.color;
    m_VideoBits = static_cast<uint16_t>((video.plays != 0 ? kPlaysOnOpen : 0) | (video.flipH != 0 ? kFlipH : 0) |
                                        (video.flipV != 0 ? kFlipV : 0));
    m_VideoRecord = record.GetKindRecord();
}

std::unique_ptr<CSceneObject> CVideoObject::Clone() const
{
    return std::make_unique<CVideoObject>(*this);
}

bool CVideoObject::IsLooping() const
{
    return m_Data && GetRecord().GetVideo().loops != 0;
}

bool CVideoObject::LoadAssets()
{
    if (!m_Data)
        return true;
    const LevelText id = GetRecord().GetVideo().videoId;
    lk::res::CVideosFactory* factory = lk::res::CVideosFactory::GetInstance();
    m_Video = factory && !id.IsEmpty() ? factory->GetVideo(id) : nullptr;
    if (!m_Video)
    {
        LK_LOG("qe", 3, "Unknown video '%s' of object '%s': it is not drawn", id.c_str(), GetPath().c_str());
        return true;
    }
    const bool looping = IsLooping();
    m_Video->SetLooping(looping);
    // A one-shot video that was playing when saved shows its last frame.
    if (IsPlaying() && !looping && m_Video->GetDuration() > 0)
        m_Video->Seek(m_Video->GetDuration() - 1);
    else
        m_Video->Seek(0);
    return true;
}

void CVideoObject::ReleaseAssets()
{
    m_Video.reset();
}

void CVideoObject::Start()
{
    LoadAssets();
    if ((m_VideoBits & kPlaysOnOpen) != 0)
        PlayFrom(0);
}

void CVideoObject::PlayFrom(uint32_t ms)
{
    m_VideoBits |= kPlaying;
    if (m_Video)
        m_Video->Seek(ms);
}

uint32_t CVideoObject::GetDuration() const
{
    return m_Video ? m_Video->GetDuration() : 0;
}

uint32_t CVideoObject::GetTime() const
{
    return m_Video ? m_Video->GetTime() : 0;
}

lk::res::Result CVideoObject::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                  const lk::String<char, 88>&)
{
    if (m_Data)
    {
        const LevelText id = GetRecord().GetVideo().videoId;
        if (!id.IsEmpty())
            outIds.push_back(id);
    }
    return lk::res::kOk;
}

void CVideoObject::Update()
{
    if (IsPlaying() && m_Video)
        m_Video->Update();
}

void CVideoObject::Render(lk::graphics::CRenderer& renderer)
{
    if (!m_Video)
        return;
    if ((m_VideoBits & (kFlipH | kFlipV)) == 0 && !AngleCounts(m_Angle))
    {
        m_Video->Draw(renderer, m_X - m_Width / 2.0f, m_Y - m_Height / 2.0f, m_Width, m_Height, m_Color);
        return;
    }
    renderer.PushTransform();
    renderer.MultiplyTransform(
        lk::misc::Matrix3x3::MakeTranslation(-m_Width / 2.0f, -m_Height / 2.0f) *
        lk::misc::Matrix3x3::MakeScale((m_VideoBits & kFlipH) ? -1.0f : 1.0f, (m_VideoBits & kFlipV) ? -1.0f : 1.0f) *
        lk::misc::Matrix3x3::MakeRotation(m_Angle) * lk::misc::Matrix3x3::MakeTranslation(m_X, m_Y));
    m_Video->Draw(renderer, 0.0f, 0.0f, m_Width, m_Height, m_Color);
    renderer.PopTransform();
}

bool CVideoObject::HitTest(const lk::misc::IntVector& point)
{
    if (!m_Video)
        return false;
    const lk::misc::FloatVector d =
        UnrotateOffset(static_cast<float>(point.x) - m_X, static_cast<float>(point.y) - m_Y, m_Angle);
    float u = m_Width / 2.0f + d.x;
    float v = m_Height / 2.0f + d.y;
    const auto pw = static_cast<float>(m_Video->GetWidth());
    const auto ph = static_cast<float>(m_Video->GetHeight());
    if (std::trunc(m_Width) != pw || std::trunc(m_Height) != ph)
    {
        u = u * pw / m_Width;
        v = v * ph / m_Height;
    }
    return u >= 0.0f && v >= 0.0f && u < pw && v < ph;
}

void CVideoObject::SetPosition(float x, float y)
{
    m_X = x;
    m_Y = y;
}

void CVideoObject::SetSize(float width, float height)
{
    m_Width = width;
    m_Height = height;
}

void CVideoObject::SaveState(CSceneObjectState& state) const
{
    SavePlayingState(state, IsPlaying());
}

bool CVideoObject::LoadState(const CSceneObjectState& state)
{
    bool playing = false;
    if (!LoadPlayingState(state, playing))
        return false;
    m_VideoBits = static_cast<uint16_t>(playing ? (m_VideoBits | kPlaying) : (m_VideoBits & ~kPlaying));
    return true;
}
} // namespace qe
