#include "main/sample_application.h"

#include "core/app/standalone_application_windows.h"
#include "core/system/game_description.h"
#include "game/app/strings_proxy.h"
#include "graphics/renderer.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

// The profile of the user's language from the description, and its live flag, as a game would choose them.
CSampleApplication::CSampleApplication()
    : CApplication(lk::core::GetGameDescription()->GetProfileId(), lk::core::GetGameDescription()->IsLive() ? 1 : 0)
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
    return EnsureScreen();
}

void CSampleApplication::OnRender(lk::graphics::CRenderer& renderer)
{
    const lk::misc::IntVector size = renderer.GetSourceSize();
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    const lk::misc::FloatVector design[4] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    renderer.FillQuad(design, lk::misc::Color(30, 42, 58, 255));
    CApplication::OnRender(renderer);
}

void PrepareResources()
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    // Asked before the packages' strings for the rest of the run.
    if (std::unique_ptr<game::CStringsProxy> proxy = game::CreateStringsProxy())
        lk::res::CStringsFactory::GetInstance()->SetExtStringsSource(std::move(proxy));
}
