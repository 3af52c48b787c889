#pragma once
// The application's widget manager: owns the main window (switched in on the next update), updates and draws
// the window tree and takes the window messages meant for widgets.
#include <cstdint>
#include <functional>

#include "gui/base_widget.h"

namespace lk::gui
{
class CWidgetManagerBase
{
public:
    CWidgetManagerBase() = default;
    virtual ~CWidgetManagerBase() = default;
    CWidgetManagerBase(const CWidgetManagerBase&) = delete;
    CWidgetManagerBase& operator=(const CWidgetManagerBase&) = delete;

    // Switches in a pending main window, drops a closed one, else updates the window tree.
    void Update();
    void Render(lk::graphics::CRenderer& renderer);

    // Kept as pending; the next Update switches it in.
    void SetMainWindow(const WindowPtr& window);
    WindowPtr GetMainWindow() const { return m_MainWindow; }
    // Releases the main and the pending main window.
    void Clear();

private:
    WindowPtr m_MainWindow;
    WindowPtr m_PendingMainWindow;
    bool m_HasPending = false;
};

class CWidgetManager : public CWidgetManagerBase
{
public:
    // Keyboard, character and mouse messages become widget input; no widget takes input yet.
    void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The first capture takes the mouse from the system; releasing drops every capture at once.
    void SetCapture();
    void ReleaseCapture();
    int32_t GetCaptureCount() const { return m_CaptureCount; }
    // How the manager takes and gives back the system's mouse capture; installed by the application.
    void SetMouseCaptureHooks(std::function<void()> capture, std::function<void()> release);

private:
    int32_t m_CaptureCount = 0;
    std::function<void()> m_CaptureMouse;
    std::function<void()> m_ReleaseMouse;
};
} // namespace lk::gui
