#pragma once
// The meaning of the mouse cursor in play: the game's cursor images join the engine's cursors, the cursor follows
// what the current scene's last hit analysis found under the pointer (an item cursor over an object that wants an
// item, a hand over one that can be used, an arrow over a scene exit, a magnifier over the entrance of a
// miniscene), and the hourglass shows while a scene or miniscene opens or closes. The game window owns one.
#include <cstdint>
#include <string_view>

#include "game/base/events.h"

namespace qe
{
class CScene;
}

namespace game
{
class CQuestView;

class CCursorManager : public Listener
{
public:
    // The game's cursor ids; 100 to 103 are the engine's pointer, hand, text beam and hourglass.
    enum CursorId : int32_t
    {
        kPointerItem = 0,
        kPointerGear = 1,
        kHandPoint = 2,
        kHandFist = 3,
        kMagnifier = 4,
        kMagnifierPuzzle = 5,
        kArrowLeft = 9,
        kArrowRight = 10,
        kArrowUp = 11,
        kArrowDown = 12,
        // Choose leaves the cursor as it is.
        kNoChange = -1,
    };

    // Adds the game's cursors to the engine's (once per run), then follows the scene, miniscene and main menu
    // events: the pointer when one has opened or closed or the main menu shows, the hourglass while one opens
    // or closes.
    CCursorManager();
    // The busy cursor of the play it watched goes with it.
    ~CCursorManager();
    CCursorManager(const CCursorManager&) = delete;
    CCursorManager& operator=(const CCursorManager&) = delete;

    // Set by the game window whenever its template is applied; asked whether an exit leads to a minigame.
    void SetQuestView(CQuestView* view) { m_QuestView = view; }
    CQuestView* GetQuestView() const { return m_QuestView; }

    // The cursor for the scene's last hit analysis; nothing without a scene.
    void Choose(const qe::CScene* scene);
    // The cursor of a hit of the kind on an object of the id and label (empty without an object): the pointer or
    // the hand for an id holding "cursor_pointer" or "cursor_finger", else by the kind; an exit's arrow when its
    // label is "cursor_" and a direction; for an exit to a miniscene, the puzzle magnifier when it holds a
    // minigame ready to play.
    static int32_t CursorFor(int32_t kind, std::string_view objectId, std::string_view label, bool puzzle);
    void SetBusy();
    void SetPointer();

    // Tests: the next manager registers the game's cursors again (after the engine's table was reset).
    static void ForgetRegistration();

private:
    CQuestView* m_QuestView = nullptr;
};
} // namespace game
