#pragma once
// What the drawing benchmarks share: a hidden window of the offscreen driver (unless a display is there), the
// shaders and graphics factories, and a renderer of the window's size on its OpenGL device, torn down in order.
#include <SDL2/SDL.h>

#include <memory>

#include "graphics/d3d9_device.h"
#include "graphics/graphics_factory.h"
#include "graphics/renderer.h"
#include "graphics/shaders_factory.h"
#include "platform/window/window.h"

class COffscreenRenderer
{
public:
    COffscreenRenderer(const char* title, int32_t width, int32_t height)
    {
        if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
            SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!lk::plat::InitVideo())
            return;
        m_VideoUp = true;
        lk::plat::WindowDesc desc;
        desc.titleUtf8 = title;
        desc.width = width;
        desc.height = height;
        desc.hidden = true;
        m_Window = lk::plat::CWindow::Create(desc);
        if (!m_Window)
            return;
        lk::res::CShadersFactory::CreateInstance();
        lk::res::CGraphicsFactory::CreateInstance();
        m_Renderer = std::make_unique<lk::graphics::CRenderer>();
        m_Renderer->SetWindow(m_Window.get());
        m_Renderer->SetSourceSize(width, height);
        m_Ready = m_Renderer->SetScreenMode(false, true, width, height);
    }
    ~COffscreenRenderer()
    {
        if (m_Renderer)
        {
            m_Renderer->DropShaderReferences();
            m_Renderer->SetWindow(nullptr);
            m_Renderer.reset();
            lk::res::CGraphicsFactory::DestroyInstance();
            lk::res::CShadersFactory::DestroyInstance();
            lk::graphics::CD3D9Device::Destroy();
        }
        m_Window.reset();
        if (m_VideoUp)
            lk::plat::ShutdownVideo();
    }
    COffscreenRenderer(const COffscreenRenderer&) = delete;
    COffscreenRenderer& operator=(const COffscreenRenderer&) = delete;

    // False when the window or the device could not be made.
    bool IsReady() const { return m_Ready; }
    lk::graphics::CRenderer& Renderer() { return *m_Renderer; }

private:
    bool m_VideoUp = false;
    bool m_Ready = false;
    std::unique_ptr<lk::plat::CWindow> m_Window;
    std::unique_ptr<lk::graphics::CRenderer> m_Renderer;
};
