/*
 * Holds the process's OpenAL device and context and the pool of streaming voices. OpenAudioDevice
 * makes the context current before it creates the pool, because the voices make their sources on
 * construction; the pool's thread then calls Refill on them in turn. A device change reaches
 * OnAudioDeviceChanged, where the pool suspends its voices, swaps the device and resumes them.
 * RefillAll and OnDeviceChanged both take the pool lock before any voice lock, and that order
 * keeps them from deadlocking.
 */
#include "sound/openal/al_output.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <chrono>

#include "core/diag/log.h"
#include "sound/device_change_notifier.h"
#include "sound/openal/al_check.h"

namespace lk::sound
{
namespace
{
// The output's process-wide state. The device and the context change only on the main thread (open, close) and
// on the device watch's thread (a rebuild, under the pool lock).
std::atomic<ALCdevice*> g_Device{nullptr};
std::atomic<ALCcontext*> g_Context{nullptr};
// Made by OpenAudioDevice and kept through device changes, so voices handed out stay valid until
// CloseAudioDevice deletes the pool.
CAlSourcePool* g_Pool = nullptr;
IAudioDeviceProvider* g_Provider = nullptr;

class CDefaultDeviceProvider : public IAudioDeviceProvider
{
public:
    ALCdevice* OpenDevice() override { return alcOpenDevice(nullptr); }
    const ALCint* GetContextAttributes() override { return nullptr; }
};

IAudioDeviceProvider& GetProvider()
{
    static CDefaultDeviceProvider defaultProvider;
    return g_Provider ? *g_Provider : defaultProvider;
}

int64_t NowMs()
{
    // A steady clock, so that setting the system time during a rebuild cannot shift the voices'
    // positions.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The device and context, without the pool.
void TearDownDevice()
{
    // The order matters: a context is released before it is destroyed, and a device cannot be
    // closed while it still has one. The exchanges leave null behind, so a second call destroys
    // nothing twice.
    alcMakeContextCurrent(nullptr);
    if (ALCcontext* context = g_Context.exchange(nullptr))
        alcDestroyContext(context);
    if (ALCdevice* device = g_Device.exchange(nullptr))
        alcCloseDevice(device);
}
} // namespace

bool CheckAlError(const char* file, int line)
{
    // Reading the error also clears it, so each check covers the calls made since the one before.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    const ALchar* text = alGetString(error);
    LK_LOG("OpenAL", 3, "OpenAL error");
    LK_LOG("OpenAL", 3, "%s\nFile %s, line %i.", text ? text : "unknown error", file, line);
    return false;
}

bool CheckAlcError(ALCdevice* device, const char* file, int line)
{
    const ALCenum error = alcGetError(device);
    if (error == ALC_NO_ERROR)
        return true;
    const ALCchar* text = alcGetString(device, error);
    LK_LOG("OpenAL", 3, "ALC error");
    LK_LOG("OpenAL", 3, "%s\nFile %s, line %i.", text ? text : "unknown error", file, line);
    return false;
}

CAlSourcePool::CAlSourcePool()
{
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
        voice = std::make_unique<CAlSource>();
    m_Stop = false;
    m_Lock.Init();
    if (g_Context.load())
        StartThread();
}

void CAlSourcePool::StartThread()
{
    m_Thread = StartPoolThread([](void* pool) { static_cast<CAlSourcePool*>(pool)->StreamingLoop(); }, this);
    if (!m_Thread.joinable())
        LK_LOG("OpenAL", 3, "the audio streaming thread cannot start; sounds stop after their first buffers");
}

bool CAlSourcePool::IsDeviceConnected()
{
    // The pool lock keeps a rebuild from closing the device under the query.
    CPoolLockGuard lock(m_Lock);
    ALCdevice* device = g_Device.load();
    // No device, or one that cannot tell, counts as connected; otherwise the watch would report a
    // loss in every round.
    if (!device || alcIsExtensionPresent(device, "ALC_EXT_disconnect") != ALC_TRUE)
        return true;
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected != ALC_FALSE;
}

CAlSourcePool::~CAlSourcePool()
{
    // The loop sees the flag only between passes, so the join may wait for one refill and one
    // sleep.
    m_Stop = true;
    // The thread must have left its loop before the lock and the voices go.
    if (m_Thread.joinable())
        m_Thread.join();
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
        voice->Stop();
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
        voice.reset();
    m_Lock.Destroy();
}

void CAlSourcePool::StreamingLoop()
{
    while (!m_Stop)
    {
        RefillAll();
        PoolSleep(20);
    }
}

void CAlSourcePool::RefillAll()
{
    CPoolLockGuard lock(m_Lock);
    // All voices are visited; Refill itself returns early for those with nothing queued or nothing
    // played out.
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
        voice->Refill();
}

ISoundSource* CAlSourcePool::Acquire(const uint8_t* data, size_t size)
{
    if (!g_Context.load())
        return nullptr;
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
    {
        // Busy means that the decoder is open, not that sound is heard: a voice whose sound has
        // finished stays taken until Release closes it.
        if (voice->IsBusy())
            continue;
        // An undecodable sound leaves the voice free.
        return voice->Open(data, size) ? voice.get() : nullptr;
    }
    LK_LOG("OpenAL", 2, "Total number of concurrently playing sounds exceeded allowed maximum (%i).", kVoiceCount);
    return nullptr;
}

void CAlSourcePool::Release(ISoundSource* voice)
{
    // Acts only on a voice of this pool; null or a foreign pointer matches none and is ignored.
    for (std::unique_ptr<CAlSource>& own : m_Voices)
        if (own.get() == voice)
            own->Release();
}

int32_t CAlSourcePool::CountActive()
{
    int32_t count = 0;
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
        count += voice->IsBusy() ? 1 : 0;
    return count;
}

std::thread::native_handle_type CAlSourcePool::GetStreamingThread()
{
    return m_Thread.joinable() ? m_Thread.native_handle() : std::thread::native_handle_type{};
}

void CAlSourcePool::OnDeviceChanged()
{
    // Shuts out RefillAll and IsDeviceConnected for the whole rebuild.
    CPoolLockGuard lock(m_Lock);
    // The two times let a playing voice go on where it would have been: suspended at 3.0 s, with a
    // rebuild of 400 ms, it resumes at 3.4 s.
    const int64_t before = NowMs();
    // Every voice lock is held from here until the voice is rebuilt.
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
        voice->SuspendForDeviceChange(before);
    // Comes after the suspension, because the voices need the old context to delete their sources
    // and buffers.
    TearDownDevice();
    if (!OpenAudioDevice(false))
        LK_LOG("OpenAL", 2, "no audio device after the device change: the game goes on without sound");
    const int64_t after = NowMs();
    // Runs even when no device could be opened, since each voice must leave the lock it entered
    // when it was suspended.
    for (std::unique_ptr<CAlSource>& voice : m_Voices)
        voice->ResumeAfterDeviceChange(after);
    // A pool made without a device gets its thread with the first device.
    if (g_Context.load() && !m_Thread.joinable())
        StartThread();
}

void SetAudioDeviceProvider(IAudioDeviceProvider* provider)
{
    g_Provider = provider;
}

bool OpenAudioDevice(bool withPool)
{
    bool opened = false;
    if (ALCdevice* device = GetProvider().OpenDevice())
    {
        g_Device = device;
        ALCcontext* context = alcCreateContext(device, GetProvider().GetContextAttributes());
        // The check stands first so that the pending error is read and logged whether or not a
        // context came back.
        if (LK_ALC_CHECK(device) && context)
        {
            g_Context = context;
            alcMakeContextCurrent(context);
            const ALfloat origin[3] = {0.0f, 0.0f, 0.0f};
            // The first three values are the direction faced (along -z), the last three the up
            // direction (+y).
            const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
            alListenerfv(AL_POSITION, origin);
            alListenerfv(AL_VELOCITY, origin);
            alListenerfv(AL_ORIENTATION, orientation);
            (void)LK_AL_CHECK();
            opened = true;
        }
        else
        {
            if (context)
                alcDestroyContext(context);
            // Cleared before the device is closed, so GetAudioDevice does not return a closed
            // device.
            g_Device = nullptr;
            alcCloseDevice(device);
        }
    }
    // No box that waits for a click: the game goes on without sound.
    if (!opened)
        LK_LOG("OpenAL", 2, "Cannot initialize audio subsystem.");
    if (withPool && !g_Pool)
    {
        // The pool comes first: the callback does nothing without it, and the watch asks it
        // whether the device is connected. A later call finds g_Pool set and starts nothing twice.
        g_Pool = new CAlSourcePool();
        GetDeviceChangeNotifier()->SetCallback(OnAudioDeviceChanged);
        GetDeviceWatch()->Start(*GetDeviceChangeNotifier());
    }
    return opened;
}

void CloseAudioDevice(bool withPool)
{
    if (withPool && g_Pool)
    {
        // No rebuild may start once the pool begins to go.
        GetDeviceWatch()->Stop();
        GetDeviceChangeNotifier()->SetCallback(nullptr);
        // The voices delete their OpenAL objects here and need the context for it, so the device
        // is torn down only afterwards.
        delete g_Pool;
        g_Pool = nullptr;
    }
    TearDownDevice();
}

void OnAudioDeviceChanged()
{
    if (g_Pool)
        g_Pool->OnDeviceChanged();
}

CAlSourcePool* GetAlSourcePool()
{
    return g_Pool;
}

ALCdevice* GetAudioDevice()
{
    return g_Device.load();
}

bool IsAudioDeviceConnected()
{
    // Without a pool there are no voices to rebuild, and the device counts as connected.
    return g_Pool ? g_Pool->IsDeviceConnected() : true;
}
} // namespace lk::sound
