#pragma once
// The audio manager: plays sounds by type and group. This is its control surface (pause, stop, per-frame
// update); playback through OpenAL joins it with the audio output.
#include <cstdint>
#include <string>

#include "core/misc/fixed_string.h"

namespace lk::sound
{
class CSoundType;

class CBaseAudioManager
{
public:
    CBaseAudioManager() = default;
    virtual ~CBaseAudioManager() = default;
    CBaseAudioManager(const CBaseAudioManager&) = delete;
    CBaseAudioManager& operator=(const CBaseAudioManager&) = delete;

    // Pauses or resumes every playing sound; pauses nest, and a resume without a pause does nothing.
    virtual void SetAllPaused(bool pause);
    virtual void StopAllSounds();
    virtual void StopSoundsOfType(CSoundType* type);
    // Plays a sound asset; -2 for pan, volume, priority, repeat count or the last parameter keeps the asset's own
    // setting. An empty name plays nothing. Until playback joins, the request is only remembered.
    virtual void PlaySound(const lk::String<char, 88>& name, int32_t pan, int32_t volume, int32_t priority,
                           int32_t repeatCount, int32_t last);
    uint32_t GetPlayRequestCount() const { return m_PlayRequests; }
    const std::string& GetLastPlayRequest() const { return m_LastPlayRequest; }

    int32_t GetPauseCount() const { return m_PauseCount; }

private:
    int32_t m_PauseCount = 0;
    uint32_t m_PlayRequests = 0;
    std::string m_LastPlayRequest;
};

class CAudioManager : public CBaseAudioManager
{
public:
    // Per active frame: drops finished sounds and advances the others.
    virtual void Update();
};

// Created on first use.
CAudioManager* GetAudioManager();
void DestroyAudioManager();
bool HasAudioManager();
} // namespace lk::sound
