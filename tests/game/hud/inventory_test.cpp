// The inventory panel: adding (one cell per object, composite parts counted, the 64-cell limit before the search),
// the flight of taken items, removal, selection and hover names, the arrows, the idle slide-out, hints on items and
// out of the hint marker's way, and the requests and events it listens to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/signal_hub.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_fixture.h"
#include "game/scene/scene_events.h"
#include "game/widgets/fly_widget.h"
#include "gui/layout_box.h"
#include "gui/widgets/label_widget.h"
#include "qe/level.h"
#include "qe/scene_view.h"

namespace
{
using game::CInventory;
using game::CInventoryItem;
using lk::misc::FloatVector;

// The fixture records the objects of the hub's added and removed signals, so a test can check what
// was announced apart from what the row holds. Repeated announcements stay in the lists, which is
// how five adds can be told from two cells.
class InventoryPanelTest : public lk::test::InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        auto& hub = game::CSignalHub::GetInstance();
        // Both connections are made under this fixture as their owner, which lets TearDown drop
        // them with one call. Only the object pointer is kept, because the item reference belongs
        // to the caller.
        hub.m_InventoryItemAdded.Connect(this, [this](CInventoryItem& item) { m_Added.push_back(item.m_Object); });
        hub.m_InventoryItemRemoved.Connect(this, [this](CInventoryItem& item) { m_Removed.push_back(item.m_Object); });
    }
    void TearDown() override
    {
        // The handlers capture this fixture, which dies after the test, while the hub is reached
        // through a shared instance. A handler left connected would push into a destroyed vector
        // during the next test. It goes before the base teardown, so nothing announced there is
        // recorded.
        game::CSignalHub::GetInstance().DisconnectAll(this);
        InventoryTest::TearDown();
    }
    // Reduces items to their object pointers in row order, so one comparison checks content, order
    // and length. Composite counts are lost here and need their own check.
    static std::vector<qe::CSceneObject*> Objects(const std::vector<CInventoryItem>& items)
    {
        std::vector<qe::CSceneObject*> objects;
        for (const CInventoryItem& item : items)
            objects.push_back(item.m_Object);
        return objects;
    }
    // Both pointer passes, in root coordinates.
    void Click(lk::misc::IntVector p)
    {
        // Each pointer action is sent twice, first as a hit test and then as a broadcast, and the
        // press is finished in both passes before the release starts.
        m_Root->OnMouseDown(p, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
        m_Root->OnMouseDown(p, 0, 0, lk::gui::CBaseWidget::kBroadcastPass);
        m_Root->OnMouseUp(p, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
        m_Root->OnMouseUp(p, 0, 0, lk::gui::CBaseWidget::kBroadcastPass);
    }

    std::vector<qe::CSceneObject*> m_Added;
    std::vector<qe::CSceneObject*> m_Removed;
};

TEST_F(InventoryPanelTest, OneCellPerObjectAndCompositePartsCounted)
{
    ASSERT_TRUE(BuildItems(3));
    const Panel panel = Load();
    panel->AddItem(Plain(Item(0)));
    panel->AddItem(Plain(Item(0)));
    // The first part makes a cell with a count of 1 and the second raises it to 2 without a new
    // cell. The 3 of 3 part below leaves it there, so the label reads 2/3.
    panel->AddItem(CInventoryItem(Item(1), Item(2), 1, 3));
    panel->AddItem(CInventoryItem(Item(1), Item(2), 1, 3));
    // A part that completes its item by itself changes nothing.
    panel->AddItem(CInventoryItem(Item(1), Item(2), 3, 3));
    EXPECT_EQ(Objects(panel->GetItems()), (std::vector<qe::CSceneObject*>{Item(0), Item(1)}));
    EXPECT_EQ(panel->GetItems()[1].m_CompositeCount, 2);
    EXPECT_EQ(CellAt(*panel, 1).GetCountLabel()->GetText(), u"2/3");
    EXPECT_FALSE(CellAt(*panel, 1).GetCountLabel()->IsHidden());
    // Five adds give five signals although they made only two cells, so a listener cannot take a
    // signal as proof of a new cell.
    EXPECT_EQ(m_Added.size(), 5u) << "told also when the row did not change";
    // An item without an object is never the same as another.
    panel->AddItem(CInventoryItem());
    panel->AddItem(CInventoryItem());
    // The two cells from above plus one for each empty item: a null object is not matched with
    // another null object.
    EXPECT_EQ(panel->GetItems().size(), 4u);
}

TEST_F(InventoryPanelTest, SixtyFourCellsAtMostTestedBeforeTheRowIsSearched)
{
    ASSERT_TRUE(BuildItems(66));
    const Panel panel = Load();
    // Item 0 enters as an unfinished composite, 1 of 3, so that a later part of it could still
    // raise its count. With the 62 plain items of the loop, 1 to 62, the row holds 63 cells.
    panel->AddItem(CInventoryItem(Item(0), nullptr, 1, 3));
    for (int i = 1; i < 63; ++i)
        panel->AddItem(Plain(Item(i)));
    ASSERT_EQ(panel->GetItems().size(), 63u);
    panel->AddItem(Plain(Item(63)));
    EXPECT_EQ(panel->GetItems().size(), 64u) << "the 64th cell";
    // Forgets the 64 accepted adds, so that the last check sees only what the two refused ones
    // would announce.
    m_Added.clear();
    panel->AddItem(Plain(Item(64)));
    // This part needs no new cell and below the limit would raise the count to 2. The full row
    // turns it away before looking for its cell, so the count stays 1.
    panel->AddItem(CInventoryItem(Item(0), nullptr, 1, 3));
    EXPECT_EQ(panel->GetItems().size(), 64u);
    EXPECT_EQ(panel->GetItems()[0].m_CompositeCount, 1) << "a part of a present item is refused too";
    // A refused add is silent, unlike a repeated one, which is announced though the row stays the
    // same.
    EXPECT_TRUE(m_Added.empty());
}

// The list is static because the sound player's lambda captures nothing and must reach it by a
// plain call. It also outlives the test, so it has to be cleared before use.
std::vector<std::string>& PlayedSounds()
{
    static std::vector<std::string> played;
    return played;
}

TEST_F(InventoryPanelTest, TakenItemsFlyToTheSlotAfterTheLastCell)
{
    ASSERT_TRUE(BuildItems(3));
    const Panel panel = Load();
    PlayedSounds().clear();
    game::SetGameSoundPlayer([](const Id& id) -> uint32_t {
        PlayedSounds().emplace_back(id.c_str());
        return 1;
    });
    panel->TakeItem(Plain(Item(0)), true);
    EXPECT_EQ(panel->GetItems().size(), 1u) << "instant";

    // With the instant flag off, the item waits in the pending list while its widget flies, and
    // gets a cell only on landing.
    panel->TakeItem(Plain(Item(1)), false);
    EXPECT_EQ(Objects(panel->GetPendingItems()), (std::vector<qe::CSceneObject*>{Item(1)}));
    EXPECT_EQ(panel->GetItems().size(), 1u) << "not before it arrives";
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"inventory_add"})) << "for the flight only";
    // The player is taken out before the next fatal assertion, which would leave the test early
    // with the player still installed.
    game::SetGameSoundPlayer(nullptr);
    boost::intrusive_ptr<game::CFlyWidget> fly;
    // The flying picture is a child of the panel itself, so it is found by type among the direct
    // children.
    for (const lk::gui::WidgetPtr& child : panel->GetChildren())
    {
        if (auto* found = dynamic_cast<game::CFlyWidget*>(child.get()))
            fly = found;
    }
    ASSERT_TRUE(fly);
    // From the object's centre (the scene is the screen here) to just after the first cell, in the panel's space.
    const FloatVector panelAt = panel->GetAbsolutePosition(false);
    // Taken before the landing, so the later check compares the new cell with where the first one
    // stood while the item was in the air.
    const FloatVector cellAt = CellAt(*panel, 0).GetAbsolutePosition(false);
    EXPECT_EQ(fly->GetPosition(), (FloatVector{111.0f - panelAt.x, 105.0f - panelAt.y}));
    // Runs at most 40 frames of 50 ms, two seconds in all, and stops as soon as the item lands. An
    // item that never lands fails the check below and does not hang the test.
    for (int i = 0; i < 40 && !panel->GetPendingItems().empty(); ++i)
        Frame(50);
    EXPECT_TRUE(panel->GetPendingItems().empty());
    EXPECT_EQ(Objects(panel->GetItems()), (std::vector<qe::CSceneObject*>{Item(0), Item(1)}));
    EXPECT_EQ(CellAt(*panel, 1).GetAbsolutePosition(false).x, cellAt.x + 80.0f);

    // Without a fly widget element every take is instant.
    const Panel plain = Load(R"(<inventory_widget id="other" width="400" height="100">
        <listbox_widget id="cells" width="400" height="80"/></inventory_widget>)");
    // The instant flag is off here too, yet the item is in the row with no frame run.
    plain->TakeItem(Plain(Item(2)), false);
    EXPECT_EQ(Objects(plain->GetItems()), (std::vector<qe::CSceneObject*>{Item(2)}));
    EXPECT_TRUE(plain->GetPendingItems().empty());
}

