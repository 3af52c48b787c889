// The list box: its built tree and keys, items in turn over the lines, the slave past the maximum, removal, the
// drag in halved steps with its threshold, the snap on release, a drag that never clicks an item, the scroll states
// and the scrolls to an item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/widgets/list_box_widget.h"
#include "gui/layout_box.h"
#include "gui/widget_input_fixture.h"
#include "gui/widget_types.h"

using game::CListBoxWidget;
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;

namespace
{
using List = boost::intrusive_ptr<CListBoxWidget>;

class ListBoxTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        lk::gui::RegisterEngineWidgetTypes();
        game::RegisterListboxWidgetType();
        // A press nothing takes would start dragging the window.
        m_Window->SetMoveable(false);
    }
    // The element's widgets under the window; the list box of that id.
    List Load(const std::string& element, const char* id = "list")
    {
        m_Docs.push_back(std::make_unique<lk::test::TemplateDocs>("<box_widget>" + element + "</box_widget>", "<T/>"));
        lk::gui::WidgetPtr host = lk::gui::CreateWidget("box_widget");
        EXPECT_TRUE(host->LoadFromTemplate(m_Docs.back()->Element(), &m_Docs.back()->context)) << element;
        m_Window->AddChild(host);
        host->SetSize(800.0f, 600.0f);
        return host->FindChildAs<CListBoxWidget>(lk::String<char, 88>(id), false);
    }
    // An item of its own layout box that notes its pointer input.
    lk::gui::WidgetPtr Item(const std::string& name, float width, float height)
    {
        m_Names.push_back(name);
        lk::gui::WidgetPtr item(
            new lk::test::CRecordingWidget(&m_Journal, m_Names.back().c_str(), 0, lk::gui::kEventMouseUp));
        item->SetLayoutBox(std::make_shared<CBaseWidget::CLayoutBox>(item.get()));
        item->SetSize(width, height);
        return item;
    }
    std::vector<lk::gui::WidgetPtr> Fill(CListBoxWidget& list, int count, float width, float height)
    {
        std::vector<lk::gui::WidgetPtr> items;
        for (int i = 0; i < count; ++i)
        {
            items.push_back(Item(std::to_string(i), width, height));
            list.AddItem(items.back());
        }
        return items;
    }
    // In the order they were added (the newest of a layer comes first among the children).
    static std::string Ids(const CBaseWidget& parent)
    {
        std::string ids;
        for (auto it = parent.GetChildren().rbegin(); it != parent.GetChildren().rend(); ++it)
            ids += std::string(ids.empty() ? "" : " ") + (*it)->GetId().c_str();
        return ids;
    }
    float ContentX(const CListBoxWidget& list) const { return list.GetContent()->GetPosition().x; }

    std::vector<std::unique_ptr<lk::test::TemplateDocs>> m_Docs;
    std::vector<std::string> m_Names;
};

// 100 x 40 in view, ten items of 40 x 40: 400 of content.
const char* const kRow = R"(<listbox_widget id="list" width="100" height="40" crop_content="true" %s/>)";

std::string Row(const std::string& keys)
{
    std::string text = kRow;
    text.replace(text.find("%s"), 2, keys);
    return text;
}
} // namespace

