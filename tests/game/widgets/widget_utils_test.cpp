// The shared widget helpers: moving and swapping parents with their layout boxes, anchors, centre points, the
// search through a chain of modal windows, the id setting and the largest of a set of widgets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/widgets/widget_utils.h"
#include "gui/layout_box.h"
#include "gui/window.h"

using lk::gui::CBaseWidget;
using lk::gui::CWidget;
using lk::gui::WidgetPtr;
using lk::misc::FloatVector;

namespace
{
// A widget with its own layout box, as a template load leaves it.
WidgetPtr Boxed(const char* id, float width = 0.0f, float height = 0.0f)
{
    WidgetPtr widget(new CWidget(id));
    // The box keeps a link back to its widget as owner, which BoxIds uses to name it. The size is
    // set after the box is in place.
    widget->SetLayoutBox(std::make_shared<CBaseWidget::CLayoutBox>(widget.get()));
    widget->SetSize(width, height);
    return widget;
}

// The widget tree and the tree of layout boxes are separate, so the child is entered in both, at
// the end of each. The parent must already have a box of its own.
WidgetPtr Under(const WidgetPtr& parent, const char* id)
{
    WidgetPtr child = Boxed(id, 10.0f, 10.0f);
    parent->GetLayoutBox()->InsertBox(child->GetLayoutBox(), false);
    parent->AddChild(child);
    return child;
}

// The children in the order of the widget tree. Compared with BoxIds it shows whether the two
// trees still agree.
std::vector<std::string> Ids(const CBaseWidget& parent)
{
    std::vector<std::string> ids;
    for (const WidgetPtr& child : parent.GetChildren())
        ids.emplace_back(child->GetId().c_str());
    return ids;
}

// The owners of the parent's child boxes, in box order.
std::vector<std::string> BoxIds(const CBaseWidget& parent)
{
    std::vector<std::string> ids;
    const auto& box = parent.GetLayoutBox();
    // A box without an owner is listed as "-", so it still takes up a place in the comparison.
    for (size_t i = 0; i < box->GetBoxCount(); ++i)
        ids.emplace_back(box->GetBoxAt(i)->GetOwner() ? box->GetBoxAt(i)->GetOwner()->GetId().c_str() : "-");
    return ids;
}

using Ids_ = std::vector<std::string>;

// Two panels side by side, each with its layout box.
class WidgetUtils : public ::testing::Test
{
protected:
    const WidgetPtr left = Boxed("left", 100, 100);
    const WidgetPtr right = Boxed("right", 100, 100);
};
} // namespace

TEST_F(WidgetUtils, MoveWidgetTakesItsLayoutBoxAlongAndLeavesAWidgetUnderItsOwnParentInPlace)
{
    const WidgetPtr a = Under(left, "a");
    const WidgetPtr b = Under(left, "b");
    const WidgetPtr c = Under(left, "c");

    // To its own parent: nothing moves, a closed flag is taken back.
    const Ids_ order = Ids(*left);
    b->AddFlags(CBaseWidget::kClosed);
    game::MoveWidget(b, left.get());
    EXPECT_EQ(Ids(*left), order);
    EXPECT_EQ(BoxIds(*left), (Ids_{"a", "b", "c"}));
    EXPECT_FALSE(b->IsClosed());

    game::MoveWidget(b, right.get());
    EXPECT_EQ(b->GetParent(), right.get());
    EXPECT_FALSE(b->IsClosed());
    // The old parent loses the child at once, without an update of the tree.
    EXPECT_EQ(Ids(*left).size(), 2u);
    EXPECT_EQ(BoxIds(*left), (Ids_{"a", "c"})) << "the old parent's box lets go of it";
    EXPECT_EQ(Ids(*right), (Ids_{"b"}));
    EXPECT_EQ(BoxIds(*right), (Ids_{"b"}));

    // A widget without a parent is simply attached.
    const WidgetPtr loose = Boxed("loose", 5, 5);
    game::MoveWidget(loose, right.get());
    EXPECT_EQ(loose->GetParent(), right.get());
    EXPECT_EQ(BoxIds(*right), (Ids_{"b", "loose"}));
}

TEST_F(WidgetUtils, SwapWidgetParentsExchangesAcrossPanelsAndKeepsBothWithinOne)
{
    const WidgetPtr a = Under(left, "a");
    const WidgetPtr b = Under(right, "b");
    // A third widget in the right panel shows where the newcomer lands.
    const WidgetPtr c = Under(right, "c");

    game::SwapWidgetParents(a, b);
    EXPECT_EQ(a->GetParent(), right.get());
    EXPECT_EQ(b->GetParent(), left.get());
    EXPECT_EQ(Ids(*left), (Ids_{"b"}));
    EXPECT_EQ(BoxIds(*left), (Ids_{"b"}));
    // The swap exchanges parents and not places: a joins at the end, after c, and does not take
    // the first place that b had.
    EXPECT_EQ(BoxIds(*right), (Ids_{"c", "a"}));

    game::SwapWidgetParents(a, c);
    EXPECT_EQ(a->GetParent(), right.get());
    EXPECT_EQ(c->GetParent(), right.get());
    // For two widgets under one parent only the counts are checked: neither is lost and neither is
    // entered twice, in the children or in the boxes.
    EXPECT_EQ(Ids(*right).size(), 2u);
    EXPECT_EQ(BoxIds(*right).size(), 2u);
}

