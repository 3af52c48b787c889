#pragma once
// The device wrapper: the one process-wide graphics device with its capabilities and back buffer, the result
// checks every examined device call goes through, the texture size limits and the shader compiler entry.
#include <memory>
#include <string>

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
    // Created on first use; Destroy releases everything and deletes it (the next Instance makes a new one).
    static CD3D9Device& Instance();
    static void Destroy();

    CD3D9Device(const CD3D9Device&) = delete;
    CD3D9Device& operator=(const CD3D9Device&) = delete;

    // Resets the device when there is one, else creates it for the window. The back buffer is width x height
    // in full screen and follows the window's client area when windowed. Failures are logged; false.
    [[nodiscard]] bool CreateOrReset(lk::plat::CWindow* window, int32_t width, int32_t height, bool fullscreen);
    // Drops the back-buffer reference; unless keepDevice, the device too.
    void Release(bool keepDevice);

    // False for a success code; for a failure logs "<operation> failed, result: <code>" on "graphics" at the
    // level and returns true.
    static bool CheckResult(lk::plat::gpu::HResult result, const char* operation, int level);

    // 2048 without a device; read from the capabilities (and logged) once otherwise.
    uint32_t GetMaxTextureWidth();
    uint32_t GetMaxTextureHeight();
    bool IsTextureSizeSupported(uint32_t width, uint32_t height);

    // Compiles a program of the stage the caller asks for, whatever its profile is called. The entry and
    // profile are kept for the log only: the device's language has one entry, main.
    [[nodiscard]] bool CompileShader(lk::plat::gpu::ShaderKind kind, const char* source, size_t length,
                                     const char* entry, const char* profile,
                                     std::unique_ptr<lk::plat::gpu::IShader>& code, std::string& errors);

    lk::plat::gpu::IDevice* Get() const { return m_Device.get(); }
    // The device's back buffer is held between a creation or reset and the next Release.
    bool HasBackBuffer() const { return m_HasBackBuffer; }
    lk::plat::CWindow* GetWindow() const { return m_Window; }

    // Draw into memory instead of the window (tests, tools); takes effect at the next creation.
    void UseNullBackend(bool useNull) { m_UseNullBackend = useNull; }
    bool IsNullBackend() const { return m_UseNullBackend; }

private:
    CD3D9Device() = default;
    ~CD3D9Device();
    // The limit is read from the capabilities and logged once; without a device it reads 2048, uncached.
    uint32_t ReadTextureLimit(uint32_t& cached, uint32_t fromCaps, const char* line);

    std::unique_ptr<lk::plat::gpu::IDevice> m_Device;
    lk::plat::CWindow* m_Window = nullptr;
    lk::plat::gpu::Caps m_Caps;
    uint32_t m_MaxTextureWidth = 0;
    uint32_t m_MaxTextureHeight = 0;
    bool m_HasBackBuffer = false;
    bool m_UseNullBackend = false;
};
} // namespace lk::graphics
