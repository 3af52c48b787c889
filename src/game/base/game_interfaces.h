#pragma once
// How the lower rooms of the game reach the game application and the game window, which sit above them: each
// registers itself here while it exists, and the game registers how a game window is made at start-up.
#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "gui/window.h"

namespace game
{
class CActiveObject;

// The design size of the game's layouts.
inline constexpr lk::misc::IntVector kDesignSize{1366, 768};

class IGameApplication
{
public:
    virtual ~IGameApplication() = default;
    // The next or the previous display mode; false when there is none to change to.
    virtual bool StepDisplayMode(bool next) = 0;
    virtual void ToggleKeepAspect() = 0;
    virtual void SetDisplayFullscreen(bool fullscreen) = 0;
    // Reads the property files afresh.
    virtual void ReloadProperties() = 0;
    // The platform's text-input keyboard over a rectangle of the screen, and its hiding.
    virtual void ShowTextKeyboard(const lk::misc::FloatVector& position, const lk::misc::FloatVector& size) = 0;
    virtual void HideTextKeyboard() = 0;
};

class IGameWindow
{
public:
    virtual ~IGameWindow() = default;
    // The busy cursor while busy, else the cursor for what lies under the pointer.
    virtual void UpdateCursor() = 0;
    // Saves and leaves for the main menu.
    virtual void GoToMainMenu() = 0;
    // While a blocking script action runs or the scene view's input is locked.
    virtual bool IsBusy() const = 0;
    // The HUD's holder of the object on the cursor; null without one.
    virtual CActiveObject* GetActiveObject() const = 0;
    // The volume fader's sound, music and voice volumes (0 to 100) at once, without a ramp.
    virtual void SetFaderVolumes(float /*sound*/, float /*music*/, float /*voice*/) {}
    // The root of the window's widget tree and its scene view host ("quest_view"); null without them.
    virtual lk::gui::CBaseWidget* GetRootWidget() { return nullptr; }
    virtual lk::gui::CWidget* GetQuestViewWidget() const { return nullptr; }
};

// Null when there is none.
IGameApplication* GetGameApplicationInterface();
void SetGameApplicationInterface(IGameApplication* app);
IGameWindow* GetGameWindowInterface();
void SetGameWindowInterface(IGameWindow* window);

using GameWindowMaker = lk::gui::CBaseWindow* (*)();
void SetGameWindowMaker(GameWindowMaker maker);
// A new game window, not shown yet; null (logged) before the game registered its maker.
lk::gui::WindowPtr MakeGameWindow();
} // namespace game
