#pragma once
// A window of the showcase that is a game window: shown over another window it grows in from its centre while the
// screen behind it darkens, queues the windows shown over it, and closes on Escape, shrinking away. Shown as a
// page's main window, it stays: the page plays its growing in, without the darkening that a game window's show
// brings (it would darken the page itself), Escape does not close it (pages are turned with PageUp and PageDown),
// and the page's music counts as the window's own, so a window with its own music pauses it.
#include <cstdint>

#include "game/widgets/base_game_window.h"

class CShowcaseLayoutWindow : public game::CBaseGameWindow
{
public:
    void OnShow() override
    {
        if (GetOwner())
            CBaseGameWindow::OnShow();
        else
            lk::gui::CWindow::OnShow();
    }
    int32_t Close() override { return GetOwner() ? CBaseGameWindow::Close() : 0; }
    void SetMusicHandle(uint32_t handle) { m_MusicHandle = handle; }
};
