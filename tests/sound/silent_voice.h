#pragma once
// A voice that plays nothing and never ends on its own: it only keeps what it is told.
#include "sound/sound_source.h"

namespace lk::test
{
class CSilentVoice : public lk::sound::ISoundSource
{
public:
    void Start() override { m_Stopped = false; }
    void Pause() override {}
    void Resume() override {}
    void Stop() override { m_Stopped = true; }
    void Update() override {}
    void SetGain(float gain) override { m_Gain = gain; }
    bool IsStopped() const override { return m_Stopped; }
    void SetLooping(bool) override {}
    double GetPosition() override { return 0.0; }
    void Seek(double) override {}
    double GetDuration() override { return m_Seconds; }

    bool m_Stopped = true;
    bool m_Busy = false;
    float m_Gain = 0.0f;
    double m_Seconds = 0.0;
};
} // namespace lk::test
