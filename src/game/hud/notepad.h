#pragma once
// The notepad: the ids of the notes the story handed the player (each the name of the clip that draws its page), in
// the order they came, the page looked at last and whether a note came since the notepad window was last shown.
// Notes arrive by "note" / "add"; the HUD holds the notepad and saves it with its own state.
#include <cstdint>
#include <vector>

#include "core/misc/fixed_string.h"
#include "game/base/events.h"

namespace game
{
class CNotepadState;

class CNotepad : public Listener
{
public:
    using Id = lk::String<char, 88>;

    CNotepad();
    ~CNotepad();
    CNotepad(const CNotepad&) = delete;
    CNotepad& operator=(const CNotepad&) = delete;

    // The same id may come twice: it takes two pages. Once a page was shown, the new note becomes the current one.
    void AddNote(const Id& id);
    // False, with nothing changed, for a page that is no note.
    bool SetCurrentPage(int32_t page);
    // The note at the current page; an empty id while the page is none.
    Id GetCurrentNote() const;
    const std::vector<Id>& GetNotes() const { return m_Notes; }
    // -1 while no page has been shown.
    int32_t GetCurrentPage() const { return m_CurrentPage; }
    // 1 while a note waits unread, else 0.
    int32_t GetCurrentState() const { return m_CurrentState; }

    void SaveState(CNotepadState& state) const;
    // The saved notes and state; the saved page only when it is one of them. A kept page that indexes no restored
    // note becomes -1, so that no page past the notes is ever shown.
    bool RestoreState(const CNotepadState& state);

private:
    std::vector<Id> m_Notes;
    int32_t m_CurrentPage = -1;
    int32_t m_CurrentState = 0;
};
} // namespace game
