#include "game/app/game_application.h"

#include <locale>
#include <map>

#include "app/standalone_application_windows.h"
#include "core/diag/log.h"
#include "core/fs/file_access.h"
#include "core/misc/text.h"
#include "core/mt/thread_pool.h"
#include "core/system/game_description.h"
#include "core/system/system_info.h"
#include "core/time/time_system.h"
#include "game/app/game_sounds.h"
#include "game/app/game_window.h"
#include "game/app/registration.h"
#include "game/base/background_task_thread.h"
#include "game/base/game_functions.h"
#include "game/frontend/intro_window.h"
#include "game/frontend/play_button.h"
#include "game/profile/profile_manager.h"
#include "graphics/renderer.h"
#include "gui/cursor_manager.h"
#include "gui/gestures.h"
#include "gui/gui_factory.h"
#include "gui/widget_manager.h"
#include "gui/widgets/edit_widget.h"
#include "qe/level_registry.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"

namespace game
{
namespace
{
CGameApplication* g_GameApplication = nullptr;

constexpr const char* kFallbackLanguage = "en";

// The value of a key of the description's "settings" group; empty when absent.
std::string GetSetting(const char* key)
{
    const lk::core::CSettingsGroup* settings =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("settings"), false);
    return settings ? settings->GetValue(lk::core::SettingsName(key)) : std::string();
}

const std::map<std::string, lk::String<char, 88>>& GetLanguageTable()
{
    static const std::map<std::string, lk::String<char, 88>> table{{"en", "cp"}, {"ru", "ru"}};
    return table;
}

// The system's gestures are of the kinds 1 to 7.
constexpr int32_t kSystemGestureKinds = 7;
} // namespace

bool IsNameCharacter(char16_t c)
{
    return c == u'-' || std::isdigit(static_cast<wchar_t>(c), lk::core::GetUserLocale()) || ToLower(c) != ToUpper(c);
}

lk::String<char, 88> GetProfileForLanguage(const std::string& language)
{
    const auto& table = GetLanguageTable();
    const auto found = table.find(language);
    if (found != table.end())
        return found->second;
    LK_LOG("game", 2, "language '%s' has no resource profile; the game runs on that of '%s'", language.c_str(),
           kFallbackLanguage);
    return table.at(kFallbackLanguage);
}

CGameApplication* GetGameApplication()
{
    return g_GameApplication;
}

lk::core::CTimeLine* GetGameTimer()
{
    return lk::core::GetTimeSystem()->FindTimeLine(lk::core::TimeLineName("game"));
}

CGameApplication::CGameApplication()
    : CApplication(GetProfileForLanguage(GetSetting("language")), GetSetting("live") == "true" ? 1 : 0),
      m_Tasks(std::make_unique<CBackgroundTaskThread>())
{
    m_DisplayModes.SetTarget(&m_ScreenTarget);
    g_GameApplication = this;
    SetGameApplicationInterface(this);
}

CGameApplication::~CGameApplication()
{
    // The shell goes with this object: the engine's shutdown still needs it.
    Shutdown();
    if (g_GameApplication == this)
        g_GameApplication = nullptr;
    if (GetGameApplicationInterface() == this)
        SetGameApplicationInterface(nullptr);
}

std::unique_ptr<lk::core::CSystemIntegration> CGameApplication::CreateSystemIntegration()
{
    return std::make_unique<lk::core::CStandaloneApplicationWindows>(false);
}

