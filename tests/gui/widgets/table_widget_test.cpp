// The table: column widths from natural sizes and flexes, a fixed title over a scrolled body, selection and double
// clicks, short rows padded, rows added and removed, and the line tiles cut from their strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "gui/widget_input_fixture.h"
#include "gui/widgets/table_widget.h"

using lk::gui::CTableWidget;

namespace
{
// A table picks its template by id, and that template picks the scroll bar's the same way. A cell
// without a back_image of its own shows cell_back; a selected row shows sel_back.
const char* const kTemplates = R"(<T>
    <scroll_template id="sb" back_image="sb_track" thumb_image="sb_thumb" top_image="sb_up" bottom_image="sb_down"/>
    <table_template id="tt" scroll_template="sb" default_back_image="cell_back" default_selection_back="sel_back"
        lines_image="lines"/>
</T>)";

// Rows of one cell each, 50 x 10.
std::string Rows(int count)
{
    std::string rows;
    // The count includes the title: with has_title, Rows(10) gives one title row and nine body
    // rows.
    for (int i = 0; i < count; ++i)
        rows += R"(<row><cell width="50" height="10"/></row>)";
    return "<rows>" + rows + "</rows>";
}

class TableTest : public lk::test::WidgetInputTest
{
protected:
    void SetUp() override
    {
        WidgetInputTest::SetUp();
        // The bar is 14 wide.
        m_Sizes.Add("sb_track", 14, 14);
        m_Sizes.Add("sb_thumb", 32, 14);
        m_Sizes.Add("sb_up", 56, 14);
        m_Sizes.Add("sb_down", 56, 14);
        m_Sizes.Add("cell_back", 8, 8);
        m_Sizes.Add("sel_back", 8, 8);
        m_Sizes.Add("own_back", 8, 8);
        // Fifteen tiles in 150 pixels make a pitch of 10.
        m_Sizes.Add("lines", 150, 6);
    }
    // The table loaded from the element, at (100, 100) in the window.
    boost::intrusive_ptr<CTableWidget> Load(const std::string& element)
    {
        // The documents go away when Load returns, while a test may still call AddRow, which then
        // has to work from what the table itself kept.
        lk::test::TemplateDocs docs(element, kTemplates);
        boost::intrusive_ptr<CTableWidget> table(new CTableWidget());
        m_Window->AddChild(table);
        EXPECT_TRUE(table->LoadFromTemplate(docs.Element(), &docs.context)) << element;
        // Set after loading so that each test knows its origin: a press at (110, 103) is the point
        // (10, 3) of the table.
        table->SetPositionXY(100.0f, 100.0f);
        // Drops what loading recorded, so Count sees only what the test itself causes.
        m_Journal.clear();
        return table;
    }
    static lk::graphics::CTexture* Back(const CTableWidget& table, int32_t row, int32_t column)
    {
        // The cell must exist, since the result of GetCell is used unchecked. The tests compare
        // this pointer with the texture found by name.
        return table.GetCell(row, column)->back->GetImage().GetTexture();
    }
    lk::graphics::CTexture* Texture(const char* name) { return lk::graphics::CTexture::Find(name); }
};
} // namespace

