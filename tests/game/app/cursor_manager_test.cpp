// Game cursors: the choice from a hit's kind, the object's id and the exit's label; the hourglass between the
// opening and opened events; the main menu and the registration of the game's cursor images.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/app/cursor_manager.h"
#include "game/scene/scene_events.h"
#include "gui/cursor_manager.h"
#include "qe/scene.h"
#include "qe/scene_view.h"

namespace
{
using game::CCursorManager;
using Engine = lk::gui::CCursorManager;

// The engine's cursor manager is one shared instance and the game's registration is remembered
// outside any object, so both would carry over from test to test. They are cleared together,
// before and after each test: with an emptied table but a remembered registration, the game's
// images would not be added again.
class CursorManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::Instance().Reset();
        CCursorManager::ForgetRegistration();
    }
    void TearDown() override
    {
        Engine::Instance().Reset();
        CCursorManager::ForgetRegistration();
    }
    // Reads the choice from the engine's manager, where the game's manager puts it, so the tests
    // see the outcome and not a value kept by the game's class.
    static int32_t Cursor() { return Engine::Instance().GetCursor(); }
};

TEST_F(CursorManagerTest, ChoiceByKindIdAndLabel)
{
    // One call of CursorFor: the first four fields are its arguments and the last is the expected
    // result. The function is static, so no row depends on the one before it.
    struct Case
    {
        int32_t kind;
        const char* id;
        const char* label;
        bool puzzle;
        int32_t cursor;
    };
    // Kind 6 shows the order of the rules: with the id "door" it gives kNoChange, but with
    // "cursor_finger" the id decides first and gives the hand. The label counts for kind 4 alone,
    // as "cursor_up" leaves kinds 3 and 5 with their usual cursors. The puzzle flag is tried with
    // kind 5, where it swaps one magnifier for the other.
    const Case cases[] = {
        {0, "", "", false, Engine::kPointer},
        {1, "door", "", false, CCursorManager::kPointerItem},
        {2, "door", "", false, CCursorManager::kPointerGear},
        {3, "door", "", false, Engine::kHand},
        {4, "exit", "", false, Engine::kPointer},
        {5, "exit", "", false, CCursorManager::kMagnifier},
        {5, "exit", "", true, CCursorManager::kMagnifierPuzzle},
        {6, "door", "", false, CCursorManager::kNoChange},
        {-1, "", "", false, CCursorManager::kNoChange},
        // The id rules come before the kind.
        {3, "lamp_cursor_pointer", "", false, Engine::kPointer},
        {1, "cursor_pointer", "", false, Engine::kPointer},
        {0, "x_cursor_finger_2", "", false, Engine::kHand},
        {6, "cursor_finger", "", false, Engine::kHand},
        // Exits: "cursor_" and exactly a direction, at the label's start.
        {4, "exit", "cursor_left", false, CCursorManager::kArrowLeft},
        {4, "exit", "cursor_right", false, CCursorManager::kArrowRight},
        {4, "exit", "cursor_up", false, CCursorManager::kArrowUp},
        {4, "exit", "cursor_down", false, CCursorManager::kArrowDown},
        {4, "exit", "cursor_upper", false, Engine::kPointer},
        {4, "exit", "cursor_", false, Engine::kPointer},
        {4, "exit", "xcursor_up", false, Engine::kPointer},
        {4, "exit", "Cursor_up", false, Engine::kPointer},
        {3, "door", "cursor_up", false, Engine::kHand},
        {5, "exit", "cursor_up", false, CCursorManager::kMagnifier},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCursorManager::CursorFor(c.kind, c.id, c.label, c.puzzle), c.cursor)
            << "kind " << c.kind << ", id '" << c.id << "', label '" << c.label << "'";
}

