/*
 * Runs the application's life: the constructor builds the services and loads the main package, the
 * shell's loop drives each frame, and Shutdown takes everything down again. The shell given to
 * SetSystemIntegration calls back into Update, Render and OnWindowMessage through hooks. Window
 * messages set the minimised, active and session-locked flags, which UpdateRunningState merges
 * into one running state that governs audio, mouse capture and the cursor clip. Drawing, widget
 * input and the cursor clip share the renderer's aspect scale and viewport to map design space to
 * the window. Shutdown can run before the destructor, so later frames and messages must cope
 * without the services.
 */
#include "app/application.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "anim/particles_workload_stat.h"
#include "anim/registration.h"
#include "core/diag/log.h"
#include "core/diag/message_box.h"
#include "core/fs/file_manager.h"
#include "core/fs/path.h"
#include "core/mt/frame_limiter.h"
#include "core/mt/thread_pool.h"
#include "core/system/engine_constants.h"
#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "graphics/flash.h"
#include "graphics/fonts_factory.h"
#include "graphics/frame_rate_counter.h"
#include "graphics/frame_updater.h"
#include "graphics/registration.h"
#include "graphics/renderer.h"
#include "gui/analog_cursor_controller.h"
#include "gui/cursor_manager.h"
#include "gui/gui_renderer.h"
#include "gui/registration.h"
#include "gui/top_window.h"
#include "gui/widget_manager.h"
#include "platform/sys/plat_log.h"
#include "platform/window/game_controller.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "res/game_pack_manager.h"
#include "res/package.h"
#include "res/registration.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sound/audio_manager.h"
#include "sound/registration.h"

namespace lk::core
{
namespace
{
// Set partway through the constructor and cleared by the destructor, so GetApplication returns
// null outside that span. Constructor steps above the assignment cannot rely on it.
CApplication* g_Application = nullptr;

// Margin kept between a shrunk window and the work area's edges, in logical pixels.
constexpr float kWorkAreaMargin = 15.0f;

// A movie's sound played by the audio manager: graphics does not reach the audio system itself.
class CMovieSound : public lk::graphics::IMovieSound
{
public:
    int32_t PlaySound(const char* name) override
    {
        // Movies use signed handles with -1 for failure, while 0 marks failure on the audio side.
        // A handle above INT32_MAX would turn negative in the cast, so it is reported as a failure
        // too: 7 stays 7, but 0 and 0x80000000 both give -1.
        const uint32_t handle = lk::sound::GetAudioManager()->PlaySound(name, -2, -2, -2, -2, -2);
        return handle == 0 || handle > static_cast<uint32_t>(INT32_MAX) ? -1 : static_cast<int32_t>(handle);
    }
    void SetPaused(int32_t handle, bool paused) override
    {
        // A sound that already ended has nothing to pause.
        static_cast<void>(lk::sound::GetAudioManager()->SetPaused(ToHandle(handle), paused));
    }
    void StopSound(int32_t handle) override
    {
        static_cast<void>(lk::sound::GetAudioManager()->StopSound(ToHandle(handle), 0.0f));
    }
    void SetVolume(int32_t handle, float volume) override
    {
        static_cast<void>(lk::sound::GetAudioManager()->SetVolume(ToHandle(handle), volume, 0.0f, 0.0f));
    }
    float GetVolume(int32_t handle) override { return lk::sound::GetAudioManager()->GetVolume(ToHandle(handle)); }

private:
    // Reverses the mapping done in PlaySound: -1 and other negative values become 0, the value
    // PlaySound takes for no sound. A movie whose sound did not start can therefore use the other
    // calls without a check of its own.
    static uint32_t ToHandle(int32_t handle) { return handle < 0 ? 0u : static_cast<uint32_t>(handle); }
};
// CFlash is given a plain pointer to this object, so it has static storage. Shutdown withdraws the
// pointer before it destroys the audio manager, which the overrides above use without a null
// check.
CMovieSound g_MovieSound;

} // namespace

// The widget manager's door to the shell and the renderer of the application.
class CApplication::CWidgetHost : public lk::gui::IWidgetManagerHost
{
public:
    // The application is held by reference and its shell is looked up on each call, because the
    // widget manager gets this host in the constructor, before SetSystemIntegration has supplied a
    // shell.
    explicit CWidgetHost(CApplication& app) : m_App(app) {}