TEST_F(InventoryPanelTest, RemovingAndClearing)
{
    ASSERT_TRUE(BuildItems(3));
    const Panel panel = Load();
    for (int i = 0; i < 3; ++i)
        panel->AddItem(Plain(Item(i)));
    // Selects the middle cell, so that the removal below hits the cell that carries the selection
    // effect.
    panel->OnEvent("on_item_clicked", &CellAt(*panel, 1));
    ASSERT_NE(panel->GetSelected(), nullptr);
    m_Root->m_Events.clear();
    // An item without an object finds nothing to remove, even though the row is not empty.
    EXPECT_FALSE(panel->RemoveItem(CInventoryItem()));
    EXPECT_TRUE(panel->RemoveItem(Plain(Item(1))));
    EXPECT_FALSE(panel->RemoveItem(Plain(Item(1)))) << "no longer there";
    EXPECT_EQ(Objects(panel->GetItems()), (std::vector<qe::CSceneObject*>{Item(0), Item(2)}));
    EXPECT_EQ(panel->GetSelected(), nullptr);
    EXPECT_EQ(panel->GetSelectionEffect()->GetParent(), panel.get()) << "taken back before its cell went";
    // Three removal calls leave one event: the two that found nothing are not announced, and
    // losing the selection adds no deselection event.
    EXPECT_EQ(m_Root->m_Events, (std::vector<std::string>{"on_inventory_item_removed inventory"}));
    EXPECT_EQ(m_Removed, (std::vector<qe::CSceneObject*>{Item(1)}));

    // The completed level empties every panel, items on their way included.
    panel->TakeItem(Plain(Item(1)), false);
    // The level event is fired while item 1 is still in the air, so both the row and the pending
    // list have something to lose.
    game::EventPath<qe::CLevel*>{"completed", "level"}.Get().Fire(m_Level.get());
    EXPECT_TRUE(panel->GetItems().empty());
    EXPECT_TRUE(panel->GetPendingItems().empty());
    // Two seconds of frames, as long as the flight test allows for a landing, give a flight that
    // was not cancelled time to put its item back.
    for (int i = 0; i < 20; ++i)
        Frame(100);
    EXPECT_TRUE(panel->GetItems().empty()) << "nor does the item in the air land afterwards";
}