TEST(WidgetHelpers, AnchorsAndCentres)
{
    const WidgetPtr parent = Boxed("parent", 200, 100);
    const WidgetPtr child = Under(parent, "child");
    // Takes the place of the 10 x 10 that Under gives, so that width and height differ and swapped
    // axes would be noticed.
    child->SetSize(20, 10);
    child->GetLayoutBox()->SetAbsolute(true);
    child->SetBasePosition({5, 0});
    game::SetLayoutAnchors(*child, {1.0f, 1.0f}, {1.0f, 0.5f});
    parent->ArrangeLayout(true);
    // The parent's anchor is at 200, 50 and the child's own at 20, 10. With the base position 5, 0
    // this gives 200 - 20 + 5 = 185 and 50 - 10 + 0 = 40.
    EXPECT_EQ(child->GetPosition(), (FloatVector{185, 40})) << "own bottom right at the parent's right middle";

    // Odd sizes: the centre is in whole pixels, then moved by the position.
    const WidgetPtr inner = Boxed("inner", 11, 7);
    const WidgetPtr outer = Boxed("outer", 31, 20);
    outer->SetPositionXY(100, 50);
    // Half of 31 is cut to 15 and half of 20 is 10; with the position 100, 50 that makes 115, 60.
    EXPECT_EQ(game::GetCentreInParent(*outer), (FloatVector{115, 60}));
    // The difference of the sizes is halved and cut: (31 - 11) / 2 = 10 and (20 - 7) / 2 = 6,
    // giving 110, 56. Taking the cut half height 3 from the centre 60 would give 57 instead.
    EXPECT_EQ(game::GetCentredPosition(*inner, *outer), (FloatVector{110, 56}));
}

TEST(WidgetHelpers, FindWidgetInWindowsFollowsTheModalChain)
{
    const lk::gui::WindowPtr main(new lk::gui::CBaseWindow("main"));
    const lk::gui::WindowPtr first(new lk::gui::CBaseWindow("first"));
    const lk::gui::WindowPtr second(new lk::gui::CBaseWindow("second"));
    const WidgetPtr panel = Boxed("panel");
    const WidgetPtr deep = Under(panel, "deep");
    // The widget looked for is a grandchild of the last window, so the search has to follow two
    // modal links and then go below the direct children.
    second->AddChild(panel);
    main->ShowModal(first);
    first->ShowModal(second);

    EXPECT_EQ(game::FindWidgetInWindows(main.get(), "deep"), deep);
    // A window lower in the chain is searched first.
    const WidgetPtr nearer = Boxed("deep");
    first->AddChild(nearer);
    // The second window still holds its own "deep", so the result shows which of the two windows
    // comes first.
    EXPECT_EQ(game::FindWidgetInWindows(main.get(), "deep"), nearer);
    EXPECT_EQ(game::FindWidgetInWindows(main.get(), "missing"), nullptr);
    // A null start window is allowed and finds nothing.
    EXPECT_EQ(game::FindWidgetInWindows(nullptr, "deep"), nullptr);
}

TEST(WidgetHelpers, ReadIdSettingTakesAPresentKeyOnly)
{
    lk::core::CSettingsGroup group;
    group.AddValueText("id", "door_button");
    // The starting text shows that a missing key leaves the target as it was and does not empty
    // it.
    lk::String<char, 88> out("kept");
    game::ReadIdSetting(group, "missing", out);
    EXPECT_STREQ(out.c_str(), "kept");
    game::ReadIdSetting(group, "id", out);
    EXPECT_STREQ(out.c_str(), "door_button");
}

TEST(WidgetHelpers, LargestWidgetSkipsNullsAndTheFirstOfATieWins)
{
    // The sizes are made to tie: tall1 and tall2 are both 30 high, tall2 and wide are both 40
    // wide.
    const WidgetPtr tall1 = Boxed("tall1", 5, 30);
    const WidgetPtr tall2 = Boxed("tall2", 40, 30);
    const WidgetPtr wide = Boxed("wide", 40, 10);
    struct Case
    {
        std::vector<CWidget*> range;
        int tallest; // index, -1 for the end
        int widest;
    };
    // An empty range and one of nulls alone both give the end. In the fourth row tall1 at 0 wins
    // the height over tall2 at 2, and tall2 wins the width over wide at 3. In the last row wide
    // comes first and wins the same tie at 1.
    const Case cases[] = {
        {{}, -1, -1},
        {{nullptr, nullptr}, -1, -1},
        {{nullptr, tall1.get()}, 1, 1},
        {{tall1.get(), nullptr, tall2.get(), wide.get()}, 0, 2},
        {{nullptr, wide.get(), tall2.get()}, 2, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const std::vector<CWidget*>& range = cases[i].range;
        const auto tallest = game::FindTallestWidget(range.begin(), range.end());
        const auto widest = game::FindWidestWidget(range.begin(), range.end());
        // The end is turned into -1 and any other result into its index, with nulls counted as
        // places.
        EXPECT_EQ(tallest == range.end() ? -1 : tallest - range.begin(), cases[i].tallest) << "case " << i;
        EXPECT_EQ(widest == range.end() ? -1 : widest - range.begin(), cases[i].widest) << "case " << i;
    }
}
