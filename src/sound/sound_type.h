#pragma once
// The defaults of one "Sound" asset, held by the sounds factory: the settings every new instance copies, the
// encoded sound, its duration once known, and the limits on how many instances may play at once and how soon
// after one another they may start.
#include <cstdint>
#include <memory>

#include "res/asset_data.h"
#include "sound/base_sound.h"

namespace lk::sound
{
class CSoundType : public CBaseSound
{
public:
    CSoundType();
    // Frees the sound data it still holds.
    ~CSoundType() override;
    CSoundType(const CSoundType&) = delete;

    // Under the instance limit and, once a start was counted, at least the least delay after the last one.
    bool CanStart() const;
    // Only the instance limit: a resume is no new start, so the delay does not apply (restoring a minimised game
    // must not stop sounds).
    bool CanResume() const;
    void CountStart();
    void UncountStart();
    // Only while the duration is unknown.
    void LearnDuration(double seconds);

    // The factory's settings from the asset description.
    void SetDefaults(uint8_t groupId, float volume, int16_t repeatCount, int16_t maxConcurrent, float concurrentDelay);
    void SetData(std::unique_ptr<lk::res::AssetData> data) { m_Data = std::move(data); }
    std::unique_ptr<lk::res::AssetData> TakeData() { return std::move(m_Data); }
    // The encoded sound (the first file of the asset's data); null and 0 when there is none.
    const uint8_t* GetSoundData() const;
    uint32_t GetSoundSize() const;

    int16_t GetMaxConcurrent() const { return m_MaxConcurrent; }
    void SetMaxConcurrent(int16_t count) { m_MaxConcurrent = count; }
    float GetConcurrentDelay() const { return m_ConcurrentDelay; }
    void SetConcurrentDelay(float ms) { m_ConcurrentDelay = ms; }
    // Milliseconds, -1 while unknown.
    double GetDuration() const { return m_Duration; }
    void SetDuration(double ms) { m_Duration = ms; }
    int32_t GetPlayingCount() const { return m_PlayingCount; }

private:
    std::unique_ptr<lk::res::AssetData> m_Data;
    double m_Duration = -1.0;
    int32_t m_PlayingCount = 0;
    float m_LastStart = 0.0f;
    bool m_Started = false;
    int16_t m_MaxConcurrent = -1;
    float m_ConcurrentDelay = -1.0f;
    lk::core::CTimer* m_Timer = nullptr;
};
} // namespace lk::sound