TEST_F(InventoryPanelTest, SelectingDeselectingAndTheIdleSlideOutAfterwards)
{
    ASSERT_TRUE(BuildItems(2));
    const Panel panel = Load();
    panel->AddItem(Plain(Item(0)));
    panel->AddItem(Plain(Item(1)));
    panel->SlideIn(true);
    auto& a = CellAt(*panel, 0);
    auto& b = CellAt(*panel, 1);
    m_Root->m_Events.clear();
    // A real click on the first cell's button.
    const FloatVector at = a.GetAbsolutePosition(false);
    // The point lies 40 in from the cell's corner, half of the 80 between neighbouring cells, so
    // the click lands well inside the button.
    Click({static_cast<int32_t>(at.x) + 40, static_cast<int32_t>(at.y) + 40});
    // Passed on up like every event the panel hears.
    EXPECT_EQ(m_Root->m_Events, (std::vector<std::string>{"on_item_selected base_cell", "on_item_clicked base_cell"}));
    EXPECT_EQ(panel->GetSelected(), &a);
    EXPECT_EQ(panel->GetSelectionEffect()->GetParent(), &a);
    EXPECT_FALSE(panel->GetSelectionEffect()->IsHidden());
    EXPECT_TRUE(panel->IsLocked());

    panel->OnEvent("on_item_clicked", &b);
    EXPECT_EQ(panel->GetSelected(), &b);
    EXPECT_EQ(panel->GetSelectionEffect()->GetParent(), &b);
    m_Root->m_Events.clear();
    // A click on the held cell asks for a deselection. The panel's own state is checked only after
    // the scene's deselected events below.
    panel->OnEvent("on_item_clicked", &b);
    EXPECT_EQ(m_Root->m_Events, (std::vector<std::string>{"on_item_deselected base_cell", "on_item_clicked base_cell"}))
        << "the same cell again";

    // The HUD drops the held object: every panel resets, and the panel of the selection lets go and slides away
    // after a while. Two selections locked it twice: one deselection of each object.
    game::SceneObjectEvents& deselected = game::kSceneObjectDeselectedPath.Get();
    // The event is named by the object's path. This first one clears the selection but gives back
    // only one of two locks, so the panel is still locked until the event for item 1 arrives.
    deselected.FireWithName(Item(0), game::EventName(Item(0)->GetPath().c_str()));
    EXPECT_EQ(panel->GetSelected(), nullptr);
    EXPECT_TRUE(panel->GetSelectionEffect()->IsHidden());
    EXPECT_EQ(panel->GetSelectionEffect()->GetParent(), panel.get());
    EXPECT_TRUE(panel->IsLocked());
    deselected.FireWithName(Item(1), game::EventName(Item(1)->GetPath().c_str()));
    EXPECT_FALSE(panel->IsLocked());
    // Nineteen seconds after the last lock went, the panel is still shown. Four frames of 500 ms
    // bring it to 21, past the twenty second wait. The slide may still be under way then, so the
    // check asks only that it is no longer fully shown.
    for (int i = 0; i < 19; ++i)
        Frame(1000);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kShown);
    for (int i = 0; i < 4; ++i)
        Frame(500);
    EXPECT_NE(panel->GetState(), game::CSlideWidget::kShown);
}

