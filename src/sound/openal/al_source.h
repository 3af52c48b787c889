#pragma once
// One voice of the OpenAL output: a source and four buffers filled in turns with 8192-byte chunks decoded from
// an in-memory Ogg/Vorbis sound. Every operation takes the voice's lock except IsStopped and SetLooping.
#include <AL/al.h>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/mt/pool_thread.h"
#include "sound/ogg_vorbis_stream.h"
#include "sound/sound_source.h"

namespace lk::sound
{
class CAlSource : public ISoundSource
{
public:
    static constexpr int kBufferCount = 4;
    static constexpr size_t kChunkSize = 8192;
    enum State : int32_t
    {
        kPlaying = 0,
        kPaused = 1,
        kStopped = 2,
    };

    // With a current context the source and its buffers are made; without one the voice does nothing.
    CAlSource();
    ~CAlSource() override;
    CAlSource(const CAlSource&) = delete;
    CAlSource& operator=(const CAlSource&) = delete;

    void Start() override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Update() override;
    void SetGain(float gain) override;
    bool IsStopped() const override { return m_State.load() == kStopped; }
    void SetLooping(bool looping) override { m_Looping = looping; }
    double GetPosition() override;
    void Seek(double seconds) override;
    double GetDuration() override;

    // The pool's side: a voice is busy while its decoder holds data.
    bool IsBusy();
    [[nodiscard]] bool Open(const uint8_t* data, size_t size);
    void Release();
    // Takes back the buffers OpenAL has played and queues them again with the next chunks.
    void Refill();
    // A device change: Suspend (under the voice lock, kept until Resume) remembers where a playing or paused
    // voice was and lets go of the OpenAL objects; ResumeAfterDeviceChange makes them again on the new device.
    void SuspendForDeviceChange(int64_t nowMs);
    void ResumeAfterDeviceChange(int64_t nowMs);
    int32_t GetState() const { return m_State.load(); }
    int32_t CountQueuedBuffers();
    ALuint GetSourceName() const { return m_Source; }

private:
    void MakeAlObjects();
    void DeleteAlObjects();
    size_t DecodeChunk();
    ALenum GetFormat() const;

    std::unique_ptr<COggVorbisStream> m_Decoder;
    ALuint m_Buffers[kBufferCount] = {};
    int32_t m_NextBuffer = -1;
    ALuint m_Source = 0;
    std::atomic<int32_t> m_State{kStopped};
    std::atomic<bool> m_Looping{false};
    double m_Position = 0.0;
    bool m_Restore = false;
    bool m_RestorePaused = false;
    double m_SavedPosition = 0.0;
    int64_t m_SavedTime = 0;
    // Kept so that a voice rebuilt after a device change plays at the volume it had.
    float m_Gain = 1.0f;
    bool m_HasAl = false;
    CPoolLock m_Lock;
    uint8_t m_Chunk[kChunkSize];
};
} // namespace lk::sound
