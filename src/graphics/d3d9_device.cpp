/*
 * Owns the single graphics device and answers questions about it. CreateOrReset either resets the
 * existing device or creates one through the memory or GL backend, then reads the capabilities
 * that the texture limits are later taken from. Device calls report through CheckResult, whose
 * true means failure, so callers leave early on true.
 */
#include "graphics/d3d9_device.h"

#include "core/diag/log.h"
#include "platform/window/window.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;

namespace
{
CD3D9Device* g_Instance = nullptr;
// The limit read without a device.
constexpr uint32_t kDefaultTextureLimit = 2048;
} // namespace

CD3D9Device& CD3D9Device::Instance()
{
    if (!g_Instance)
        g_Instance = new CD3D9Device();
    return *g_Instance;
}

// Deleting null does nothing, so a repeated call has no effect. References obtained from Instance
// earlier are invalid afterwards.
void CD3D9Device::Destroy()
{
    delete g_Instance;
    g_Instance = nullptr;
}

CD3D9Device::~CD3D9Device()
{
    Release(false);
}

bool CD3D9Device::CheckResult(gpu::HResult result, const char* operation, int level)
{
    if (!gpu::Failed(result))
        return false;
    LK_LOG("graphics", level, "%s failed, result: %x", operation, static_cast<uint32_t>(result));
    return true;
}

bool CD3D9Device::CreateOrReset(lk::plat::CWindow* window, int32_t width, int32_t height, bool fullscreen)
{
    gpu::PresentParameters parameters;
    parameters.fullscreen = fullscreen;
    if (fullscreen)
    {
        parameters.width = width;
        parameters.height = height;
    }
    else if (!window)
    {
        // Without a window there is no client area to follow: the memory device takes the size given.
        parameters.width = width;
        parameters.height = height;
    }
    // Cleared before the attempt, so every failing exit below leaves HasBackBuffer false.
    m_HasBackBuffer = false;
    if (m_Device)
    {
        if (CheckResult(m_Device->Reset(parameters), "Reset D3D device", 3))
            return false;
    }
    else
    {
        // Starts as a failure: with neither the memory backend nor a window, no branch sets it and
        // the call ends in the error path below.
        gpu::HResult result = gpu::kNotAvailable;
        if (m_UseNullBackend)
        {
            // The memory back buffer has no surface to follow: a windowed one takes the window's client size.
            int32_t w = parameters.width;
            int32_t h = parameters.height;
            if (window && !fullscreen)
                window->GetClientSize(w, h);
            m_Device = gpu::CreateNullDevice(w, h);
            result = gpu::kOk;
        }
        else if (window)
            m_Device = gpu::CreateGLDevice(*window, parameters, &result);
        // Turns a null device reported with a success code into a failure, so m_Device is not null
        // past the next check.
        if (!m_Device && !gpu::Failed(result))
            result = gpu::kNotAvailable;
        if (CheckResult(result, "Create D3D device", 3))
        {
            m_Device.reset();
            return false;
        }
        // Recorded at creation only; a reset keeps the window the device was made for, whatever
        // window is passed.
        m_Window = window;
    }
    if (CheckResult(m_Device->GetDeviceCaps(m_Caps), "Get device capabilities", 3))
        return false;
    m_HasBackBuffer = true;
    return true;
}

void CD3D9Device::Release(bool keepDevice)
{
    m_HasBackBuffer = false;
    // Keeping the device also keeps its window, and the next CreateOrReset then takes the reset
    // path.
    if (keepDevice)
        return;
    m_Device.reset();
    m_Window = nullptr;
}

// The line is a printf format with exactly one %d, which is why the value is cast to int for the
// log.
uint32_t CD3D9Device::ReadTextureLimit(uint32_t& cached, uint32_t fromCaps, const char* line)
{
    if (!m_Device)
        return kDefaultTextureLimit;
    // Zero means "not read yet".
    if (cached == 0)
    {
        cached = fromCaps;
        LK_LOG("graphics", 1, line, static_cast<int>(cached));
    }
    return cached;
}

uint32_t CD3D9Device::GetMaxTextureWidth()
{
    return ReadTextureLimit(m_MaxTextureWidth, m_Caps.maxTextureWidth, "Max surface width: %d");
}

uint32_t CD3D9Device::GetMaxTextureHeight()
{
    return ReadTextureLimit(m_MaxTextureHeight, m_Caps.maxTextureHeight, "Max surface height: %d");
}

bool CD3D9Device::IsTextureSizeSupported(uint32_t width, uint32_t height)
{
    // Without a device any size passes, even one above the default limit: 4096 x 4096 gives true
    // while GetMaxTextureWidth gives 2048.
    if (!m_Device)
        return true;
    return width <= GetMaxTextureWidth() && height <= GetMaxTextureHeight();
}

bool CD3D9Device::CompileShader(gpu::ShaderKind kind, const char* source, size_t length, const char* entry,
                                const char* profile, std::unique_ptr<gpu::IShader>& code, std::string& errors)
{
    // Dropped first, so the early exit below hands back no shader from an earlier call.
    code.reset();
    if (!m_Device)
    {
        errors = "no device";
        return false;
    }
    // A null profile becomes empty text, since %s needs a real string; the entry gets the same
    // treatment in the log call.
    const std::string profileName = profile ? profile : "";
    LK_LOG("graphics", 0, "compiling shader, entry %s, profile %s", entry ? entry : "", profileName.c_str());
    return !gpu::Failed(m_Device->CreateShader(kind, source, length, code, errors));
}
} // namespace lk::graphics