    bool IsKeyHeld(uint8_t virtualKey) override { return lk::plat::IsVirtualKeyDown(virtualKey); }
    lk::misc::IntVector GetCursorPos() override
    {
        Point point;
        // The shell reports screen coordinates while the widget manager expects client
        // coordinates. Without a shell the point keeps its default value.
        if (m_App.m_SystemIntegration)
        {
            m_App.m_SystemIntegration->GetCursorPos(point);
            m_App.m_SystemIntegration->ScreenToClient(point);
        }
        return point;
    }
    void SetCursorPos(lk::misc::IntVector clientPoint) override
    {
        // Warping to where the pointer already is would only make the desktop send a move.
        if (!m_App.m_SystemIntegration || GetCursorPos() == clientPoint)
            return;
        // The comparison above needs client coordinates, so the conversion comes after it. The
        // parameter is a copy, so converting it in place does not touch the caller's point.
        m_App.m_SystemIntegration->ClientToScreen(clientPoint);
        m_App.m_SystemIntegration->SetCursorPos(clientPoint);
    }
    lk::misc::IntVector ScreenToClient(lk::misc::IntVector screenPoint) override
    {
        // Without a shell the point is returned unconverted.
        if (m_App.m_SystemIntegration)
            m_App.m_SystemIntegration->ScreenToClient(screenPoint);
        return screenPoint;
    }
    void SetMouseCapture(bool capture) override
    {
        if (!m_App.m_SystemIntegration)
            return;
        if (capture)
            m_App.m_SystemIntegration->SetCapture();
        else
            m_App.m_SystemIntegration->ReleaseCapture();
    }
    bool IsFullscreen() override { return m_App.m_Renderer->m_IsFullscreen; }
    uint32_t GetMessageTime() override
    {
        return m_App.m_SystemIntegration ? m_App.m_SystemIntegration->GetCurrentMessage().time : 0;
    }

private:
    CApplication& m_App;
};

// The game's own title wins. If it expands to nothing, the title is built from product and
// version: "Game" and "1.2" give "Game 1.2".
std::u16string MakeApplicationTitle(const std::u16string& expandedTitle, const std::u16string& product,
                                    const std::u16string& versionText)
{
    if (!expandedTitle.empty())
        return expandedTitle;
    return product + u" " + versionText;
}

CApplication* GetApplication()
{
    return g_Application;
}

// Members are built in the order the class declares them, so m_WidgetManager has to be declared
// before m_AnalogCursor, which receives a reference to it. The body then goes from wiring to log,
// services, type registration and packages; the later steps use the earlier ones, so keep the
// order.
CApplication::CApplication(const lk::String<char, 88>& profile, uint8_t flag)
    : m_Renderer(std::make_unique<lk::graphics::CRenderer>()),
      m_WidgetManager(std::make_unique<lk::gui::CWidgetManager>()),
      m_AnalogCursor(std::make_unique<lk::gui::CAnalogCursorController>(*m_WidgetManager)),
      m_FrameStatistics(std::make_unique<lk::graphics::CFrameRateCounter>()),
      m_WidgetHost(std::make_unique<CWidgetHost>(*this))
{
    m_WidgetManager->SetHost(m_WidgetHost.get());
    lk::gui::SetGuiRenderer(m_Renderer.get());
    // This callback captures the application but is stored outside it, so the destructor has to
    // reset it before the members go.
    lk::gui::SetTopWindowSource([this] { return GetTopWindow(); });
    m_WidgetManager->GetGestureRecognizers().SetSystemGestureSwitch(
        [this](int32_t kind, bool enabled) { SetSystemGesture(kind, enabled); });
    m_Renderer->SetResizeRequestHandler([this](bool fullscreen, bool trueColor) {
        // Full screen asks for the desktop's size.
        ChangeScreenMode(fullscreen, trueColor, fullscreen ? 0 : m_ModeWidth, fullscreen ? 0 : m_ModeHeight);
    });
    // Nothing to declare for DPI here: window sizes are pixels and the display scale is asked when needed.
    CGameDescription* description = GetGameDescription();
    // Opened before the services are created, so that messages from their start-up already go to
    // the chosen log.
    OpenLog(description->GetUserFolder());
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    g_Application = this;

    lk::mt::CreateThreadPool();
    lk::sound::GetAudioManager();
    lk::graphics::CFlash::SetSound(&g_MovieSound);
    lk::res::CResourceManager::CreateInstance();
    lk::fs::CGamePackManager& packs = lk::fs::CGamePackManager::GetInstance();
    lk::fs::InstallGamePackSource();
    packs.ScanPacks();
    lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
    // The manager logs why; the application still starts, without packages, so the player sees the failure.
    if (const lk::res::Result result = resources->InitForProfile(profile.c_str(), flag != 0); result != lk::res::kOk)
        LK_LOG("app", 2, "resource profile '%s' not initialised (0x%08X)", profile.c_str(), result);

    // Each library's factories and types, lowest library first.
    lk::res::RegisterResources();
    lk::graphics::RegisterGraphics();
    lk::sound::RegisterSound();
    lk::misc::anim::RegisterAnim();
    lk::gui::RegisterGui();

    // A pack that is absent is passed over silently; only one that is present but whose packages
    // cannot be added is logged.
    if (packs.HasPack(kGamePackName))
    {
        if (!packs.AddPackagesFromPack(kGamePackName))
            LK_LOG("app", 3, "the packages of '%s' could not be added", kGamePackName.c_str());
    }

    // The main package is loaded completely before the first frame.
    m_Packages = std::make_shared<lk::res::CPackagePrefetchCtx>();
    // A failed load is logged and construction goes on. The loop below then finishes the pending
    // operation of each package the context refers to.
    if (const lk::res::Result result = resources->LoadPackage(kMainPackageName, m_Packages); result != lk::res::kOk)
        LK_LOG("app", 2, "'%s' not loaded (0x%08X)", kMainPackageName.c_str(), result);
    // The context holds weak references and does not keep the packages alive, so each is locked
    // for the duration of its call. An expired one is logged and skipped.
    for (const std::weak_ptr<lk::res::CPackage>& ref : *m_Packages)
    {
        if (std::shared_ptr<lk::res::CPackage> package = ref.lock())
            package->FinishPendingOperation();
        else
            LK_LOG("res", 3,
                   "Abnormal usage of resources subsystem. One of your objects has link to the package which had "
                   "been deleted");
    }

    // Expansion goes through the strings factory, so it stays after the registration of the
    // resource types and the loading of the main package.
    std::u16string expanded =
        lk::res::CStringsFactory::GetInstance()->ExpandStringReferences(description->GetWindowTitle());
    m_Title = MakeApplicationTitle(expanded, description->GetProduct(), description->GetVersionText());
    LK_LOG("app", 1, "app created");
}

// Tries the user's folder, then the private temporary folder, and otherwise leaves the log on the
// file it already writes. The fallbacks log a message of their own, so the log says why it is not
// in the usual place.
void CApplication::OpenLog(const lk::fs::CPath& userFolder)
{
    lk::diag::CLog* log = lk::diag::GetLog();
    if (!userFolder.IsEmpty())
    {
        // A target that cannot be opened is logged by the log, which keeps writing its start-up file.
        static_cast<void>(log->Open(lk::fs::CPath::Combine(userFolder, u"log.lklog").GetNarrow()));
        return;
    }
    // Without a user data folder the log must not land in the program's folder or the one the user started
    // from: the private temporary folder takes it.
    const lk::fs::CPath temp = lk::fs::GetFileManager()->GetTempFolder();
    if (temp.IsEmpty())
    {
        LK_LOG("app", 2, "No user data folder and no private temporary folder: the log stays on its start-up file");
        return;
    }
    static_cast<void>(log->Open(lk::fs::CPath::Combine(temp, u"log.lklog").GetNarrow()));
    // Logged after Open, so that the note goes to the new file if it could be opened.
    LK_LOG("app", 2, "No user data folder: the log is written to the temporary folder '%s'", temp.GetNarrow().c_str());
}

// Shutdown returns at once if it has already run, so the destructor is correct after an early
// shutdown as well. The GUI's links to this object are then cut while the members they lead to
// still exist.
CApplication::~CApplication()
{
    Shutdown();
    lk::gui::SetGuiRenderer(nullptr);
    lk::gui::SetTopWindowSource(nullptr);
    LK_LOG("app", 1, "app destroyed");
    lk::diag::GetLog()->Flush();
    m_Updaters.clear();
    m_Packages.reset();
    m_Title.clear();
    // An application that is not the registered one leaves both the global pointer and the cursor
    // hooks alone.
    if (g_Application == this)
    {
        g_Application = nullptr;
        // The cursor manager outlives the application: it must not call back into it.
        lk::gui::CCursorManager::Instance().Attach({});
    }
}

// Returns true when the renderer has a device. Otherwise it ends the start: the services are shut
// down and the caller gets false, after which the application cannot be used for frames.
bool CApplication::EnsureScreen()
{
    if (m_Renderer->GetDevice().Get() != nullptr)
        return true;
    // The error text is copied first, before the logging and the teardown below can cause another
    // error to replace it.
    std::string reason = lk::plat::GetLastErrorText();
    if (reason.empty())
        reason = "no device for the window";
    LK_LOG("app", 3, "the screen mode can not be set: %s", reason.c_str());
    m_StartFailed = true;
    Shutdown();
    // Shown after Shutdown, so the game window and its sound are already gone while the player
    // reads the message.
    lk::diag::ShowMessage(3, "Error", "The game can not start: the screen mode can not be set (%s).", reason.c_str());
    return false;
}

// Fails without a shell, when the single-instance check refuses, or when the shell cannot
// initialise; only the last is logged as an error. The instance check comes before the shell's
// Init, so a second copy stops before that set-up begins.
bool CApplication::Init()
{
    LK_LOG("app", 1, "app init...");
    // Without the adapter's modes the first screen mode still tries the requested size; EnsureScreen judges it.
    static_cast<void>(m_Renderer->PrepareGraphics());
    // Vector fonts size their glyph cache pages from the display modes.
    lk::fonts::CVectorFont::SetRenderer(m_Renderer.get());
    if (!m_SystemIntegration || !m_SystemIntegration->CheckSingleInstance())
        return false;
    if (!m_SystemIntegration->Init())
    {
        LK_LOG("app", 3, "error in m_SystemIntegration->Init");
        return false;
    }
    LK_LOG("app", 1, "app init complete...");
    return true;
}

void CApplication::Run()
{
    if (m_SystemIntegration)
        m_SystemIntegration->Run();
}

// OnQuit runs while the services still exist, so an override can use them. This method only asks
// the loop to end; taking the services down is left to Shutdown.
void CApplication::Quit()
{
    OnQuit();
    if (m_SystemIntegration)
        m_SystemIntegration->RequestQuit();
}

// One pass of the game logic: frame limiter, updaters, widgets, analog cursor, time, audio,
// resources, then OnUpdate. The null checks on audio and resources let a pass still run after
// Shutdown.
void CApplication::Update()
{
    // A window in the background skips the whole pass, including the frame limiter. The 50 ms
    // sleep keeps the loop to about 20 passes a second instead of letting it take a full core.
    if (m_IsMinimized || !m_IsActive)
    {
        SleepMs(50);
        return;
    }
    lk::mt::GetFrameLimiter().Wait();
    // Slots may be empty, because SetUpdater fills gaps with null. An updater must not make the
    // list grow from its own Update, since a resize would invalidate this loop.
    for (const std::shared_ptr<lk::graphics::IFrameUpdater>& updater : m_Updaters)
    {
        if (updater)
            updater->Update();
    }
    m_FrameStatistics->Tick();
    m_WidgetManager->Update();
    float stickX = 0.0f;
    float stickY = 0.0f;
    if (!lk::plat::GetVideoDriverName().empty() && lk::plat::GetGameControllerStick(stickX, stickY))
        m_AnalogCursor->SetAxisValues(stickX, stickY);
    m_AnalogCursor->Update();
    // Ticked after the updaters and widgets but before audio, resources and OnUpdate. Moving it
    // would change which of them see the new time.
    lk::core::GetTimeSystem()->Tick();
    // After Shutdown the services are gone and stay gone.
    if (lk::sound::HasAudioManager())
        lk::sound::GetAudioManager()->Update();
    if (lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance())
        resources->Update();
    OnUpdate();

    if (m_SystemIntegration)
    {
        Point cursor;
        m_SystemIntegration->GetCursorPos(cursor);
        m_SystemIntegration->ScreenToClient(cursor);
        Rect client;
        m_SystemIntegration->GetClientRect(client);
        // The right and bottom edges are excluded: with a client area 800 wide starting at 0, x =
        // 799 is inside and x = 800 is not. Outside the client area the pointer's look is left
        // alone.
        if (client.x <= cursor.x && cursor.x < client.x + client.width && client.y <= cursor.y &&
            cursor.y < client.y + client.height)
            lk::gui::CCursorManager::Instance().Apply();
    }
    // Acted on at the very end of the pass, so that nothing above loses a service halfway through.
    if (m_ShutdownRequested)
    {
        Shutdown();
        // With the services gone and the frame limiter stopped, a loop left running would spin.
        if (m_SystemIntegration)
            m_SystemIntegration->RequestQuit();
    }
}

// A pending resize is applied before the frame begins, even when the window is inactive, but not
// while it is minimised.
void CApplication::Render()
{
    if (!m_IsMinimized)
        m_Renderer->ApplyPendingResize();
    // m_ForceRedraw lets a single frame through while the window is inactive; OnWindowMessage sets
    // it when the window comes back from being minimised, so that its contents are drawn again.
    if ((m_IsShutDown || m_IsMinimized || !m_IsActive) && !m_ForceRedraw)
        return;
    m_ForceRedraw = false;
    if (!m_Renderer->BeginFrame())
        return;
    // The particle workload window moves on with every frame begun, whether or not anything is recorded.
    lk::misc::anim::GetParticlesWorkloadStat()->Tick();
    OnRender(*m_Renderer);
    // The cursor goes over the widgets but under the borders, so the part of it that reaches into
    // a border is covered.
    if (!m_IsMinimized && m_IsActive)
        lk::gui::CCursorManager::Instance().Draw(*m_Renderer);
    DrawBorders();
    // A frame that could not be presented (a lost device) is recovered before the next one.
    static_cast<void>(m_Renderer->EndFrame());
}

void CApplication::OnRender(lk::graphics::CRenderer& renderer)
{
    SyncWidgetViewport();
    m_WidgetManager->RenderRoot(renderer);
}

// Called before drawing and before a message is passed to the widgets, so both use the same
// current mapping even if the window changed size in between.
void CApplication::SyncWidgetViewport()
{
    const lk::graphics::ViewportRect viewport = m_Renderer->GetAspectViewport();
    m_WidgetManager->SetViewport(static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                                 static_cast<float>(viewport.width), static_cast<float>(viewport.height),
                                 *m_Renderer->GetAspectK());
}

// Paints black bars over what lies outside the design area when the window's aspect differs from
// it. The bars are at the sides or at top and bottom, never both, and there are none when the
// viewport starts at 0, 0.
void CApplication::DrawBorders()
{
    const lk::misc::IntVector source = m_Renderer->GetSourceSize();
    const lk::misc::FloatVector k = *m_Renderer->GetAspectK();
    const lk::graphics::ViewportRect viewport = m_Renderer->GetAspectViewport();
    const lk::misc::Color black(0, 0, 0, 255);
    const float w = static_cast<float>(source.x);
    const float h = static_cast<float>(source.y);
    if (viewport.x > 0.0f)
    {
        // The quads are in design units with 0 at the viewport's left edge, so the bar's pixels
        // are divided by the scale: a viewport starting at x = 240 with k.x = 1.5 gives b = 160,
        // and the left bar runs from -160 to 0.
        const float b = viewport.x / k.x;
        const lk::misc::FloatVector left[4] = {{-b, 0.0f}, {0.0f, 0.0f}, {0.0f, h}, {-b, h}};
        const lk::misc::FloatVector right[4] = {{w, 0.0f}, {w + b, 0.0f}, {w + b, h}, {w, h}};
        m_Renderer->FillQuad(left, black);
        m_Renderer->FillQuad(right, black);
    }
    else if (viewport.y > 0.0f)
    {
        const float b = viewport.y / k.y;
        const lk::misc::FloatVector top[4] = {{0.0f, -b}, {w, -b}, {w, 0.0f}, {0.0f, 0.0f}};
        const lk::misc::FloatVector bottom[4] = {{0.0f, h}, {w, h}, {w, h + b}, {0.0f, h + b}};
        m_Renderer->FillQuad(top, black);
        m_Renderer->FillQuad(bottom, black);
    }
}

// The flag remembers what was last asked for, so repeated requests from the message handler and
// UpdateRunningState reach the audio manager and the movies only once.
void CApplication::PauseAudio(bool pause)
{
    if (pause == m_AudioPausedByApp)
        return;
    m_AudioPausedByApp = pause;
    if (lk::sound::HasAudioManager())
        lk::sound::GetAudioManager()->SetAllPaused(pause);
    lk::graphics::CFlash::PauseAll(pause);
}

// Updates the application's state first, then offers the message to the widgets, and last to the
// shell's default handling. A case that returns early withholds the message from both; those that
// set the result to 0 have answered it themselves. After Shutdown only the default handling is
// left.
void CApplication::OnWindowMessage()
{
    MessageRecord& record = m_SystemIntegration->GetCurrentMessage();
    if (m_IsShutDown)
    {
        m_SystemIntegration->DefaultMessage();
        return;
    }
    // Handlers may start other messages; keep this one's values.
    const uint32_t message = record.message;
    const uintptr_t wParam = record.wParam;
    const intptr_t lParam = record.lParam;
    switch (message)
    {
    case lk::plat::WM_MOVE:
        if (!m_Renderer->m_IsFullscreen)
            ApplyCursorClip();
        break;
    case lk::plat::WM_SIZE: {
        if (wParam == lk::plat::SIZE_MAXIMIZED)
        {
            // A maximised window is restored at once: the window keeps the size of its mode.
            PostRestore(record.window);
            return;
        }
        const bool minimized = wParam == lk::plat::SIZE_MINIMIZED;
        // WM_SIZE also comes for plain size changes, so the flag and the audio are touched only
        // when the minimised state really flips.
        if (minimized != m_IsMinimized)
        {
            m_IsMinimized = minimized;
            if (!minimized)
                m_ForceRedraw = true;
            PauseAudio(minimized);
        }
        UpdateRunningState();
        break;
    }
    case lk::plat::WM_CLOSE:
    case lk::plat::WM_QUIT:
    case lk::plat::WM_ENDSESSION:
        Quit();
        break;
    case lk::plat::WM_ACTIVATEAPP:
        m_IsActive = wParam != 0;
        UpdateRunningState();
        m_SystemIntegration->GetCurrentMessage().result = 0;
        return;
    case lk::plat::WM_SETCURSOR:
        lk::gui::CCursorManager::Instance().Apply();
        break;
    case lk::plat::WM_SYSCOMMAND:
        // The low four bits of a WM_SYSCOMMAND wParam are for the system's own use and must be
        // masked off before comparing: 0xF103 becomes 0xF100. Dropping the command stops the Alt
        // key from opening the window menu and stalling the game.
        if ((wParam & 0xFFF0) == lk::plat::SC_KEYMENU)
            return;
        break;
    case lk::plat::WM_WTSSESSION_CHANGE:
        m_IsSessionLocked = wParam == lk::plat::WTS_SESSION_LOCK;
        UpdateRunningState();
        m_SystemIntegration->GetCurrentMessage().result = 0;
        return;
    default:
        break;
    }
    // Widgets get no messages while the window is minimised or inactive. The default handling
    // follows in either case.
    if (!m_IsMinimized && m_IsActive)
    {
        SyncWidgetViewport();
        m_WidgetManager->OnWindowMessage(message, wParam, lParam);
    }
    m_SystemIntegration->DefaultMessage();
}

// Running means active, not minimised and not session-locked, all at once. Call it after changing
// any of these flags; when the combined value stays the same it does nothing, so extra calls cost
// nothing.
void CApplication::UpdateRunningState()
{
    const bool running = m_IsActive && !m_IsMinimized && !m_IsSessionLocked;
    if (running == m_IsRunning)
        return;
    m_IsRunning = running;
    if (running)
    {
        lk::core::GetTimeSystem()->PauseAll(false);
        ApplyCursorClip();
        PauseAudio(false);
    }
    else
    {
        // A background application must not hold on to the mouse: capture is released, the clip
        // lifted and the system cursor shown again. The clip rectangle stays stored, and
        // ApplyCursorClip brings it back on the way to running.
        m_WidgetManager->ReleaseMouseCapture();
        ClipCursor(nullptr);
        if (m_SystemIntegration)
            m_SystemIntegration->ShowSystemCursor(true);
        PauseAudio(true);
    }
    OnRunningChanged(running);
    // Glyph textures may have been lost while the application was in the background.
    if (running)
    {
        if (lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance())
            fonts->FlushVectorFontCaches();
    }
}

// The rectangle is in design space and is kept, because the screen rectangle derived from it has
// to be worked out again whenever the window moves, changes mode or returns to the front.
void CApplication::SetCursorClip(bool enable, const Rect& rect)
{
    m_IsCursorClipped = enable;
    m_CursorClipRect = rect;
    if (enable)
        ApplyCursorClip();
    else
        ClipCursor(nullptr);
}

void CApplication::ApplyCursorClip()
{
    if (!m_IsCursorClipped)
        return;
    const lk::misc::FloatVector k = *m_Renderer->GetAspectK();
    const lk::graphics::ViewportRect viewport = m_Renderer->GetAspectViewport();
    // A point of the design space in the window's client area.
    auto toClient = [&k, &viewport](int32_t x, int32_t y) {
        // Scale first, then offset: with k.x = 1.5 and a viewport starting at 240, design x = 100
        // becomes 390.
        return Point{static_cast<int32_t>(static_cast<float>(x) * k.x + viewport.x),
                     static_cast<int32_t>(static_cast<float>(y) * k.y + viewport.y)};
    };
    const Rect& clip = m_CursorClipRect;
    Point topLeft = toClient(clip.x, clip.y);
    Point bottomRight = toClient(clip.x + clip.width, clip.y + clip.height);
    if (m_SystemIntegration)
    {
        m_SystemIntegration->ClientToScreen(topLeft);
        m_SystemIntegration->ClientToScreen(bottomRight);
    }
    // Both corners were converted to screen coordinates separately, so the size is taken from
    // their difference.
    const Rect screen{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    ClipCursor(&screen);
}

// Picks a mode the adapter offers or a window size that fits the desktop, then switches the window
// and after it the renderer. The result says whether size, depth or full screen ended up
// different, so false covers a refusal as well as a switch to the mode already in use.
bool CApplication::ChangeScreenMode(bool fullscreen, bool colour32, int32_t width, int32_t height)
{
    m_ModeWidth = width;
    m_ModeHeight = height;
    OnBeforeScreenModeChange(fullscreen, colour32, width, height);
    lk::graphics::CRenderer& renderer = *m_Renderer;
    // The old state is noted before anything is touched, because the comparison at the end reads
    // these same renderer fields after the switch.
    const bool wasFullscreen = renderer.m_IsFullscreen;
    const bool wasColour32 = renderer.m_IsTrueColor;
    const int32_t wasWidth = renderer.m_Width;
    const int32_t wasHeight = renderer.m_Height;

    // A zero in either dimension asks for the desktop's size, and forces full screen and true
    // colour whatever the caller passed.
    if (width == 0 || height == 0)
    {
        if (m_SystemIntegration)
            m_SystemIntegration->GetDesktopSize(width, height);
        fullscreen = true;
        colour32 = true;
    }
    if (fullscreen)
    {
        if (renderer.m_DisplayModes.empty())
        {
            // Without any adapter mode there is nothing to fall back on.
            LK_LOG("app", 3, "no screen mode to change to");
            // Leaves before time is paused below, so there is no pause to undo here.
            return false;
        }
        bool sameDepth = false;
        bool otherDepth = false;
        for (const lk::graphics::ScreenMode& mode : renderer.m_DisplayModes)
        {
            // A mode also matches with its sides swapped, for turned displays: a request for 1080
            // x 1920 accepts a listed 1920 x 1080. The requested width and height are kept as they
            // are.
            const bool sizeMatches =
                (mode.width == width && mode.height == height) || (mode.width == height && mode.height == width);
            if (!sizeMatches)
                continue;
            if (mode.trueColor == colour32)
            {
                sameDepth = true;
                break;
            }
            otherDepth = true;
        }
        if (!sameDepth)
        {
            // The size matters more than the depth. If the size exists only in the other depth,
            // the depth is switched; if it does not exist at all, the last listed mode is taken
            // whole. With 1280 x 720 and 1920 x 1080 listed in that order, a request for 1600 x
            // 900 becomes 1920 x 1080.
            if (otherDepth)
            {
                colour32 = !colour32;
            }
            else
            {
                const lk::graphics::ScreenMode& last = renderer.m_DisplayModes.back();
                width = last.width;
                height = last.height;
                colour32 = last.trueColor;
            }
        }
    }

    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    time->PauseAll(true);
    if (!fullscreen)
    {
        // On the way out of full screen the device is rebuilt before the window changes, still
        // with the size as requested. The fitted size reaches the renderer through SetScreenMode
        // below.
        if (renderer.m_IsFullscreen)
        {
            renderer.ResetDevice(true);
            // A failed reset leaves no device, which the next frame's check recovers from.
            static_cast<void>(renderer.GetDevice().CreateOrReset(renderer.GetWindow(), width, height, false));
        }
        FitWindowedClientSize(width, height);
    }

    LK_LOG("app", 1, "change screen mode...");
    bool changed = false;
    // The renderer is switched only if the window accepted the mode. When either refuses, the code
    // still falls through to the lines below, so that time does not stay paused.
    if (m_SystemIntegration && m_SystemIntegration->SetWindowMode(fullscreen, colour32, width, height))
    {
        if (renderer.SetScreenMode(fullscreen, colour32, width, height))
        {
            changed = renderer.m_IsFullscreen != wasFullscreen || renderer.m_IsTrueColor != wasColour32 ||
                      renderer.m_Width != wasWidth || renderer.m_Height != wasHeight;
            LK_LOG("app", 1, "screen mode changed");
            if (changed)
                OnScreenModeChanged(fullscreen, colour32, width, height);
        }
    }

    time->PauseAll(false);
    // Cleared before UpdateRunningState, which would otherwise still count the window as
    // minimised. The clip is applied again because the viewport it is computed from may have
    // changed.
    m_IsMinimized = false;
    UpdateRunningState();
    ApplyCursorClip();
    LK_LOG("app", 1, "change screen mode complete");
    return changed;
}

// Scales the client size by the display scale, and shrinks it when the window with its frame would
// not fit the work area. Both parameters are changed in place; without a shell they stay as they
// are.
void CApplication::FitWindowedClientSize(int32_t& width, int32_t& height)
{
    if (!m_SystemIntegration)
        return;
    Rect window{0, 0, width, height};
    m_SystemIntegration->ClientToWindowSize(window);
    float sx = 1.0f;
    float sy = 1.0f;
    GetDpiScale(sx, sy);
    const int32_t scaledWidth = static_cast<int32_t>(static_cast<float>(window.width) * sx);
    const int32_t scaledHeight = static_cast<int32_t>(static_cast<float>(window.height) * sy);
    width = static_cast<int32_t>(static_cast<float>(width) * sx);
    height = static_cast<int32_t>(static_cast<float>(height) * sy);
    Rect work;
    m_SystemIntegration->GetWorkAreaSize(work);
    if (scaledWidth > work.width || scaledHeight > work.height)
    {
        // Client minus outer size is the frame's share as a negative number, so adding the work
        // area leaves the largest client that fits. At scale 1, a 1000 x 800 client in a 1016 x
        // 839 window on a 1920 x 800 work area gives 1889 x 746 after the margin.
        width = static_cast<int32_t>(static_cast<float>(width - scaledWidth + work.width) - kWorkAreaMargin * sx);
        height = static_cast<int32_t>(static_cast<float>(height - scaledHeight + work.height) - kWorkAreaMargin * sy);
        const lk::misc::IntVector source = m_Renderer->GetSourceSize();
        const float aspect = static_cast<float>(source.x) / static_cast<float>(source.y);
        // The side that is too long for the design aspect is cut, never the other one enlarged, so
        // the result still fits. Continuing the example with a 4:3 design, 1889 x 746 is too wide
        // and becomes 994 x 746.
        if (static_cast<float>(width) / static_cast<float>(height) > aspect)
            width = static_cast<int32_t>(static_cast<float>(height) * aspect);
        else
            height = static_cast<int32_t>(static_cast<float>(width) / aspect);
    }
}

// Takes the services down roughly in the reverse of the order the constructor built them. It can
// be reached from EnsureScreen, Update and the destructor; the flag makes later calls return at
// once.
void CApplication::Shutdown()
{
    if (m_IsShutDown)
        return;
    LK_LOG("app", 0, "shutdown...");
    // Widgets go first, while the renderer, the resources and the registered types they may use
    // still exist.
    m_WidgetManager->Clear();
    m_Renderer->ResetDevice(false);
    if (m_SystemIntegration)
        m_SystemIntegration->DestroyMainWindow();
    ClipCursor(nullptr);
    lk::mt::GetFrameLimiter().Stop();
    lk::plat::CloseGameController();
    // The movies lose their sound interface before the audio manager behind it is destroyed.
    lk::graphics::CFlash::SetSound(nullptr);
    lk::sound::DestroyAudioManager();
    m_IsShutDown = true;
    // The package context is dropped before the forced release, and the types are unregistered
    // only after it, so that packages do not go away later than the factories their contents came
    // from.
    m_Packages.reset();
    if (lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance())
        static_cast<void>(resources->ReleaseAllPackages(true, false)); // a forced release leaves nothing behind
    lk::fs::CGamePackManager& packs = lk::fs::CGamePackManager::GetInstance();
    if (packs.HasPack(kGamePackName))
        packs.RemovePackagesOfPack(kGamePackName);
    // Reverse order of registration.
    lk::gui::UnregisterGui();
    lk::misc::anim::UnregisterAnim();
    lk::sound::UnregisterSound();
    lk::graphics::UnregisterGraphics();
    // The vector fonts were given a plain pointer to the renderer in Init; it is withdrawn here,
    // since the renderer is destroyed with the application.
    lk::fonts::CVectorFont::SetRenderer(nullptr);
    lk::res::UnregisterResources();
    lk::res::CResourceManager::DestroyInstance();
    // Created first in the constructor and destroyed last, so the pool is there for as long as the
    // other services are.
    lk::mt::DestroyThreadPool();
    LK_LOG("app", 1, "shutdown complete...");
}

// Connects the shell and the application in both directions. Until it has been called with a
// shell, Init fails and Run does nothing.
void CApplication::SetSystemIntegration(CSystemIntegration* shell)
{
    m_SystemIntegration = shell;
    if (m_SystemIntegration)
    {
        // The hooks capture this, so the shell must not call them once the application is
        // destroyed. The title is read at call time, not copied now.
        ShellApplicationHooks hooks;
        hooks.update = [this]() { Update(); };
        hooks.render = [this]() { Render(); };
        hooks.onWindowMessage = [this]() { OnWindowMessage(); };
        hooks.getTitle = [this]() { return m_Title; };
        hooks.getRenderer = [this]() { return m_Renderer.get(); };
        m_SystemIntegration->SetApplicationHooks(std::move(hooks));
        m_SystemIntegration->SetProductName(GetGameDescription()->GetProduct());
    }
    // Attached even when the shell is null: the hooks that need it test the pointer at call time,
    // so they also work with a shell set later. The destructor detaches them.
    lk::gui::CCursorManager::ShellHooks cursorHooks;
    cursorHooks.showSystemCursor = [this](bool show) {
        if (m_SystemIntegration)
            m_SystemIntegration->ShowSystemCursor(show);
    };
    cursorHooks.isActiveAndShown = [this]() { return IsActiveAndShown(); };
    cursorHooks.setSystemCursor = [this](int32_t systemCursor, const lk::String<char16_t, 28>& name) {
        if (!m_SystemIntegration)
            return;
        lk::core::CursorDesc desc;
        desc.systemCursorId = systemCursor;
        desc.name = name;
        m_SystemIntegration->SetCursorDesc(desc, true);
    };
    cursorHooks.getClientCursorPos = [this](lk::misc::IntVector& point) {
        if (!m_SystemIntegration)
            return false;
        lk::core::Point cursor;
        m_SystemIntegration->GetCursorPos(cursor);
        m_SystemIntegration->ScreenToClient(cursor);
        point = {cursor.x, cursor.y};
        return true;
    };
    lk::gui::CCursorManager::Instance().Attach(std::move(cursorHooks));
}

void CApplication::SetFrameRate(uint32_t fps)
{
    lk::mt::GetFrameLimiter().SetFps(fps);
}

CTimeSystem* CApplication::GetTimeSystem()
{
    return lk::core::GetTimeSystem();
}

void CApplication::SetMainWindow(const lk::gui::WindowPtr& window)
{
    // Handed over as the pending root, whereas GetMainWindow and GetTopWindow read the current
    // root.
    m_WidgetManager->SetPendingRoot(window);
}

lk::gui::WindowPtr CApplication::GetMainWindow() const
{
    return m_WidgetManager->GetRoot();
}

// Follows the chain of modal windows down from the root: if A has modal B and B has modal C, the
// result is C. Without a root it is null. The chain must not contain a cycle, or the loop would
// not end.
lk::gui::WindowPtr CApplication::GetTopWindow() const
{
    lk::gui::WindowPtr window = m_WidgetManager->GetRoot();
    while (window)
    {
        lk::gui::WindowPtr modal = window->GetModalWindow();
        if (!modal)
            break;
        window = modal;
    }
    return window;
}

void CApplication::SetSystemGesture(int32_t kind, bool enabled)
{
    if (m_SystemIntegration)
        m_SystemIntegration->SetSystemGesture(kind, enabled);
}

bool CApplication::GetSystemGesture(int32_t kind)
{
    // Without a shell a gesture counts as enabled.
    return m_SystemIntegration ? m_SystemIntegration->GetSystemGesture(kind) : true;
}

void CApplication::GetSize(int32_t& width, int32_t& height) const
{
    width = m_ModeWidth;
    height = m_ModeHeight;
}

// The index is a fixed slot, and the list grows to reach it: index 3 in an empty list makes four
// slots, the first three null. Passing null empties a slot without moving the others.
void CApplication::SetUpdater(size_t index, std::shared_ptr<lk::graphics::IFrameUpdater> updater)
{
    if (m_Updaters.size() < index + 1)
        m_Updaters.resize(index + 1);
    m_Updaters[index] = std::move(updater);
}

std::shared_ptr<lk::graphics::IFrameUpdater> CApplication::GetUpdater(size_t index) const
{
    return index < m_Updaters.size() ? m_Updaters[index] : nullptr;
}

// A null rectangle lifts the clip.
void CApplication::ClipCursor(const Rect* screenRect)
{
    if (m_SystemIntegration)
        m_SystemIntegration->ClipCursor(screenRect);
}

void CApplication::PostRestore(lk::plat::WindowHandle /*window*/)
{
    // Posted instead of carried out on the spot, so that the handling of the current WM_SIZE
    // finishes before the restore brings the next one.
    if (m_SystemIntegration)
        m_SystemIntegration->PostWindowMessage(lk::plat::WM_SYSCOMMAND, lk::plat::SC_RESTORE, 0);
}

void CApplication::GetDpiScale(float& scaleX, float& scaleY)
{
    lk::plat::WindowHandle window = m_Renderer->GetWindow();
    lk::plat::GetDisplayScale(window ? window->GetDisplayIndex() : 0, scaleX, scaleY);
    // If either factor is not positive, both fall back to 1, so callers get usable factors and the
    // two axes are not scaled from different sources.
    if (scaleX <= 0.0f || scaleY <= 0.0f)
    {
        scaleX = 1.0f;
        scaleY = 1.0f;
    }
}

void CApplication::SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
} // namespace lk::core