TEST_F(InventoryPanelTest, AShownUnlockedPanelSlidesOutAfterTwentySecondsUnlessASlideOutCameFirst)
{
    // No items are needed: the idle wait starts from the panel being shown, not from its content.
    ASSERT_TRUE(BuildItems(0));
    const Panel panel = Load();
    panel->SlideIn(false);
    for (int i = 0; i < 19; ++i)
        Frame(1000);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kShown);
    // Brings the total to 23 seconds, which leaves time after the twentieth for the slide itself
    // to finish.
    for (int i = 0; i < 4; ++i)
        Frame(1000);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kHidden);

    panel->SlideIn(false);
    Frame(1000);
    panel->SlideOut(false);
    Frame(1000);
    // Shown again by the slide alone, which plans nothing.
    panel->CSlideWidget::SlideIn(true);
    for (int i = 0; i < 25; ++i)
        Frame(1000);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kShown);
}

TEST_F(InventoryPanelTest, HoverNamesOnlyWithNothingSelectedKeptInsideTheRow)
{
    ASSERT_TRUE(BuildItems(5));
    const Panel panel = Load();
    for (int i = 0; i < 5; ++i)
        panel->AddItem(Plain(Item(i)));
    lk::gui::CBaseWidget* overed = panel->GetOveredEffect();
    auto* name = dynamic_cast<lk::gui::CLabelWidget*>(overed->FindChild(Id("item_name"), true).get());
    ASSERT_NE(name, nullptr);
    // Reads the anchor afresh at each call, because every hover may move it.
    const auto anchorX = [name] { return name->GetLayoutBox()->GetSelfAnchor()->x; };

    panel->OnEvent("on_item_overed", &CellAt(*panel, 2));
    EXPECT_EQ(overed->GetParent(), &CellAt(*panel, 2));
    EXPECT_FALSE(overed->IsHidden());
    EXPECT_EQ(name->GetText(), u"$102");
    EXPECT_FLOAT_EQ(anchorX(), 0.5f) << "centred over the cell";
    EXPECT_FLOAT_EQ(name->GetLayoutBox()->GetSelfAnchor()->y, 1.0f) << "the vertical part kept";

    // A name wider than its cell at the row's ends leans on the row's edge.
    ASSERT_GT(name->GetSize().x, 80.0f);
    EXPECT_EQ(name->GetAbsolutePosition(false).x + name->GetSize().x / 2.0f,
              CellAt(*panel, 2).GetAbsolutePosition(false).x + 40.0f);
    panel->OnEvent("on_item_overed", &CellAt(*panel, 0));
    // A self anchor of 0 holds the name by its left edge and 1 by its right edge, so at either end
    // it grows inwards.
    EXPECT_FLOAT_EQ(anchorX(), 0.0f);
    EXPECT_GE(name->GetAbsolutePosition(false).x, panel->GetCells()->GetAbsolutePosition(false).x);
    panel->OnEvent("on_item_overed", &CellAt(*panel, 4));
    EXPECT_FLOAT_EQ(anchorX(), 1.0f);
    EXPECT_LE(name->GetAbsolutePosition(false).x + name->GetSize().x,
              panel->GetCells()->GetAbsolutePosition(false).x + panel->GetCells()->GetSize().x);
    // The effect sits on cell 4 now, so a leave from cell 3 must not hide it. Leaves that arrive
    // after the next cell was entered are harmless this way.
    panel->OnEvent("on_item_lost_over", &CellAt(*panel, 3));
    EXPECT_FALSE(overed->IsHidden()) << "another cell's leave";
    panel->OnEvent("on_item_lost_over", overed->GetParent());
    EXPECT_TRUE(overed->IsHidden());
    EXPECT_EQ(overed->GetParent(), panel.get());

    panel->OnEvent("on_item_clicked", &CellAt(*panel, 1));
    EXPECT_TRUE(overed->IsHidden());
    // The hover is ignored as long as a cell is selected, so the effect also stays parked under
    // the panel.
    panel->OnEvent("on_item_overed", &CellAt(*panel, 3));
    EXPECT_TRUE(overed->IsHidden()) << "no names while an item is held";
    EXPECT_EQ(overed->GetParent(), panel.get());
}

