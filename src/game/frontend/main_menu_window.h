#pragma once
// The front end's stand-ins around play: the main menu (template "main_menu_window": "play_button" starts or goes
// on with the game, "quit_button" asks whether to quit), the in-game menu (template "ingame_menu": "continue_button"
// closes it, "main_menu_button" leads to the main menu) and the credits window (template "credits_window").
#include "game/widgets/base_game_window.h"

namespace game
{
class CMainMenuWindow : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "main_menu_window";

    CMainMenuWindow();
    ~CMainMenuWindow() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    // Escape, a close button or Quit: the quit question (string 19); yes quits the application.
    int32_t Close() override;

    // Stops the sounds with a 500 ms fade and makes a new game window the application's next main window. A
    // player without a difficulty takes the first one (the difficulty choice is not there yet).
    static void Play();
};

class CIngameMenu : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "ingame_menu";

    CIngameMenu();
    ~CIngameMenu() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;

    // Makes the menu and shows it as the window's modal window; nothing without a window.
    static void ShowOver(lk::gui::CBaseWindow* window);
};

// The credits window, not yet shown: a click or a key closes it, as its text says.
CBaseGameWindow* MakeCreditsWindow();
} // namespace game
