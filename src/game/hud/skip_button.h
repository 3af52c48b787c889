#pragma once
// The two widgets the HUD shows over a puzzle. The minigame description ("minigame_description_widget") is a slide
// panel with the puzzle's instruction in its label "minigame_description_text". The skip button ("skip_button")
// recharges over a time set by the difficulty (1 s with the description's "debug"), plays its short ready
// animation announcing ("skip", "ready"), and then takes a click on its "click_area": "on_skip_button_pressed" goes
// up the tree and ("skip", "apply") is announced. Its three state clips are "skip_normal" (recharged),
// "skip_normal_refreshing" (recharging) and "skip_normal_finish" (ready); the recharge stands still while the
// in-game menu is up.
#include <cstdint>
#include <map>
#include <string>

#include "game/widgets/layout.h"
#include "game/widgets/slide_widget.h"

namespace game
{
class CTimedClipWidget;

class CMinigameDescriptionWidget : public CSlideWidget
{
public:
    lk::gui::WidgetPtr Clone() const override { return new CMinigameDescriptionWidget(*this); }
    // The label takes the text (auto-scaled "minor") and the panel is in at once, label or not.
    void ShowText(const std::u16string& text);
};

class CSkipButton : public CLayoutWidget
{
public:
    enum State : int32_t
    {
        kRecharged = 0,
        kRecharging = 1,
        kReady = 2,
    };

    CSkipButton();
    ~CSkipButton() override;
    lk::gui::WidgetPtr Clone() const override { return new CSkipButton(*this); }
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    // Binds the click area and the three state clips; without all three clips the button is inert (logged).
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // Recharging from the start.
    void Reset();
    // Shows the state's clip from its start; the click area is off while recharging. The ready state announces
    // itself when asked.
    void SetState(int32_t state, bool announce);
    // The recharge time of the difficulty level; a recharge under way keeps the share it has done.
    void SetRechargeDifficulty(const int& level);
    void SetPaused(bool paused);

    int32_t GetState() const { return m_State; }
    const std::map<int32_t, CTimedClipWidget*>& GetStateClips() const { return m_StateClips; }
    lk::gui::CWidget* GetClickArea() const { return m_ClickArea; }
    // The recharge time of the level, in ms.

protected:
    // The layout part only: a copy binds nothing until it is loaded.
    CSkipButton(const CSkipButton& source) : CLayoutWidget(source) {}

private:
    std::map<int32_t, CTimedClipWidget*> m_StateClips;
    int32_t m_State = kRecharged;
    lk::gui::CWidget* m_ClickArea = nullptr;
};

lk::gui::WidgetPtr CreateMinigameDescriptionWidget();
lk::gui::WidgetPtr CreateSkipButton();
// Register the types "minigame_description_widget" and "skip_button".
void RegisterMinigameDescriptionWidgetType();
void RegisterSkipButtonType();
} // namespace game
