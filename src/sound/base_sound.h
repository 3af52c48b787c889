#pragma once
// What every sound carries, the asset's defaults and each playing instance alike: volume (0 to 100), pan (-1 to
// 1), priority, repeat count (-1 endless), group id, and the timed changes that run on the audio clock: any number
// of volume fades, one pan fade and one scheduled stop. Times are milliseconds of the fade's own timer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lk::core
{
class CTimer;
class CTimeLine;
} // namespace lk::core

namespace lk::sound
{
// The clock of every sound timer: the time line "BaseAudioManager" under the root, found or made in the time
// system. It is not the audio manager's to destroy: the sounds factory's types keep their timers on it when the
// manager goes before them at shutdown.
lk::core::CTimeLine* GetAudioClock();

// One timed change: delta spread over [start, end] of its timer's time. Inactive when start equals end.
struct SFade
{
    lk::core::CTimer* timer = nullptr;
    float start = 0.0f;
    float end = 0.0f;
    float last = 0.0f;
    float delta = 0.0f;

    bool IsActive() const { return start != end; }
    float Now() const;
    // The share of delta for the time since the previous step (all that is left once the end has passed); last
    // becomes now.
    float Step();
};

class CBaseSound
{
public:
    CBaseSound();
    virtual ~CBaseSound();
    CBaseSound& operator=(const CBaseSound&) = delete;

    // Fade and delay 0: at once. Else a new fade, which runs beside those already running.
    virtual void ChangeVolume(float delta, float fade, float delay);
    // Drops every running volume fade first.
    virtual void SetVolume(float volume, float fade, float delay);
    // -2 keeps; a negative value is 0.
    virtual void SetPriority(int32_t priority);
    // -2 keeps; a negative value is -1 (endless); kept in 16 bits.
    virtual void SetRepeatCount(int32_t count);
    // -2 does nothing; a fade or delay replaces the pan fade.
    virtual void SetPan(float pan, float fade, float delay);
    // Pitch: the output has none, so the value is ignored.
    virtual void Refresh(float value);

    bool IsStopped() const { return m_Stopped; }
    uint8_t GetGroupId() const { return m_GroupId; }
    void SetGroupId(uint8_t id) { m_GroupId = id; }
    float GetVolume() const { return m_Volume; }
    int16_t GetRepeatCount() const { return m_RepeatCount; }
    int32_t GetPriority() const { return m_Priority; }
    float GetPan() const { return m_Pan; }
    size_t GetVolumeFadeCount() const { return m_VolumeFades.size(); }

protected:
    // Every field, the timed changes too, each on a clone of the other's timer.
    CBaseSound(const CBaseSound& other);

    static SFade MakeFade(float delay, float length, float delta);
    static SFade MakeInactiveFade();
    static void DestroyFade(SFade& fade);
    // Replaces the record by a new one, its timer with it.
    static void ReplaceFade(SFade& fade, const SFade& by);

    bool m_Stopped = false;
    uint8_t m_GroupId = 0;
    float m_Volume = 100.0f;
    int16_t m_RepeatCount = 1;
    int32_t m_Priority = 0;
    float m_Pan = 0.0f;
    std::vector<SFade> m_VolumeFades;
    SFade m_PanFade;
    SFade m_StopSchedule;
};
} // namespace lk::sound
