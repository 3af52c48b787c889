// The panel's saved record: the cells in row order and then the items still flying in, "hidden" from the slide
// state and "locked" from the panel's own lock; restored into the emptied panel as items taken at once (merged and
// limited as any), slid at once, the lock set to its value and never toggled; and what a damaged record loads as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/signal_hub.h"
#include "game/hud/inventory_fixture.h"
#include "game/hud/inventory_state.h"
#include "game/widgets/slide_widget.h"
#include "game/widgets/switch_widget.h"
#include "gamestate/jsoncpp_reference.h"
#include "qe/scene_object.h"

namespace
{
using game::CInventoryItem;
using game::CInventoryState;
using game::CSlideWidget;

// A lock with its two pictures, "uncheck" and "check", in a switch. It is kept apart from the
// panel's own template because most tests want a panel without a lock.
const char* const kLockXml = R"(<slide_lock id="lock" abs_pos="true" x="560" y="0" width="20" height="20">
        <switch_widget id="states" abs_pos="true">
            <box_widget id="uncheck" width="20" height="20"/>
            <box_widget id="check" width="20" height="20"/>
        </switch_widget>
    </slide_lock>)";

// The record as one line of JSON with its members in alphabetical order, so it can be compared
// with a literal.
std::string Compact(const gamestate::ISavable& node)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, lk::test::ReferenceParse(gamestate::SavedText(node)));
}

// Adds to the inventory fixture the lock's widget types and a count of the "item added" signals.
class InventoryStateTest : public lk::test::InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        game::RegisterSwitchWidgetType();
        game::RegisterSlideLockType();
        // Connected under this fixture's address, which is the key that TearDown disconnects by.
        game::CSignalHub::GetInstance().m_InventoryItemAdded.Connect(this, [this](CInventoryItem&) { ++m_Added; });
    }
    void TearDown() override
    {
        // The hub is a singleton and outlives the test; a connection left in it would call a
        // lambda whose captured fixture is gone.
        game::CSignalHub::GetInstance().DisconnectAll(this);
        InventoryTest::TearDown();
    }
    Panel LoadLocked()
    {
        std::string xml = lk::test::kInventoryXml;
        // Put in front of the closing tag, the lock becomes the panel's last direct child, which
        // is why LockOf searches without going deeper.
        xml.insert(xml.rfind("</inventory_widget>"), kLockXml);
        return Load(xml);
    }
    static CSlideWidget::CLock& LockOf(const Panel& panel)
    {
        return dynamic_cast<CSlideWidget::CLock&>(*panel->FindChild(Id("lock"), false));
    }
    // The row's objects by path, in cell order; a cell without an object gives an empty string, so
    // it still counts as an entry.
    static std::vector<std::string> Paths(const game::CInventory& panel)
    {
        std::vector<std::string> paths;
        for (const CInventoryItem& item : panel.GetItems())
            paths.push_back(item.m_Object ? item.m_Object->GetPath().c_str() : "");
        return paths;
    }
    int m_Added = 0;
};

