#pragma once
// The desktop shell on SDL2: refuses a second instance, creates and restyles the main window for each screen
// mode, turns the desktop's events into window messages and dispatches them as the engine's window
// procedure, runs the message loop that drives the application's frames, and answers the cursor,
// coordinate and desktop questions of the application.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/system_integration.h"
#include "platform/sys/instance_guard.h"
#include "platform/window/event_pump.h"
#include "platform/window/window.h"

namespace lk::core
{
// Further system cursor ids (the arrow is IDC_ARROW).
inline constexpr int32_t IDC_IBEAM = 32513;
inline constexpr int32_t IDC_WAIT = 32514;
inline constexpr int32_t IDC_CROSS = 32515;
inline constexpr int32_t IDC_UPARROW = 32516;
inline constexpr int32_t IDC_SIZENWSE = 32642;
inline constexpr int32_t IDC_SIZENESW = 32643;
inline constexpr int32_t IDC_SIZEWE = 32644;
inline constexpr int32_t IDC_SIZENS = 32645;
inline constexpr int32_t IDC_SIZEALL = 32646;
inline constexpr int32_t IDC_NO = 32648;
inline constexpr int32_t IDC_HAND = 32649;
inline constexpr int32_t IDC_APPSTARTING = 32650;

class CStandaloneApplicationWindows : public CSystemIntegration
{
public:
    explicit CStandaloneApplicationWindows(bool resizable);
    ~CStandaloneApplicationWindows() override;

    [[nodiscard]] bool Init() override;
    void Run() override;
    void RequestQuit() override;
    void DestroyMainWindow() override;
    [[nodiscard]] bool CheckSingleInstance() override;
    void EnterLoop() override;
    void ExitLoop() override;
    [[nodiscard]] bool SetWindowMode(bool fullscreen, bool colour32, int32_t width, int32_t height) override;
    bool GetDesktopSize(int32_t& width, int32_t& height) override;
    MessageRecord& GetCurrentMessage() override;
    void DefaultMessage() override;
    void GetClientRect(Rect& rect) override;
    void ClientToWindowSize(Rect& rect) override;
    void GetWorkAreaSize(Rect& rect) override;
    void ScreenToClient(Point& point) override;
    void ClientToScreen(Point& point) override;
    void SetCursorPos(const Point& point) override;
    void GetCursorPos(Point& point) override;
    void SetCursorDesc(const CursorDesc& desc, bool show) override;
    const CursorDesc& GetCursorDesc() override;
    void ShowSystemCursor(bool show) override;
    bool IsSystemCursorShown() override;
    // Takes every pending message, dispatches each, then runs the application's frame; until quit.
    virtual void MessageLoop();

    // The main window; null before the first SetWindowMode and after DestroyMainWindow.
    lk::plat::WindowHandle GetWindowHandle() const { return m_MainWindow.get(); }

    void SetApplicationHooks(ShellApplicationHooks hooks) override { m_Hooks = std::move(hooks); }
    // The product name of the application description: names the single-instance lock and notify socket.
    void SetProductName(const std::u16string& product) override { m_ProductName = product; }
    // The registered message a second start sends to this instance (0 before CheckSingleInstance).
    uint32_t GetNotifyMessage() const { return m_NotifyMessage; }
    // Time stamp of the last message taken from the queue (milliseconds of the video layer's clock).
    uint32_t GetLastMessageTime() const { return m_LastMessageTime; }
    bool IsQuitRequested() const { return m_Quit; }

    // Queues a message for the main window; the loop dispatches it with the next pass's messages.
    void PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Handles one message as the window procedure does; returns its result.
    intptr_t DispatchWindowMessage(const MessageRecord& message);
    // Dispatches the registered notify message when another start has been signalled.
    void PollInstanceNotify();

    // Confines the pointer to a screen rectangle of the main window's client area, or frees it (null).
    [[nodiscard]] bool ClipCursor(const Rect* screenRect) override;
    // Mouse capture while a button is held (the widget manager's SetCapture / ReleaseCapture).
    void SetCapture() override;
    void ReleaseCapture() override;

    // Top-left corner of a window of that size centred on the work area (halves rounded toward zero).
    static void CentreOnWorkArea(const Rect& workArea, int32_t windowWidth, int32_t windowHeight, int32_t& x,
                                 int32_t& y);
    // The registered message id of a name, in the range Windows hands out for them.
    static uint32_t RegisterWindowMessage(const std::u16string& name);

private:
    lk::graphics::CRenderer* GetRenderer() const;
    void HandleDisplayChange(const MessageRecord& record);
    void BringToFront();
    void GetWorkAreaRect(Rect& rect) const;
    void RememberBorders();
    void ApplySystemCursor();

    bool m_Resizable = false;
    bool m_VideoReady = false;
    bool m_Quit = false;
    bool m_LeaveLoop = false;
    uint32_t m_NotifyMessage = 0;
    std::u16string m_ProductName;
    lk::plat::CInstanceGuard m_InstanceGuard;
    lk::plat::DisplayMode m_DesktopMode;
    CursorDesc m_CursorDesc;
    bool m_SystemCursorShown = true;
    std::unique_ptr<lk::plat::CWindow> m_MainWindow;
    // Frame thickness of the windowed style, known once a window has been shown windowed.
    int32_t m_BorderLeft = 0;
    int32_t m_BorderTop = 0;
    int32_t m_BorderRight = 0;
    int32_t m_BorderBottom = 0;
    uint32_t m_LastMessageTime = 0;
    lk::plat::CMessageTranslator m_Translator;
    // One record per message being dispatched: a message handled inside another's handler does not
    // overwrite the outer one's record. A deque keeps references to outer records valid.
    std::deque<MessageRecord> m_Records;
    // What GetCurrentMessage gives while no message is being dispatched.
    MessageRecord m_IdleRecord;
    std::vector<MessageRecord> m_Posted;
    ShellApplicationHooks m_Hooks;
};
} // namespace lk::core