TEST_F(InventoryPanelTest, ArrowsFollowTheScrollAndPressesDropTheHeldItem)
{
    ASSERT_TRUE(BuildItems(8));
    const Panel panel = Load();
    const lk::gui::WidgetPtr left = panel->FindChild(Id("inventory_arrow_left_on"), true);
    const lk::gui::WidgetPtr right = panel->FindChild(Id("inventory_arrow_right_on"), true);
    // Writes the two arrows as two characters, with a dash for a hidden one, so one comparison
    // checks both.
    const auto arrows = [&] { return std::string(left->IsHidden() ? "-" : "<") + (right->IsHidden() ? "-" : ">"); };
    EXPECT_EQ(arrows(), "--") << "empty";
    for (int i = 0; i < 8; ++i)
        panel->AddItem(Plain(Item(i)));
    EXPECT_EQ(arrows(), "<-") << "the newest cell shown at the end";
    m_Root->m_Held = new game::CActiveObject();
    m_Root->m_Held->Select(Item(0));
    panel->OnEvent("pressed", left.get());
    panel->OnEvent("pressed", left.get());
    // No frame runs in this test, so the arrows are brought up to date by hand after the presses.
    panel->UpdateArrows();
    EXPECT_EQ(arrows(), "<>");
    EXPECT_EQ(m_Root->m_Held->GetSelected(), nullptr) << "a press in the panel drops the held item";
    // Seven presses in all take the row from its end back to its start, where only the right arrow
    // is left.
    for (int i = 0; i < 5; ++i)
        panel->OnEvent("pressed", left.get());
    panel->UpdateArrows();
    EXPECT_EQ(arrows(), "->");
    panel->OnEvent("pressed", right.get());
    panel->UpdateArrows();
    EXPECT_EQ(arrows(), "<>");
}

