#pragma once
// The notepad window ("notepad_window"): the notes of the HUD's notepad as the pages of a book, one note per spread.
// The page area "page" shows the clip named by the current note at the area's own size, the clip "notepad_pages"
// numbers the spread in its text objects "left_number" and "right_number", and the page buttons turn the pages,
// each disabled at its end. Opening plays "notepad_open", turning "notepad_scroll". The current page lives in the
// notepad, so the window reopens where it was left.
#include <cstdint>

#include "core/misc/fixed_string.h"
#include "game/widgets/base_game_window.h"

namespace lk::gui
{
class CClipWidget;
}
namespace lk::misc::anim
{
class CTextObject;
}

namespace game
{
class CNotepad;
class CUniversalButtonWidget;

class CNotepadWindow : public CBaseGameWindow
{
public:
    // The HUD's notepad, and the template "notepad_window".
    CNotepadWindow();
    // The notepad given (none: the window shows nothing), and the template "notepad_window".
    explicit CNotepadWindow(CNotepad* notepad);

    // The base's template, then the page area, buttons and numbers bound, and the book opened.
    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;

    // Nothing with no notes; else the first page when none was shown, that page, and the sound "notepad_open".
    void Open();
    // To the next or the previous page, when there is one.
    void NextPage();
    void PreviousPage();
    void ShowPage(const lk::String<char, 88>& note, bool sound);

    CNotepad* GetNotepad() const { return m_Notepad; }

private:
    void TurnTo(int32_t page);

    CNotepad* m_Notepad = nullptr;
    lk::gui::CClipWidget* m_Page = nullptr;
    CUniversalButtonWidget* m_LeftPageButton = nullptr;
    CUniversalButtonWidget* m_RightPageButton = nullptr;
    lk::misc::anim::CTextObject* m_LeftNumber = nullptr;
    lk::misc::anim::CTextObject* m_RightNumber = nullptr;
};

// The HUD's notepad; null without a game window or a HUD.
CNotepad* GetHudNotepad();
} // namespace game
