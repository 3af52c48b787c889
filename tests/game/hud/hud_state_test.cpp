// The HUD's saved part over a HUD of two panels: the mode saved as the one a minigame returns to with the stack
// whole (the live mode kept), the stack replaced on a restore, saved modes that are none read as the scene mode, and
// panels and records paired in the panel list's order with the extras of either left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hud/hud.h"
#include "game/hud/hud_state.h"
#include "game/hud/inventory_fixture.h"
#include "game/scene/minigame.h"
#include "qe/scene_object.h"

namespace
{
using game::CHud;
using game::CHudState;
using game::HudMode;

class HudStateTest : public lk::test::InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        ASSERT_TRUE(BuildItems(3));
    }
    void TearDown() override
    {
        m_Huds.clear();
        InventoryTest::TearDown();
    }
    // The panel "other" comes first in the template; the main panel "inventory" heads the HUD's list.
    CHud& LoadHud()
    {
        std::string other = lk::test::kInventoryXml;
        other.replace(other.find("id=\"inventory\""), 14, "id=\"other\"");
        m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>(
            "<hud id=\"hud\" width=\"1000\" height=\"800\">" + other + lk::test::kInventoryXml + "</hud>", "<T/>"));
        boost::intrusive_ptr<CHud> hud(new CHud());
        {
            const lk::gui::TemplateLoadContext context = m_Docs.back()->context;
            EXPECT_TRUE(hud->LoadFromTemplate(m_Docs.back()->Element(), &context));
        }
        m_Root->AddChild(hud);
        m_Huds.push_back(hud);
        return *hud;
    }
    static std::vector<int32_t> Stack(const CHudState& state)
    {
        std::vector<int32_t> stack;
        for (const auto& entry : state.m_PreviousStates.GetElements())
            stack.push_back(*entry);
        return stack;
    }
    static std::string FirstPath(const game::CInventory& panel)
    {
        const std::vector<game::CInventoryItem> items = panel.GetItems();
        return items.empty() || !items[0].m_Object ? "" : items[0].m_Object->GetPath().c_str();
    }

    std::vector<boost::intrusive_ptr<CHud>> m_Huds;
};

TEST_F(HudStateTest, AMinigamesModeIsSavedAsTheModeUnderItWithTheWholeStack)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int minigames;
        int32_t saved;
        std::vector<int32_t> stack;
    };
    const Case cases[] = {
        {"the scene, nothing stacked", 0, 0, 0, {}},
        {"a minigame from the scene", 0, 1, 0, {0}},
        {"a minigame from within a minigame", 0, 2, 0, {0, 1}},
        {"only minigames stacked", 1, 1, 0, {1}},
        {"a minigame from within a minigame over a list", 2, 2, 2, {2, 1}},
    };
    for (const Case& c : cases)
    {
        CHud& hud = LoadHud();
        hud.SetMode(c.mode);
        const game::MinigamePtr minigame(new game::CMinigame(game::CMinigame::Name("test"), nullptr));
        for (int i = 0; i < c.minigames; ++i)
            hud.OnMinigameStarted(*minigame);
        const int32_t live = hud.GetMode();
        CHudState state;
        hud.SaveState(state);
        EXPECT_EQ(state.m_State.Get(), c.saved) << c.name;
        EXPECT_EQ(Stack(state), c.stack) << c.name;
        EXPECT_EQ(hud.GetMode(), live) << c.name << ": the live mode stays";
        EXPECT_EQ(hud.GetModeStack(), c.stack) << c.name;

        // Restored twice over a HUD in play: the saved stack in place of the live one.
        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE(hud.RestoreState(state, m_Level.get()));
            EXPECT_EQ(hud.GetMode(), c.saved) << c.name;
            EXPECT_EQ(hud.GetModeStack(), c.stack) << c.name;
        }
    }
}

TEST_F(HudStateTest, SavedModesThatAreNoneAreTheSceneMode)
{
    CHud& hud = LoadHud();
    hud.SetMode(static_cast<int32_t>(HudMode::TextHog));
    CHudState state;
    ASSERT_TRUE(gamestate::LoadText(state, R"({"state":9,"previous_states":[-1,3,6,5]})"));
    ASSERT_TRUE(hud.RestoreState(state, m_Level.get()));
    EXPECT_EQ(hud.GetMode(), 0);
    EXPECT_EQ(hud.GetModeStack(), (std::vector<int32_t>{0, 3, 0, 5}));
    state.m_State = -1;
    ASSERT_TRUE(hud.RestoreState(state, m_Level.get()));
    EXPECT_EQ(hud.GetMode(), 0);
}

TEST_F(HudStateTest, PanelsAndRecordsPairInTheListsOrderAndExtrasAreLeftAlone)
{
    CHud& hud = LoadHud();
    ASSERT_EQ(hud.GetInventories().size(), 2u);
    game::CInventory& main = *hud.GetInventories()[0];
    game::CInventory& other = *hud.GetInventories()[1];
    ASSERT_EQ(main.GetId(), Id("inventory"));
    main.TakeItem(Plain(Item(0)), true);
    other.TakeItem(Plain(Item(1)), true);
    CHudState state;
    hud.SaveState(state);
    ASSERT_EQ(state.m_Inventories.Size(), 2u);
    EXPECT_EQ(state.m_Inventories[0].m_Items[0].m_ObjectId.Get(), Id("hall/item0")) << "the main panel first";

    // Three records for two panels: the third is left alone.
    Plain(Item(2)).ToState(state.m_Inventories.Append().m_Items.Append());
    CHud& fresh = LoadHud();
    ASSERT_TRUE(fresh.RestoreState(state, m_Level.get()));
    EXPECT_EQ(FirstPath(*fresh.GetInventories()[0]), "hall/item0");
    EXPECT_EQ(FirstPath(*fresh.GetInventories()[1]), "hall/item1");

    // One record for two panels: the second keeps what it holds.
    CHudState one;
    Plain(Item(2)).ToState(one.m_Inventories.Append().m_Items.Append());
    ASSERT_TRUE(fresh.RestoreState(one, m_Level.get()));
    EXPECT_EQ(FirstPath(*fresh.GetInventories()[0]), "hall/item2");
    EXPECT_EQ(fresh.GetInventories()[0]->GetItems().size(), 1u);
    EXPECT_EQ(FirstPath(*fresh.GetInventories()[1]), "hall/item1");
}
} // namespace
