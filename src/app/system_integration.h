#pragma once
// The application's door to the operating system: window, message loop, single instance, cursor and
// coordinates. The SDL shell (CStandaloneApplicationWindows) implements it; tests put in their own.
#include <cstdint>
#include <functional>
#include <string>

#include "core/misc/fixed_string.h"
#include "core/misc/int_vector.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace lk::graphics
{
class CRenderer;
}

namespace lk::core
{
// The arrow among the system cursors.
inline constexpr int32_t IDC_ARROW = 32512;

// Rectangles are x, y, width, height; points are x, y.
using Rect = lk::plat::Rect;
using Point = lk::misc::IntVector;

// The system cursor id, or a named cursor when the name is not empty.
struct CursorDesc
{
    int32_t systemCursorId = IDC_ARROW;
    lk::String<char16_t, 28> name;
};

using MessageRecord = lk::plat::WindowMessage;

// How the shell reaches the application it serves: its frame, its message handler, its title and its
// renderer. Missing entries are skipped (messages then get the default processing).
struct ShellApplicationHooks
{
    std::function<void()> update;
    std::function<void()> render;
    std::function<void()> onWindowMessage;
    std::function<std::u16string()> getTitle;
    std::function<lk::graphics::CRenderer*()> getRenderer;
};

class CSystemIntegration
{
public:
    virtual ~CSystemIntegration() = default;

    [[nodiscard]] virtual bool Init() = 0;
    virtual void Run() = 0;
    virtual void RequestQuit() = 0;
    virtual void DestroyMainWindow() = 0;
    // False when another instance runs (it has been told to come to the front).
    [[nodiscard]] virtual bool CheckSingleInstance() = 0;
    virtual void EnterLoop() = 0;
    virtual void ExitLoop() = 0;
    [[nodiscard]] virtual bool SetWindowMode(bool fullscreen, bool colour32, int32_t width, int32_t height) = 0;
    virtual bool GetDesktopSize(int32_t& width, int32_t& height) = 0;
    // The record of the message being handled; DefaultMessage writes its result there.
    virtual MessageRecord& GetCurrentMessage() = 0;
    virtual void DefaultMessage() = 0;
    virtual void GetClientRect(Rect& rect) = 0;
    // Width and height become the window size of that client size in the windowed style.
    virtual void ClientToWindowSize(Rect& rect) = 0;
    virtual void GetWorkAreaSize(Rect& rect) = 0;
    virtual void ScreenToClient(Point& point) = 0;
    virtual void ClientToScreen(Point& point) = 0;
    virtual void SetSystemGesture(int32_t /*kind*/, bool /*enabled*/) {}
    virtual bool GetSystemGesture(int32_t /*kind*/) { return true; }
    virtual void ReservedA() {}
    virtual void SetCursorPos(const Point& point) = 0;
    virtual void GetCursorPos(Point& point) = 0;
    virtual void SetCursorDesc(const CursorDesc& desc, bool show) = 0;
    virtual const CursorDesc& GetCursorDesc() = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual bool IsSystemCursorShown() = 0;
    virtual void ReservedB(int32_t /*value*/) {}
    virtual void ReservedC(int32_t /*value*/, std::function<void()> /*callback*/) {}

    // What a desktop shell needs of the application and offers it; a shell without a desktop ignores them.
    virtual void SetApplicationHooks(ShellApplicationHooks /*hooks*/) {}
    virtual void SetProductName(const std::u16string& /*product*/) {}
    // Keeps the cursor inside a screen rectangle, or frees it for null; false when the desktop refuses.
    [[nodiscard]] virtual bool ClipCursor(const Rect* /*screenRect*/) { return false; }
    virtual void PostWindowMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) {}
    // Mouse capture while a button is held.
    virtual void SetCapture() {}
    virtual void ReleaseCapture() {}

    // Bridges back into the global application.
    void Update();
    void Render();
    // Store the application's active or minimised flag and recompute its running state on a change.
    void SetActive(bool active);
    void SetMinimized(bool minimized);
};
} // namespace lk::core
