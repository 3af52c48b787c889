// The HUD over a small template: the children of each mode and the stack of minigame modes, the reward with Escape
// and "pressed", the removal request by mode, the cell that puts its item on the cursor, the failed-use remark,
// the click on bare HUD, the in-game menu freeze and a template without its required children.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/misc/virtual_keys.h"
#include "game/base/game_functions.h"
#include "game/base/signal_hub.h"
#include "game/hud/hint_button.h"
#include "game/hud/hog_lists.h"
#include "game/hud/hud.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/hud_state.h"
#include "game/hud/inventory_action_hog.h"
#include "game/hud/inventory_item.h"
#include "game/hud/inventory_text_hog.h"
#include "game/hud/say_widget.h"
#include "game/hud/skip_button.h"
#include "game/scene/minigame.h"
#include "game/widgets/timed_clip_widget.h"

namespace
{
using game::CHud;
using game::HudMode;
using Id = lk::String<char, 88>;
using lk::test::HudXml;

// A minigame with no behaviour but its answer to UsesMinigameHud, which is what the HUD's mode
// stack depends on.
class CTestMinigame : public game::CMinigame
{
public:
    explicit CTestMinigame(bool usesHud) : CMinigame(Name("test"), nullptr), m_UsesHud(usesHud) {}
    bool UsesMinigameHud() const override { return m_UsesHud; }

private:
    bool m_UsesHud;
};

// Adds two items to the scene, reached as Item(0) and Item(1), before any HUD is loaded.
class HudTest : public lk::test::HudTest
{
protected:
    void SetUp() override
    {
        lk::test::HudTest::SetUp();
        ASSERT_TRUE(BuildItems(2));
    }
    // The ids of the table's children that are shown.
    std::set<std::string> Shown() const
    {
        // A child may belong to several modes, as hint_button does; the set keeps it once.
        std::set<std::string> shown;
        for (const auto& [mode, widgets] : m_Hud->GetModeWidgets())
        {
            for (const lk::gui::CBaseWidget* widget : widgets)
            {
                // Either flag alone is enough to count a child as not shown.
                if (!(widget->GetFlags() & (lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled)))
                    shown.insert(widget->GetId().c_str());
            }
        }
        return shown;
    }
    // Sends the key and checks whether the HUD consumed it: true means it goes no further.
    void Escape(bool expected)
    {
        EXPECT_EQ(m_Hud->OnKeyDown(lk::core::kKeyEscape, 0, 0, lk::gui::CBaseWidget::kHitTestPass), expected);
    }
};

TEST_F(HudTest, EachModeShowsItsChildrenAndMinigamesStackTheirMode)
{
    CHud& hud = LoadHud();
    ASSERT_EQ(hud.GetInventories().size(), 1u);
    EXPECT_EQ(hud.GetInventory()->GetId(), Id("inventory"));
    // Shown in every tested mode except 9, so it is added to the expectation rather than repeated
    // in each case.
    const std::string decor[] = {"menu_container", "inventory_decor", "hud_decor"};
    struct Case
    {
        int32_t mode;
        std::set<std::string> shown;
    };
    // Mode 9 has no children, so not even the shared ones stay visible.
    const Case cases[] = {
        {0, {"inventory", "hint_button", "notepad_container"}},
        {1, {"minigame_description", "skip_minigame", "notepad_container"}},
        {2, {"hint_button", "hog_text_list"}},
        {3, {"hint_button", "hog_shape_list"}},
        {4, {"action_hog_inventory", "hint_button", "notepad_container"}},
        {5, {"text_hog_inventory", "hint_button", "notepad_container"}},
        {9, {}},
    };
    for (const Case& c : cases)
    {
        // One HUD runs through all the cases, so each also checks that the children of the mode
        // before are put away.
        hud.SetMode(c.mode);
        std::set<std::string> expected = c.shown;
        if (c.mode != 9)
            expected.insert(std::begin(decor), std::end(decor));
        EXPECT_EQ(Shown(), expected) << "mode " << c.mode;
    }

    // A minigame inside a minigame: back to the minigame mode, then to the mode before both.
    hud.SetMode(static_cast<int32_t>(HudMode::HogTextList));
    const game::MinigamePtr outer(new CTestMinigame(true));
    const game::MinigamePtr inner(new CTestMinigame(true));
    const game::MinigamePtr own(new CTestMinigame(false));
    game::MinigameStartedEvent().Fire(outer);
    // No frame has run since the event, so the description does not slide in but is in place
    // immediately.
    EXPECT_EQ(hud.GetMinigameDescription()->GetState(), game::CSlideWidget::kShown) << "in at once";
    EXPECT_EQ(hud.GetMinigameDescription()
                  ->FindChildAs<lk::gui::CLabelWidget>(Id("minigame_description_text"), true)
                  ->GetText(),
              u"$0");
    EXPECT_EQ(hud.GetSkipButton()->GetState(), game::CSkipButton::kRecharging);
    game::MinigameStartedEvent().Fire(inner);
    // The stack holds the modes to return to, oldest first, without the current one: outer pushed
    // 2 and inner pushed 1. Closing inner then gives back 1 and closing outer gives back 2.
    EXPECT_EQ(hud.GetModeStack(), (std::vector<int32_t>{2, 1}));
    // This one answers false to UsesMinigameHud, so its start and close leave {2, 1} as it was.
    game::MinigameStartedEvent().Fire(own);
    game::MinigameClosedEvent().Fire(own);
    EXPECT_EQ(hud.GetModeStack().size(), 2u) << "a puzzle with its own HUD leaves the stack";
    game::MinigameClosedEvent().Fire(inner);
    EXPECT_EQ(hud.GetMode(), 1);
    game::MinigameClosedEvent().Fire(outer);
    EXPECT_EQ(hud.GetMode(), 2);
    // Closed a second time with nothing left to pop: the HUD falls back to mode 0 and does not
    // fail.
    game::MinigameClosedEvent().Fire(outer);
    EXPECT_EQ(hud.GetMode(), 0) << "an empty stack gives the scene mode";

    // The script's inventory modes.
    auto& modes = game::CSignalHub::GetInstance().GetHudSignals().m_SetInventoryMode;
    // Inventory mode 7 has no entry of its own and ends in the text search like 2, while 0 gives
    // the scene. The scene argument is null here, as only the mode is looked at.
    for (const auto& [inventoryMode, hudMode] : {std::pair{1, 4}, {2, 5}, {7, 5}, {0, 0}})
    {
        modes.Fire(inventoryMode, nullptr);
        EXPECT_EQ(hud.GetMode(), hudMode) << "inventory mode " << inventoryMode;
    }
}

TEST_F(HudTest, TheRewardIsTakenOnceByEscapeOrItsButtonAndSwallowsPresses)
{
    CHud& hud = LoadHud();
    auto& reward = Child("hog_reward");
    lk::gui::CBaseWidget& take = Child("take_reward");
    EXPECT_TRUE(reward.IsHidden());
    // With no reward up, Escape is left for others to handle.
    Escape(false);

    hud.ShowHogReward(Item(0));
    EXPECT_FALSE(reward.IsHidden());
    hud.OnEvent("pressed", &Child("menu_container"));
    EXPECT_EQ(Events("pressed menu_container"), 0u) << "swallowed while the reward shows";
    // IsRewardShown turns false at once, while the widget stays visible until its fade is over.
    // The checks below tell these two states apart.
    Escape(true);
    EXPECT_FALSE(hud.IsRewardShown());
    Escape(true); // still fading: consumed, nothing taken again
    EXPECT_FALSE(reward.IsHidden());
    // Long enough for the fade to end; the reward is handed over and the event sent by then.
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_TRUE(reward.IsHidden());
    // One event although Escape was pressed twice, because the second press fell into the fade.
    EXPECT_EQ(Events("on_hog_reward_taken hud"), 1u);
    const game::CInventory& panel = *hud.GetInventory();
    EXPECT_EQ(panel.GetItems().size() + panel.GetPendingItems().size(), 1u) << "the reward flies into the panel";
    Escape(false);

    // Its button takes it and is passed on; a busy window swallows it.
    hud.ShowHogReward(Item(1));
    // Unlike the press from menu_container above, this one comes from the reward's own button, so
    // it is handled and also recorded at the root.
    hud.OnEvent("pressed", &take);
    EXPECT_FALSE(hud.IsRewardShown());
    EXPECT_EQ(Events("pressed take_reward"), 1u);
    // IsRewardShown is already false, so it is the busy flag that holds the press back: the same
    // press passes as soon as the flag is cleared, with no frame between.
    m_HudRoot->m_Busy = true;
    hud.OnEvent("pressed", &Child("menu_container"));
    EXPECT_EQ(Events("pressed menu_container"), 0u);
    m_HudRoot->m_Busy = false;
    hud.OnEvent("pressed", &Child("menu_container"));
    EXPECT_EQ(Events("pressed menu_container"), 1u);
}

TEST_F(HudTest, CellsHoldTheirItemAndRemovalsFollowTheMode)
{
    CHud& hud = LoadHud();
    game::CInventory& panel = *hud.GetInventory();
    panel.AddItem(Plain(Item(0)));
    // A separate item for the same object, not the one in the panel. The removal below still
    // empties the panel, so it goes by the object and not by the item's address.
    game::CInventoryItem item = Plain(Item(0));
    auto& hub = game::CSignalHub::GetInstance();

    // The event carries the cell as its sender, and the HUD takes the item for the cursor from
    // that cell.
    hud.OnEvent("on_item_selected", &CellAt(panel, 0));
    ASSERT_NE(hud.GetActiveObject(), nullptr);
    EXPECT_EQ(hud.GetActiveObject()->GetSelected(), Item(0));
    EXPECT_EQ(Events("on_item_selected base_cell"), 1u) << "passed on";

    hud.SetMode(static_cast<int32_t>(HudMode::HogTextList));
    // The signal does two things, and the mode governs only the first: a list mode keeps the
    // panel's item but still clears the cursor.
    hub.GetHudSignals().m_Remove.Fire(item);
    EXPECT_EQ(panel.GetItems().size(), 1u) << "nothing removed in a list mode";
    EXPECT_EQ(hud.GetActiveObject()->GetSelected(), nullptr) << "but the cursor is emptied";

    hud.SetMode(static_cast<int32_t>(HudMode::Scene));
    // Picked up again because the first removal emptied the cursor; without this the last check
    // would hold before the signal is even sent.
    hud.OnEvent("on_item_selected", &CellAt(panel, 0));
    hub.GetHudSignals().m_Remove.Fire(item);
    EXPECT_TRUE(panel.GetItems().empty());
    EXPECT_EQ(hud.GetActiveObject()->GetSelected(), nullptr);

    // A held item used without effect draws one of the three remarks, which the bubble says; a click on an item
    // not yet whole says "$512".
    Frame(10);
    hub.m_HeldItemUsed.Fire(*Item(1));
    // The draw can give 902, 903 or 904, so the range is checked here and the bubble's text is
    // compared with whichever was drawn.
    EXPECT_TRUE(hud.GetLastRemark() >= 902 && hud.GetLastRemark() <= 904) << hud.GetLastRemark();
    ASSERT_NE(hud.GetSay(), nullptr);
    EXPECT_EQ(hud.GetSay()->GetLabel()->GetText(), game::MakeStringRef(hud.GetLastRemark()));
    EXPECT_EQ(hud.GetSay()->GetState(), game::CSlideWidget::kSlidingIn);
    game::CInventoryItem parts(Item(1), nullptr, 1, 3);
    hub.m_UnassembledItemClicked.Fire(parts);
    // The first remark is still sliding in; the new text replaces it without waiting.
    EXPECT_EQ(hud.GetSay()->GetLabel()->GetText(), u"$512");
}

TEST_F(HudTest, TheSearchModesGiveTheirPanelsTheSceneAndTheSavedStateReachesThem)
{
    // Rebuilds the scene before the HUD is loaded, adding a group whose id starts with
    // "Action_hog". It is the only object the action panel picks up; the ordinary item is left
    // out.
    ASSERT_TRUE(BuildItems(1, R"(<group id="Action_hog_saw" guid="g1"><image id="outline" guid="g2" image_id="pic"
        size="4 4" color="-1"/><image id="__inv" guid="g3" image_id="pic" size="4 4" color="-1" object_flags="2"/>
        </group>)"));
    CHud& hud = LoadHud();
    ASSERT_NE(hud.GetActionHogInventory(), nullptr);
    ASSERT_NE(hud.GetTextHogInventory(), nullptr);
    game::CSignalHub::HudSignals& signals = game::CSignalHub::GetInstance().GetHudSignals();
    // The signal brings the scene along with the mode, and the panel fills itself from that scene
    // straight away.
    signals.m_SetInventoryMode.Fire(static_cast<int32_t>(game::InventoryMode::HogAction), &Scene("hall"));
    EXPECT_EQ(hud.GetMode(), static_cast<int32_t>(HudMode::ActionHog));
    EXPECT_EQ(hud.GetActionHogInventory()->GetScene(), &Scene("hall"));
    ASSERT_EQ(hud.GetActionHogInventory()->GetItems().size(), 1u);
    game::CInventoryItem saw = Plain(Object("Action_hog_saw"));
    // The object already has a cell, so reporting its state updates that cell and the count stays
    // at 1.
    signals.m_ActionHogObjectState.Fire(saw);
    EXPECT_EQ(hud.GetActionHogInventory()->GetItems().size(), 1u) << "the object's own cell, found at once";
    signals.m_SetInventoryMode.Fire(static_cast<int32_t>(game::InventoryMode::HogText), &Scene("hall"));
    EXPECT_EQ(hud.GetTextHogInventory()->GetScene(), &Scene("hall"));

    game::CHudState state;
    hud.SaveState(state);
    // The HUD is in the text search by now, yet the action panel still has its scene: changing
    // mode does not clear the other panel.
    EXPECT_EQ(state.m_ActionHog.m_Scene.Get(), Id("hall"));
    EXPECT_EQ(state.m_TextHog.m_Scene.Get(), Id("hall"));
    EXPECT_EQ(state.m_TextHog.m_ObjectsCount.Get(), 12);
    // Both values are changed before restoring, so the results cannot be left over from before: 3
    // instead of the saved 12, and a scene id the level does not have.
    state.m_TextHog.m_ObjectsCount = 3;
    state.m_ActionHog.m_Scene = Id("gone");
    // An unknown scene is no failure: the call returns true and the action panel ends up with
    // neither scene nor items.
    ASSERT_TRUE(hud.RestoreState(state, m_Level.get()));
    EXPECT_EQ(hud.GetActionHogInventory()->GetScene(), nullptr);
    EXPECT_TRUE(hud.GetActionHogInventory()->GetItems().empty());
    EXPECT_EQ(hud.GetTextHogInventory()->GetCountLeft(), 3);
}

TEST_F(HudTest, BareClicksPassThroughAndTheMenuFreezesTheHud)
{
    CHud& hud = LoadHud();
    // To the right of both the bubble, which ends at x 400, and the reward, which ends at x 500.
    const lk::misc::IntVector bare{900, 50};
    Frame(10);
    hud.GetSay()->Say(u"words");
    // Longer than the bubble's action_time of 100, so it has finished sliding in before the click.
    Frame(200);
    // The click is not consumed, yet it still dismisses the bubble.
    EXPECT_FALSE(hud.OnMouseUp(bare, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_EQ(hud.GetSay()->GetState(), game::CSlideWidget::kSlidingOut) << "a bare click takes the bubble away";
    hud.SetClickable(true);
    EXPECT_TRUE(hud.OnMouseUp(bare, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    // Being clickable matters only for the hit-test pass; the broadcast pass goes on to others as
    // before.
    EXPECT_FALSE(hud.OnMouseUp(bare, 0, 0, lk::gui::CBaseWidget::kBroadcastPass));

    // Three bits, 0x40, 0x20 and 0x02, all of which must be set while the menu is open.
    constexpr uint32_t kFrozen = 0x62;
    // The whole value is kept, because closing the menu has to bring back the exact flags and not
    // merely clear the three bits.
    const uint32_t before = hud.GetFlags();
    boost::intrusive_ptr<lk::gui::CBaseWidget> menu(new lk::gui::CWidget(Id("ingame_menu")));
    // The signal is looked up by the menu's name, so the widget need not be part of the tree.
    game::WidgetEvents::Showing().Get(game::EventName("ingame_menu")).Fire(menu);
    EXPECT_EQ(hud.GetFlags() & kFrozen, kFrozen);
    game::WidgetEvents::Closed().Get(game::EventName("ingame_menu")).Fire(menu);
    EXPECT_EQ(hud.GetFlags(), before);
}

TEST_F(HudTest, MissingRequiredChildrenAreSkipped)
{
    for (const char* without : {"active_object", "inventory"})
    {
        // Each round leaves out one child and then fires the signals whose handlers may want it;
        // getting through them all is the main check.
        CHud& hud = LoadHud(HudXml(without));
        game::CInventoryItem item = Plain(Item(0));
        game::CSignalHub::GetInstance().GetHudSignals().m_Remove.Fire(item);
        game::CSignalHub::GetInstance().GetHudSignals().m_TakeComposite.Fire(item);
        game::CSignalHub::GetInstance().GetHudSignals().m_HideInventory.Fire();
        game::CSignalHub::GetInstance().GetHogSignals().m_HogClicked.Fire();
        hud.SetMode(0);
        // Both getters are checked in both rounds, so only the child left out is null and the
        // other is still found.
        EXPECT_EQ(hud.GetActiveObject() == nullptr, std::string(without) == "active_object") << without;
        EXPECT_EQ(hud.GetInventory() == nullptr, std::string(without) == "inventory") << without;
        // Takes this HUD off the root before the next round loads another, as LoadHud only adds.
        static_cast<void>(m_Root->RemoveChild(m_Hud.get()));
    }
}
} // namespace
