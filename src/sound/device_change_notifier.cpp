/*
 * Filters default-device reports down to changes of the render device and hands out the
 * process-wide notifier and watch. The mutex guards the callback and the last id, as reports
 * arrive on the watch's thread.
 */
#include "sound/device_change_notifier.h"

#include "sound/openal/al_device_watch.h"

namespace lk::sound
{
namespace
{
IDeviceWatch* g_DeviceWatch = nullptr;
} // namespace

void DeviceChangeNotifier::SetCallback(Callback callback)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Callback = callback;
}

int32_t DeviceChangeNotifier::OnDefaultDeviceChanged(int32_t flow, int32_t /*role*/, const char16_t* deviceId)
{
    const std::u16string id = deviceId ? deviceId : u"";
    // The role is not looked at: one change comes once per role, with the same id each time.
    if (flow != kFlowRender)
        return 0;
    Callback callback = nullptr;
    {
        // Comparing and storing under one lock keeps two simultaneous reports of the same id from
        // both passing.
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (id == m_CurrentDevice)
            return 0;
        m_CurrentDevice = id;
        callback = m_Callback;
    }
    // Runs after the lock is released, so the callback may itself call SetCallback or ForgetDevice
    // without deadlocking.
    if (callback)
        callback();
    return 0;
}

void DeviceChangeNotifier::ForgetDevice()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_CurrentDevice.clear();
}

DeviceChangeNotifier* GetDeviceChangeNotifier()
{
    static DeviceChangeNotifier notifier;
    return &notifier;
}

void SetDeviceWatch(IDeviceWatch* watch)
{
    g_DeviceWatch = watch;
}

IDeviceWatch* GetDeviceWatch()
{
    static CPollingDeviceWatch polling;
    return g_DeviceWatch ? g_DeviceWatch : &polling;
}
} // namespace lk::sound
