#pragma once
// The audio manager: plays sounds by type and group. This is its control surface (pause, stop, per-frame
// update); playback through OpenAL joins it with the audio output.
#include <cstdint>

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

    int32_t GetPauseCount() const { return m_PauseCount; }

private:
    int32_t m_PauseCount = 0;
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