TEST_F(TableTest, FlexibleColumnsShareTheFreeWidth)
{
    struct Case
    {
        // In the first case A keeps 100 and B needs 50 x 1 / 1, so 150 is preferred; at 300 wide B
        // gets the other 200. In the second the flexes add up to 4: A needs 40 x 4 / 1 = 160, B
        // only 90 x 4 / 3 = 120, so 160 wins; at 400 wide they get 100 and 300.
        int widthA, flexA, widthB, flexB;
        float preferred;
        float resized;
        float columnA, columnB;
    };
    // Flex 0 keeps its width; the flexible ones share what is left. Preferred: the largest width x total / flex.
    for (const Case& c : {Case{100, 0, 50, 1, 150.0f, 300.0f, 100.0f, 200.0f},
                          Case{40, 1, 90, 3, 160.0f, 400.0f, 100.0f, 300.0f}})
    {
        auto table = Load(R"(<table_widget id="t"><rows><row><cell width=")" + std::to_string(c.widthA) +
                          R"(" height="20" flex=")" + std::to_string(c.flexA) + R"("/><cell width=")" +
                          std::to_string(c.widthB) + R"(" height="20" flex=")" + std::to_string(c.flexB) +
                          R"("/></row></rows></table_widget>)");
        EXPECT_EQ(table->GetPreferredSize(), (lk::misc::FloatVector{c.preferred, 20.0f})) << c.widthA;
        EXPECT_EQ(table->GetSize(), table->GetPreferredSize()) << "loading fits the table to its cells";
        table->SetSize(c.resized, 20.0f);
        EXPECT_EQ(table->GetColumnWidth(0), c.columnA);
        EXPECT_EQ(table->GetColumnWidth(1), c.columnB);
        EXPECT_EQ(table->GetCellWidget(0, 1)->GetSize(), (lk::misc::FloatVector{c.columnB, 20.0f}));
        EXPECT_EQ(table->GetCellWidget(0, 1)->GetPosition(), (lk::misc::FloatVector{c.columnA, 0.0f}));
        // If the share replaced the natural width, the first case would now prefer 100 + 200 =
        // 300, and the table could not shrink back.
        EXPECT_EQ(table->GetPreferredSize().x, c.preferred) << "a share given is not taken for a natural width";
    }
}

TEST_F(TableTest, AFixedTitleOverAScrolledBody)
{
    auto table = Load(R"(<table_widget id="t" table_template="tt" table_height="3" has_title="true"
                         enable_selection="true">)" +
                      Rows(10) + "</table_widget>");
    ASSERT_TRUE(table->HasTitle());
    const auto& bar = table->GetScrollBar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->IsHidden());
    // 50 + 14 wide and 3 x 10 high.
    EXPECT_EQ(table->GetSize(), (lk::misc::FloatVector{64.0f, 30.0f})) << "three rows and the bar's width";
    // Nine body rows of 10.
    EXPECT_EQ(bar->GetMaxValue(), 90.0f) << "the body without the title";
    EXPECT_EQ(bar->GetPageSize(), 20.0f) << "rows 1 and 2";
    EXPECT_EQ(bar->GetPosition(), (lk::misc::FloatVector{50.0f, 10.0f})) << "beside the body, below the title";
    EXPECT_EQ(bar->m_Step, 35.0f);

    // A body row r now stands at 10 x r - 15: row 1 at -5, row 3 at 15, row 4 at 25.
    bar->SetValue(15.0f);
    EXPECT_EQ(table->GetCellWidget(0, 0)->GetPosition().y, 0.0f) << "the title stays";
    EXPECT_EQ(table->GetCellWidget(1, 0)->GetPosition().y, -5.0f);
    EXPECT_EQ(table->GetCellWidget(3, 0)->GetPosition().y, 15.0f);

    // Presses on the title select nothing, not even the body row scrolled under it.
    Down({110, 103});
    // The press is at y 3 of the table, which lies in the title (0 to 10) and also in row 1 (-5 to
    // 5). The title has to win.
    EXPECT_EQ(table->GetSelectedRow(), -1);
    // y 22 of the table is in row 3, which covers 15 to 25. Hit testing must take the scroll into
    // account: unscrolled, this would be row 2.
    Down({110, 122});
    EXPECT_EQ(table->GetSelectedRow(), 3);
    EXPECT_EQ(Back(*table, 3, 0), Texture("sel_back"));
    Down({110, 122});
    // y 28 is in row 4, from 25 to 35. The press before it repeats row 3, so three presses make
    // two selection events.
    Down({110, 128});
    EXPECT_EQ(table->GetSelectedRow(), 4);
    EXPECT_EQ(Back(*table, 3, 0), Texture("cell_back")) << "the row left gets its own back again";
    EXPECT_EQ(Count("event row_selected from t"), 2u) << "a press on the selected row tells nothing";
    // The refused call also leaves the present selection alone instead of clearing it.
    table->SelectRow(0);
    EXPECT_EQ(table->GetSelectedRow(), 4) << "the title row cannot be selected";

    DoubleClick({110, 103});
    EXPECT_EQ(Count("event table_double_click from t"), 0u);
    DoubleClick({110, 128});
    EXPECT_EQ(Count("event table_double_click from t"), 1u);

    // A wheel over the cells reaches the bar: a fifth of the page per step.
    m_Window->OnMouseWheel({110, 125}, -1, 0, lk::gui::CBaseWidget::kHitTestPass);
    // The page is 20, so a step is 4: 15 + 4 = 19, and row 3 moves to 30 - 19 = 11.
    EXPECT_EQ(bar->GetValue(), 19.0f);
    EXPECT_EQ(table->GetCellWidget(3, 0)->GetPosition().y, 11.0f) << "the cells follow the bar";
}

