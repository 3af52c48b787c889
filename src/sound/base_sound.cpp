/*
 * Turns requests for a new volume or pan into either an immediate write or a fade record measured
 * on its own timer of the shared audio clock. A record hands out its delta in increments, so
 * several volume fades can run together and add up. Records hold raw timer pointers: copying a
 * sound clones the timers, and dropping a record destroys its timer.
 */
#include "sound/base_sound.h"

#include <algorithm>

#include "core/time/time_system.h"

namespace lk::sound
{
namespace
{
const lk::core::TimeLineName kClockName("BaseAudioManager");

float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}
} // namespace

lk::core::CTimeLine* GetAudioClock()
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    lk::core::CTimeLine* clock = time->FindTimeLine(kClockName);
    return clock ? clock : time->CreateTimeLine(kClockName, time->GetRoot());
}

float SFade::Now() const
{
    return static_cast<float>(timer->m_Time);
}

float SFade::Step()
{
    // With start 100, end 300 and delta -50, a step at 150 gives -12.5 and the next at 400 gives
    // the remaining -37.5. The step that reaches end must be the last, since a later one would
    // return a further non-zero share.
    const float now = Now();
    float increment = 0.0f;
    if (now >= start)
    {
        // A change with a delay but no length comes whole once its time has come (and would divide by zero).
        increment = end > start ? delta * (std::min(now, end) - std::max(last, start)) / (end - start) : delta;
    }
    last = now;
    return increment;
}

CBaseSound::CBaseSound() : m_PanFade(MakeInactiveFade()), m_StopSchedule(MakeInactiveFade()) {}

CBaseSound::CBaseSound(const CBaseSound& other)
    : m_Stopped(other.m_Stopped), m_GroupId(other.m_GroupId), m_Volume(other.m_Volume),
      m_RepeatCount(other.m_RepeatCount), m_Priority(other.m_Priority), m_Pan(other.m_Pan),
      m_VolumeFades(other.m_VolumeFades), m_PanFade(other.m_PanFade), m_StopSchedule(other.m_StopSchedule)
{
    // The initializer list copied the pointers; without clones both destructors would destroy the
    // same timers.
    for (SFade& fade : m_VolumeFades)
        fade.timer = fade.timer->Clone();
    m_PanFade.timer = m_PanFade.timer->Clone();
    m_StopSchedule.timer = m_StopSchedule.timer->Clone();
}

CBaseSound::~CBaseSound()
{
    for (SFade& fade : m_VolumeFades)
        DestroyFade(fade);
    DestroyFade(m_PanFade);
    DestroyFade(m_StopSchedule);
}

SFade CBaseSound::MakeFade(float delay, float length, float delta)
{
    SFade fade;
    fade.timer = GetAudioClock()->CreateTimer();
    fade.start = fade.Now() + delay;
    fade.end = fade.start + length;
    fade.last = fade.start;
    fade.delta = delta;
    return fade;
}

SFade CBaseSound::MakeInactiveFade()
{
    SFade fade;
    fade.timer = GetAudioClock()->CreateTimer();
    fade.start = fade.end = fade.last = fade.Now() - 1000.0f;
    return fade;
}

void CBaseSound::DestroyFade(SFade& fade)
{
    // Through the time system, which knows whether the timer still exists.
    if (fade.timer)
        lk::core::GetTimeSystem()->DestroyTimer(fade.timer);
    fade.timer = nullptr;
}

void CBaseSound::ReplaceFade(SFade& fade, const SFade& by)
{
    // Takes over the timer in by, which must therefore not be the record being replaced.
    DestroyFade(fade);
    fade = by;
}

void CBaseSound::ChangeVolume(float delta, float fade, float delay)
{
    if (fade == 0.0f && delay == 0.0f)
        m_Volume = Clamp(m_Volume + delta, 0.0f, 100.0f);
    else
        m_VolumeFades.push_back(MakeFade(delay, fade, delta));
}

void CBaseSound::SetVolume(float volume, float fade, float delay)
{
    for (SFade& running : m_VolumeFades)
        DestroyFade(running);
    m_VolumeFades.clear();
    // The delta counts from the present volume: from 80 to 30 it is -50. Fades left running would
    // add their remainder and miss the target.
    ChangeVolume(Clamp(volume, 0.0f, 100.0f) - m_Volume, fade, delay);
}

void CBaseSound::SetPriority(int32_t priority)
{
    if (priority != -2)
        m_Priority = std::max(priority, 0);
}

void CBaseSound::SetRepeatCount(int32_t count)
{
    // The cast keeps the low 16 bits, so 65537 becomes 1.
    if (count != -2)
        m_RepeatCount = count < 0 ? int16_t{-1} : static_cast<int16_t>(static_cast<uint16_t>(count));
}

void CBaseSound::SetPan(float pan, float fade, float delay)
{
    if (pan == -2.0f)
        return;
    if (fade != 0.0f || delay != 0.0f)
        ReplaceFade(m_PanFade, MakeFade(delay, fade, Clamp(pan, -1.0f, 1.0f) - m_Pan));
    else
        m_Pan = Clamp(pan, -1.0f, 1.0f);
}

void CBaseSound::Refresh(float) {}
} // namespace lk::sound
