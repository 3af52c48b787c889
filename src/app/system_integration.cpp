/*
 * Passes frame calls and window state changes on to the global application, and does nothing while
 * there is none.
 */
#include "app/system_integration.h"

#include "app/application.h"

namespace lk::core
{
void CSystemIntegration::Update()
{
    if (CApplication* app = GetApplication())
        app->Update();
}

void CSystemIntegration::Render()
{
    if (CApplication* app = GetApplication())
        app->Render();
}

void CSystemIntegration::SetActive(bool active)
{
    CApplication* app = GetApplication();
    if (!app || app->m_IsActive == active)
        return;
    // Stored before the call, because UpdateRunningState takes no argument and must find the new
    // value in the application.
    app->m_IsActive = active;
    app->UpdateRunningState();
}

void CSystemIntegration::SetMinimized(bool minimized)
{
    CApplication* app = GetApplication();
    if (!app || app->m_IsMinimized == minimized)
        return;
    app->m_IsMinimized = minimized;
    app->UpdateRunningState();
}
} // namespace lk::core
