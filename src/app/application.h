#pragma once
// The root object of the running engine. The game derives its application from it, constructs one before
// anything else runs, then calls Init, Run and Shutdown. The constructor brings every engine service up in a
// fixed order; the shell's loop drives Update and Render; Shutdown tears everything down in a fixed order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/system_integration.h"
#include "core/fs/path.h"
#include "core/misc/fixed_string.h"
#include "graphics/frame_rate_counter.h"
#include "gui/base_widget.h"
#include "res/packages_holder.h"

namespace lk::graphics
{
class CRenderer;
class CFrameRateCounter;
class IFrameUpdater;
} // namespace lk::graphics

namespace lk::gui
{
class CWidgetManager;
class CAnalogCursorController;
} // namespace lk::gui

namespace lk::core
{
class CTimeSystem;

// The main window's caption: the expanded description title, or else the product, a blank and the version
// text (the full version, or version / 100 "." version % 100).
std::u16string MakeApplicationTitle(const std::u16string& expandedTitle, const std::u16string& product,
                                    const std::u16string& versionText);

class CApplication
{
public:
    // The profile and the live flag go unchanged to the resource manager.
    CApplication(const lk::String<char, 88>& profile, uint8_t flag);
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    [[nodiscard]] virtual bool Init();
    // Runs once.
    virtual void Shutdown();
    virtual void OnQuit() {}
    virtual void ExtraHook() {}
    // True when the mode changed.
    [[nodiscard]] virtual bool ChangeScreenMode(bool fullscreen, bool colour32, int32_t width, int32_t height);
    // Handles the message the shell is dispatching.
    virtual void OnWindowMessage();
    virtual void OnScreenModeChanged(bool /*fullscreen*/, bool /*colour32*/, int32_t /*width*/, int32_t /*height*/) {}
    virtual void OnBeforeScreenModeChange(bool /*fullscreen*/, bool /*colour32*/, int32_t /*width*/, int32_t /*height*/)
    {
    }
    virtual void OnRunningChanged(bool /*running*/) {}
    virtual void OnRender(lk::graphics::CRenderer& renderer);
    virtual void OnUpdate() {}

    void Run();
    void Quit();
    void Update();
    void Render();
    void UpdateRunningState();
    void SetSystemIntegration(CSystemIntegration* shell);
    // 0 stops the frame limiter.
    void SetFrameRate(uint32_t fps);
    CTimeSystem* GetTimeSystem();
    // The frame rate of the last second and of the 60 before it, counted by Update.
    const lk::graphics::CFrameRateCounter& GetFrameRateCounter() const { return *m_FrameStatistics; }
    void SetMainWindow(const lk::gui::WindowPtr& window);
    lk::gui::WindowPtr GetMainWindow() const;
    // The innermost modal window above the main window (the main window itself when none).
    lk::gui::WindowPtr GetTopWindow() const;
    void SetSystemGesture(int32_t kind, bool enabled);
    bool GetSystemGesture(int32_t kind);
    void GetSize(int32_t& width, int32_t& height) const;
    bool IsActiveAndShown() const { return m_IsActive && !m_IsMinimized; }
    bool IsShutDown() const { return m_IsShutDown; }
    void RequestShutdown() { m_ShutdownRequested = true; }
    void SetCursorClip(bool enable, const Rect& rect);
    void ApplyCursorClip();
    void SetUpdater(size_t index, std::shared_ptr<lk::graphics::IFrameUpdater> updater);
    std::shared_ptr<lk::graphics::IFrameUpdater> GetUpdater(size_t index) const;

    const std::u16string& GetTitle() const { return m_Title; }
    bool IsRunning() const { return m_IsRunning; }

    // At start, after the first screen mode was asked: without a device nothing can be shown, so the start
    // ends here (the reason logged, Shutdown, which frees the single-instance lock, and the reason shown to
    // the user). False then, and the process is to end with a failure code.
    [[nodiscard]] bool EnsureScreen();
    bool HasStartFailed() const { return m_StartFailed; }

    CSystemIntegration* m_SystemIntegration = nullptr;
    std::unique_ptr<lk::graphics::CRenderer> m_Renderer;
    std::unique_ptr<lk::gui::CWidgetManager> m_WidgetManager;
    // The stick-driven cursor; every axis is off until the game configures it.
    std::unique_ptr<lk::gui::CAnalogCursorController> m_AnalogCursor;

protected:
    // The shell's SetActive and SetMinimized bridges set the pause flags.
    friend class CSystemIntegration;

    // Where the application meets the machine directly; tests replace these.
    // Confines the cursor to a screen rectangle, or frees it (null).
    virtual void ClipCursor(const Rect* screenRect);
    // Posts the window the request to leave the maximised state.
    virtual void PostRestore(lk::plat::WindowHandle window);
    // Logical pixels per inch over 96, horizontally and vertically.
    virtual void GetDpiScale(float& scaleX, float& scaleY);
    virtual void SleepMs(uint32_t milliseconds);

    // The windowed client size that fits the work area for a requested client size.
    void FitWindowedClientSize(int32_t& width, int32_t& height);
    void DrawBorders();
    // Pauses or resumes sound and Flash movies; nothing when the application's own pause is already so.
    void PauseAudio(bool pause);

    bool m_IsMinimized = false;
    bool m_IsActive = true;
    bool m_IsSessionLocked = false;
    bool m_IsRunning = true;
    bool m_AudioPausedByApp = false;
    Rect m_CursorClipRect;
    bool m_IsCursorClipped = false;
    bool m_IsShutDown = false;
    bool m_ShutdownRequested = false;
    std::unique_ptr<lk::graphics::CFrameRateCounter> m_FrameStatistics;
    int32_t m_ModeWidth = 1024;
    int32_t m_ModeHeight = 768;
    std::u16string m_Title;
    lk::res::PackageList m_Packages;
    bool m_ForceRedraw = false;
    std::vector<std::shared_ptr<lk::graphics::IFrameUpdater>> m_Updaters;

private:
    class CWidgetHost;
    // The widget manager converts window pixels through the renderer's letterbox.
    void SyncWidgetViewport();
    // Re-targets the log to the user data folder, or to the private temporary folder without one.
    void OpenLog(const lk::fs::CPath& userFolder);

    bool m_StartFailed = false;
    std::unique_ptr<CWidgetHost> m_WidgetHost;
};

// The one application of the process; set by its constructor.
CApplication* GetApplication();
} // namespace lk::core
