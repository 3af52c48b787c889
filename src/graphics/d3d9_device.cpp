#include "graphics/d3d9_device.h"

#include "core/diag/log.h"
#include "platform/window/window.h"

namespace lk::graphics
{
namespace
{
// The result word logged for a device that could not be made or re-fitted.
constexpr uint32_t kDeviceFailure = 0x80004005u;
} // namespace

CD3D9Device::~CD3D9Device()
{
    Release();
}

bool CD3D9Device::CreateOrReset(lk::plat::CWindow* window, int32_t width, int32_t height, bool fullscreen)
{
    int32_t w = width;
    int32_t h = height;
    if (window && (w <= 0 || h <= 0))
        window->GetClientSize(w, h);
    if (m_Device && window == m_Window)
    {
        if (!m_Device->Reset(w, h, fullscreen))
        {
            LK_LOG("graphics", 3, "%s failed, result: %x", "Reset D3D device", kDeviceFailure);
            return false;
        }
        return true;
    }
    Release();
    if (m_UseNullBackend)
        m_Device = lk::plat::gpu::CreateNullDevice(w, h);
    else if (window)
        m_Device = lk::plat::gpu::CreateGLDevice(*window, w, h, fullscreen);
    if (!m_Device)
    {
        LK_LOG("graphics", 3, "%s failed, result: %x", "Create D3D device", kDeviceFailure);
        return false;
    }
    m_Window = window;
    if (m_Device->GetCaps().maxTextureWidth == 0)
    {
        LK_LOG("graphics", 3, "%s failed, result: %x", "Get device capabilities", kDeviceFailure);
        Release();
        return false;
    }
    return true;
}

void CD3D9Device::Release()
{
    m_Device.reset();
    m_Window = nullptr;
}
} // namespace lk::graphics
