#pragma once
// How the lower rooms of the game reach the game application and the game window, which sit above them: each
// registers itself here while it exists, and the game registers how a game window is made at start-up.
#include <cstdint>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "gui/window.h"

namespace gamestate
{
class ISavable;
}

namespace game
{
class CActiveObject;
class CHud;
class CQuestView;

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
    // The root of the window's widget tree; null without one.
    virtual lk::gui::CBaseWidget* GetRootWidget() { return nullptr; }
    // The level is over: the next one starts, or after the last the game ends; nothing where no level list runs.
    virtual void CompleteLevel() {}
    // Null where the window has none.
    virtual CQuestView* GetQuestView() const { return nullptr; }
    virtual CHud* GetHud() const { return nullptr; }
    // The saved-state node under which the live minigames keep their values (".mg").
    virtual gamestate::ISavable* GetMinigameStates() { return nullptr; }
    // Set once a script activated the map, for the window's life (not saved): a map button made later may show.
    virtual void SetMapActivated(bool /*activated*/) {}
    virtual bool IsMapActivated() const { return false; }
};

// The context value the game hands the level's scripts is its game window, as this interface.
inline IGameWindow* GameWindowFromContext(void* context)
{
    return static_cast<IGameWindow*>(context);
}
inline void* ContextOfGameWindow(IGameWindow* window)
{
    return window;
}

// Null when there is none.
IGameApplication* GetGameApplicationInterface();
void SetGameApplicationInterface(IGameApplication* app);
IGameWindow* GetGameWindowInterface();
void SetGameWindowInterface(IGameWindow* window);

// The game's interface sounds by id ("GameSounds"), played by the game application's table once it registered it;
// 0 when nothing played.
using GameSoundPlayer = uint32_t (*)(const lk::String<char, 88>& id);
void SetGameSoundPlayer(GameSoundPlayer player);
uint32_t PlayGameSound(const lk::String<char, 88>& id);

using GameWindowMaker = lk::gui::CBaseWindow* (*)();
void SetGameWindowMaker(GameWindowMaker maker);
// A new game window, not shown yet; null (logged) before the game registered its maker.
lk::gui::WindowPtr MakeGameWindow();
} // namespace game
