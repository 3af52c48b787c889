/*
 * Waits, fades and plays clips on a clock. Each Update calls the base first and only then tests
 * for expiry; Finish leads to OnFinish, which for a fade sets the end alpha and for the other two
 * does nothing.
 */
#include "qe/actions/basic_actions.h"

#include "qe/clip_object.h"
#include "qe/scene.h"

namespace qe::actions
{
// ---------------------------------------------------------------------------------------------------------------
// CDelayAction

CDelayAction::CDelayAction(uint32_t duration, lk::core::CTimeLine* clock) : CAction(clock)
{
    SetDuration(duration);
}

void CDelayAction::Update()
{
    CAction::Update();
    if (IsExpired())
        Finish();
}

// ---------------------------------------------------------------------------------------------------------------
// CAlphaAction

CAlphaAction::CAlphaAction(const CActionTarget& target, float from, float to, uint32_t duration, uint32_t period)
    : CAction(target.GetClock()), m_Target(target), m_From(from), m_To(to), m_Period(period)
{
    SetDuration(duration);
}

float CAlphaAction::GetAlphaAt(uint32_t elapsed) const
{
    double share;
    if (m_Period > 0)
    {
        // With a period of 100, 250 ms gives phase 50 and share 0.5 on the way there; 150 ms gives
        // 200 - 150 = 50, again 0.5, on the way back. Doubling in 64 bits keeps a long period from
        // overflowing.
        const uint64_t phase = elapsed % (uint64_t{m_Period} * 2);
        share = static_cast<double>(phase <= m_Period ? phase : 2 * uint64_t{m_Period} - phase) / m_Period;
    }
    else
    {
        // A duration of 0 counts as complete, which avoids dividing by zero. The share is not
        // clamped here: Update asks for it only before expiry.
        share = m_Duration == 0 ? 1.0 : static_cast<double>(elapsed) / m_Duration;
    }
    return static_cast<float>(m_From + (m_To - m_From) * share);
}

void CAlphaAction::Start(uint32_t time)
{
    CAction::Start(time);
    m_Target.SetAlpha(m_From);
}

void CAlphaAction::Update()
{
    CAction::Update();
    if (IsExpired() || m_Target.IsGone())
        Finish();
    else
        m_Target.SetAlpha(GetAlphaAt(GetElapsed()));
}

void CAlphaAction::OnFinish()
{
    // A pulsing fade ends here too, whatever its phase: with period 100 and duration 200 the wave
    // is back at m_From, yet m_To is set.
    m_Target.SetAlpha(m_To);
}

// ---------------------------------------------------------------------------------------------------------------
// CPlayClipAction

CPlayClipAction::CPlayClipAction(CClipObject* clip, bool remove, int32_t duration)
    : CAction(CActionTarget(clip).GetClock()), m_Clip(static_cast<CSceneObject*>(clip)), m_Remove(remove)
{
    if (duration < 0)
        duration = clip ? clip->GetDuration(false) : 0;
    // Without a clip, or with a length that is still negative, the duration is 0.
    SetDuration(static_cast<uint32_t>(duration < 0 ? 0 : duration));
}

CClipObject* CPlayClipAction::GetClip() const
{
    return m_Clip.GetAs<CClipObject>();
}

CPlayClipAction::~CPlayClipAction()
{
    // Removal waits for the last reference to the action, not for its finish, so holding the
    // action keeps the clip in its scene. GetClip gives null for a clip already deleted, which is
    // then left alone.
    CClipObject* clip = GetClip();
    if (m_Remove && clip && clip->GetScene())
        clip->GetScene()->RemoveObject(clip);
}

void CPlayClipAction::Start(uint32_t time)
{
    CAction::Start(time);
    if (CClipObject* clip = GetClip())
        clip->Play();
}

void CPlayClipAction::Update()
{
    CAction::Update();
    if (IsExpired() || m_Clip.IsGone())
        Finish();
}

void CPlayClipAction::OnStop()
{
    // Only a stopped action halts the clip; one that runs out leaves it as it is.
    if (CClipObject* clip = GetClip())
        clip->Stop();
}
} // namespace qe::actions
