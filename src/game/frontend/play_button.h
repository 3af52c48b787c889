#pragma once
// The main menu's ways into the game. "play_button" goes on with the current profile's game, or first asks for a
// difficulty when the profile has not started one; while that window is open the button does nothing.
// "newgame_button" stands only for a started game: after a yes it replaces the current profile by a fresh one and
// plays.
#include "game/widgets/layout.h"
#include "gui/widgets/clip_button_widget.h"
#include "gui/window.h"

namespace game
{
class CPlayButton : public CLayout<lk::gui::CClipButtonWidget>
{
public:
    CPlayButton();
    CPlayButton(const CPlayButton& source);
    ~CPlayButton() override;

    // The first load refreshes the button.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    lk::gui::WidgetPtr Clone() const override { return new CPlayButton(*this); }

    virtual void OnPlay();
    virtual void Refresh() {}

    // The window to show before the game (the difficulty window of a profile that has none), or none once the
    // game has been started.
    static lk::gui::WindowPtr CreateStartWindow();

protected:
    void ArmPlay();

private:
    void OnStartWindowClosed();

    bool m_Refreshed = false;
};

class CNewGameButton : public CPlayButton
{
public:
    CNewGameButton() = default;
    CNewGameButton(const CNewGameButton& source) : CPlayButton(source) {}
    ~CNewGameButton() override;

    lk::gui::WidgetPtr Clone() const override { return new CNewGameButton(*this); }
    void OnPlay() override;
    void Refresh() override;

private:
    // Visible for a profile with a started game, at once.
    void ShowFor(const class CProfile* profile);
    void StartNewGame();
};

// A new profile named with string 195 ("Player" without it), made the current one; the settings file is
// written.
void SelectNewDefaultProfile();

void RegisterPlayButtonType();
void RegisterNewgameButtonType();
} // namespace game
