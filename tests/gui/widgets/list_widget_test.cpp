// The list: when its scroll bar shows, scrolling and removing lines, the selection through removals and clicks,
// the hover colour, the wheel and the template's colours, on the synthetic monospace font (lines 10 high).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/font_fixture.h"
#include "gui/widget_input_fixture.h"
#include "gui/widgets/list_widget.h"

using lk::gui::CListWidget;
using lk::gui::CScrollWidget;

namespace
{
// The tests compare these for equality, so what matters is that no two are the same.
const lk::misc::Color kNormal(255, 200, 200, 200);
const lk::misc::Color kSelected(255, 0, 255, 0);
const lk::misc::Color kOver(255, 0, 0, 255);

class ListTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        // A fatal failure here makes the framework skip the test body, which relies on the font: a
        // list without one takes no lines.
        ASSERT_TRUE(m_Font.LoadMonospace());
        m_Sizes.Add("list_back", 100, 100);
    }
    // A list of the given lines at (100, 100), 100 x 100 with a 10 wide scroll bar, as a template would lay it
    // out: ten lines of pitch 10 fill it exactly.
    boost::intrusive_ptr<CListWidget> Make(int lines)
    {
        boost::intrusive_ptr<CScrollWidget> scroll(new CScrollWidget({}, {}, {}, {}, true));
        boost::intrusive_ptr<CListWidget> list(new CListWidget("list_back", scroll, &m_Font.font, "list"));
        m_Window->AddChild(list);
        list->SetPositionXY(100.0f, 100.0f);
        list->SetSize(100.0f, 100.0f);
        // The bar is 10 wide at x 90 and so ends at the list's right edge, 100. The background
        // width of 90 expected below comes from this.
        scroll->SetSize(10.0f, 100.0f);
        scroll->SetPositionXY(90.0f, 0.0f);
        list->SetStateColour(CListWidget::kColorNormal, kNormal);
        list->SetStateColour(CListWidget::kColorSelected, kSelected);
        list->SetStateColour(CListWidget::kColorOver, kOver);
        for (int i = 0; i < lines; ++i)
            list->AddLine(u"line" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
        // Drops whatever the setup recorded, so that Selections() counts from the moment the test
        // gets its list.
        m_Journal.clear();
        return list;
    }
    // Matches on the name "list" given in Make. The count is a running total, so expectations in a
    // test add up from step to step.
    size_t Selections() const { return Count("event line_selected from list"); }

    lk::test::FontFixture m_Font;
};
} // namespace

TEST_F(ListTest, TheScrollBarShowsOnceTheLinesFillTheView)
{
    struct Row
    {
        int lines;
        bool shown;
        float maximum;
        float page;
    };
    // The edge is at 10 lines: 9 lines are 90 high and need no bar, while 10 lines are exactly 100
    // high and already show it. Maximum and page are counted in lines, not pixels, so the page is
    // 100 / 10 = 10; a hidden bar has both at 1.
    for (const Row& row : {Row{9, false, 1.0f, 1.0f}, Row{10, true, 10.0f, 10.0f}, Row{25, true, 25.0f, 10.0f}})
    {
        auto list = Make(row.lines);
        EXPECT_EQ(list->GetPitch(), 10.0f);
        EXPECT_EQ(!list->GetScrollBar()->IsHidden(), row.shown) << row.lines;
        EXPECT_EQ(list->GetScrollBar()->IsDisabled(), !row.shown) << row.lines;
        EXPECT_EQ(list->GetScrollBar()->GetMaxValue(), row.maximum) << row.lines;
        EXPECT_EQ(list->GetScrollBar()->GetPageSize(), row.page) << row.lines;
        EXPECT_EQ(list->GetBack()->GetSize().x, row.shown ? 90.0f : 100.0f) << row.lines;
    }
}

TEST_F(ListTest, ScrollingAndRemovingLines)
{
    auto list = Make(20);
    list->SetScrollPosition(10);
    EXPECT_EQ(list->GetScrollPosition(), 10);
    EXPECT_EQ(list->GetOffset(), 100.0f);
    EXPECT_EQ(list->GetLine(10)->GetPosition().y, 0.0f);
    // The wheel moves the view a line per step.
    m_Window->OnMouseWheel({150, 150}, 1, 0, lk::gui::CBaseWidget::kHitTestPass);
    EXPECT_EQ(list->GetOffset(), 90.0f);
    for (int i = 0; i < 16; ++i)
        list->RemoveLine(0);
    EXPECT_EQ(list->GetLineCount(), 4);
    EXPECT_TRUE(list->GetScrollBar()->IsHidden()) << "the four lines fit";
    EXPECT_EQ(list->GetOffset(), 0.0f);
    EXPECT_EQ(list->GetLine(0)->GetPosition().y, 0.0f) << "shown from the first";
    // Index 0 was removed 16 times, with the rest moving up each time, so the first line left is
    // the one made with 'a' + 16.
    EXPECT_EQ(list->GetLineText(0), u"lineq");
    // While all lines fit the wheel leaves the view at the first line.
    m_Window->OnMouseWheel({150, 150}, -3, 0, lk::gui::CBaseWidget::kHitTestPass);
    EXPECT_EQ(list->GetOffset(), 0.0f);
    EXPECT_EQ(list->GetScrollPosition(), 0) << "no enabled scroll bar";
}