bool CGameApplication::Init()
{
    LK_LOG("game", 1, "start: edit filter");
    lk::gui::CEditWidget::SetGlobalFilter(IsNameCharacter);

    LK_LOG("game", 1, "start: shell");
    m_Shell = CreateSystemIntegration();
    SetSystemIntegration(m_Shell.get());

    LK_LOG("game", 1, "start: drag gesture");
    m_WidgetManager->GetGestureRecognizers().Add(std::make_shared<lk::gui::gestures::CDragGestureRecognizer>(10));

    LK_LOG("game", 1, "start: frame rate");
    SetFrameRate(60);

    LK_LOG("game", 1, "start: engine");
    if (!CApplication::Init())
    {
        LK_LOG("game", 2, "start: the engine did not start");
        return false;
    }
    RegisterGame();

    LK_LOG("game", 1, "start: profiles");
    CProfileManager& profiles = CProfileManager::GetInstance();
    profiles.Load();
    const bool fullscreen = profiles.IsFullscreen();

    int32_t desktopWidth = 0;
    int32_t desktopHeight = 0;
    if (!m_SystemIntegration->GetDesktopSize(desktopWidth, desktopHeight) || desktopHeight <= 0)
    {
        LK_LOG("game", 2, "start: no desktop size; the design size is used");
        desktopWidth = kDesignSize.x;
        desktopHeight = kDesignSize.y;
    }
    const float aspect = static_cast<float>(desktopWidth) / static_cast<float>(desktopHeight);
    const lk::misc::IntVector start{static_cast<int32_t>(static_cast<float>(kDesignSize.y) * aspect), kDesignSize.y};
    if (!m_DisplayModes.Init(fullscreen, true, start) && fullscreen)
    {
        // A machine without full-screen modes (a headless display) still shows the game, in a window; the
        // settings keep that choice.
        LK_LOG("game", 2, "start: no full-screen mode here; the game starts in a window");
        m_DisplayModes.SetFullscreen(false);
        profiles.SetFullscreen(false);
    }
    const lk::misc::IntVector render = m_DisplayModes.GetRenderSize();
    LK_LOG("game", 1, "start: display mode %i, %ix%i drawn at %ix%i, on a %ix%i desktop",
           m_DisplayModes.GetCurrentIndex(), start.x, start.y, render.x, render.y, desktopWidth, desktopHeight);
    // Without a device nothing can be shown: the start ends here.
    if (!EnsureScreen())
        return false;

    LK_LOG("game", 1, "start: workers");
    if (lk::mt::CThreadPool* pool = lk::mt::GetThreadPool())
    {
        if (!pool->Start())
            LK_LOG("game", 2, "start: the workers did not start; work runs on the main thread");
    }

    LK_LOG("game", 1, "start: properties");
    LoadProperties();

    LK_LOG("game", 1, "start: levels");
    qe::CLevelRegistry::Create();
    qe::CLevelRegistry::GetInstance()->ScanLevels(false);

    LK_LOG("game", 1, "start: cursors");
    // The game's cursors are pictures: the engine draws them, as the system's own cursors cannot show them.
    lk::gui::CCursorManager::Instance().SetSoftwareCursor(true);
    lk::gui::CCursorManager::Instance().Reload();
    LK_LOG("game", 1, "start: default profile");
    if (profiles.GetProfileCount() == 0)
        CreateDefaultProfile();
    LK_LOG("game", 1, "start: font");
    m_DisplayModes.SetFont("font_hog_35");
    LK_LOG("game", 1, "start: game sounds");
    // Made once the property files are read, so that its table is whole before any game screen exists.
    static_cast<void>(CGameSounds::GetInstance());

    LK_LOG("game", 1, "start: intro window");
    const lk::gui::WindowPtr intro(new CIntroWindow());
    SetMainWindow(intro);
    return true;
}

void CGameApplication::Shutdown()
{
    if (IsShutDown())
        return;
    // What the worker still holds is written while the folders and the services are there.
    m_Tasks.reset();
    // The profiles belong to this run; a next application (a test's restart) reads them afresh.
    CProfileManager::DestroyInstance();
    if (lk::gui::WindowPtr window = GetMainWindow())
    {
        window->AddFlags(lk::gui::CBaseWidget::kClosed);
        m_WidgetManager->Update();
    }
    qe::CLevelRegistry::Destroy();
    m_Packages.reset();
    lk::gui::CCursorManager::Instance().SetSoftwareCursor(false);
    lk::gui::CCursorManager::Instance().Reload();
    CApplication::Shutdown();
}

void CGameApplication::CreateDefaultProfile()
{
    SelectNewDefaultProfile();
}

void CGameApplication::OnQuit()
{
    // A deferred save queued by the last click could be dropped at exit: the game in play is saved now.
    if (CGameWindow* window = CGameWindow::GetInstance())
        window->SaveOnQuit();
    CProfileManager::GetInstance().SaveAll(false);
}