TEST_F(CursorManagerTest, EventsSelectTheHourglassAndThePointer)
{
    // The steps that fire events never mention this object, so it has to be listening by itself
    // from its construction on. It must exist before the first step and outlive the last.
    CCursorManager cursors;
    qe::CSceneView view;
    qe::CScene scene;
    struct Step
    {
        const char* what;
        // Held as a function so that a step acts when the loop reaches it, not while the table is
        // being built.
        std::function<void()> fire;
        int32_t cursor;
    };
    // The steps run in this order on one shared cursor, each starting from what the last one left.
    // Most expect a change; two must leave the cursor alone: another window shown keeps the
    // hourglass set by "busy", and a null scene keeps the arrow. The arrow is set just before for
    // that purpose, since a pointer there could not be told from a fresh choice of the pointer.
    const Step steps[] = {
        {"a miniscene opening", [&] { game::FireSceneEvent(game::MinisceneOpeningEvent(), view); }, Engine::kHourglass},
        {"it opened", [&] { game::FireSceneEvent(game::MinisceneOpenedEvent(), view); }, Engine::kPointer},
        {"it closing", [&] { game::FireSceneEvent(game::MinisceneClosingEvent(), view); }, Engine::kHourglass},
        {"it closed", [&] { game::FireSceneEvent(game::MinisceneClosedEvent(), view); }, Engine::kPointer},
        {"a scene closing", [&] { game::FireSceneEvent(game::SceneClosingEvent(), view); }, Engine::kHourglass},
        {"a scene opened", [&] { game::FireSceneEvent(game::SceneOpenedEvent(), view); }, Engine::kPointer},
        {"busy", [&] { cursors.SetBusy(); }, Engine::kHourglass},
        {"another window shown",
         [] { game::WidgetEvents::Shown().FireWithName(game::WidgetRef(), game::EventName("options_window")); },
         Engine::kHourglass},
        {"the main menu shown",
         [] { game::WidgetEvents::Shown().FireWithName(game::WidgetRef(), game::EventName("main_menu_window")); },
         Engine::kPointer},
        {"an arrow chosen", [] { Engine::Instance().SetCursor(CCursorManager::kArrowUp); }, CCursorManager::kArrowUp},
        {"no scene: no choice", [&] { cursors.Choose(nullptr); }, CCursorManager::kArrowUp},
        {"a scene whose analysis found nothing", [&] { cursors.Choose(&scene); }, Engine::kPointer},
        {"pointer", [&] { cursors.SetPointer(); }, Engine::kPointer},
    };
    for (const Step& step : steps)
    {
        step.fire();
        EXPECT_EQ(Cursor(), step.cursor) << step.what;
    }
}

TEST_F(CursorManagerTest, TheGameCursorsAreAddedOncePerRun)
{
    {
        // Two managers alive at once and a third made after both are gone cover the two ways in
        // which the images could be added twice.
        CCursorManager first;
        CCursorManager second;
    }
    CCursorManager third;
    const Engine& engine = Engine::Instance();
    // Ids 100 and 103 belong to the engine and are expected with the game's images; the other ten,
    // 0 to 5 and 9 to 12, are the game's own.
    const struct
    {
        int32_t id;
        const char* image;
    } expected[] = {
        {100, "gui_cursors_pointer"},    {103, "gui_cursors_hourglass"},      {0, "gui_cursors_pointer_item"},
        {1, "gui_cursors_pointer_gear"}, {2, "gui_cursors_hand_point"},       {3, "gui_cursors_hand_fist"},
        {4, "gui_cursors_magnifier"},    {5, "gui_cursors_magnifier_puzzle"}, {9, "gui_cursors_arrow_left"},
        {10, "gui_cursors_arrow_right"}, {11, "gui_cursors_arrow_up"},        {12, "gui_cursors_arrow_down"}};
    for (const auto& cursor : expected)
    {
        const lk::gui::CursorDescription* description = engine.FindCursor(cursor.id);
        ASSERT_NE(description, nullptr) << cursor.id;
        EXPECT_STREQ(description->imageName.c_str(), cursor.image);
        // For ids from 100 on the value is compared with itself and so always passes; only the
        // game's ten are held to 32512.
        EXPECT_EQ(description->systemCursor, cursor.id >= 100 ? description->systemCursor : 32512);
    }
    // 6 to 8 are the gap between the game's two runs of ids, and 13 is the first after them.
    for (const int32_t unused : {6, 7, 8, 13})
        EXPECT_EQ(engine.FindCursor(unused), nullptr) << unused;
    // Four of the engine's and ten of the game's, once: eighteen more fill the table of 32, a nineteenth is left.
    Engine::CursorTable more;
    // The ids run from 200 to 218. With 4 + 10 = 14 places taken, 200 to 217 fill the remaining 18
    // and 218 finds none. Had the game's ten been added as further entries by the second or third
    // manager, 217 would be missing too.
    for (int32_t i = 0; i < 19; ++i)
        more[static_cast<size_t>(i)].id = 200 + i;
    Engine::Instance().AddCursors(more);
    EXPECT_NE(engine.FindCursor(217), nullptr);
    EXPECT_EQ(engine.FindCursor(218), nullptr);
}
} // namespace
