#pragma once
// The renderer's graphics device: made for the main window on first use, re-fitted on later mode changes.
#include <memory>

#include "platform/gpu/device.h"

namespace lk::plat
{
class CWindow;
}

namespace lk::graphics
{
class CD3D9Device
{
public:
    CD3D9Device() = default;
    ~CD3D9Device();
    CD3D9Device(const CD3D9Device&) = delete;
    CD3D9Device& operator=(const CD3D9Device&) = delete;

    // Creates the device for the window, or re-fits the existing one. The back buffer is width x height in
    // full screen and the window's client size in windowed mode. Failures are logged; false.
    bool CreateOrReset(lk::plat::CWindow* window, int32_t width, int32_t height, bool fullscreen);
    // Drops the device (before its window goes).
    void Release();

    lk::plat::gpu::IDevice* Get() const { return m_Device.get(); }
    lk::plat::CWindow* GetWindow() const { return m_Window; }

    // Draw into memory instead of the window (tests, tools); takes effect at the next creation.
    void UseNullBackend(bool useNull) { m_UseNullBackend = useNull; }
    bool IsNullBackend() const { return m_UseNullBackend; }

private:
    std::unique_ptr<lk::plat::gpu::IDevice> m_Device;
    lk::plat::CWindow* m_Window = nullptr;
    bool m_UseNullBackend = false;
};
} // namespace lk::graphics
