#pragma once
// The application the program runs until the game's own application exists: the engine application on the
// SDL shell, a window at the design size and an empty frame at 60 frames per second.
#include <memory>

#include "core/app/application.h"
#include "graphics/graphics_factory.h"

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
    // Lets go of the pictures made here while the graphics factory still exists.
    void Shutdown() override;
    void OnRender(lk::graphics::CRenderer& renderer) override;

private:
    void DrawRendererShowcase(lk::graphics::CRenderer& renderer);
    // A window of panels laid out by a template; panels light up under the pointer and report presses.
    void ShowWidgetShowcase();
    // The background, the gems cut from their atlas and the flame decoded from its GIF at run time.
    void DrawPictures(lk::graphics::CRenderer& renderer);

    // A GIF loaded as it is, outside the packages.
    std::shared_ptr<lk::res::CGraphicsFactory::Picture> m_Flame;

    std::unique_ptr<lk::core::CStandaloneApplicationWindows> m_Shell;
};
