#pragma once
// A voice that plays one in-memory Ogg/Vorbis sound, and the pool that hands voices out. The audio manager
// reaches the OpenAL pool through these, so that tests can give it a pool of their own.
#include <cstddef>
#include <cstdint>

namespace lk::sound
{
class ISoundSource
{
public:
    virtual ~ISoundSource() = default;
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    // Notices the end of a sound that is not looping.
    virtual void Update() = 0;
    virtual void SetGain(float gain) = 0;
    virtual bool IsStopped() const = 0;
    virtual void SetLooping(bool looping) = 0;
    // Seconds played since the start, loops included.
    virtual double GetPosition() = 0;
    virtual void Seek(double seconds) = 0;
    virtual double GetDuration() = 0;
};

class IVoicePool
{
public:
    virtual ~IVoicePool() = default;
    // A free voice opened on the data (which stays the caller's until Release), or null.
    virtual ISoundSource* Acquire(const uint8_t* data, size_t size) = 0;
    virtual void Release(ISoundSource* voice) = 0;
    virtual int32_t CountActive() = 0;
};
} // namespace lk::sound
