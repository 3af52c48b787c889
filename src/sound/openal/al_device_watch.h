#pragma once
// The device watch of this platform: OpenAL Soft has no change notifications, so a thread asks once a second for
// the default output's name and whether the open device is still connected, and reports what changed.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "sound/device_change_notifier.h"

namespace lk::sound
{
class CPollingDeviceWatch : public IDeviceWatch
{
public:
    explicit CPollingDeviceWatch(int32_t intervalMs = 1000) : m_IntervalMs(intervalMs) {}
    ~CPollingDeviceWatch() override { Stop(); }
    void Start(DeviceChangeNotifier& notifier) override;
    void Stop() override;

    // The default output's name now (UTF-16), empty when OpenAL names none.
    static std::u16string GetDefaultDeviceName();

private:
    void Run(DeviceChangeNotifier* notifier);

    int32_t m_IntervalMs;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::thread m_Thread;
};
} // namespace lk::sound
