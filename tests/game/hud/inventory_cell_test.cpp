// Inventory items and the standard cell: the item's events by kind (interactive first, then unassembled), the count
// label with counts of any length, the icon of image and group objects, and the saved record of an item.
#include <gtest/gtest.h>

#include <string>

#include "game/hud/inventory_fixture.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/level.h"

namespace
{
using game::CInventoryItem;
using game::CInventoryStandardCell;

// Tests single cells outside a row: each is made by a panel but hung directly under the root,
// which records what the cell sends up.
class InventoryCellTest : public lk::test::InventoryTest
{
protected:
    // Loads a new panel for each call and lets it build the cell from its "base_cell" element. The
    // cell becomes a child of the root, so its events arrive in m_Root->m_Events. The result is
    // null if the panel made a cell of another class.
    boost::intrusive_ptr<CInventoryStandardCell> Cell(const CInventoryItem& item)
    {
        const lk::gui::WidgetPtr cell = Load()->CreateCell(item);
        m_Root->AddChild(cell);
        return boost::intrusive_ptr<CInventoryStandardCell>(dynamic_cast<CInventoryStandardCell*>(cell.get()));
    }
};

// Runs each kind of item through the cell's three button events, then checks the label and the
// interactive icon of the same cell.
TEST_F(InventoryCellTest, EventsByKindAndTheCountLabel)
{
    // The scene "hall" itself stands in for the close-up: the cell's checks here depend only on
    // whether the item has an interactive scene.
    ASSERT_TRUE(BuildItems(1, R"(<image id="closeup_pic" guid="c1" image_id="pic" size="4 4" color="-1"/>)"));
    qe::CScene* closeUp = &Scene("hall");
    struct Case
    {
        int32_t count;
        int32_t total;
        bool interactive;
        const char* kind;
        const char* label; // null: hidden
    };
    // Interactive wins over unassembled in the event's name only: 2 of 3 with a scene sends
    // "on_interactive_item_" but still shows "2/3". The label goes away as soon as the count
    // reaches the total, as with 3 of 3.
    const Case cases[] = {
        {1, 1, false, "on_item_", nullptr},
        {2, 3, false, "on_unassembled_item_", "2/3"},
        {3, 3, false, "on_item_", nullptr},
        {1, 1, true, "on_interactive_item_", nullptr},
        {2, 3, true, "on_interactive_item_", "2/3"},
        // The whole count, not cut to six characters.
        {100, 1000, false, "on_unassembled_item_", "100/1000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.total) + (c.interactive ? " interactive" : ""));
        CInventoryItem item(Item(0), nullptr, c.count, c.total);
        item.m_InteractiveScene = c.interactive ? closeUp : nullptr;
        const auto cell = Cell(item);
        // The root outlives the cells of earlier cases, so their events are cleared before this
        // one's are counted.
        m_Root->m_Events.clear();
        Button(*cell, "pressed");
        Button(*cell, "overed");
        Button(*cell, "lost_over");
        const std::string kind = c.kind;
        // The button's "pressed" leaves as "clicked" and the other two keep their names; the
        // sender becomes the cell, so listeners above see "base_cell" and not "item_button".
        EXPECT_EQ(m_Root->m_Events, (std::vector<std::string>{kind + "clicked base_cell", kind + "overed base_cell",
                                                              kind + "lost_over base_cell"}));
        lk::gui::CLabelWidget* label = cell->GetCountLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->IsHidden(), c.label == nullptr);
        if (c.label)
        {
            // The label holds UTF-16 text; the expected characters are ASCII, so widening them one
            // by one gives the same string.
            EXPECT_EQ(label->GetText(), std::u16string(c.label, c.label + std::char_traits<char>::length(c.label)));
        }
        EXPECT_EQ(cell->GetInteractiveIcon()->IsHidden(), !c.interactive);
    }
    // A press from another child goes on as it came.
    const auto cell = Cell(CInventoryItem(Item(0), nullptr, 1, 1));
    // Cell() is called before the list is cleared, so only the icon's event is left to compare,
    // with its own name and sender.
    m_Root->m_Events.clear();
    cell->OnEvent("pressed", cell->GetIcon());
    EXPECT_EQ(m_Root->m_Events, (std::vector<std::string>{"pressed inv_icon"}));
}

// Checks where a cell takes its picture from for four kinds of object, none of them one of the
// numbered items.
TEST_F(InventoryCellTest, IconsOfImagesAndGroups)
{
    ASSERT_TRUE(BuildItems(0, R"(<image id="coin" guid="c1" image_id="pic" size="4 4" color="-1"/>
        <group id="vase" guid="c2"><image id="__inv" guid="c3" image_id="pic" size="4 4" color="-1"/></group>
        <group id="jar" guid="c4"><image id="inv" guid="c5" image_id="pic" size="4 4" color="-1"/></group>
        <area id="spot" guid="c6"><point offset="0 0"/><point offset="4 0"/><point offset="4 4"/></area>)"));
    // Compares texture addresses: true means that the icon shows the fixture's one texture,
    // whichever way it came by it.
    const auto icon = [this](const char* id) {
        return Cell(CInventoryItem(Object(id), nullptr))->GetIcon()->GetImage().GetTexture() == &m_Texture;
    };
    // The template's icon is "pic" too: a group without "__inv" gets the quest engine's placeholder, which has no
    // picture; an area leaves the icon as it was.
    EXPECT_TRUE(icon("coin"));
    EXPECT_TRUE(icon("vase"));
    EXPECT_FALSE(icon("jar"));
    EXPECT_TRUE(icon("spot"));
}

// Takes an item through its record and back, then feeds the same item paths that resolve to
// nothing.
TEST_F(InventoryCellTest, SavedRecordKeepsObjectByPathAndLosesTheIconObject)
{
    ASSERT_TRUE(BuildLevel({{"hall", "flags=\"1\"",
                             R"(<image id="key" guid="b1" image_id="pic" offset="10 20" size="30 40" color="-1"/>
                                <image id="part" guid="b2" image_id="pic" offset="100 200" size="10 20" color="-1"/>)"},
                            {"closeup", "flags=\"2\"", ""}}));
    qe::CSceneObject* key = Object("key");
    qe::CSceneObject* part = Object("part");
    CInventoryItem item(key, part, 2, 5);
    item.m_InteractiveScene = &Scene("closeup");
    // Half the size is added to the offset: 100 + 10/2 = 105 and 200 + 20/2 = 210. While there is
    // an icon object it decides the centre, not the key.
    EXPECT_EQ(item.GetIconCenter(), (lk::misc::FloatVector{105.0f, 210.0f})) << "the part's centre";

    game::CInventoryItemState state;
    item.ToState(state);
    EXPECT_EQ(state.m_ObjectId.Get(), gamestate::Id("hall/key"));
    EXPECT_EQ(state.m_InteractiveId.Get(), gamestate::Id("closeup"));
    CInventoryItem loaded;
    ASSERT_TRUE(loaded.FromState(state, m_Level.get()));
    EXPECT_EQ(loaded.m_Object, key);
    EXPECT_EQ(loaded.m_IconObject, nullptr);
    EXPECT_EQ(loaded.m_InteractiveScene, &Scene("closeup"));
    EXPECT_EQ(loaded.m_CompositeCount, 2);
    EXPECT_EQ(loaded.m_CompositeTotalCount, 5);
    // The record has no place for the icon object, so the centre falls back to the key: 10 + 30/2
    // = 25 and 20 + 40/2 = 40.
    EXPECT_EQ(loaded.GetIconCenter(), (lk::misc::FloatVector{25.0f, 40.0f})) << "the object's own centre now";

    // In turn: no scene in the path, an unknown object, an unknown scene, and no path at all. The
    // same item is loaded each time, so the pointers from the load before must be reset to null;
    // the load still returns true.
    for (const char* path : {"key", "hall/none", "cellar/key", ""})
    {
        state.m_ObjectId = gamestate::Id(path);
        state.m_InteractiveId = gamestate::Id();
        ASSERT_TRUE(loaded.FromState(state, m_Level.get()));
        EXPECT_EQ(loaded.m_Object, nullptr) << path;
        EXPECT_EQ(loaded.m_InteractiveScene, nullptr);
    }
    // An item without object or scene must be written as empty ids, not read through its null
    // pointers.
    CInventoryItem().ToState(state);
    EXPECT_EQ(state.m_ObjectId.Get(), gamestate::Id());
    EXPECT_EQ(state.m_InteractiveId.Get(), gamestate::Id());
}
} // namespace
