/*
 * Binds the template's widgets to a notepad and redraws the spread from that notepad's state. The
 * constructor applies the template, which ends by opening the book; later turns come from the
 * button callbacks and go through TurnTo. The page number is not stored here: TurnTo asks the
 * notepad to move, and ShowPage reads the page back for the numbers and the buttons.
 */
#include "game/hud/notepad_window.h"

#include <string>

#include "anim/text_object.h"
#include "core/diag/log.h"
#include "game/base/game_interfaces.h"
#include "game/hud/hud.h"
#include "game/hud/notepad.h"
#include "game/widgets/universal_button_widget.h"
#include "gui/widgets/clip_widget.h"

namespace game
{
using Id = lk::String<char, 88>;

CNotepad* GetHudNotepad()
{
    const IGameWindow* window = GetGameWindowInterface();
    CHud* hud = window ? window->GetHud() : nullptr;
    return hud ? &hud->GetNotepad() : nullptr;
}

CNotepadWindow::CNotepadWindow() : CNotepadWindow(GetHudNotepad()) {}

CNotepadWindow::CNotepadWindow(CNotepad* notepad) : m_Notepad(notepad)
{
    // m_Notepad must be set before this call, because ApplyTemplate ends in Open, which reads it.
    // As a virtual call inside a constructor it runs this class's version, even when a derived
    // class overrides it.
    static_cast<void>(ApplyTemplate(Id("notepad_window")));
}

bool CNotepadWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    const bool applied = CBaseGameWindow::ApplyTemplate(templateName);
    lk::gui::CBaseWidget* pages = FindChild(Id("pages"), true).get();
    auto* numbers = FindChildAs<lk::gui::CClipWidget>(Id("notepad_pages"), true).get();
    if (!pages || !numbers)
    {
        // Without them there is no book to leaf through.
        LK_LOG("game", 3, "notepad window: the template '%s' lacks \"pages\" or \"notepad_pages\"",
               templateName.c_str());
        return false;
    }
    pages->SetSize(GetSize().x, GetSize().y);
    // From here on a missing child is tolerated: its pointer stays null, and ShowPage tests each
    // one before use.
    m_Page = FindChildAs<lk::gui::CClipWidget>(Id("page"), true).get();
    m_LeftPageButton = FindChildAs<CUniversalButtonWidget>(Id("left_page_button"), true).get();
    m_RightPageButton = FindChildAs<CUniversalButtonWidget>(Id("right_page_button"), true).get();
    if (m_LeftPageButton)
        m_LeftPageButton->SetPressedCallback([this] { PreviousPage(); });
    if (m_RightPageButton)
        m_RightPageButton->SetPressedCallback([this] { NextPage(); });
    m_LeftNumber = dynamic_cast<lk::misc::anim::CTextObject*>(numbers->GetClip().FindObject("left_number"));
    m_RightNumber = dynamic_cast<lk::misc::anim::CTextObject*>(numbers->GetClip().FindObject("right_number"));
    Open();
    return applied;
}

void CNotepadWindow::Open()
{
    if (!m_Notepad || m_Notepad->GetNotes().empty())
        return;
    // -1 means no page was shown yet; any other value is kept, so a notepad left on page 3 opens
    // there.
    if (m_Notepad->GetCurrentPage() == -1)
        static_cast<void>(m_Notepad->SetCurrentPage(0));
    ShowPage(m_Notepad->GetCurrentNote(), false);
    PlayGameSound(Id("notepad_open"));
}

void CNotepadWindow::NextPage()
{
    if (m_Notepad)
        TurnTo(m_Notepad->GetCurrentPage() + 1);
}

void CNotepadWindow::PreviousPage()
{
    if (m_Notepad)
        TurnTo(m_Notepad->GetCurrentPage() - 1);
}

void CNotepadWindow::TurnTo(int32_t page)
{
    // The result is dropped on purpose of the read below: what gets drawn is the page the notepad
    // holds afterwards, not the one asked for. Callers have already checked m_Notepad.
    static_cast<void>(m_Notepad->SetCurrentPage(page));
    // A notepad that was never opened has no page to show.
    if (m_Notepad->GetCurrentPage() != -1)
        ShowPage(m_Notepad->GetCurrentNote(), true);
}

void CNotepadWindow::ShowPage(const lk::String<char, 88>& note, bool sound)
{
    if (m_Page)
    {
        // Every note is drawn at the page area's size, whatever its clip's own.
        const lk::misc::FloatVector size = m_Page->GetSize();
        // A note without a clip is only logged; the size, numbers and buttons are still brought up
        // to date.
        if (!m_Page->SetClip(note, true))
            LK_LOG("game", 2, "notepad window: there is no clip '%s' for the note", note.c_str());
        m_Page->SetSize(size.x, size.y);
    }
    const int32_t page = m_Notepad ? m_Notepad->GetCurrentPage() : 0;
    // Pages count from 0 and a spread carries two numbers: page 0 shows 1 and 2, page 3 shows 7
    // and 8.
    if (m_LeftNumber)
        m_LeftNumber->SetTextAnsi(std::to_string(2 * page + 1));
    if (m_RightNumber)
        m_RightNumber->SetTextAnsi(std::to_string(2 * page + 2));
    const int32_t count = m_Notepad ? static_cast<int32_t>(m_Notepad->GetNotes().size()) : 0;
    if (m_LeftPageButton)
    {
        if (page == 0)
            m_LeftPageButton->SetFlags(kDisabled);
        else
            m_LeftPageButton->SetFlags(m_LeftPageButton->GetFlags() & ~kDisabled);
    }
    if (m_RightPageButton)
    {
        // With five notes the last page is 4, and 4 + 1 == 5 disables the button. A single note
        // disables both buttons.
        if (page + 1 == count)
            m_RightPageButton->SetFlags(kDisabled);
        else
            m_RightPageButton->SetFlags(m_RightPageButton->GetFlags() & ~kDisabled);
    }
    if (sound)
        PlayGameSound(Id("notepad_scroll"));
}
} // namespace game
