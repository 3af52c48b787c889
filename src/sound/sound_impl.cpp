/*
 * Runs one playing instance on a voice borrowed from the manager's pool. Start takes the voice and
 * sets it up; after that Update has to run regularly, since it moves the fades, checks the
 * scheduled stop and lets the voice notice its end. A voice found stopped leads to OnVoiceEnded,
 * which plays the data again or marks the instance as stopped. Start and Resume add the instance
 * to its asset's playing count, while Pause and the stop take it off, and the checks on m_Stopped
 * and the pause level keep it from being taken off twice.
 */
#include "sound/sound_impl.h"

#include "core/time/time_system.h"
#include "sound/audio_manager.h"
#include "sound/sound_type.h"

namespace lk::sound
{
CSoundImpl::CSoundImpl(CBaseAudioManager& manager, CSoundType& type)
    : CBaseSound(type), m_Manager(manager), m_Type(type)
{
}

CSoundImpl::~CSoundImpl()
{
    ReleaseVoice();
}

void CSoundImpl::ReleaseVoice()
{
    if (m_Voice && m_Manager.GetVoicePool())
        m_Manager.GetVoicePool()->Release(m_Voice);
    // Cleared even without a pool, so a second call does nothing.
    m_Voice = nullptr;
}

void CSoundImpl::ChangeVolume(float delta, float fade, float delay)
{
    CBaseSound::ChangeVolume(delta, fade, delay);
    ApplyGain();
}

void CSoundImpl::SetPriority(int32_t priority)
{
    CBaseSound::SetPriority(priority);
    ApplyGain();
}

void CSoundImpl::SetPan(float pan, float fade, float delay)
{
    CBaseSound::SetPan(pan, fade, delay);
    ApplyGain();
}

void CSoundImpl::Refresh(float)
{
    ApplyGain();
}

void CSoundImpl::ApplyGain()
{
    // Levels are percentages and the voice takes a factor: a level of 50 becomes a gain of 0.5.
    if (m_Voice)
        m_Voice->SetGain(static_cast<float>(m_Manager.GetEffectiveLevel(*this)) / 100.0f);
    if (!IsPaused() && m_Voice && m_Voice->IsStopped())
        OnVoiceEnded();
    // Tested again because OnVoiceEnded may have lost the voice in a failed restart. That path has
    // already set m_Stopped, so StopNow does not lower the count a second time.
    if (!m_Voice)
        StopNow();
}

bool CSoundImpl::Start(float pan, float volume, int32_t priority, int32_t repeatCount, int32_t)
{
    // The old voice goes back first, so a repeat can be given the same one even when the pool has
    // no other free.
    ReleaseVoice();
    IVoicePool* pool = m_Manager.GetVoicePool();
    if (m_Stopped || !m_Type.GetSoundData() || !pool)
        return false;
    m_Voice = pool->Acquire(m_Type.GetSoundData(), m_Type.GetSoundSize());
    if (!m_Voice)
        return false;
    if (m_Type.GetDuration() < 0.0)
        m_Type.LearnDuration(m_Voice->GetDuration());
    // Held while the settings go in, so that their gain updates do not take the idle voice for one that ended.
    ++m_PauseLevel;
    CBaseSound::SetPan(pan, 0.0f, 0.0f);
    if (volume != -2.0f)
        SetVolume(volume, 0.0f, 0.0f);
    SetPriority(priority);
    SetRepeatCount(repeatCount);
    m_Type.CountStart();
    m_Voice->SetGain(static_cast<float>(m_Manager.GetEffectiveLevel(*this)) / 100.0f);
    m_Voice->SetLooping(m_RepeatCount == -1);
    m_Voice->Start();
    --m_PauseLevel;
    if (m_Voice->IsStopped())
    {
        // Headers without one decodable sample: nothing plays.
        ReleaseVoice();
        // Takes back the CountStart above, so a sound that did not play uses up none of the
        // instance limit.
        m_Type.UncountStart();
        return false;
    }
    return true;
}

void CSoundImpl::PauseFadeTimers(bool pause)
{
    // The scheduled stop keeps its time.
    for (SFade& fade : m_VolumeFades)
        fade.timer->Pause(pause);
    m_PanFade.timer->Pause(pause);
}

void CSoundImpl::Pause()
{
    if (!m_Voice || m_Stopped)
        return;
    // Only the outermost pause lowers the count and halts the voice; after two calls, two resumes
    // are needed before it plays again.
    if (m_PauseLevel == 0)
        m_Type.UncountStart();
    PauseFadeTimers(true);
    if (++m_PauseLevel == 1)
        m_Voice->Pause();
}

void CSoundImpl::Resume()
{
    if (!m_Voice || m_Stopped || m_PauseLevel <= 0)
        return;
    // Asked while the pause level is still up: if other instances have filled the limit meanwhile,
    // StopNow sees a paused instance and leaves the count alone, as Pause has already lowered it.
    if (!m_Type.CanResume())
    {
        StopNow();
        return;
    }
    PauseFadeTimers(false);
    if (--m_PauseLevel == 0)
    {
        m_Type.CountStart();
        m_Voice->Resume();
    }
}

void CSoundImpl::StopWithFade(float ms)
{
    if (ms == 0.0f)
    {
        // A paused or already stopped instance is no longer in the count.
        if (!m_Stopped && !IsPaused())
            m_Type.UncountStart();
        m_Stopped = true;
        m_RepeatCount = 0;
        return;
    }
    ReplaceFade(m_StopSchedule, MakeFade(0.0f, ms, 0.0f));
}

void CSoundImpl::OnVoiceEnded()
{
    if (m_Stopped || m_RepeatCount == -1)
        return;
    // The count is the number of plays: 3 is lowered to 2 and then 1 with a restart each time, and
    // the third end finds 1 and stops. Endless looping, -1, is left to the voice and returns
    // above.
    const int16_t before = m_RepeatCount;
    m_RepeatCount = static_cast<int16_t>(before - 1);
    if (before < 2)
    {
        StopNow();
        return;
    }
    // Start counts the instance again, so the finished play has to be taken off first.
    m_Type.UncountStart();
    if (!Start(-2.0f, -2.0f, -2, -2, -2))
    {
        // Already uncounted: the end is marked without taking a second start off the asset's count.
        m_Stopped = true;
        m_RepeatCount = 0;
    }
}

void CSoundImpl::Update()
{
    // Comes before the IsStopped test, so an end the voice notices in this step is handled in the
    // same step.
    if (m_Voice)
        m_Voice->Update();
    if (!IsPaused() && m_Voice && m_Voice->IsStopped())
        OnVoiceEnded();
    if (!m_Voice)
        StopNow();
    if (m_Stopped)
        return;

    const bool hadVolumeFades = !m_VolumeFades.empty();
    // The steps of overlapping fades are added up and applied as one change: -2 and 0.5 lower the
    // volume by 1.5. Erasing moves the next fade to index i, so i advances only when nothing was
    // erased.
    float sum = 0.0f;
    for (size_t i = 0; i < m_VolumeFades.size();)
    {
        SFade& fade = m_VolumeFades[i];
        sum += fade.Step();
        if (fade.Now() >= fade.end)
        {
            DestroyFade(fade);
            m_VolumeFades.erase(m_VolumeFades.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (hadVolumeFades)
        ChangeVolume(sum, 0.0f, 0.0f);

    const bool panFading = m_PanFade.IsActive();
    if (panFading)
    {
        SetPan(m_Pan + m_PanFade.Step(), 0.0f, 0.0f);
        if (m_PanFade.last >= m_PanFade.end)
            ReplaceFade(m_PanFade, MakeInactiveFade());
    }

    if (m_StopSchedule.IsActive())
    {
        m_StopSchedule.last = m_StopSchedule.Now();
        if (m_StopSchedule.end <= m_StopSchedule.last)
        {
            StopNow();
            return;
        }
    }
    if (hadVolumeFades || panFading)
        ApplyGain();
}

double CSoundImpl::GetPlayPosition() const
{
    return m_Voice ? m_Voice->GetPosition() : 0.0;
}

double CSoundImpl::GetDuration() const
{
    return m_Type.GetDuration();
}
} // namespace lk::sound
