#pragma once
// The OpenAL output: one device, one context, a listener at the origin and, with the pool, 64 streaming voices
// refilled by one thread every 20 ms. A change of the system's default device rebuilds the output while the
// voices keep their place.
#include <AL/alc.h>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "core/mt/pool_thread.h"
#include "sound/openal/al_source.h"
#include "sound/sound_source.h"

namespace lk::sound
{
class CAlSourcePool : public IVoicePool
{
public:
    static constexpr int32_t kVoiceCount = 64;

    // Starts the streaming thread when a context exists.
    CAlSourcePool();
    // Stops the streaming thread and waits for it before the voices go.
    ~CAlSourcePool() override;
    CAlSourcePool(const CAlSourcePool&) = delete;
    CAlSourcePool& operator=(const CAlSourcePool&) = delete;

    ISoundSource* Acquire(const uint8_t* data, size_t size) override;
    void Release(ISoundSource* voice) override;
    int32_t CountActive() override;

    // One pass of the streaming thread: every busy voice refilled under the pool lock.
    void RefillAll();
    void OnDeviceChanged();
    // False only when the open device reports that it was disconnected.
    bool IsDeviceConnected();
    CAlSource& GetVoice(int32_t index) { return *m_Voices[static_cast<size_t>(index)]; }
    // For measuring the streaming thread's CPU time; 0 without the thread.
    std::thread::native_handle_type GetStreamingThread();
    // Held by tests to stall the streaming thread.
    CPoolLock& GetLock() { return m_Lock; }

private:
    void StartThread();
    void StreamingLoop();

    std::array<std::unique_ptr<CAlSource>, kVoiceCount> m_Voices;
    CPoolLock m_Lock;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// How the output opens its device: the system's default device unless a test sets a loopback device.
class IAudioDeviceProvider
{
public:
    virtual ~IAudioDeviceProvider() = default;
    virtual ALCdevice* OpenDevice() = 0;
    // Zero-terminated attributes of the context; null for none.
    virtual const ALCint* GetContextAttributes() = 0;
};
// Null restores the default device; the provider stays the caller's.
void SetAudioDeviceProvider(IAudioDeviceProvider* provider);

// True when a device and a context were made current. With the pool, the voices, their thread and the device
// watch are made whatever the outcome (without a context no voice can be taken).
bool OpenAudioDevice(bool withPool);
void CloseAudioDevice(bool withPool);
void OnAudioDeviceChanged();

CAlSourcePool* GetAlSourcePool();
ALCdevice* GetAudioDevice();
// False only when an open device reports that it was disconnected.
bool IsAudioDeviceConnected();
} // namespace lk::sound
