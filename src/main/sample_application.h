#pragma once
// The application the program runs until the game's own application exists: the engine application on the
// SDL shell, a window at the design size and, at 60 frames per second, a background picture, a nine-part frame,
// what the renderer can draw and a window of widgets.
#include <array>
#include <memory>

#include "core/app/application.h"
#include "graphics/graphics_factory.h"
#include "graphics/image.h"
#include "graphics/render_pipeline_control.h"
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
    // Lets go of the pictures made here while the graphics factory still exists.
    void Shutdown() override;
    void OnRender(lk::graphics::CRenderer& renderer) override;

private:
    void DrawRendererShowcase(lk::graphics::CRenderer& renderer);
    void DrawEffectsShowcase(lk::graphics::CRenderer& renderer);
    // The panel's nine-part frame, a picture made in code.
    void MakePictures();

    std::unique_ptr<lk::graphics::CSurface> m_FrameSurface;
    std::unique_ptr<lk::graphics::CTexture> m_FrameTexture;
    lk::graphics::CImage m_Frame;
    // A window of panels laid out by a template; panels light up under the pointer and report presses.
    void ShowWidgetShowcase();
    // The background, the gems cut from their atlas and the flame decoded from its GIF at run time.
    void DrawPictures(lk::graphics::CRenderer& renderer);

    lk::graphics::CImage m_Background;
    std::array<lk::graphics::CImage, 4> m_Gems;
    // A GIF loaded as it is, outside the packages, and its handle; its image animates on its timer.
    std::shared_ptr<lk::res::CGraphicsFactory::Picture> m_Flame;
    std::unique_ptr<lk::graphics::ImageDescription> m_FlameDesc;
    std::unique_ptr<lk::graphics::CTexture> m_FlameTexture;
    lk::graphics::CImage m_FlameImage;

    std::unique_ptr<lk::core::CStandaloneApplicationWindows> m_Shell;
    // Named effects of the sample's properties/render_effects.xml; null when the file lacks them.
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_Tint;
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_Frozen;
};
