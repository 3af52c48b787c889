// The HUD's saved part: the tree's members, a save restored and saved again unchanged, the passing mode, and
// inventory records a HUD without panels leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "game/hud/hud.h"
#include "game/hud/hud_state.h"
#include "gamestate/jsoncpp_reference.h"
#include "gui/widget_types.h"

namespace
{
using Id = lk::String<char, 88>;

// Parses the saved text and writes it again without indentation. JsonCpp keeps an object's members
// sorted by name, so two records compare equal whatever order or spacing the save used, and the
// expected strings list their members alphabetically.
std::string Text(const game::CHudState& state)
{
    const Json::Value value = lk::test::ReferenceParse(gamestate::SavedText(state));
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// Goes from an empty record to a filled one and then to the minigame mode, all on one HUD, so each
// part starts from what the last restore left.
TEST(Hud, SavesItsPartsAndRestoresThem)
{
    boost::intrusive_ptr<game::CHud> owner(new game::CHud());
    game::CHud& hud = *owner;
    game::CHudState empty;
    hud.SaveState(empty);
    // The literals join into one string: the defaults of a HUD without a template, with the
    // notepad's page at -1 and its state at 0.
    EXPECT_EQ(Text(empty),
              R"({"hint_button":{"skin":"","state":0,"time":0.0},"inventories":[],"inventory_action_hog":{"scene":""},)"
              R"("inventory_text_hog":{"objects_count":0,"scene":""},"map":{"active":false},)"
              R"("notepad":{"current_page":-1,"current_state":0,"notes":[]},"previous_states":[],"state":0,)"
              R"("task_list":{"task_id":[]}})");

    game::CHudState saved;
    // Each value differs from the defaults above (page 0 against -1, state 1 against 0, mode 3
    // against 0), so a part lost on the way would show when the two texts are compared.
    saved.m_Notepad.m_CurrentPage = 0;
    saved.m_Notepad.m_CurrentState = 1;
    saved.m_Notepad.m_Notes.Append() = Id("note_1");
    saved.m_State = 3;
    saved.m_PreviousStates.Append() = 0;
    ASSERT_TRUE(hud.RestoreState(saved, nullptr));
    EXPECT_EQ(hud.GetMode(), 3);
    EXPECT_EQ(hud.GetHintButton(), nullptr) << "no template, no hint button";
    game::CHudState again;
    hud.SaveState(again);
    EXPECT_EQ(Text(again), Text(saved)) << "restored and saved again: the same record";

    // The minigame mode is saved as the mode under it, or 0 without one.
    game::CHudState passing;
    // The saved mode is a plain int32_t, hence the cast; the minigame mode is 1, as the last check
    // shows.
    passing.m_State = static_cast<int32_t>(game::HudMode::Minigame);
    ASSERT_TRUE(hud.RestoreState(passing, nullptr));
    hud.SaveState(again);
    EXPECT_EQ(again.m_State.Get(), 0);
    // The stack is now [5] under mode 1, so 5 is saved where the empty stack gave 0.
    passing.m_PreviousStates.Append() = 5;
    ASSERT_TRUE(hud.RestoreState(passing, nullptr));
    hud.SaveState(again);
    EXPECT_EQ(again.m_State.Get(), 5);
    EXPECT_EQ(hud.GetMode(), 1) << "the live mode stays";
}

// A record for a panel that does not exist must neither fail the restore nor stop the rest of it.
TEST(Hud, InventoryRecordsWithoutPanelsAreLeftAlone)
{
    boost::intrusive_ptr<game::CHud> owner(new game::CHud());
    game::CHud& hud = *owner;
    // Differs from the saved 4, so reading 4 afterwards shows that the restore got as far as the
    // mode.
    hud.SetMode(2);
    game::CHudState saved;
    saved.m_State = 4;
    saved.m_Inventories.Append().m_Items.Append().m_ObjectId = Id("hall/key");
    EXPECT_TRUE(hud.RestoreState(saved, nullptr));
    EXPECT_EQ(hud.GetMode(), 4);

    // Through JSON: a save holding one inventory record with its item.
    game::CHudState loaded;
    gamestate::CopyState(saved, loaded);
    ASSERT_EQ(loaded.m_Inventories.Size(), 1u);
    EXPECT_EQ(loaded.m_Inventories[0].m_Items[0].m_ObjectId.Get(), Id("hall/key"));
    // Back to 2, or the 4 left by the first restore would hide a second one that did nothing.
    hud.SetMode(2);
    EXPECT_TRUE(hud.RestoreState(loaded, nullptr));
    EXPECT_EQ(hud.GetMode(), 4);
}

TEST(Hud, TheWidgetTypeHudMakesOne)
{
    game::RegisterHudType();
    // at() throws when the type is not registered, so a lost registration fails the test here
    // instead of calling an empty creator.
    const lk::gui::WidgetPtr widget = lk::gui::GetWidgetCreators().at("hud")();
    auto* hud = dynamic_cast<game::CHud*>(widget.get());
    ASSERT_NE(hud, nullptr);
    hud->SetMode(3);
    // The mode is changed from its default before the copy, so a clone that merely made a new HUD
    // would read 0 and fail.
    const lk::gui::WidgetPtr copy = hud->Clone();
    ASSERT_NE(dynamic_cast<game::CHud*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<game::CHud&>(*copy).GetMode(), 3);
}
} // namespace
