/*
 * Stands in for the machine around the application: window, desktop, cursor, DPI and sleeping. A
 * test sets the public fields that the shell answers from, sends a message or calls the
 * application, then compares the journal with the expected entries. The shell and the application
 * share that journal through a plain pointer, so its owner must keep it alive longer than both.
 */
#pragma once
// A shell and an application that record what the application object asks of the machine, for tests.
#include <string>
#include <vector>

#include "app/application.h"
#include "app/system_integration.h"
#include "graphics/renderer.h"
#include "platform/gpu/null_device.h"

namespace lk::test
{
// Answers come straight from the fields below, whose defaults describe a start that succeeds. Only
// calls that matter to a test's order are noted; the rest do nothing.
class CFakeShell : public lk::core::CSystemIntegration
{
public:
    explicit CFakeShell(std::vector<std::string>* journal) : m_Journal(journal) {}

    bool Init() override { return m_InitResult; }
    void Run() override {}
    void RequestQuit() override { Note("RequestQuit"); }
    void DestroyMainWindow() override;
    bool CheckSingleInstance() override { return m_SingleInstance; }
    void EnterLoop() override {}
    void ExitLoop() override {}
    bool SetWindowMode(bool fullscreen, bool colour32, int32_t width, int32_t height) override;
    bool GetDesktopSize(int32_t& width, int32_t& height) override
    {
        width = m_DesktopWidth;
        height = m_DesktopHeight;
        return true;
    }
    lk::core::MessageRecord& GetCurrentMessage() override { return m_Message; }
    void DefaultMessage() override
    {
        Note("DefaultMessage");
        // A value that marks the message as having reached default processing, unlike the 0 of one
        // the application handled itself.
        m_Message.result = 77;
    }
    void GetClientRect(lk::core::Rect& rect) override { rect = lk::core::Rect{0, 0, m_ClientWidth, m_ClientHeight}; }
    void ClientToWindowSize(lk::core::Rect& rect) override
    {
        // The frame fields are totals for both sides together. At their default of 0 the window is
        // as large as its client area.
        rect.width += m_FrameWidth;
        rect.height += m_FrameHeight;
    }
    void GetWorkAreaSize(lk::core::Rect& rect) override { rect = lk::core::Rect{0, 0, m_WorkWidth, m_WorkHeight}; }
    void ScreenToClient(lk::core::Point& point) override
    {
        // The client area's origin is fixed at screen point (100, 50), so screen (110, 70) is
        // client (10, 20). ClientToScreen must stay the exact inverse.
        point.x -= 100;
        point.y -= 50;
    }
    void ClientToScreen(lk::core::Point& point) override
    {
        point.x += 100;
        point.y += 50;
    }
    void SetCursorPos(const lk::core::Point&) override {}
    void GetCursorPos(lk::core::Point& point) override { point = m_Cursor; }
    // Like the shell: a shown description shows the system cursor.
    void SetCursorDesc(const lk::core::CursorDesc& desc, bool show) override
    {
        m_Cursor_Desc = desc;
        if (show)
            ShowSystemCursor(true);
    }
    const lk::core::CursorDesc& GetCursorDesc() override { return m_Cursor_Desc; }
    void ShowSystemCursor(bool show) override { Note(show ? "ShowSystemCursor(1)" : "ShowSystemCursor(0)"); }
    bool IsSystemCursorShown() override { return true; }

    void Note(const std::string& entry) { m_Journal->push_back(entry); }

    // Dispatches one message to the application as the shell's window procedure does.
    void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    std::vector<std::string>* m_Journal;
    lk::core::MessageRecord m_Message;
    lk::core::CursorDesc m_Cursor_Desc;
    // Far outside the client area, so an update leaves the cursor alone until a test moves it
    // there.
    lk::core::Point m_Cursor{-1000, -1000};
    bool m_InitResult = true;
    bool m_SingleInstance = true;
    bool m_WindowModeResult = true;
    int32_t m_DesktopWidth = 1920;
    int32_t m_DesktopHeight = 1080;
    int32_t m_ClientWidth = 1366;
    int32_t m_ClientHeight = 768;
    int32_t m_FrameWidth = 0;
    int32_t m_FrameHeight = 0;
    int32_t m_WorkWidth = 1920;
    int32_t m_WorkHeight = 1040;
};

// Replaces the calls that would touch the real cursor, window, DPI or clock, and opens the base
// class's state to the tests.
class CTestApplication : public lk::core::CApplication
{
public:
    // live: the resource system's mode (1 live, 0 packed).
    explicit CTestApplication(std::vector<std::string>* journal, uint8_t live = 1);

    void OnQuit() override { m_Journal->push_back("OnQuit"); }
    void OnRunningChanged(bool running) override
    {
        m_Journal->push_back(running ? "OnRunningChanged(1)" : "OnRunningChanged(0)");
    }

    lk::plat::gpu::CNullDevice& Device()
    {
        // The cast relies on the null backend chosen in the constructor. A device must exist,
        // since the result is a reference.
        return *static_cast<lk::plat::gpu::CNullDevice*>(m_Renderer->GetDevice().Get());
    }
    bool IsMinimized() const { return m_IsMinimized; }
    bool IsActive() const { return m_IsActive; }
    bool ForceRedraw() const { return m_ForceRedraw; }

    float m_DpiX = 1.0f;
    float m_DpiY = 1.0f;
    // The durations asked for, in order. Nothing really sleeps, so tests of the inactive state do
    // not wait.
    std::vector<uint32_t> m_Sleeps;

protected:
    void ClipCursor(const lk::core::Rect* rect) override;
    void PostRestore(lk::plat::WindowHandle) override { m_Journal->push_back("PostRestore"); }
    void GetDpiScale(float& x, float& y) override
    {
        x = m_DpiX;
        y = m_DpiY;
    }
    void SleepMs(uint32_t ms) override { m_Sleeps.push_back(ms); }

private:
    std::vector<std::string>* m_Journal;
};
} // namespace lk::test
