#pragma once
// The application the program runs until the game's own application exists: the engine application on the
// SDL shell, a window at the design size and, at 60 frames per second, a background picture, a nine-part frame,
// what the renderer can draw and a window of widgets.
#include <memory>

#include "core/app/application.h"
#include "graphics/image.h"
#include "graphics/surface.h"
#include "graphics/texture.h"

namespace lk::core
{
class CStandaloneApplicationWindows;
}

class CSampleApplication : public lk::core::CApplication
{
public:
    CSampleApplication();
    ~CSampleApplication() override;

    [[nodiscard]] bool Init() override;
    void OnRender(lk::graphics::CRenderer& renderer) override;

private:
    void DrawRendererShowcase(lk::graphics::CRenderer& renderer);
    // The pictures the frame is drawn from, made in code until the game's package provides them.
    void MakePictures();

    std::unique_ptr<lk::graphics::CSurface> m_BackgroundSurface;
    std::unique_ptr<lk::graphics::CSurface> m_FrameSurface;
    std::unique_ptr<lk::graphics::CTexture> m_BackgroundTexture;
    std::unique_ptr<lk::graphics::CTexture> m_FrameTexture;
    lk::graphics::CImage m_Background;
    lk::graphics::CImage m_Frame;
    // A window of panels laid out by a template; panels light up under the pointer and report presses.
    void ShowWidgetShowcase();

    std::unique_ptr<lk::core::CStandaloneApplicationWindows> m_Shell;
};
