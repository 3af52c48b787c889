/*
 * Keeps the notes in order of arrival, with a current page and an unread mark. Two events drive
 * it: an added note goes through AddNote, and showing the notepad window clears the mark. Changing
 * the page leaves the mark alone.
 */
#include "game/hud/notepad.h"

#include "game/base/signal_hub.h"
#include "game/hud/hud_events.h"
#include "game/hud/hud_state.h"

namespace game
{
CNotepad::CNotepad()
{
    On(NoteAddEvent(), [this](const Id& id) { AddNote(id); });
    On(WidgetEvents::Shown().Get(EventName("notepad_window")), [this](const WidgetRef&) { m_CurrentState = 0; });
}

CNotepad::~CNotepad()
{
    CSignalHub::GetInstance().DisconnectAll(this);
}

void CNotepad::AddNote(const Id& id)
{
    m_Notes.push_back(id);
    // With three notes and a page already shown, a fourth note moves the page to index 3.
    if (m_CurrentPage != -1)
        m_CurrentPage = static_cast<int32_t>(m_Notes.size()) - 1;
    m_CurrentState = 1;
}

bool CNotepad::SetCurrentPage(int32_t page)
{
    if (page < 0 || page >= static_cast<int32_t>(m_Notes.size()))
        return false;
    m_CurrentPage = page;
    return true;
}

CNotepad::Id CNotepad::GetCurrentNote() const
{
    if (m_CurrentPage < 0 || m_CurrentPage >= static_cast<int32_t>(m_Notes.size()))
        return Id();
    return m_Notes[static_cast<size_t>(m_CurrentPage)];
}

void CNotepad::SaveState(CNotepadState& state) const
{
    state.m_CurrentPage = m_CurrentPage;
    state.m_CurrentState = m_CurrentState;
    // Cleared first, since a record used before would otherwise keep its old notes in front.
    state.m_Notes.Clear();
    for (const Id& note : m_Notes)
        state.m_Notes.Append() = note;
}

bool CNotepad::RestoreState(const CNotepadState& state)
{
    m_Notes.clear();
    for (const auto& note : state.m_Notes.GetElements())
        m_Notes.push_back(*note);
    m_CurrentState = state.m_CurrentState;
    const int32_t page = state.m_CurrentPage;
    // SetCurrentPage checks against m_Notes, so the notes are restored before the page. With 3
    // notes, a kept page 5 and a saved page 7, the 7 is refused and the 5 then becomes -1.
    if (page != -1)
        static_cast<void>(SetCurrentPage(page));
    if (m_CurrentPage >= static_cast<int32_t>(m_Notes.size()))
        m_CurrentPage = -1;
    return true;
}
} // namespace game
