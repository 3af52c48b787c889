/*
 * Polls OpenAL on a thread of its own and reports a changed default output or a lost device to the
 * notifier. Start launches Run, which waits on m_Wake between rounds; Stop sets m_Stop under
 * m_Mutex, wakes the thread and joins it. The thread keeps only a pointer to the notifier, so the
 * notifier must live until Stop returns.
 */
#include "sound/openal/al_device_watch.h"

#include <AL/alc.h>
#include <chrono>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "sound/openal/al_output.h"

namespace lk::sound
{
std::u16string CPollingDeviceWatch::GetDefaultDeviceName()
{
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
    const ALCchar* name = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
    return name ? lk::Utf8ToWide(name) : std::u16string();
}

void CPollingDeviceWatch::Start(DeviceChangeNotifier& notifier)
{
    Stop();
    m_Stop = false;
    try
    {
        m_Thread = std::thread(&CPollingDeviceWatch::Run, this, &notifier);
    }
    catch (const std::system_error&)
    {
        LK_LOG("OpenAL", 2, "the audio device watch cannot start; device changes go unnoticed");
    }
}

void CPollingDeviceWatch::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void CPollingDeviceWatch::Run(DeviceChangeNotifier* notifier)
{
    // The device opened at start-up is the current one: only what changes after it is reported.
    std::u16string last = GetDefaultDeviceName();
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Wake.wait_for(lock, std::chrono::milliseconds(m_IntervalMs), [this] { return m_Stop; }))
    {
        // The queries and the notifier calls run without the mutex, so Stop can set its flag
        // meanwhile instead of waiting for them.
        lock.unlock();
        const std::u16string name = GetDefaultDeviceName();
        const bool connected = IsAudioDeviceConnected();
        if (!connected)
            notifier->ForgetDevice();
        // A lost device is reported even when the default's name is the same, and again in each
        // round until a connected one is open.
        if (name != last || !connected)
        {
            last = name;
            for (int32_t role : {kRoleConsole, kRoleMultimedia, kRoleCommunications})
                notifier->OnDefaultDeviceChanged(kFlowRender, role, name.c_str());
        }
        lock.lock();
    }
}
} // namespace lk::sound
