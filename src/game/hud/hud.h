#pragma once
// The HUD as far as the game framework uses it: the widget "hud" of the game window's template, saving its parts
// into the HUD state and restoring them. This form has no inventories and no child widgets: its hint button,
// hidden-object inventories, notepad and task list keep the values they are given, so a game saved and restored
// comes back as it was, and a saved record it cannot take (an inventory it does not have) is refused.
#include <cstdint>
#include <vector>

#include "core/misc/fixed_string.h"
#include "game/widgets/layout.h"

namespace qe
{
class CLevel;
}

namespace game
{
class CActiveObject;
class CHintButtonState;
class CHudState;

class CHintButton
{
public:
    using Id = lk::String<char, 88>;

    // Applies the skin; with store it is also the skin saved with the game (a passing skin is not).
    void SetSkin(const Id& skin, bool store);
    const Id& GetSkin() const { return m_Skin; }

    void SaveState(CHintButtonState& state) const;
    bool RestoreState(const CHintButtonState& state);

private:
    Id m_Skin;
    Id m_StoredSkin;
    int32_t m_State = 0;
    float m_Time = 0.0f;
};

class CHud : public CLayoutWidget
{
public:
    using Id = lk::String<char, 88>;

    CHud() = default;
    lk::gui::WidgetPtr Clone() const override;
    // The layout's load, with "slide_panel" elements as bare slide widgets; the widgets a list box of the template
    // holds become its items; then the named children are bound.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // The holder of the object on the cursor (the child "active_object"); null without one.
    CActiveObject* GetActiveObject() const { return m_ActiveObject; }

    // Modes: 1 is passing (it is saved as the mode under it).
    static constexpr int32_t kPassingMode = 1;

    // Writes the task list, one inventory record per inventory (none), the hidden-object inventories, the hint
    // button, the notepad, the mode and the stack of earlier modes.
    void SaveState(CHudState& state) const;
    // False as soon as a part refuses its record; the mode and its stack are set only on success.
    [[nodiscard]] bool RestoreState(const CHudState& state, qe::CLevel* level);

    CHintButton& GetHintButton() { return m_HintButton; }
    // The number of inventories the HUD has.
    size_t GetInventoryCount() const { return 0; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    const std::vector<int32_t>& GetPreviousModes() const { return m_PreviousModes; }
    void PushMode(int32_t mode) { m_PreviousModes.push_back(mode); }

private:
    CActiveObject* m_ActiveObject = nullptr;
    CHintButton m_HintButton;
    Id m_ActionHogScene;
    Id m_TextHogScene;
    int32_t m_TextHogObjects = 0;
    int32_t m_NotepadPage = 0;
    int32_t m_NotepadState = 0;
    std::vector<Id> m_Notes;
    std::vector<int32_t> m_Tasks;
    int32_t m_Mode = 0;
    std::vector<int32_t> m_PreviousModes;
};

// Puts "hud" into the widget creators.
void RegisterHudWidgetType();
} // namespace game