// Saves a row with one item in flight, restores it into a second panel, then restores two more
// records over that panel to see its contents replaced.
TEST_F(InventoryStateTest, CellsThenFlightsAreSavedAndComeBackAsTakenItems)
{
    ASSERT_TRUE(BuildItems(5));
    const Panel panel = Load();
    panel->TakeItem(Plain(Item(0)), true);
    // Item 2 serves only as the icon object of this part, so its path must not turn up in the
    // record.
    panel->TakeItem(CInventoryItem(Item(1), Item(2), 1, 3), true);
    panel->TakeItem(Plain(Item(3)), true);
    // Taken with false, the item flies in and waits among the pending ones, where the three before
    // it went straight into cells.
    panel->TakeItem(Plain(Item(4)), false);
    ASSERT_EQ(panel->GetPendingItems().size(), 1u);

    CInventoryState record;
    panel->SaveState(record);
    EXPECT_EQ(Compact(record),
              R"({"hidden":true,"items":[)"
              R"({"composite_count":1,"composite_total_count":1,"interactive_id":"","object_id":"hall/item0"},)"
              R"({"composite_count":1,"composite_total_count":3,"interactive_id":"","object_id":"hall/item1"},)"
              R"({"composite_count":1,"composite_total_count":1,"interactive_id":"","object_id":"hall/item3"},)"
              R"({"composite_count":1,"composite_total_count":1,"interactive_id":"","object_id":"hall/item4"}],)"
              R"("locked":false})")
        << "the flying item last; no lock, so \"locked\" keeps its value";

    const Panel restored = Load();
    // The four items taken by the first panel raised the signal too; from zero, the 4 below counts
    // the restore alone.
    m_Added = 0;
    EXPECT_TRUE(restored->RestoreState(record, m_Level.get()));
    EXPECT_EQ(Paths(*restored), (std::vector<std::string>{"hall/item0", "hall/item1", "hall/item3", "hall/item4"}));
    EXPECT_TRUE(restored->GetPendingItems().empty()) << "taken at once";
    // The icon object is not part of the record, so the part comes back without the item 2 it was
    // taken with.
    EXPECT_EQ(restored->GetItems()[1].m_IconObject, nullptr);
    EXPECT_EQ(m_Added, 4);

    // Two parts of one composite item share its cell.
    gamestate::CopyState(record.m_Items[1], record.m_Items[3]);
    // The fourth record is now a second copy of item 1 with 1 of 3, so the two merge: three cells,
    // and 1 + 1 = 2 in the shared one.
    EXPECT_TRUE(restored->RestoreState(record, m_Level.get()));
    EXPECT_EQ(Paths(*restored), (std::vector<std::string>{"hall/item0", "hall/item1", "hall/item3"}));
    EXPECT_EQ(restored->GetItems()[1].m_CompositeCount, 2);

    // The old contents go, flights under way too: they land nowhere later.
    restored->TakeItem(Plain(Item(4)), false);
    EXPECT_TRUE(restored->RestoreState(CInventoryState(), m_Level.get()));
    // Ten frames of 100 make 1000, twice the fly widget's move_time of 500: a flight that had
    // survived the restore would have landed by now.
    for (int i = 0; i < 10; ++i)
        Frame(100);
    EXPECT_TRUE(restored->GetItems().empty());
    EXPECT_TRUE(restored->GetPendingItems().empty());
}

// A group's member is saved under its own id, which its scene alone does not know; it comes back all the same.
TEST_F(InventoryStateTest, AGroupsMemberComesBackThroughItsGroup)
{
    ASSERT_TRUE(BuildItems(1, R"(<group id="gems" guid="g1"><image id="red" guid="g2" image_id="pic" offset="10 10")"
                              R"( size="20 20" color="-1"/></group>)"));
    // The scene finds the member by its dotted name "gems.red", but its saved path is "hall/red"
    // without the group, so the restore has to look inside groups to find it.
    qe::CSceneObject* red = Scene("hall").FindObject(qe::LevelText("gems.red"));
    ASSERT_NE(red, nullptr);
    const Panel panel = Load();
    panel->TakeItem(Plain(red), true);
    panel->TakeItem(Plain(Item(0)), true);
    CInventoryState record;
    panel->SaveState(record);
    EXPECT_EQ(record.m_Items[0].m_ObjectId.Get(), Id("hall/red"));
    EXPECT_TRUE(panel->RestoreState(record, m_Level.get()));
    ASSERT_EQ(panel->GetItems().size(), 2u);
    EXPECT_EQ(panel->GetItems()[0].m_Object, red);
    EXPECT_EQ(panel->GetItems()[1].m_Object, Item(0));
}