TEST_F(InventoryPanelTest, HintsOnItemsAndOutOfTheMarkersWay)
{
    ASSERT_TRUE(BuildItems(8));
    const Panel panel = Load();
    for (int i = 0; i < 8; ++i)
        panel->AddItem(Plain(Item(i)));
    lk::gui::CBaseWidget* hint = panel->GetHintSkin();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->IsHidden());
    // The first cell lies before the view: the row scrolls back to it.
    panel->ShowHintOnItem(Item(0));
    EXPECT_EQ(hint->GetParent(), &CellAt(*panel, 0));
    EXPECT_FALSE(hint->IsHidden());
    EXPECT_EQ(panel->GetCells()->GetItemVisibility(CellAt(*panel, 0)), game::CListBoxWidget::kAllVisible);
    // The hint moves straight from cell 0 to cell 3. An object found in the row is hinted on its
    // cell, and the marker plays no part.
    panel->OnHintApplied(Item(3));
    EXPECT_EQ(hint->GetParent(), &CellAt(*panel, 3)) << "a hint applied to an item of the panel";
    const qe::CSceneView view;
    // Closing the scene takes the hint off its cell and gives it back to the panel, so it does not
    // depend on the cell's life any more.
    game::FireSceneEvent(game::SceneClosingEvent(), view);
    EXPECT_TRUE(hint->IsHidden());
    EXPECT_EQ(hint->GetParent(), panel.get());

    // A hint elsewhere under a marker over the panel: it slides away, pinned, until the marker is hidden; the
    // locks it had come back.
    boost::intrusive_ptr<game::CLayoutWidget> marker(new game::CLayoutWidget(Id("hint")));
    marker->SetSize(50.0f, 50.0f);
    marker->SetPosition({300.0f, 620.0f});
    m_Root->AddChild(marker);
    panel->SlideIn(true);
    // Two locks, not one, show that the panel restores a count and not just a locked state.
    panel->Lock(true);
    panel->Lock(true);
    qe::CSceneObject* elsewhere = Object("item7");
    // The object has to leave the row first, or the hint would be put on its cell and the marker
    // would not matter.
    panel->RemoveItem(Plain(elsewhere));
    panel->OnHintApplied(elsewhere);
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kHidden);
    // The two earlier locks are set aside and replaced by a single one that pins the panel while
    // it is away.
    EXPECT_EQ(panel->GetLockCount(), 1);
    panel->Lock(true);
    // Hiding the marker releases the pin and returns the locks set aside: 1 for the pin plus 1
    // taken meanwhile, minus the pin, plus the earlier 2, makes 3.
    game::WidgetEvents::Hidden().FireWithName(game::WidgetRef(marker.get()), game::EventName("hint"));
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kShown);
    EXPECT_EQ(panel->GetLockCount(), 3) << "two before, one taken meanwhile";

    // An unlocked panel is only let go and stays away; a marker apart from the panel changes nothing.
    while (panel->IsLocked())
        panel->Lock(false);
    panel->OnHintApplied(elsewhere);
    game::WidgetEvents::Hidden().FireWithName(game::WidgetRef(marker.get()), game::EventName("hint"));
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kHidden);
    EXPECT_FALSE(panel->IsLocked());
    panel->SlideIn(true);
    // Moves the marker to the corner, clear of the panel, so the same hint neither hides nor locks
    // it.
    marker->SetPosition({0.0f, 0.0f});
    panel->OnHintApplied(elsewhere);
    EXPECT_EQ(panel->GetState(), game::CSlideWidget::kShown);
    EXPECT_FALSE(panel->IsLocked());

    // Without a hint clip "applied" is ignored.
    const Panel bare = Load(R"(<inventory_widget id="bare" width="400" height="100">
        <listbox_widget id="cells" width="400" height="80"/></inventory_widget>)");
    marker->SetPosition({0.0f, 0.0f});
    bare->SlideIn(true);
    bare->OnHintApplied(elsewhere);
    EXPECT_EQ(bare->GetState(), game::CSlideWidget::kShown);
}

