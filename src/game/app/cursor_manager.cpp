/*
 * Decides which cursor the engine shows during play, by two routes. Scene, miniscene and main menu
 * events switch between pointer and hourglass, while Choose turns the scene's last hit into a
 * cursor through CursorFor. Both end in Select, which sets the engine's one shared cursor, so the
 * latest call wins. The game's images must be registered before their ids are selected, which the
 * constructor sees to before it subscribes.
 */
#include "game/app/cursor_manager.h"

#include <string_view>

#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "gui/cursor_manager.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
// Shared by all managers of the process, so a second one does not add the same cursors to the
// engine again.
bool g_Registered = false;

void Select(int32_t id)
{
    lk::gui::CCursorManager::Instance().SetCursor(id);
}

void RegisterGameCursors()
{
    if (g_Registered)
        return;
    g_Registered = true;
    static const struct
    {
        int32_t id;
        const char* image;
    } kCursors[] = {{CCursorManager::kPointerItem, "gui_cursors_pointer_item"},
                    {CCursorManager::kPointerGear, "gui_cursors_pointer_gear"},
                    {CCursorManager::kHandPoint, "gui_cursors_hand_point"},
                    {CCursorManager::kHandFist, "gui_cursors_hand_fist"},
                    {CCursorManager::kMagnifier, "gui_cursors_magnifier"},
                    {CCursorManager::kMagnifierPuzzle, "gui_cursors_magnifier_puzzle"},
                    {CCursorManager::kArrowLeft, "gui_cursors_arrow_left"},
                    {CCursorManager::kArrowRight, "gui_cursors_arrow_right"},
                    {CCursorManager::kArrowUp, "gui_cursors_arrow_up"},
                    {CCursorManager::kArrowDown, "gui_cursors_arrow_down"}};
    lk::gui::CCursorManager::CursorTable table;
    size_t i = 0;
    for (const auto& cursor : kCursors)
    {
        // The position in the table is not the id: the left arrow is the seventh entry, at index
        // 6, but carries id 9.
        lk::gui::CursorDescription& description = table[i++];
        description.id = cursor.id;
        description.imageName = lk::String<char, 88>(cursor.image);
    }
    lk::gui::CCursorManager::Instance().AddCursors(table);
}

// The arrow of an exit labelled "cursor_" and a direction; the pointer for anything else.
int32_t ExitCursor(std::string_view text)
{
    constexpr std::string_view kPrefix = "cursor_";
    // Taking a prefix of a shorter text just gives the whole text, so an empty label fails the
    // comparison and yields the pointer. Past this test the text has at least the prefix's 7
    // characters, which the next substr needs in order not to throw.
    if (text.substr(0, kPrefix.size()) != kPrefix)
        return lk::gui::CCursorManager::kPointer;
    const std::string_view rest = text.substr(kPrefix.size());
    static const struct
    {
        const char* direction;
        int32_t id;
    } kArrows[] = {{"left", CCursorManager::kArrowLeft},
                   {"right", CCursorManager::kArrowRight},
                   {"up", CCursorManager::kArrowUp},
                   {"down", CCursorManager::kArrowDown}};
    for (const auto& arrow : kArrows)
    {
        // The rest must match exactly: "cursor_left" gives the left arrow, "cursor_leftmost" the
        // pointer.
        if (rest == arrow.direction)
            return arrow.id;
    }
    return lk::gui::CCursorManager::kPointer;
}
} // namespace

CCursorManager::CCursorManager()
{
    RegisterGameCursors();
    On(detail::Any{WidgetEvents::Shown().Get(EventName("main_menu_window")), MinisceneOpenedEvent(),
                   MinisceneClosedEvent(), SceneOpenedEvent()},
       [](const auto&) { Select(lk::gui::CCursorManager::kPointer); });
    On(detail::Any{MinisceneOpeningEvent(), MinisceneClosingEvent(), SceneClosingEvent()},
       [](const auto&) { Select(lk::gui::CCursorManager::kHourglass); });
}

CCursorManager::~CCursorManager()
{
    // Once this listener is gone, its handlers can no longer replace the hourglass. Any other
    // cursor is left as it is.
    if (lk::gui::CCursorManager::Instance().GetCursor() == lk::gui::CCursorManager::kHourglass)
        Select(lk::gui::CCursorManager::kPointer);
}

void CCursorManager::Choose(const qe::CScene* scene)
{
    if (!scene)
        return;
    qe::CSceneObject* object = nullptr;
    // The scene reports the kind as the result and the object through the reference, which stays
    // null when there is none.
    const int32_t kind = scene->GetHitResult(object);
    // An object without a record has an empty id and label.
    const qe::LevelText id = object ? object->GetId() : qe::LevelText();
    // The quest view is asked only for a miniscene exit; without a view the plain magnifier is
    // used.
    const bool puzzle = kind == qe::CScene::kHitMinisceneExit && m_QuestView &&
                        m_QuestView->HasMinigameOnScene(scene->GetHitTargetScene());
    const int32_t cursor = CursorFor(kind, id.c_str(), object ? object->GetLabel() : "", puzzle);
    if (cursor != kNoChange)
        Select(cursor);
}

int32_t CCursorManager::CursorFor(int32_t kind, std::string_view objectId, std::string_view label, bool puzzle)
{
    // Markers in the id outrank the kind of hit: an id with "cursor_finger" gives the hand even
    // where another item is needed. An id with both markers gives the pointer, as that is tested
    // first.
    if (objectId.find("cursor_pointer") != std::string_view::npos)
        return lk::gui::CCursorManager::kPointer;
    if (objectId.find("cursor_finger") != std::string_view::npos)
        return lk::gui::CCursorManager::kHand;
    switch (kind)
    {
    case qe::CScene::kHitNothing:
        return lk::gui::CCursorManager::kPointer;
    case qe::CScene::kHitNeedsOtherItem:
        return kPointerItem;
    case qe::CScene::kHitMatchesItem:
        return kPointerGear;
    case qe::CScene::kHitNeedsNoItem:
        return lk::gui::CCursorManager::kHand;
    case qe::CScene::kHitExit:
        return ExitCursor(label);
    case qe::CScene::kHitMinisceneExit:
        return puzzle ? kMagnifierPuzzle : kMagnifier;
    default:
        return kNoChange;
    }
}

void CCursorManager::SetBusy()
{
    Select(lk::gui::CCursorManager::kHourglass);
}

void CCursorManager::SetPointer()
{
    Select(lk::gui::CCursorManager::kPointer);
}

// Clears only the flag and leaves the engine's table alone; the cursors are added when the next
// manager is constructed.
void CCursorManager::ForgetRegistration()
{
    g_Registered = false;
}
} // namespace game
