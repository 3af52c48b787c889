#pragma once
// The application the program runs until the game's own application exists: the engine application on the
// SDL shell, a window at the design size and an empty frame at 60 frames per second.
#include <memory>

#include "core/app/application.h"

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

    std::unique_ptr<lk::core::CStandaloneApplicationWindows> m_Shell;
};
