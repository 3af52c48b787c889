#pragma once
// The game's first main window. Until the front end exists it is the least window that stands for it: the
// "intro_window" template of the game's GUI when there is one, else an empty window.
#include "gui/window.h"

namespace game
{
class CIntroWindow : public lk::gui::CWindow
{
public:
    static constexpr const char* kTemplateId = "intro_window";

    CIntroWindow();
};
} // namespace game
