#include "gui/widget_manager.h"

namespace lk::gui
{
void CWidgetManagerBase::Update()
{
    if (m_HasPending)
    {
        WindowPtr old = m_MainWindow;
        m_MainWindow = m_PendingMainWindow;
        m_PendingMainWindow.reset();
        m_HasPending = false;
        if (old)
            old->OnHide();
        if (m_MainWindow)
            m_MainWindow->OnShow();
        return;
    }
    if (m_MainWindow && m_MainWindow->IsClosed())
    {
        m_MainWindow->OnHide();
        m_MainWindow.reset();
        return;
    }
    if (m_MainWindow)
        m_MainWindow->Update();
}

void CWidgetManagerBase::Render(lk::graphics::CRenderer& renderer)
{
    if (m_MainWindow && !m_MainWindow->IsHidden())
        m_MainWindow->Render(renderer);
}

void CWidgetManagerBase::SetMainWindow(const WindowPtr& window)
{
    m_PendingMainWindow = window;
    m_HasPending = true;
}

void CWidgetManagerBase::Clear()
{
    m_PendingMainWindow.reset();
    m_HasPending = false;
    m_MainWindow.reset();
}

void CWidgetManager::OnWindowMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) {}

void CWidgetManager::SetCapture()
{
    if (m_CaptureCount++ == 0 && m_CaptureMouse)
        m_CaptureMouse();
}

void CWidgetManager::ReleaseCapture()
{
    m_CaptureCount = 0;
    if (m_ReleaseMouse)
        m_ReleaseMouse();
}

void CWidgetManager::SetMouseCaptureHooks(std::function<void()> capture, std::function<void()> release)
{
    m_CaptureMouse = std::move(capture);
    m_ReleaseMouse = std::move(release);
}
} // namespace lk::gui
