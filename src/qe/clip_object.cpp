/*
 * Wraps an animated clip as a scene object: placement, playback and picking go to m_Clip, while
 * the playing, alpha and prepared states live in m_ClipBits. InitFromData only keeps the record
 * and its bits; LoadAssets brings the clip in, places it, settles it and then runs a prefetcher
 * over repeated calls until one returns true. Update, Render, LoadState and alpha hit tests also
 * call Settle, so the starting state is in place whichever of them comes first.
 */
#include "qe/clip_object.h"

#include <cmath>

#include "core/diag/log.h"
#include "graphics/renderer.h"
#include "qe/quest_state.h"

namespace qe
{
CClipObject::CClipObject(CScene* scene) : CSceneObject(scene) {}

CClipObject::CClipObject(const CClipObject& other)
    : CSceneObject(other), m_Clip(other.m_Clip), m_MuteRequest(other.m_MuteRequest), m_ClipBits(other.m_ClipBits),
      m_ClipRecord(other.m_ClipRecord)
{
}

CClipObject::~CClipObject() = default;

void CClipObject::InitFromData(const CObjectView& record)
{
    CSceneObject::InitFromData(record);
    m_ClipRecord = record.GetKindRecord();
    const ClipRecord clip = record.GetClip();
    m_ClipBits = static_cast<uint8_t>((clip.useAlpha != 0 ? kUseAlpha : 0) | (clip.playsFromStart != 0 ? kPlaying : 0));
}

std::unique_ptr<CSceneObject> CClipObject::Clone() const
{
    return std::make_unique<CClipObject>(*this);
}

void CClipObject::Settle()
{
    // Waits until the loaded clip is the one the record names, so a different clip put in through
    // GetClip() is left alone. kPrepared stays set until ReleaseAssets, so later calls cannot
    // throw a running clip to its start or end.
    if ((m_ClipBits & kPrepared) != 0 || !m_Data || m_Clip.GetName().IsEmpty() ||
        !(m_Clip.GetName() == GetRecord().GetClip().clipId))
        return;
    m_ClipBits |= kPrepared;
    const bool muted = m_Clip.IsMuted();
    // Muted before the time jumps, and the previous setting comes back only after StopSounds. With
    // kPlaying set and a one-shot duration of 3000 the clip lands at 3000; with the bit clear it
    // is stopped at 0.
    m_Clip.SetMuted(true);
    m_Clip.SetTime(0);
    const int32_t duration = m_Clip.GetDuration(false);
    if (IsPlaying() && duration > 0)
        m_Clip.AdvanceToTime(duration);
    // A loaded clip runs on its objects' own clocks: one that is not playing is held at its start.
    if (!IsPlaying())
        m_Clip.Stop();
    m_Clip.StopSounds();
    m_Clip.SetMuted(muted);
}

bool CClipObject::LoadAssets()
{
    if (m_Preparation)
    {
        if (!m_Preparation->Step())
            return false;
        m_Preparation.reset();
        return true;
    }
    if (!m_Data)
        return true;
    const ClipRecord record = GetRecord().GetClip();
    // An unknown clip still reports true, because a parent group stays on this child until it
    // does.
    if (!m_Clip.Load(record.clipId, true))
    {
        LK_LOG("qe", 3, "Unknown clip '%s' of object '%s': it is not drawn", record.clipId.c_str(), GetPath().c_str());
        return true;
    }
    // The record's placement is written on each load, so a position or size set by hand does not
    // survive a release and reload.
    m_Clip.SetColor(record.color);
    m_Clip.SetPosition({record.x, record.y});
    m_Clip.SetSize(record.width, record.height);
    m_Clip.SetRotation(record.angle);
    m_Clip.SetFlags((record.flipH != 0 ? lk::misc::anim::CClip::kMirrorX : 0) |
                    (record.flipV != 0 ? lk::misc::anim::CClip::kMirrorY : 0));
    Settle();
    if (HasFlag(kNotDrawn))
        return true;
    m_Preparation = std::make_unique<lk::misc::anim::CClipPrefetcher>();
    m_Preparation->Start(m_Clip);
    return false;
}

void CClipObject::ReleaseAssets()
{
    // The prefetcher was started on m_Clip, so it goes before the clip is cleared. kPlaying is
    // kept, and the next load settles by it.
    m_Preparation.reset();
    m_Clip.Clear();
    m_ClipBits = static_cast<uint8_t>(m_ClipBits & ~kPrepared);
}

lk::res::Result CClipObject::CollectDependencies(std::vector<lk::String<char, 88>>& outIds, const lk::String<char, 88>&)
{
    if (!m_Clip.GetName().IsEmpty())
        outIds.push_back(m_Clip.GetName());
    return m_Clip.CollectDependencies(outIds, {});
}

void CClipObject::Update()
{
    Settle();
    if (IsPlaying())
        m_Clip.Update();
}

void CClipObject::Render(lk::graphics::CRenderer& renderer)
{
    Settle();
    m_Clip.Render(renderer);
}

bool CClipObject::HitTest(const lk::misc::IntVector& point)
{
    const float* asset = m_Clip.GetAssetRect();
    const float w = m_Clip.GetWidth();
    const float h = m_Clip.GetHeight();
    if (w == 0.0f || h == 0.0f || asset[2] == 0.0f || asset[3] == 0.0f)
        return false;
    const lk::misc::FloatVector position = m_Clip.GetPosition();
    const lk::misc::FloatVector d = UnrotateOffset(static_cast<float>(point.x) - position.x,
                                                   static_cast<float>(point.y) - position.y, m_Clip.GetRotation());
    float u = w / 2.0f + d.x;
    float v = h / 2.0f + d.y;
    // Maps the drawn size to asset pixels: at width 200 over an asset 100 wide, d.x = 50 gives u =
    // 150, then 75. Comparing whole parts leaves 100.4 over 100 unscaled.
    if (std::trunc(w) != std::trunc(asset[2]) || std::trunc(h) != std::trunc(asset[3]))
    {
        u *= std::trunc(asset[2]) / w;
        v *= std::trunc(asset[3]) / h;
    }
    if (!(u >= 0.0f && v >= 0.0f && u < asset[2] && v < asset[3]))
        return false;
    if ((m_ClipBits & kUseAlpha) == 0)
        return true;
    Settle();
    return m_Clip.HitTest({u + asset[0], v + asset[1]});
}

void CClipObject::Play()
{
    m_ClipBits |= kPlaying;
    m_Clip.Stop();
    m_Clip.SetTime(0);
    m_Clip.Play();
}

void CClipObject::Stop()
{
    m_ClipBits = static_cast<uint8_t>(m_ClipBits & ~kPlaying);
    m_Clip.Stop();
}

void CClipObject::SetMuted(bool muted)
{
    if (muted != m_Clip.IsMuted())
        m_Clip.SetMuted(muted);
    m_MuteRequest = muted;
}

void CClipObject::SetPosition(float x, float y)
{
    m_Clip.SetPosition({x, y});
}

lk::misc::FloatVector CClipObject::GetPosition() const
{
    return m_Clip.GetPosition();
}

lk::misc::FloatVector CClipObject::GetSize() const
{
    return {m_Clip.GetWidth(), m_Clip.GetHeight()};
}

void CClipObject::SetSize(float width, float height)
{
    m_Clip.SetSize(width, height);
}

float CClipObject::GetAngle() const
{
    return m_Clip.GetRotation();
}

void CClipObject::SetAngle(float angle)
{
    m_Clip.SetRotation(angle);
}

void CClipObject::SaveState(CSceneObjectState& state) const
{
    SavePlayingState(state, IsPlaying());
}

bool CClipObject::LoadState(const CSceneObjectState& state)
{
    bool playing = false;
    if (!LoadPlayingState(state, playing))
        return false;
    // Set before Settle, which picks the end or the start by this bit.
    m_ClipBits = static_cast<uint8_t>(playing ? (m_ClipBits | kPlaying) : (m_ClipBits & ~kPlaying));
    Settle();
    return true;
}
} // namespace qe
