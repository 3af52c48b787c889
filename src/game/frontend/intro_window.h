#pragma once
// The game's first main window. Until the front end exists it is the least window that stands for it: the
// "intro_window" template of the game's GUI when there is one, else an empty window. A click or a key leads on to
// the main menu. The window covers the drawing area of the current display mode, whose width follows the mode's
// aspect, so that its template's layout centres it on any screen.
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
    // Follows a change of display mode.
    void OnUpdate() override;

private:
    // Takes the size of the drawing area, which lays its children out again; nothing when it has it already and
    // layOut is false.
    void FitToScreen(bool layOut);
    // Makes the main menu the application's next main window, once.
    void LeadOn();

    bool m_LedOn = false;
};
} // namespace game
