#pragma once
// One playing instance of a sound asset: a copy of the asset's defaults (its pending timed changes included) with
// a voice of the pool, a pause level and its own fades, owned by the audio manager under its handle.
#include <cstdint>

#include "sound/base_sound.h"
#include "sound/sound_source.h"

namespace lk::sound
{
class CBaseAudioManager;
class CSoundType;

class CSoundImpl : public CBaseSound
{
public:
    CSoundImpl(CBaseAudioManager& manager, CSoundType& type);
    // Gives the voice back to the pool.
    ~CSoundImpl() override;
    CSoundImpl(const CSoundImpl&) = delete;

    // The setters re-apply the gain.
    void ChangeVolume(float delta, float fade, float delay) override;
    void SetPriority(int32_t priority) override;
    void SetPan(float pan, float fade, float delay) override;
    void Refresh(float value) override;

    // Plays the asset's data from its start on a voice of the pool, -2 keeping each setting; false when the
    // instance is stopped, has no data, gets no voice or the voice has nothing to play.
    bool Start(float pan, float volume, int32_t priority, int32_t repeatCount, int32_t reserved);
    // Pauses nest; a paused instance does not count against its asset's instance limit.
    void Pause();
    void Resume();
    bool IsPaused() const { return m_PauseLevel > 0; }
    // 0: stops now (the voice goes when the manager removes the instance); else when the time has passed.
    void StopWithFade(float ms);
    // The per-frame step: the voice, its end with the repeats, the fades and the scheduled stop.
    void Update();
    // Sets the voice's gain to the effective level and notices the end of the voice.
    void ApplyGain();

    // Seconds; 0 without a voice.
    double GetPlayPosition() const;
    // Milliseconds, -1 while unknown.
    double GetDuration() const;
    CSoundType& GetType() const { return m_Type; }
    ISoundSource* GetVoice() const { return m_Voice; }

private:
    void OnVoiceEnded();
    void StopNow() { StopWithFade(0.0f); }
    void ReleaseVoice();
    void PauseFadeTimers(bool pause);

    CBaseAudioManager& m_Manager;
    ISoundSource* m_Voice = nullptr;
    int32_t m_PauseLevel = 0;
    CSoundType& m_Type;
};
} // namespace lk::sound
