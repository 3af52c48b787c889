#include "main/sample_application.h"

#include "core/app/standalone_application_windows.h"
#include "graphics/renderer.h"

CSampleApplication::CSampleApplication() : CApplication(lk::String<char, 88>(""), 1)
{
}

CSampleApplication::~CSampleApplication()
{
    // The shell goes with this object: shut down while it is still there.
    Shutdown();
}

bool CSampleApplication::Init()
{
    m_Shell = std::make_unique<lk::core::CStandaloneApplicationWindows>(false);
    SetSystemIntegration(m_Shell.get());
    if (!CApplication::Init())
        return false;
    SetFrameRate(60);
    ChangeScreenMode(false, true, 1366, 768);
    return true;
}

void CSampleApplication::OnRender(lk::graphics::CRenderer& renderer)
{
    renderer.Clear(lk::misc::Color{30, 42, 58, 255});
    CApplication::OnRender(renderer);
}
