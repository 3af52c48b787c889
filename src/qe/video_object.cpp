/*
 * Shows a video from the videos factory as a placed scene object and keeps its playing flag, flips
 * and open behaviour in one set of bits. InitFromData fills the bits from the record, LoadAssets
 * fetches the video and chooses its first position, and Update advances it while the playing bit
 * is set. The object works without a video too: the flag is still kept and saved, but nothing is
 * drawn or hit.
 */
#include "qe/video_object.h"

#include "core/diag/log.h"
#include "graphics/renderer.h"
#include "graphics/video/video.h"
#include "graphics/videos_factory.h"
#include "qe/quest_state.h"

namespace qe
{
CVideoObject::CVideoObject(CScene* scene) : CPlacedObject(scene) {}

CVideoObject::~CVideoObject() = default;

void CVideoObject::InitFromData(const CObjectView& record)
{
    CSceneObject::InitFromData(record);
    const VideoRecord video = record.GetVideo();
    SetPlacement(video.x, video.y, video.width, video.height, video.angle, video.color);
    // The bits are replaced as a whole, which also clears kPlaying, so a saved state has to be
    // loaded after this.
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
    // The last frame is reached by seeking one short of the duration: 5000 ms gives 4999. A
    // duration of 0 starts at 0 instead, as there is nothing to subtract from.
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

// The assets come first, because PlayFrom can only seek in a video that is present. For a video
// that plays on opening, the rewind here replaces the position LoadAssets chose.
void CVideoObject::Start()
{
    LoadAssets();
    if ((m_VideoBits & kPlaysOnOpen) != 0)
        PlayFrom(0);
}

// The bit is set even without a video, so IsPlaying and the saved state do not depend on the
// assets.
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

// The name argument is ignored: the object has at most one video to report.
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

// Reaching the end does not clear the playing bit here. It stays until ClearPlaying, LoadState or
// InitFromData removes it.
void CVideoObject::Update()
{
    if (IsPlaying() && m_Video)
        m_Video->Update();
}

void CVideoObject::Render(lk::graphics::CRenderer& renderer)
{
    if (!m_Video)
        return;
    // Drawn around (0, 0) when mirrored or turned: the same as moving a drawing at (0, 0) by half the size first.
    float rect[4];
    // BeginDraw fills rect and tells whether it has pushed a transform; the pop below must follow
    // that answer to keep the renderer's stack balanced.
    const bool transformed = BeginDraw(renderer, (m_VideoBits & kFlipH) != 0, (m_VideoBits & kFlipV) != 0, rect);
    m_Video->Draw(renderer, rect[0], rect[1], rect[2], rect[3], m_Color);
    if (transformed)
        renderer.PopTransform();
}

bool CVideoObject::HitTest(const lk::misc::IntVector& point)
{
    // Flips are not looked at: a mirrored video is hit where the plain one is.
    float u = 0.0f;
    float v = 0.0f;
    // Only whether the point falls on the picture matters; the pixel position in u and v is
    // dropped.
    return m_Video && ToPicturePixel(point, static_cast<float>(m_Video->GetWidth()),
                                     static_cast<float>(m_Video->GetHeight()), u, v);
}

// Only the flag is handed over, not the time reached, which is why LoadAssets has to choose a
// position.
void CVideoObject::SaveState(CSceneObjectState& state) const
{
    SavePlayingState(state, IsPlaying());
}

bool CVideoObject::LoadState(const CSceneObjectState& state)
{
    bool playing = false;
    if (!LoadPlayingState(state, playing))
        return false;
    // Changes the playing bit alone; the flips and kPlaysOnOpen still come from the record.
    m_VideoBits = static_cast<uint16_t>(playing ? (m_VideoBits | kPlaying) : (m_VideoBits & ~kPlaying));
    return true;
}
} // namespace qe