TEST_F(InventoryPanelTest, RequestsUnderThePanelsIdRemovalsIgnoredWhileDisabledAndGatheredFromEveryPanel)
{
    ASSERT_TRUE(BuildItems(4));
    const Panel main = Load();
    const Panel other = Load(R"(<inventory_widget id="other" width="400" height="100">
        <listbox_widget id="cells" width="400" height="80"/></inventory_widget>)");
    // Each request is addressed by a panel's id. The one for "nobody" reaches no panel, so item 2
    // is in no row until it is added by hand below.
    game::InventoryTakeEvent().Get(game::EventName("inventory")).Fire(Plain(Item(0)), true);
    game::InventoryTakeEvent().Get(game::EventName("other")).Fire(Plain(Item(1)), false);
    game::InventoryTakeEvent().Get(game::EventName("nobody")).Fire(Plain(Item(2)), true);
    other->AddFlags(lk::gui::CBaseWidget::kDisabled);
    // The disabled panel ignores this removal. Item 1 is therefore still among the gathered items
    // below.
    game::InventoryRemoveEvent().Get(game::EventName("other")).Fire(Plain(Item(1)));
    other->SetFlags(0);
    main->AddItem(Plain(Item(2)));

    std::vector<CInventoryItem> gathered;
    game::InventoryGatherEvent().Fire(gathered);
    // Each panel appends its own row to the shared list, so the order goes by panel and then by
    // cell. Item 2 stands before item 1 although it was added later.
    EXPECT_EQ(Objects(gathered), (std::vector<qe::CSceneObject*>{Item(0), Item(2), Item(1)}));
    game::InventoryRemoveEvent().Get(game::EventName("inventory")).Fire(Plain(Item(0)));
    EXPECT_EQ(Objects(main->GetItems()), (std::vector<qe::CSceneObject*>{Item(2)}));
}
// A panel put away by another HUD mode (hidden and disabled, as the minigame mode leaves the main one) still gets
// what a script takes into it, at once: the object has left the scene, and the flight would go to nowhere.
TEST_F(InventoryPanelTest, ItemsTakenIntoADisabledPanelArriveAtOnce)
{
    ASSERT_TRUE(BuildItems(2));
    const Panel panel = Load();
    panel->AddFlags(lk::gui::CBaseWidget::kHidden | lk::gui::CBaseWidget::kDisabled);
    // One item comes by the request event and the other by a direct call. Neither asks for an
    // instant take, and no frame is run before the checks.
    game::InventoryTakeEvent().Get(game::EventName("inventory")).Fire(Plain(Item(0)), false);
    panel->TakeItem(Plain(Item(1)), false);
    EXPECT_EQ(Objects(panel->GetItems()), (std::vector<qe::CSceneObject*>{Item(0), Item(1)}));
    EXPECT_TRUE(panel->GetPendingItems().empty());
    // Arriving at once does not skip the signals: listeners are told of both items, in order.
    EXPECT_EQ(m_Added, (std::vector<qe::CSceneObject*>{Item(0), Item(1)}));
}
} // namespace