// First reads the record from each slide state and from a pressed lock, then writes records over
// panels whose lock is on or off.
TEST_F(InventoryStateTest, TheSlideStateAndTheLockAreSavedAndSetNeverToggled)
{
    ASSERT_TRUE(BuildItems(1));
    const Panel panel = LoadLocked();
    CSlideWidget::CLock& lock = LockOf(panel);
    CInventoryState record;
    // A panel on its way counts as where it is going: sliding in is saved as not hidden, sliding
    // out as hidden.
    for (const auto& [state, hidden] : {std::pair{CSlideWidget::kShown, false},
                                        {CSlideWidget::kHidden, true},
                                        {CSlideWidget::kSlidingIn, false},
                                        {CSlideWidget::kSlidingOut, true}})
    {
        panel->SetState(state);
        panel->SaveState(record);
        EXPECT_EQ(record.m_Hidden.Get(), hidden) << "slide state " << state;
    }
    EXPECT_FALSE(record.m_Locked.Get());
    panel->SlideIn(true);
    // A press turns the lock on as the player's click would, the one place in this test where it
    // is toggled and not set.
    lock.OnPressed();
    panel->SaveState(record);
    EXPECT_TRUE(record.m_Locked.Get());

    struct Case
    {
        const char* name;
        bool liveLocked;
        bool hidden;
        bool locked;
        int32_t state;
    };
    const Case cases[] = {
        {"slid out and locked", false, true, true, CSlideWidget::kHidden},
        {"slid out and locked over a locked panel", true, true, true, CSlideWidget::kHidden},
        {"shown and free over a locked panel", true, false, false, CSlideWidget::kShown},
        {"shown and locked", false, false, true, CSlideWidget::kShown},
    };
    for (const Case& c : cases)
    {
        for (int round = 0; round < 2; ++round)
        {
            // Each round begins from the same place: lock off, panel shown, then the lock as the
            // case wants it. Otherwise the result of the round before would decide the outcome.
            lock.SetChecked(false);
            panel->SlideIn(true);
            lock.SetChecked(c.liveLocked);
            ASSERT_EQ(panel->GetLockCount(), c.liveLocked ? 1 : 0);
            record.m_Hidden = c.hidden;
            record.m_Locked = c.locked;
            EXPECT_TRUE(panel->RestoreState(record, m_Level.get()));
            EXPECT_EQ(panel->GetState(), c.state) << c.name;
            EXPECT_EQ(lock.IsChecked(), c.locked) << c.name;
            // The count tells setting from toggling: with a locked record over a locked panel, a
            // toggle would end at 0 and a second lock on top at 2, while setting leaves 1.
            EXPECT_EQ(panel->GetLockCount(), c.locked ? 1 : 0) << c.name << ", restored twice: " << round;
        }
    }
    // The states shown follow the lock.
    auto states = lock.FindChildAs<game::CSwitchWidget>(Id("states"), true);
    // The last case ended locked, so the switch must show "check" and hide "uncheck".
    ASSERT_NE(states, nullptr);
    EXPECT_FALSE(states->FindChild(Id("check"), true)->IsHidden());
    EXPECT_TRUE(states->FindChild(Id("uncheck"), true)->IsHidden());
}

// Loads broken JSON over a record that already holds one good item, then restores the result into
// a new panel and counts its cells.
TEST_F(InventoryStateTest, DamagedRecordsLoadAsTheHoldersRuleAndRestoreWithoutFault)
{
    ASSERT_TRUE(BuildItems(1));
    // Longer than the 88 of the id type, so the value cannot fit its field.
    const std::string longId(200, 'x');
    std::string many = R"({"items":[)";
    // Ids run from "hall/gone0" to "hall/gone9999", with a comma before each record but the first.
    for (int i = 0; i < 10000; ++i)
        many += std::string(i ? "," : "") + R"({"object_id":"hall/gone)" + std::to_string(i) + R"("})";
    many += "]}";
    struct Case
    {
        const char* name;
        std::string text;
        size_t records;
        const char* firstId;
        size_t cells;
    };
    // A list of the wrong type leaves the old records alone, but null empties the list. Inside a
    // record a bad id costs only that field: the record stays and takes a cell with no object. Two
    // records with the same lost path do not merge, as there is no object to match them by.
    const Case cases[] = {
        {"items a number: refused, the records kept", R"({"items":5})", 1, "hall/item0", 1},
        {"items null: none", R"({"items":null})", 0, "", 0},
        {"object_id a number: empty", R"({"items":[{"object_id":7}]})", 1, "", 1},
        {"a path that no longer resolves: cells of their own",
         R"({"items":[{"object_id":"hall/gone"},)"
         R"({"object_id":"hall/gone"}]})",
         2, "hall/gone", 2},
        {"an id longer than its field: refused", R"({"items":[{"object_id":")" + longId + R"("}]})", 1, "", 1},
        {"ten thousand records: the row's limit", many, 10000, "hall/gone0", game::CInventory::kMaxCells},
    };
    for (const Case& c : cases)
    {
        CInventoryState record;
        // The record starts with item 0, so a refused list (item 0 still there) can be told from
        // an emptied or replaced one.
        Plain(Item(0)).ToState(record.m_Items.Append());
        // The load reports success in every case, since a refused value does not fail the whole
        // text; the sizes below show what was kept.
        EXPECT_TRUE(gamestate::LoadText(record, c.text)) << c.name;
        ASSERT_EQ(record.m_Items.Size(), c.records) << c.name;
        // "items null" leaves no record to index.
        if (c.records != 0)
        {
            EXPECT_EQ(std::string(record.m_Items[0].m_ObjectId.Get().c_str()), c.firstId) << c.name;
        }
        const Panel panel = Load();
        EXPECT_TRUE(panel->RestoreState(record, m_Level.get())) << c.name;
        EXPECT_EQ(panel->GetItems().size(), c.cells) << c.name;
        // Item 0 is the one path here that the level can resolve, so any other first cell must
        // hold a null object.
        if (c.cells != 0 && std::string(c.firstId) != "hall/item0")
        {
            EXPECT_EQ(panel->GetItems()[0].m_Object, nullptr) << c.name;
        }
    }
}
} // namespace
