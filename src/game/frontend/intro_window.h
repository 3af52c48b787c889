#pragma once
// The game's first main window. Until the front end exists it is the least window that stands for it: the
// "intro_window" template of the game's GUI when there is one, else an empty window. A click or a key leads on to
// the main menu.
#include "gui/window.h"

namespace game
{
class CIntroWindow : public lk::gui::CWindow
{
public:
    static constexpr const char* kTemplateId = "intro_window";

    CIntroWindow();

    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    // Follows the drawing area when the display mode changes.
    void OnUpdate() override;

private:
    // Covers the drawing area of the current display mode (whose width follows the mode's aspect) and lays the
    // template's boxes out in it, once at the start and again whenever the area changes.
    void Fit();
    // Makes the main menu the application's next main window, once.
    void LeadOn();

    bool m_LedOn = false;
    bool m_Laid = false;
    // The drawing area the window was last fitted to.
    lk::misc::FloatVector m_Area;
};
} // namespace game