bool CGameApplication::ChangeScreenMode(bool fullscreen, bool flag, int32_t width, int32_t height)
{
    if (!fullscreen)
    {
        const lk::misc::IntVector size = m_DisplayModes.GetCurrentSize();
        width = size.x;
        height = size.y;
    }
    return CApplication::ChangeScreenMode(fullscreen, flag, width, height);
}

void CGameApplication::OnScreenModeChanged(bool fullscreen, bool /*flag*/, int32_t /*width*/, int32_t /*height*/)
{
    m_DisplayModes.SetFullscreen(fullscreen);
    CProfileManager::GetInstance().SetFullscreen(fullscreen);
}

void CGameApplication::OnRunningChanged(bool running)
{
    // The engine resumes the time system itself before it says the game runs again.
    if (!running)
        lk::core::GetTimeSystem()->PauseAll(true);
}

void CGameApplication::OnUpdate()
{
    CApplication::OnUpdate();
    if (m_Tasks)
        m_Tasks->PollCompletion();
}

void CGameApplication::LoadProperties()
{
    lk::core::CGameDescription* description = lk::core::GetGameDescription();
    for (const char* file : kPropertyFiles)
    {
        const lk::fs::CPath path(lk::AnsiToWide(file));
        // A game need not have every file: a missing one is no error.
        if (!lk::fs::GetFileAccess()->Exists(path))
        {
            LK_LOG("game", 1, "property file '%s' skipped: there is none", file);
            continue;
        }
        // A malformed file would leave the groups read before its fault in the tree: it is tried on its own first.
        lk::core::CSettings trial;
        if (!trial.LoadXml(path.m_Text) || !description->LoadAdditionalXml(path))
            LK_LOG("game", 2, "property file '%s' skipped: it can not be read", file);
    }
    lk::res::CResourceManager* resources = lk::res::CResourceManager::GetInstance();
    if (resources == nullptr || !resources->IsLiveMode())
        return;
    // Live data may have changed on disk: the template groups are read again.
    for (const char* group : {"minigames", "map_layout", "gui"})
        static_cast<void>(lk::res::CResourceManager::ReleaseResource(lk::String<char, 88>(group),
                                                                     lk::res::CGuiFactory::GetInstance()));
    for (const char* group : {"gui", "map_layout", "minigames"})
        static_cast<void>(resources->LoadAsset(lk::String<char, 88>(group)));
}

void CGameApplication::ClearProperties()
{
    lk::core::GetGameDescription()->GetSettings().Clear();
}

void CGameApplication::SetSystemGestures(bool enabled)
{
    for (int32_t kind = 1; kind <= kSystemGestureKinds; ++kind)
        SetSystemGesture(kind, enabled);
}

bool CGameApplication::StepDisplayMode(bool next)
{
    return next ? m_DisplayModes.Next() : m_DisplayModes.Previous();
}

void CGameApplication::ToggleKeepAspect()
{
    m_DisplayModes.SetKeepAspect(!m_DisplayModes.IsKeepAspect());
}

void CGameApplication::SetDisplayFullscreen(bool fullscreen)
{
    m_DisplayModes.SetFullscreen(fullscreen);
}

void CGameApplication::ShowTextKeyboard(const lk::misc::FloatVector& /*position*/,
                                        const lk::misc::FloatVector& /*size*/)
{
}

void CGameApplication::HideTextKeyboard() {}

void CGameApplication::ReloadProperties()
{
    ClearProperties();
    LoadProperties();
}

void CGameApplication::CScreenTarget::SetKeepAspect(bool keep)
{
    m_App.m_Renderer->SetKeepAspect(keep);
}

void CGameApplication::CScreenTarget::SetSourceSize(int32_t width, int32_t height)
{
    m_App.m_Renderer->SetSourceSize(width, height);
}

bool CGameApplication::CScreenTarget::ChangeScreenMode(bool fullscreen, bool flag, int32_t width, int32_t height)
{
    // Through the engine's application, as every screen-mode change goes.
    lk::core::CApplication* app = lk::core::GetApplication();
    return app != nullptr && app->ChangeScreenMode(fullscreen, flag, width, height);
}
} // namespace game
