// The list box as the game framework uses it: items placed one below the other.
#include <gtest/gtest.h>

#include <vector>

#include "game/widgets/list_box_widget.h"
#include "gui/widget_types.h"

using lk::misc::FloatVector;

// Adds three items of different heights to a list box and checks their order, positions, parent
// and the size the list takes from them.
TEST(ListBoxWidget, ItemsStandOneBelowTheOtherInTheirOrder)
{
    boost::intrusive_ptr<game::CListBoxWidget> list(new game::CListBoxWidget());
    std::vector<lk::gui::WidgetPtr> items;
    for (const float height : {30.0f, 50.0f, 20.0f})
    {
        items.emplace_back(new lk::gui::CWidget());
        items.back()->SetSize(height * 2.0f, height);
        list->AddItem(items.back());
    }
    // A null item is ignored.
    list->AddItem(nullptr);
    EXPECT_EQ(list->GetItems(), items);
    EXPECT_EQ(items[1]->GetPosition(), (FloatVector{0.0f, 30.0f}));
    EXPECT_EQ(items[2]->GetPosition(), (FloatVector{0.0f, 80.0f}));
    // The widest item gives 50 * 2 = 100, the heights add up to 30 + 50 + 20.
    EXPECT_EQ(list->GetSize(), (FloatVector{100.0f, 100.0f}));
    EXPECT_EQ(items[2]->GetParent(), list.get());
}