TEST_F(TableTest, FlagsAreTrueOnlyWhenSpelledSo)
{
    // Only the lower-case "true" turns a flag on; other spellings read as false without failing
    // the load.
    auto table = Load(R"(<table_widget id="t" table_template="tt" table_height="3" has_title="True"
                         enable_selection="TRUE">)" +
                      Rows(10) + "</table_widget>");
    EXPECT_FALSE(table->HasTitle());
    // With no title all ten rows scroll, 10 x 10, and the bar starts at the top of the table.
    EXPECT_EQ(table->GetScrollBar()->GetMaxValue(), 100.0f);
    EXPECT_EQ(table->GetScrollBar()->GetPosition().y, 0.0f);
    Down({110, 105});
    EXPECT_EQ(table->GetSelectedRow(), -1) << "selection is off";
    // The flag stops presses only; code may still select a row.
    table->SelectRow(0);
    EXPECT_EQ(table->GetSelectedRow(), 0) << "no title: row 0 is a body row";
    // A double click needs no selection.
    DoubleClick({110, 105});
    EXPECT_EQ(Count("event table_double_click from t"), 1u);
}

TEST_F(TableTest, ShortRowsArePaddedAndRowsComeAndGo)
{
    auto table = Load(R"(<table_widget id="t" table_template="tt" enable_selection="true"><rows>
        <row><cell width="10" height="10"/><cell width="20" height="10" back_image="own_back"/><cell width="30" height="10"/></row>
        <row><cell width="40" height="12"/></row>
        </rows></table_widget>)");
    // The longest row sets the number of columns.
    EXPECT_EQ(table->GetColumnCount(), 3);
    ASSERT_NE(table->GetCell(1, 2), nullptr) << "padded";
    // A padded cell exists and has a back, but its content is null, so a caller must check
    // GetCellWidget even for a valid row and column.
    EXPECT_EQ(table->GetCellWidget(1, 2), nullptr) << "an empty cell has no content";
    EXPECT_EQ(Back(*table, 1, 2), Texture("cell_back"));
    EXPECT_EQ(Back(*table, 0, 1), Texture("own_back"));
    // Outside the table the result is null too: there is no row 2 yet, and never a column 3 here.
    EXPECT_EQ(table->GetCellWidget(2, 0), nullptr);
    EXPECT_EQ(table->GetCellWidget(0, 3), nullptr);
    // A column is as wide as its widest cell, so column 0 takes 40 from the second row. The
    // heights add up to 10 + 12. The bar's 14 stays in the width even though the bar is hidden.
    EXPECT_EQ(table->GetSize(), (lk::misc::FloatVector{40.0f + 20.0f + 30.0f + 14.0f, 22.0f}));
    EXPECT_TRUE(table->GetScrollBar()->IsHidden()) << "every row shows";

    // The argument picks the template of a loaded row: 1 builds the one-cell row again, while 5
    // has no template and adds nothing.
    table->AddRow(1);
    table->AddRow(5);
    EXPECT_EQ(table->GetRowCount(), 3) << "a row again from its kept template; none beyond them";
    // The short row is padded again when it is built anew.
    EXPECT_EQ(table->GetCell(2, 2)->content, nullptr);
    table->SelectRow(2);
    table->RemoveRow(0);
    EXPECT_EQ(table->GetSelectedRow(), 1) << "the selection stays on its row";
    // The rows left each have one cell of their own; the padding keeps three columns.
    EXPECT_EQ(table->GetColumnCount(), 3);
    // This is the selected row, so the selection is dropped rather than passed to a neighbour.
    table->RemoveRow(1);
    EXPECT_EQ(table->GetSelectedRow(), -1);
    EXPECT_EQ(table->GetRowCount(), 1);
    table->ClearRows();
    EXPECT_EQ(table->GetRowCount(), 0);
    EXPECT_EQ(table->GetColumnCount(), 0);
    // The one event is from SelectRow(2). Moving the index or dropping it on removal sends none.
    EXPECT_EQ(Count("event row_selected from t"), 1u);
}

