#pragma once
// The main menu (template "main_menu_window", applied at each show): it greets the current profile in its
// "welcome_label", tells once that a corrupted profile was moved aside, and asks before quitting ("quit_button" or
// Escape); its "play_button" and "newgame_button" lead into the game. The in-game menu (template "ingame_menu":
// "continue_button" closes it, "main_menu_button" leads to the main menu) and the credits window (template
// "credits_window").
#include "game/widgets/base_game_window.h"
#include "gui/widgets/label_widget.h"

namespace game
{
class CMainMenuWindow : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "main_menu_window";

    CMainMenuWindow();
    ~CMainMenuWindow() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;
    void OnShow() override;
    // Escape, a close button or Quit: the quit question (string 19); yes quits the application.
    int32_t Close() override;

    // The current profile's name in the welcome label; without a profile the text stays.
    void RefreshWelcome();
    lk::gui::CLabelWidget* GetWelcomeLabel() const { return m_WelcomeLabel; }

private:
    // A child of the window.
    lk::gui::CLabelWidget* m_WelcomeLabel = nullptr;
};

// The pause menu of a running game: every sound pauses while it shows; "go_to_main_menu" leaves the game for the
// main menu, closing it goes on with the game. It grows from the top left corner and shrinks back into it.
class CIngameMenu : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "ingame_menu";

    CIngameMenu();
    ~CIngameMenu() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    void OnShow() override;
    bool OnHide() override;
    GUIEffectPtr CreateDefaultShowEffect() override;
    GUIEffectPtr CreateDefaultCloseEffect() override;
};

// A new in-game menu shown modally on the owner; nothing without an owner.
void ShowIngameMenu(lk::gui::CBaseWindow* owner);

// The credits window, not yet shown: a click or a key closes it, as its text says.
CBaseGameWindow* MakeCreditsWindow();
} // namespace game
