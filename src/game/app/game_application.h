#pragma once
// The game's application object: the engine application with the game's display modes, start-up sequence,
// property files and answers to the engine's hooks (quitting, focus, screen-mode changes). One exists per
// process; the entry constructs it, calls Init, runs the loop when Init succeeded and calls Shutdown always.
#include <memory>
#include <string>

#include "app/application.h"
#include "core/misc/fixed_string.h"
#include "game/app/display_modes.h"
#include "game/base/game_interfaces.h"

namespace lk::core
{
class CTimeLine;
}

namespace game
{
class CBackgroundTaskThread;

// The resource profile of a language of the description: "en" -> "cp", "ru" -> "ru"; any other language, or
// none, runs on "cp".
lk::String<char, 88> GetProfileForLanguage(const std::string& language);
// The edit widgets' default filter, for players' names: the hyphen, digits and letters of any cased alphabet (those
// whose lower and upper case differ in the user's locale, which is C.UTF-8 when the user's is plain C).
bool IsNameCharacter(char16_t c);

class CGameApplication : public lk::core::CApplication, public IGameApplication
{
public:
    // The design size of the game's layouts.
    static constexpr lk::misc::IntVector kDesignSize = game::kDesignSize;
    // The property files, in load order.
    static constexpr const char* kPropertyFiles[] = {"properties/constants.xml",    "properties/game_sounds.xml",
                                                     "properties/map_settings.xml", "properties/strategy_guide.xml",
                                                     "properties/achievements.xml", "properties/minigame_settings.xml",
                                                     "properties/effects.xml"};

    // Reads "live" and "language" of the description's "settings" group; starts the background task thread.
    CGameApplication();
    ~CGameApplication() override;

    // False only when the engine's start fails (a second instance, for example) or nothing can be shown.
    [[nodiscard]] bool Init() override;
    void Shutdown() override;
    void OnQuit() override;
    // A windowed mode takes the size of the current display mode.
    [[nodiscard]] bool ChangeScreenMode(bool fullscreen, bool flag, int32_t width, int32_t height) override;
    void OnScreenModeChanged(bool fullscreen, bool flag, int32_t width, int32_t height) override;
    void OnRunningChanged(bool running) override;
    // Reports the background tasks finished since the last frame.
    void OnUpdate() override;

    // Each file's groups join the description's settings tree; a file that cannot be read is skipped.
    void LoadProperties();
    // Empties the description's settings tree, so that LoadProperties starts afresh.
    void ClearProperties();
    CDisplayModes& GetDisplayModes() { return m_DisplayModes; }
    void SetSystemGestures(bool enabled);

    bool StepDisplayMode(bool next) override;
    void ToggleKeepAspect() override;
    void SetDisplayFullscreen(bool fullscreen) override;
    void ReloadProperties() override;
    // The desktop has no text-input keyboard: both do nothing.
    void ShowTextKeyboard(const lk::misc::FloatVector& position, const lk::misc::FloatVector& size) override;
    void HideTextKeyboard() override;

protected:
    // The platform shell the game runs in; tests put in their own.
    virtual std::unique_ptr<lk::core::CSystemIntegration> CreateSystemIntegration();

private:
    // The first player, named by the strings, selected and kept in "settings.xml".
    void CreateDefaultProfile();

    // The display modes reach the renderer and the screen mode through it.
    class CScreenTarget : public IScreenModeTarget
    {
    public:
        explicit CScreenTarget(CGameApplication& app) : m_App(app) {}
        void SetKeepAspect(bool keep) override;
        void SetSourceSize(int32_t width, int32_t height) override;
        bool ChangeScreenMode(bool fullscreen, bool flag, int32_t width, int32_t height) override;

    private:
        CGameApplication& m_App;
    };

    CDisplayModes m_DisplayModes{kDesignSize};
    CScreenTarget m_ScreenTarget{*this};
    std::unique_ptr<lk::core::CSystemIntegration> m_Shell;
    // Saves and profiles are written on it; Shutdown runs what it still holds and joins it.
    std::unique_ptr<CBackgroundTaskThread> m_Tasks;
};

// The one game application; null before it is made and after it is gone.
CGameApplication* GetGameApplication();
// The time line "game" of the engine's time system; null when there is none.
lk::core::CTimeLine* GetGameTimer();
} // namespace game
