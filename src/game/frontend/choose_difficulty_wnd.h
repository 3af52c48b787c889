#pragma once
// The difficulty window (template "difficulty_window"): three check boxes that behave as radio buttons,
// "easy_checkbox", "normal_checkbox" and "hard_checkbox", open on the current profile's difficulty; "ok" stores the
// choice (1 easy, 2 normal, 3 hard), saves the profile on the background task thread and closes. Closing otherwise
// stores nothing.
#include <array>
#include <cstdint>

#include "game/widgets/base_game_window.h"
#include "gui/widgets/checkbox_widget.h"

namespace game
{
class CChooseDifficultyWnd : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "difficulty_window";

    CChooseDifficultyWnd();
    ~CChooseDifficultyWnd() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    void OnShow() override;

    int32_t GetSelected() const { return m_Selected; }
    lk::gui::CCheckboxWidget* GetCheckbox(int32_t index) const { return m_Checkboxes[static_cast<size_t>(index)]; }

private:
    // Only the box of m_Selected checked, without change events; a missing box is left out.
    void CheckSelected();

    // "easy_checkbox", "normal_checkbox", "hard_checkbox"; the widgets are children of the window.
    std::array<lk::gui::CCheckboxWidget*, 3> m_Checkboxes{};
    int32_t m_Selected = 0;
};

// "difficulty_button": opens a difficulty window over the window it stands in.
void RegisterDifficultyButtonType();
} // namespace game
