/*
 * Keeps what the instances of one asset share: the encoded data, the duration, and the count and
 * last start time that limit new starts. CanStart and CanResume only answer; the caller reports
 * what happened through CountStart and UncountStart.
 */
#include "sound/sound_type.h"

#include <algorithm>

#include "core/time/time_system.h"
#include "res/resource_manager.h"

namespace lk::sound
{
CSoundType::CSoundType() : m_Timer(GetAudioClock()->CreateTimer()) {}

CSoundType::~CSoundType()
{
    if (m_Data)
        static_cast<void>(lk::res::CResourceManager::FreeAssetData(std::move(m_Data), true)); // not null here
    lk::core::GetTimeSystem()->DestroyTimer(m_Timer);
}

bool CSoundType::CanResume() const
{
    // A negative limit means no limit. With a limit of 2, a third instance is refused, and 0
    // refuses all.
    return m_MaxConcurrent < 0 || m_PlayingCount < m_MaxConcurrent;
}

bool CSoundType::CanStart() const
{
    // Before the first start there is no last start to keep a distance from (a sound loaded on demand plays at
    // once).
    const bool delayOver = m_ConcurrentDelay < 0.0f || !m_Started ||
                           m_LastStart + m_ConcurrentDelay <= static_cast<float>(m_Timer->m_Time);
    return CanResume() && delayOver;
}

void CSoundType::CountStart()
{
    ++m_PlayingCount;
    m_LastStart = static_cast<float>(m_Timer->m_Time);
    m_Started = true;
}

void CSoundType::UncountStart()
{
    // Held at 0, since a negative count would let in more instances than the limit.
    m_PlayingCount = std::max(m_PlayingCount - 1, 0);
}

void CSoundType::LearnDuration(double seconds)
{
    // 2.5 seconds are stored as 2500. A negative length becomes 0, which counts as known, so later
    // calls change nothing.
    if (m_Duration < 0.0)
        m_Duration = std::max(seconds * 1000.0, 0.0);
}

void CSoundType::SetDefaults(uint8_t groupId, float volume, int16_t repeatCount, int16_t maxConcurrent,
                             float concurrentDelay)
{
    m_GroupId = groupId;
    m_Volume = volume;
    m_RepeatCount = repeatCount;
    m_MaxConcurrent = maxConcurrent;
    m_ConcurrentDelay = concurrentDelay;
}

const uint8_t* CSoundType::GetSoundData() const
{
    // Points into m_Data, so it is valid only while this object holds the data.
    return m_Data && m_Data->count > 0 ? m_Data->files[0].data : nullptr;
}

uint32_t CSoundType::GetSoundSize() const
{
    return m_Data && m_Data->count > 0 ? m_Data->files[0].size : 0;
}
} // namespace lk::sound