TEST_F(TableTest, TheLineTilesAreCutFromTheStrip)
{
    auto table = Load(R"(<table_widget id="t" table_template="tt">)" + Rows(2) + "</table_widget>");
    // A 150 wide strip: a pitch of 10, one pixel dropped on each side of every tile.
    for (int k : {0, 1, 2, 14})
    {
        // Tile 14 starts at 1 + 140 = 141 and ends at 148, inside the strip.
        const lk::graphics::CImage& tile = table->GetLineTile(k);
        ASSERT_TRUE(tile.HasSourceRect());
        EXPECT_EQ(tile.GetSourceRect().x, 1 + 10 * k);
        EXPECT_EQ(tile.GetSourceRect().width, 8);
        EXPECT_EQ(tile.GetSourceRect().height, 6);
        EXPECT_EQ(tile.m_Flags, lk::graphics::CImage::kFlagSnap);
    }
    // The id matches no template, which costs the table its tiles and its bar but not its rows.
    auto plain = Load(R"(<table_widget id="p" table_template="none">)" + Rows(2) + "</table_widget>");
    EXPECT_EQ(plain->GetLineTile(0).GetTexture(), nullptr) << "no template: no tiles";
    EXPECT_EQ(plain->GetScrollBar(), nullptr);
    EXPECT_EQ(plain->GetRowCount(), 2) << "the cells still load";
    EXPECT_EQ(plain->Clone(), nullptr) << "tables are not cloned";
}

TEST_F(TableTest, MissingPicturesAreLoggedAndLeftOut)
{
    lk::test::TempDir dir;
    lk::test::EnvOverride env;
    // The old log is dropped before the variable changes, so the one opened next belongs to this
    // test's directory.
    lk::diag::DestroyLog();
    env.Set("XDG_RUNTIME_DIR", dir.Path());
    ASSERT_TRUE(lk::diag::GetLog()->Open(dir / "log.lklog"));
    // Load is no use here: it expects success and brings its own templates.
    lk::test::TemplateDocs docs(R"(<table_widget id="t" table_template="bad"><rows>
            <row><cell width="10" height="10" back_image="nope" flex="wide"/></row></rows></table_widget>)",
                                R"(<T><table_template id="bad" lines_image="gone"/></T>)");
    boost::intrusive_ptr<CTableWidget> table(new CTableWidget());
    m_Window->AddChild(table);
    // False reports the bad value; it does not mean that nothing was built, as the checks below
    // show.
    EXPECT_FALSE(table->LoadFromTemplate(docs.Element(), &docs.context)) << "a malformed flex";
    EXPECT_EQ(table->GetLineTile(0).GetTexture(), nullptr);
    EXPECT_EQ(Back(*table, 0, 0), nullptr);
    // A flex that is no number reads as 0, a fixed width.
    EXPECT_EQ(table->GetCell(0, 0)->flex, 0);
    // The template names no scroll bar, so the size is the cell's alone.
    EXPECT_EQ(table->GetSize(), (lk::misc::FloatVector{10.0f, 10.0f})) << "the cell still loads";
    const std::string log = lk::test::ReadWholeFile(dir / "log.lklog");
    for (const char* text : {"the lines image 'gone' is missing", "the cell back 'nope' is missing", "'wide'"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
    // Closes the file while its directory still exists.
    lk::diag::DestroyLog();
}
