#pragma once
// Tells the audio output when the system's default output device has really changed. A device watch reports
// every default-device notification it gets (one per role, for capture devices too); the notifier passes on
// only a render device whose id differs from the last one reported.
#include <cstdint>
#include <mutex>
#include <string>

namespace lk::sound
{
enum DataFlow : int32_t
{
    kFlowRender = 0,
    kFlowCapture = 1,
};
enum DeviceRole : int32_t
{
    kRoleConsole = 0,
    kRoleMultimedia = 1,
    kRoleCommunications = 2,
};

class DeviceChangeNotifier
{
public:
    using Callback = void (*)();

    void SetCallback(Callback callback);
    // On the watch's thread; the callback runs there too. Returns 0.
    int32_t OnDefaultDeviceChanged(int32_t flow, int32_t role, const char16_t* deviceId);
    // After a device was lost the next report calls the callback, even for the same id.
    void ForgetDevice();

private:
    std::mutex m_Mutex;
    Callback m_Callback = nullptr;
    // Kept whole: an id cut to a fixed length could hide a change between two long ids.
    std::u16string m_CurrentDevice;
};

// Made on the first call; lives until the process ends.
DeviceChangeNotifier* GetDeviceChangeNotifier();

// A source of default-device notifications, started and stopped with the output's voice pool.
class IDeviceWatch
{
public:
    virtual ~IDeviceWatch() = default;
    virtual void Start(DeviceChangeNotifier& notifier) = 0;
    // Returns once no notification can come any more.
    virtual void Stop() = 0;
};

// Reports nothing.
class CNullDeviceWatch : public IDeviceWatch
{
public:
    void Start(DeviceChangeNotifier&) override {}
    void Stop() override {}
};

// The watch the output uses from its next opening; null restores the default (polling OpenAL). The watch stays
// the caller's.
void SetDeviceWatch(IDeviceWatch* watch);
IDeviceWatch* GetDeviceWatch();
} // namespace lk::sound