TEST_F(ListBoxTest, ItemsGoInTurnOverTheLines)
{
    const List list = Load(R"(<listbox_widget id="list" orient="vertical" line_count="3"/>)");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetLines().size(), 3u);
    EXPECT_EQ(list->GetViewport()->GetParent(), list.get());
    EXPECT_TRUE(list->GetContent()->GetLayoutBox()->IsHorizontal()) << "the content crosses the lines";
    EXPECT_FALSE(list->GetLines()[0]->GetLayoutBox()->IsHorizontal());
    const auto items = Fill(*list, 7, 20, 10);
    EXPECT_EQ(Ids(*list->GetLines()[0]), "0 3 6");
    EXPECT_EQ(Ids(*list->GetLines()[1]), "1 4");
    EXPECT_EQ(Ids(*list->GetLines()[2]), "2 5");
    EXPECT_EQ(list->GetItems(), items);
    // Vertical lines side by side, each a stack.
    EXPECT_EQ(items[6]->GetPosition(), (FloatVector{0.0f, 20.0f}));
    EXPECT_EQ(list->GetLines()[2]->GetPosition(), (FloatVector{40.0f, 0.0f}));

    // A copy finds its parts and items again, in their order.
    const auto copy = boost::static_pointer_cast<CListBoxWidget>(lk::gui::CloneWidgetTree(*list));
    ASSERT_EQ(copy->GetLines().size(), 3u);
    ASSERT_EQ(copy->GetItems().size(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_STREQ(copy->GetItems()[i]->GetId().c_str(), std::to_string(i).c_str());
    EXPECT_EQ(copy->GetItems()[6]->GetParent(), copy->GetLines()[0].get());

    // Items of other lines stay put; the next one goes by the new count.
    list->RemoveItem(items[3]);
    EXPECT_EQ(Ids(*list->GetLines()[0]), "0 6");
    EXPECT_EQ(items[3]->GetParent(), nullptr);
    list->AddItem(Item("7", 20, 10));
    EXPECT_EQ(Ids(*list->GetLines()[0]), "0 6 7");
    list->Clear();
    EXPECT_TRUE(list->GetItems().empty());
    EXPECT_EQ(Ids(*list->GetLines()[1]), "");
}

TEST_F(ListBoxTest, PastTheMaximumItemsGoToTheSlave)
{
    struct Case
    {
        const char* slaveId;
        size_t here;
        size_t inSlave;
    };
    const Case cases[] = {{"spare", 4, 1}, {"nobody", 5, 0}};
    for (const Case& c : cases)
    {
        const List list = Load(std::string(R"(<listbox_widget id="spare"/><listbox_widget id="list" max_items="4" )") +
                               "slave=\"" + c.slaveId + "\"/>");
        CListBoxWidget* slave = list->GetSlave();
        EXPECT_EQ(slave != nullptr, c.inSlave != 0) << c.slaveId;
        const auto items = Fill(*list, 5, 10, 10);
        EXPECT_EQ(list->GetItems().size(), c.here) << c.slaveId;
        if (!slave)
            continue;
        EXPECT_EQ(slave->GetItems().size(), c.inSlave);
        list->RemoveItem(items[4]);
        EXPECT_TRUE(slave->GetItems().empty()) << "removed where it was";
        EXPECT_EQ(items[4]->GetParent(), nullptr);
    }
}

TEST_F(ListBoxTest, WithoutLinesAnItemIsRefused)
{
    for (const char* count : {"", "0"})
    {
        const List list = Load(std::string(R"(<listbox_widget id="list" line_count=")") + count + "\"/>");
        EXPECT_TRUE(list->GetLines().empty()) << count;
        const lk::gui::WidgetPtr item = Item("x", 10, 10);
        list->AddItem(item);
        EXPECT_TRUE(list->GetItems().empty()) << count;
        EXPECT_EQ(item->GetParent(), nullptr);
    }
}

TEST_F(ListBoxTest, ADragScrollsHalfTheWayPastTheThreshold)
{
    struct Step
    {
        int32_t x;
        float contentX;
    };
    struct Case
    {
        const char* keys;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Ten pixels in one step scroll five; the content then trails the pointer.
        {"", {{40, -5.0f}, {40, -7.0f}, {40, -8.0f}}},
        // Steps of 5 and 7 stay below 8; 8 starts the drag, after which every step scrolls.
        {R"(scroll_threshold="8")", {{40, 0.0f}, {30, 0.0f}, {20, -8.0f}, {19, -12.0f}}},
    };
    for (const Case& c : cases)
    {
        const List list = Load(Row(c.keys));
        Fill(*list, 10, 40, 40);
        ASSERT_TRUE(list->IsScrollable());
        Down({50, 20});
        for (const Step& step : c.steps)
        {
            Move({step.x, 20});
            EXPECT_FLOAT_EQ(ContentX(*list), step.contentX) << c.keys << " at " << step.x;
        }
        EXPECT_FLOAT_EQ(list->GetContent()->GetPosition().y, 0.0f) << "along the scroll axis only";
        Up({20, 20});
    }
}

TEST_F(ListBoxTest, AReleaseAfterADragIsNotAClick)
{
    const List list = Load(Row(""));
    Fill(*list, 10, 40, 40);
    Down({50, 20});
    Up({50, 20});
    EXPECT_EQ(Count("1 up 10,20 p0 0,0"), 1u) << "no drag: the item gets the release";

    m_Journal.clear();
    Down({50, 20});
    Move({30, 20});
    Up({30, 20});
    for (const std::string& entry : m_Journal)
        EXPECT_EQ(entry.find("up") != std::string::npos && entry.find(" p0 ") != std::string::npos, false) << entry;
}

TEST_F(ListBoxTest, ReleaseSnapsToTheEnds)
{
    struct Case
    {
        const char* keys;
        int count;
        int32_t down;
        int32_t to;
        int moves;
        float snapped;
    };
    const Case cases[] = {
        // Past the start: back to the first item.
        {"", 10, 0, 90, 3, 0.0f},
        // Four items: past the end of 160, the last item at the far edge.
        {"", 4, 99, 0, 6, -60.0f},
        // In between (-25, -37, -43, -46): stays, or with "align_items" goes to the nearest item.
        {"", 10, 99, 49, 4, -46.0f},
        {R"(align_items="true")", 10, 99, 49, 4, -40.0f},
    };
    for (const Case& c : cases)
    {
        const List list = Load(Row(c.keys));
        Fill(*list, c.count, 40, 40);
        Down({c.down, 20});
        for (int i = 0; i < c.moves; ++i)
            Move({c.to, 20});
        Up({c.to, 20});
        EXPECT_FLOAT_EQ(ContentX(*list), c.snapped) << c.keys << " " << c.count << " to " << c.to;
        EXPECT_FALSE(list->IsPressed());
        EXPECT_FALSE(list->IsDragging());
    }
}

TEST_F(ListBoxTest, ScrollStatesAndScrollsToItems)
{
    const List fits = Load(Row(""));
    EXPECT_EQ(fits->GetScrollState(), CListBoxWidget::kAllVisible) << "empty";
    Fill(*fits, 2, 40, 40);
    EXPECT_EQ(fits->GetScrollState(), CListBoxWidget::kAllVisible);
    EXPECT_FALSE(fits->IsScrollable());
    fits->ScrollToIndex(1, true);
    EXPECT_FLOAT_EQ(ContentX(*fits), 0.0f) << "not scrollable";

    // Ten items of 25, four to the view.
    const List list = Load(Row(""));
    const auto items = Fill(*list, 10, 25, 40);
    EXPECT_EQ(list->GetScrollState(), CListBoxWidget::kAtStart);
    EXPECT_EQ(list->GetItemVisibility(*items[3]), CListBoxWidget::kAllVisible);
    EXPECT_EQ(list->GetItemVisibility(*items[4]), CListBoxWidget::kAtStart);
    list->ScrollToIndex(3, true);
    EXPECT_FLOAT_EQ(ContentX(*list), -75.0f);
    EXPECT_EQ(list->GetScrollState(), CListBoxWidget::kInBetween);
    EXPECT_EQ(list->GetItemVisibility(*items[2]), CListBoxWidget::kAtEnd);
    list->ScrollToIndex(99, false);
    EXPECT_FLOAT_EQ(ContentX(*list), -150.0f) << "clamped: the last item at the far edge";
    EXPECT_EQ(list->GetScrollState(), CListBoxWidget::kAtEnd);
    list->ScrollToIndex(-4, true);
    EXPECT_FLOAT_EQ(ContentX(*list), 0.0f);

    // At 8.6 items: nearest 9, but 4 + 9 > 10, so the last item goes to the far edge.
    list->GetContent()->SetPosition({-8.6f * 25.0f, 0.0f});
    EXPECT_EQ(list->AlignToItem(), 9);
    EXPECT_FLOAT_EQ(ContentX(*list), -150.0f);
    list->GetContent()->SetPosition({-2.5f * 25.0f, 0.0f});
    EXPECT_EQ(list->AlignToItem(), 3) << "halves away from zero";
    EXPECT_FLOAT_EQ(ContentX(*list), -75.0f);
    list->Clear();
    EXPECT_EQ(list->AlignToItem(), -1);
}