TEST_F(ListTest, TheSelectionThroughRemovalsAndClear)
{
    auto list = Make(5);
    list->SetSelected(2, false);
    EXPECT_EQ(Selections(), 0u);
    struct Row
    {
        int32_t removed;
        int32_t selected;
        size_t events;
    };
    // After the selection: silent; before it: one lower and told; the selected line: none, told.
    for (const Row& row : {Row{3, 2, 0}, Row{0, 1, 1}, Row{1, -1, 2}, Row{7, -1, 2}})
    {
        // The rows build on each other. From a, b, c, d, e with c selected, removing 3 takes d;
        // removing 0 takes a and moves c to index 1; removing 1 takes c itself. Index 7 is past
        // the end and changes nothing, which leaves b and e.
        list->RemoveLine(row.removed);
        EXPECT_EQ(list->GetSelected(), row.selected) << row.removed;
        EXPECT_EQ(Selections(), row.events) << row.removed;
    }
    list->SetSelected(1, true);
    EXPECT_EQ(Selections(), 3u);
    list->SetSelected(2, true);
    EXPECT_EQ(list->GetSelected(), 1) << "past the end: nothing";
    // Finds "linee" at its present index, 1, not at the 4 it was made with.
    EXPECT_EQ(list->FindLine(u"linee"), 1);
    EXPECT_EQ(list->FindLine(u"linex"), -1);
    list->Clear();
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_EQ(list->GetLineCount(), 0);
    EXPECT_EQ(Selections(), 3u) << "clearing tells nobody";
    // Asking for a line that is not there gives an empty text.
    EXPECT_EQ(list->GetLineText(0), u"");
}

TEST_F(ListTest, ClicksAndThePointersColour)
{
    auto list = Make(5);
    Move({120, 125});
    EXPECT_EQ(list->GetHovered(), 2);
    EXPECT_EQ(list->GetLine(2)->GetColor(), kOver);
    EXPECT_EQ(list->GetLine(1)->GetColor(), kNormal);
    // A click selects the line under the pointer, a second click on it tells again.
    for (size_t clicks = 1; clicks <= 2; ++clicks)
    {
        Down({120, 125});
        Up({120, 125});
        EXPECT_EQ(list->GetSelected(), 2);
        EXPECT_EQ(Selections(), clicks);
    }
    Move({300, 300});
    EXPECT_EQ(list->GetHovered(), -1) << "the list sees the pointer leave";
    EXPECT_EQ(list->GetLine(2)->GetColor(), kSelected);
    // Below the last line: taken, nothing chosen.
    Down({120, 180});
    EXPECT_EQ(list->GetSelected(), 2);
    EXPECT_EQ(Selections(), 2u);
}

TEST_F(ListTest, TheTemplatesColoursInsetsAndLinesWithoutAFont)
{
    lk::test::TemplateDocs docs(
        R"(<list_widget id="list" list_template="l" list_height="0" selected="3">
               <strings><string text="one"/><string text="two"/></strings></list_widget>)",
        R"(<T><list_template id="l" background="list_back" color_text_normal="#255 10 20 30"
               color_text_selected="-16777216" color_selection="#128">
               <insets left="4" top="2"/><label_insets left="1" bottom="3"/></list_template></T>)");
    boost::intrusive_ptr<CListWidget> list(new CListWidget());
    m_Window->AddChild(list);
    ASSERT_TRUE(list->LoadFromTemplate(docs.Element(), &docs.context));
    EXPECT_EQ(list->GetStateColour(CListWidget::kColorNormal), lk::misc::Color(10, 20, 30, 255));
    // As a 32-bit pattern -16777216 is 0xFF000000: the top byte is the alpha, 255, and the other
    // three are black.
    EXPECT_EQ(list->GetStateColour(CListWidget::kColorSelected), lk::misc::Color(0, 0, 0, 255));
    EXPECT_EQ(list->GetStateColour(CListWidget::kColorOver), lk::misc::Color(0, 0, 0, 0)) << "absent: invisible";
    // A single number after the hash sets the alpha and leaves the colour white.
    EXPECT_EQ(list->GetStateColour(CListWidget::kColorSelection), lk::misc::Color(255, 255, 255, 128));
    EXPECT_EQ(list->GetLineCount(), 0) << "no font, no lines";
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_EQ(list->GetScrollBar(), nullptr) << "no scroll template";
    EXPECT_EQ(list->GetSize(), (lk::misc::FloatVector{100.0f, 100.0f})) << "the background's size";
    float insets[4];
    list->GetInsets(insets);
    // Index 0 is left and index 2 is top. The separate label insets, with left 1, are not added
    // in.
    EXPECT_EQ(insets[0], 4.0f);
    EXPECT_EQ(insets[2], 2.0f);
    EXPECT_EQ(list->GetHeightForLines(3), 0.0f) << "no font";
    EXPECT_EQ(CListWidget().GetStateColour(CListWidget::kColorOver), lk::misc::Color(255, 255, 255, 255))
        << "never set: white";
}
