/*
 * Lays out cells in a grid sized by their contents, scrolls the rows beneath an optional title and
 * paints the grid lines from one strip image. LoadFromTemplate makes the rows with BuildRow, evens
 * them out with PadRows and sizes the table through FitToContent. SetSize stores the measured
 * sizes in m_ColumnWidths and m_RowHeights, which placement, scrolling and drawing then read, so a
 * change to the rows takes effect only once it has run. It ends in UpdateScrollRange and
 * PlaceCells; a moved scroll bar calls PlaceCells alone. Draw uses the same offsets and renders
 * the cells itself.
 */
#include "gui/widgets/table_widget.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/misc/ascii.h"
#include "graphics/renderer.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"
#include "gui/widgets/part_images.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

// Tiles of the line strip by role.
enum Tile : int
{
    // Each value is the tile's place in the strip, counted from the left; LoadFromTemplate cuts
    // the image by it, so the order here must match the image.
    kCornerTopLeft = 0,
    kCornerTopRight = 1,
    kCornerBottomLeft = 2,
    kCornerBottomRight = 3,
    kJointLeft = 4,
    kJointTop = 5,
    kJointRight = 6,
    kJointBottom = 7,
    kCrossing = 8,
    kEdgeTop = 9,
    kEdgeBottom = 10,
    kEdgeLeft = 11,
    kEdgeRight = 12,
    kRowLine = 13,
    kColumnLine = 14,
};

constexpr float kScrollStep = 35.0f;
// The part of a page that becomes the bar's wheel factor: a page of 200 gives 40.
constexpr float kWheelPageShare = 0.2f;
constexpr uint32_t kBackFlags = lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;

// The measured size of the cell content's layout box; a box without children measures the widget alone, not the
// size the table last gave it, so a flexible column does not feed its share back into its natural width.
FloatVector NaturalSize(const CWidget& content)
{
    const std::shared_ptr<CBaseWidget::CLayoutBox>& box = content.GetLayoutBox();
    if (!box)
        return {};
    if (box->GetBoxCount() == 0)
    {
        const FloatVector min = box->GetMinSize();
        const FloatVector preferred = content.GetPreferredSize();
        return {std::max(min.x, preferred.x), std::max(min.y, preferred.y)};
    }
    return box->ComputeNaturalSize();
}

// Makes a back widget even when the name is empty or the texture is missing; only a named image
// without a texture is logged.
boost::intrusive_ptr<CImageWidget> MakeCellBack(const lk::String<char, 88>& image, const CTableWidget& table)
{
    boost::intrusive_ptr<CImageWidget> back = MakePartImage(image, lk::String<char, 88>());
    if (!image.empty() && !back->GetImage().GetTexture())
        LK_LOG("gui", 2, "table '%s': the cell back '%s' is missing; the cell draws without it", table.GetId().c_str(),
               image.c_str());
    back->GetImage().m_Flags |= kBackFlags;
    return back;
}
} // namespace

CTableWidget::CTableWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask)
{
    // Scrolled rows reach beyond the table's own rectangle, hence the clip flag.
    AddFlags(kClip);
}

CTableWidget::~CTableWidget() = default;

// Removes the cells and all that is derived from them, the selection included. The scroll bar, the
// row templates and the title setting stay.
void CTableWidget::ClearRows()
{
    // The focus is dropped first, as it may lie in a cell that is about to go.
    if (!m_Rows.empty() && m_ColumnCount > 0)
        SetFocus(nullptr);
    for (const std::vector<Cell>& row : m_Rows)
    {
        for (const Cell& cell : row)
        {
            if (cell.content)
                RemoveChild(cell.content);
            if (cell.back)
                RemoveChild(cell.back);
        }
    }
    PurgeClosedChildren();
    m_Rows.clear();
    m_RowHeights.clear();
    m_ColumnWidths.clear();
    m_ColumnCount = 0;
    m_SelectedRow = -1;
}

// Appends one row made from the element's "cell" children and widens m_ColumnCount if needed. Rows
// may differ in length afterwards, so PadRows has to follow once the rows are in. The result is
// false if some cell failed to load, yet the row is still added.
bool CTableWidget::BuildRow(const CSettingsGroup& rowElement)
{
    bool ok = true;
    std::vector<Cell> row;
    int32_t columns = 0;
    bool counting = false;
    for (const lk::core::SettingsGroupPtr& element : rowElement.GetChildren())
    {
        // The row is as long as its elements from its first cell on.
        const bool isCell = element->GetName() == SettingsName("cell");
        // Children named note, cell, note, cell count as three columns but make two cells; PadRows
        // supplies the third.
        counting = counting || isCell;
        if (counting)
            ++columns;
        if (!isCell)
            continue;
        Cell cell;
        cell.content = new CWidget();
        ok = cell.content->LoadFromTemplate(*element, m_HasTemplates ? &m_Templates : nullptr) && ok;
        // Hidden from the ordinary drawing of children, because DrawRow renders the cells itself,
        // beneath the grid lines and within the body's clip.
        cell.content->AddFlags(kHidden);
        cell.backImage = ReadName(*element, "back_image");
        // The chosen name is kept in the cell, since SetRowBacks needs it to restore the back when
        // the row is deselected.
        if (cell.backImage.empty())
            cell.backImage = m_DefaultBack;
        cell.back = MakeCellBack(cell.backImage, *this);
        cell.back->AddFlags(kHidden);
        cell.flex = ReadInt(*element, "flex");
        AddChild(cell.back);
        AddChild(cell.content);
        row.push_back(std::move(cell));
    }
    m_ColumnCount = std::max(m_ColumnCount, columns);
    m_Rows.push_back(std::move(row));
    return ok;
}

// Brings every row up to m_ColumnCount cells. The added cells have a null content, which is why
// code that walks the cells tests it before use.
void CTableWidget::PadRows()
{
    for (std::vector<Cell>& row : m_Rows)
    {
        while (static_cast<int32_t>(row.size()) < m_ColumnCount)
        {
            // An empty cell: no content, the default back.
            Cell cell;
            cell.backImage = m_DefaultBack;
            cell.back = MakeCellBack(cell.backImage, *this);
            cell.back->AddFlags(kHidden);
            AddChild(cell.back);
            row.push_back(std::move(cell));
        }
    }
}

// Appends a new row at the end. The index picks a row template, in the order of the "row"
// elements, not a position in the table. It does nothing if the table was loaded without a
// context.
void CTableWidget::AddRow(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(m_RowTemplates.size()) || !m_HasTemplates)
        return;
    // The row template was read once already: what it holds that is malformed was told then.
    static_cast<void>(BuildRow(*m_RowTemplates[static_cast<size_t>(index)]));
    // A wider new row also lengthens the older ones. No sizes are computed here: until the next
    // SetSize, GetRowHeight gives 0 for the new row.
    PadRows();
}

// Takes out the row at this position, the title counting as row 0, and lays the table out again.
void CTableWidget::RemoveRow(int32_t index)
{
    if (index < 0 || index >= GetRowCount())
        return;
    for (const Cell& cell : m_Rows[static_cast<size_t>(index)])
    {
        if (cell.content)
            RemoveChild(cell.content);
        if (cell.back)
            RemoveChild(cell.back);
    }
    PurgeClosedChildren();
    m_Rows.erase(m_Rows.begin() + index);
    // Rows padded earlier keep their empty cells, so removing the widest row does not narrow the
    // others.
    m_ColumnCount = 0;
    for (const std::vector<Cell>& row : m_Rows)
        m_ColumnCount = std::max(m_ColumnCount, static_cast<int32_t>(row.size()));
    // The selection stays with its row: with row 4 selected, removing row 2 makes it 3, and
    // removing row 4 itself clears it without a "row_selected".
    if (m_SelectedRow == index)
        m_SelectedRow = -1;
    else if (m_SelectedRow > index)
        --m_SelectedRow;
    // Setting the unchanged size again measures the remaining rows and places them anew.
    const FloatVector size = GetSize();
    SetSize(size.x, size.y);
}

// Null for a position outside the table and also for a padding cell, which has no content.
WidgetPtr CTableWidget::GetCellWidget(int32_t row, int32_t column) const
{
    const Cell* cell = GetCell(row, column);
    return cell ? cell->content : nullptr;
}

// The pointer leads into m_Rows, so it holds only until rows are added, removed or cleared.
const CTableWidget::Cell* CTableWidget::GetCell(int32_t row, int32_t column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0)
        return nullptr;
    const std::vector<Cell>& cells = m_Rows[static_cast<size_t>(row)];
    return column < static_cast<int32_t>(cells.size()) ? &cells[static_cast<size_t>(column)] : nullptr;
}

// Gives 0 for a column that does not exist or has not been sized yet.
float CTableWidget::GetColumnWidth(int32_t column) const
{
    return column >= 0 && column < static_cast<int32_t>(m_ColumnWidths.size())
               ? m_ColumnWidths[static_cast<size_t>(column)]
               : 0.0f;
}

float CTableWidget::GetRowHeight(int32_t row) const
{
    return row >= 0 && row < static_cast<int32_t>(m_RowHeights.size()) ? m_RowHeights[static_cast<size_t>(row)] : 0.0f;
}

// Computes natural sizes without changing the table. A row is as high as its highest cell, a
// column as wide as its widest, and a column takes the largest flex among its cells. Padding cells
// add nothing.
CTableWidget::Sizes CTableWidget::Measure() const
{
    Sizes sizes;
    const auto columns = static_cast<size_t>(m_ColumnCount);
    sizes.columnWidths.assign(columns, 0.0f);
    sizes.columnFlexes.assign(columns, 0);
    sizes.rowHeights.assign(m_Rows.size(), 0.0f);
    for (size_t r = 0; r < m_Rows.size(); ++r)
    {
        const std::vector<Cell>& row = m_Rows[r];
        for (size_t c = 0; c < row.size() && c < columns; ++c)
        {
            const Cell& cell = row[c];
            if (!cell.content)
                continue;
            const FloatVector natural = NaturalSize(*cell.content);
            sizes.rowHeights[r] = std::max(sizes.rowHeights[r], natural.y);
            sizes.columnWidths[c] = std::max(sizes.columnWidths[c], natural.x);
            sizes.columnFlexes[c] = std::max(sizes.columnFlexes[c], cell.flex);
        }
    }
    // Only columns without flex count as fixed. Widths 50, 30 and 90 with flexes 0, 1 and 2 give a
    // fixed width of 50 and a total flex of 3.
    for (size_t c = 0; c < columns; ++c)
    {
        sizes.totalFlex += sizes.columnFlexes[c];
        if (sizes.columnFlexes[c] == 0)
            sizes.fixed += sizes.columnWidths[c];
    }
    return sizes;
}

// The smallest width at which each flexible column's share covers its natural width, plus the
// fixed columns and the bar; the height is that of the rows shown at once.
FloatVector CTableWidget::GetPreferredSize() const
{
    const Sizes sizes = Measure();
    float flexible = 0.0f;
    for (size_t c = 0; c < sizes.columnWidths.size(); ++c)
    {
        // Scales each flexible column up to the whole flexible width it would require and keeps
        // the largest. Widths 30 and 90 with flexes 1 and 2 require 90 and 135; at 135 the shares
        // are 45 and 90.
        if (sizes.columnFlexes[c] > 0)
            flexible = std::max(flexible, sizes.columnWidths[c] * static_cast<float>(sizes.totalFlex) /
                                              static_cast<float>(sizes.columnFlexes[c]));
    }
    float height = 0.0f;
    // A row limit of zero, or one not below the row count, shows all rows.
    const auto shown = m_VisibleRows > 0 && m_VisibleRows < GetRowCount() ? static_cast<size_t>(m_VisibleRows)
                                                                            : sizes.rowHeights.size();
    for (size_t r = 0; r < shown; ++r)
        height += sizes.rowHeights[r];
    return {flexible + sizes.fixed + (m_Scroll ? m_Scroll->GetSize().x : 0.0f), height};
}

// Measures the cells again on each call, shares out the width, then sizes and places the cells.
// Fixed columns keep their natural width whatever width is given.
void CTableWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    const Sizes sizes = Measure();
    m_ColumnWidths = sizes.columnWidths;
    m_RowHeights = sizes.rowHeights;
    // Flexible columns share what the fixed ones and the scroll bar leave, so no cell lies under the bar.
    const float free = GetSize().x - sizes.fixed - GetScrollBarWidth();
    for (size_t c = 0; c < m_ColumnWidths.size(); ++c)
    {
        if (sizes.columnFlexes[c] > 0)
            m_ColumnWidths[c] =
                free * static_cast<float>(sizes.columnFlexes[c]) / static_cast<float>(sizes.totalFlex);
    }
    for (size_t r = 0; r < m_Rows.size(); ++r)
    {
        for (size_t c = 0; c < m_Rows[r].size() && c < m_ColumnWidths.size(); ++c)
        {
            Cell& cell = m_Rows[r][c];
            // Kept in the cell so that SetRowBacks can size a changed back without measuring
            // again.
            cell.width = m_ColumnWidths[c];
            cell.height = m_RowHeights[r];
            if (cell.content)
                cell.content->SetSize(cell.width, cell.height);
            if (cell.back)
                cell.back->SetSize(cell.width, cell.height);
        }
    }
    // Also places the cells, which have new sizes but still their old positions.
    UpdateScrollRange();
}

void CTableWidget::FitToContent()
{
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
}

// The title stays put only when some rows do not fit; otherwise nothing scrolls beneath it.
bool CTableWidget::IsTitleFixed() const
{
    return m_HasTitle && m_VisibleRows > 0 && m_VisibleRows < GetRowCount();
}

float CTableWidget::GetTitleHeight() const
{
    return m_HasTitle ? GetRowHeight(0) : 0.0f;
}

// Adds up the first rows, title included, regardless of the scroll position. Heights of 20, 30, 30
// and 40 with three rows shown give 80.
float CTableWidget::GetVisibleHeight() const
{
    const int32_t shown = m_VisibleRows > 0 && m_VisibleRows < GetRowCount() ? m_VisibleRows : GetRowCount();
    float height = 0.0f;
    for (int32_t r = 0; r < shown; ++r)
        height += GetRowHeight(r);
    return height;
}

// Zero or the negated bar value, to be added to a row's unscrolled position.
float CTableWidget::GetScrollOffset() const
{
    return m_Scroll && !m_Scroll->IsDisabled() ? -m_Scroll->GetValue() : 0.0f;
}

// Matches the bar to the row heights, then places the cells. It returns at once for a table
// without rows or columns.
void CTableWidget::UpdateScrollRange()
{
    if (m_ColumnCount < 1 || m_Rows.empty())
        return;
    if (m_Scroll)
    {
        if (m_VisibleRows > 0 && m_VisibleRows < GetRowCount())
        {
            float total = 0.0f;
            for (int32_t r = 0; r < GetRowCount(); ++r)
                total += GetRowHeight(r);
            float page = GetVisibleHeight();
            const float title = GetTitleHeight();
            // A title does not scroll, so it counts neither in the range nor in the page. Heights
            // of 20, 30, 30 and 40 with a title and three rows shown give a range of 100, a page
            // of 60 and a wheel factor of 12.
            total -= title;
            page -= title;
            SetPartActive(*m_Scroll, true);
            m_Scroll->SetMaxValue(total);
            m_Scroll->SetPageSize(page);
            m_Scroll->m_WheelFactor = page * kWheelPageShare;
            // The bar begins below the title and runs to the bottom of the table.
            const float y = m_HasTitle ? title : 0.0f;
            m_Scroll->SetPositionXY(GetSize().x - m_Scroll->GetSize().x, y);
            m_Scroll->SetSize(m_Scroll->GetSize().x, GetSize().y - y);
        }
        else
        {
            m_Scroll->SetMaxValue(0.0f);
            m_Scroll->SetPageSize(0.0f);
            SetPartActive(*m_Scroll, false);
        }
    }
    // Needed with or without a bar, as SetSize relies on it to position the cells.
    PlaceCells();
}

void CTableWidget::PlaceCells()
{
    const float offset = m_Scroll ? -m_Scroll->GetValue() : 0.0f;
    float y = offset;
    for (size_t r = 0; r < m_Rows.size(); ++r)
    {
        // The title is pinned to the top, but its height still counts in y. Scrolled by 25, with a
        // title 20 high, row 1 lands at -5, partly behind the title. Draw works out the row
        // positions by the same rule.
        const float rowY = r == 0 && m_HasTitle ? 0.0f : y;
        float x = 0.0f;
        for (size_t c = 0; c < m_Rows[r].size(); ++c)
        {
            Cell& cell = m_Rows[r][c];
            if (cell.content)
                cell.content->SetPositionXY(x, rowY);
            if (cell.back)
                cell.back->SetPositionXY(x, rowY);
            x += GetColumnWidth(static_cast<int32_t>(c));
        }
        y += GetRowHeight(static_cast<int32_t>(r));
    }
}

// Swaps the back images of one row. SelectRow may pass -1 when nothing was selected before, which
// is ignored here.
void CTableWidget::SetRowBacks(int32_t row, bool selected)
{
    if (row < 0 || row >= GetRowCount())
        return;
    for (Cell& cell : m_Rows[static_cast<size_t>(row)])
    {
        if (!cell.back)
            continue;
        cell.back->SetImage(selected ? m_SelectionBack : cell.backImage);
        // The flags sit on the image and the size came from the table, so both are applied again
        // after the image is changed.
        cell.back->GetImage().m_Flags |= kBackFlags;
        cell.back->SetSize(cell.width, cell.height);
    }
}

// Ignores the title, the row already selected and indexes outside the table, so there is no way to
// clear the selection through it.
void CTableWidget::SelectRow(int32_t index)
{
    if (index < 0 || index >= GetRowCount() || index == m_SelectedRow || (index == 0 && m_HasTitle))
        return;
    SetRowBacks(m_SelectedRow, false);
    // Recorded before the notification, so that a handler sees the new row.
    m_SelectedRow = index;
    SetRowBacks(index, true);
    NotifyRowSelected();
}

void CTableWidget::NotifyRowSelected()
{
    NotifyParent("row_selected");
}

// Scrolling alters only the offset, so placing the cells is enough and nothing is measured.
void CTableWidget::OnEvent(const std::string& name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    if (sender && sender == m_Scroll.get() && lk::misc::EqualsNoCase(name, "value_changed"))
        PlaceCells();
}

// Lists the body rows with a cell content under the point, each row once at most. The title is
// left out, and padding cells do not count, as they have no content.
std::vector<int32_t> CTableWidget::RowsAt(IntVector point) const
{
    std::vector<int32_t> rows;
    const FloatVector at{static_cast<float>(point.x), static_cast<float>(point.y)};
    // Body rows scrolled under a fixed title cannot be reached through it.
    const bool underTitle = IsTitleFixed() && at.y < GetTitleHeight();
    for (size_t r = m_HasTitle ? 1 : 0; r < m_Rows.size(); ++r)
    {
        if (underTitle)
            break;
        for (const Cell& cell : m_Rows[r])
        {
            if (cell.content && IsInsidePart(*cell.content, at))
            {
                rows.push_back(static_cast<int32_t>(r));
                break;
            }
        }
    }
    return rows;
}

// Selects on the hit-test pass only, and then passes the press on to the base, whose answer is
// returned: selecting a row does not by itself use up the press.
bool CTableWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (m_SelectionEnabled && pass == kHitTestPass)
    {
        // Keeps the table alive through the loop, whose handlers may release it. The rows are
        // listed once beforehand, and SelectRow checks each index again in case a handler has
        // removed rows.
        const WidgetPtr keep(this);
        for (int32_t row : RowsAt(point))
            SelectRow(row);
    }
    return CWidget::OnMouseDown(point, button, modifiers, pass);
}

bool CTableWidget::OnDoubleClick(IntVector point, uint32_t modifiers, int pass)
{
    if (pass == kHitTestPass)
    {
        const WidgetPtr keep(this);
        // Raises one event for each row hit, whether or not selection is enabled; the count is
        // taken before the first handler runs.
        for (size_t i = 0, n = RowsAt(point).size(); i < n; ++i)
            NotifyParent("table_double_click");
    }
    return CWidget::OnDoubleClick(point, modifiers, pass);
}

// The base gets the first chance; what it leaves goes to the bar, in the bar's own coordinates. A
// table with a bar reports the wheel as used even if the bar did not move.
bool CTableWidget::OnMouseWheel(IntVector point, int32_t steps, uint32_t modifiers, int pass)
{
    if (CWidget::OnMouseWheel(point, steps, modifiers, pass))
        return true;
    if (!m_Scroll)
        return false;
    static_cast<void>(m_Scroll->OnMouseWheel(m_Scroll->ToLocalPoint(point), steps, modifiers, pass));
    return true;
}

// Reads the shared look from the table template and the rows, title and selection settings from
// the element, then builds, sizes and adds the parts. A failing row or bar makes the result false
// without stopping the load.
bool CTableWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    ClearRows();
    m_HasTemplates = context != nullptr;
    // A copy is kept because AddRow loads further cells with it after this call.
    m_Templates = context ? *context : TemplateLoadContext{};
    const CSettingsGroup& t = FindWidgetTemplate(node, "table_template", context);
    m_DefaultBack = ReadName(t, "default_back_image");

    const lk::String<char, 88> linesName = ReadName(t, "lines_image");
    const lk::graphics::CImage lines(linesName);
    if (!linesName.empty() && !lines.GetTexture())
        LK_LOG("gui", 2, "table '%s': the lines image '%s' is missing; no grid is drawn", GetId().c_str(),
               linesName.c_str());
    const lk::misc::IntVector linesSize = lines.GetTextureSize();
    const int32_t pitch = linesSize.x / kTileCount;
    for (int k = 0; k < kTileCount; ++k)
    {
        lk::graphics::CImage& tile = m_Tiles[static_cast<size_t>(k)];
        tile = lines;
        // Each tile leaves out one pixel on both sides of its slot. With a pitch of 10, the row
        // line, tile 13, starts at 131 and is 8 wide. Without a texture no source rect is set, and
        // Draw then takes a line size of 0.
        if (lines.GetTexture())
            tile.SetSourceRect(1 + k * pitch, 0, pitch - 2, linesSize.y);
        tile.m_Flags = lk::graphics::CImage::kFlagSnap;
    }

    // This height is a number of rows, title included, not a length. If the key is absent, the
    // former value stays.
    if (node.HasValue(SettingsName("table_height")))
        m_VisibleRows = ReadInt(node, "table_height");
    m_HasTitle = node.GetValue(SettingsName("has_title")) == "true";
    m_SelectionEnabled = node.GetValue(SettingsName("enable_selection")) == "true";
    m_SelectionBack = ReadName(node, "selection_back");
    if (m_SelectionBack.empty())
        m_SelectionBack = ReadName(t, "default_selection_back");

    bool ok = true;
    boost::intrusive_ptr<CScrollWidget> scroll;
    // A table whose template names no scroll template gets no bar.
    if (!ReadName(t, "scroll_template").empty())
    {
        scroll = new CScrollWidget({}, {}, {}, {}, true);
        scroll->SetTemplateIdFlag(false);
        ok = scroll->LoadFromTemplate(t, context) && ok;
        SetPartActive(*scroll, false);
        scroll->m_Step = kScrollStep;
    }
    // Done before FitToContent, as the bar's width is part of the preferred size.
    ReplacePart(*this, m_Scroll, scroll);

    m_RowTemplates.clear();
    if (const CSettingsGroup* rows = node.FindGroup(SettingsName("rows")))
    {
        for (const lk::core::SettingsGroupPtr& row : rows->GetChildren())
        {
            if (row->GetName() != SettingsName("row"))
                continue;
            // Each row is cloned because AddRow reads it later, independently of the caller's
            // node. The rows shown at first are made from the same copies, so template index and
            // initial row index agree.
            auto copy = std::make_shared<CSettingsGroup>(row->GetName());
            row->Clone(*copy);
            m_RowTemplates.push_back(copy);
            ok = BuildRow(*copy) && ok;
        }
    }
    if (m_HasTitle && !m_Rows.empty())
    {
        for (Cell& cell : m_Rows.front())
        {
            if (cell.back)
                cell.back->SetLayer(-1);
            if (cell.content)
                cell.content->SetLayer(-1);
        }
    }
    // Only now is the widest row known, so all rows are padded in one go.
    PadRows();

    FitToContent();
    if (m_Scroll)
    {
        m_Scroll->SetValue(0.0f);
        m_Scroll->m_Anchors = kAnchorRight | kAnchorTop | kAnchorBottom;
        // Full height suits a table that shows all its rows; otherwise the UpdateScrollRange below
        // moves the bar beneath the title.
        m_Scroll->SetPositionXY(GetSize().x - m_Scroll->GetSize().x, 0.0f);
        m_Scroll->SetSize(m_Scroll->GetSize().x, GetSize().y);
        AddChild(m_Scroll);
        UpdateScrollRange();
    }
    return CWidget::LoadFromTemplate(node, context) && ok;
}

void CTableWidget::DrawTile(lk::graphics::CRenderer& renderer, int tile, float x, float y, float width, float height)
{
    const float rect[4] = {x, y, width, height};
    m_Tiles[static_cast<size_t>(tile)].DrawInRect(renderer, rect);
}

// Each cell's back is painted before its content, so it lies beneath it.
void CTableWidget::DrawRow(lk::graphics::CRenderer& renderer, const std::vector<Cell>& row)
{
    for (const Cell& cell : row)
    {
        if (cell.back)
            cell.back->RenderTree(renderer);
        if (cell.content)
            cell.content->RenderTree(renderer);
    }
}

// Paints cells first, then lines, crossings, outer edges, joints and corners, so that each later
// piece covers the ends of the earlier ones. A fixed title is drawn beforehand, and the rest is
// clipped to the area below it.
void CTableWidget::Draw(lk::graphics::CRenderer& renderer)
{
    CWidget::Draw(renderer);
    if (m_Rows.empty() || m_ColumnCount < 1)
        return;
    const lk::graphics::CImage& anyTile = m_Tiles[0];
    // The first tile stands for all, since they are cut to one size.
    const float tw = anyTile.HasSourceRect() ? static_cast<float>(anyTile.GetSourceRect().width) : 0.0f;
    const float th = anyTile.HasSourceRect() ? static_cast<float>(anyTile.GetSourceRect().height) : 0.0f;
    float width = 0.0f;
    std::vector<float> columnLines;
    for (int32_t c = 0; c < m_ColumnCount; ++c)
    {
        // Lines are centred on the inner column borders: a border at 50 with a tile 8 wide gives a
        // line at 46. One column has no inner line.
        if (c > 0)
            columnLines.push_back(width - tw / 2.0f);
        width += GetColumnWidth(c);
    }
    float total = 0.0f;
    for (int32_t r = 0; r < GetRowCount(); ++r)
        total += GetRowHeight(r);
    const float visible = GetVisibleHeight();
    const float offset = GetScrollOffset();
    const bool fixedTitle = IsTitleFixed();
    const float title = GetRowHeight(0);

    if (fixedTitle)
    {
        // The title and its lines are drawn outside the clip. The top edge and the upper part of
        // the side edges have to come here, because the later calls for them are cut off above the
        // body.
        DrawRow(renderer, m_Rows.front());
        DrawTile(renderer, kEdgeTop, 0.0f, 0.0f, width, th);
        DrawTile(renderer, kEdgeLeft, 0.0f, 0.0f, tw, visible);
        DrawTile(renderer, kEdgeRight, width - tw, 0.0f, tw, visible);
        DrawTile(renderer, kRowLine, 0.0f, title - th / 2.0f, width, th);
        for (float x : columnLines)
        {
            DrawTile(renderer, kColumnLine, x, 0.0f, tw, title);
            DrawTile(renderer, kCrossing, x, title - th / 2.0f, tw, th);
        }
        DrawTile(renderer, kJointLeft, 0.0f, title - th / 2.0f, tw, th);
        DrawTile(renderer, kJointRight, width - tw, title - th / 2.0f, tw, th);
        // Paired with the PopState at the end under the same condition, so no return may be added
        // in between without restoring the state.
        renderer.PushState();
        const FloatVector body[4] = {{0.0f, title}, {width, title}, {width, visible}, {0.0f, visible}};
        renderer.ClipToQuad(body);
    }

    // Body rows, last first; rows wholly outside the shown part cost nothing.
    const float top = fixedTitle ? title : 0.0f;
    const float bottom = fixedTitle ? visible : GetSize().y;
    const size_t first = fixedTitle ? 1 : 0;
    std::vector<float> rowLines;
    float y = 0.0f;
    std::vector<float> rowTops(m_Rows.size(), 0.0f);
    for (size_t r = 0; r < m_Rows.size(); ++r)
    {
        if (r > 0)
            rowLines.push_back(y + offset - th / 2.0f);
        rowTops[r] = y + offset;
        y += GetRowHeight(static_cast<int32_t>(r));
    }
    // The test comes before the decrement, so the unsigned index runs from the last row down to
    // first without wrapping. Earlier rows are painted over later ones, which puts an unfixed
    // title on top.
    for (size_t r = m_Rows.size(); r-- > first;)
    {
        const float rowTop = r == 0 && m_HasTitle ? 0.0f : rowTops[r];
        if (rowTop >= bottom || rowTop + GetRowHeight(static_cast<int32_t>(r)) <= top)
            continue;
        DrawRow(renderer, m_Rows[r]);
    }
    // Half-visible lines still count as shown; the clip trims them.
    auto shown = [&](float lineY) { return lineY + th > top && lineY < bottom; };
    for (float lineY : rowLines)
    {
        if (shown(lineY))
            DrawTile(renderer, kRowLine, 0.0f, lineY, width, th);
    }
    // One tile is stretched over the full height of all rows and moves with them.
    for (float x : columnLines)
        DrawTile(renderer, kColumnLine, x, offset, tw, total);
    for (float lineY : rowLines)
    {
        if (!shown(lineY))
            continue;
        for (float x : columnLines)
            DrawTile(renderer, kCrossing, x, lineY, tw, th);
    }
    DrawTile(renderer, kEdgeTop, 0.0f, 0.0f, width, th);
    DrawTile(renderer, kEdgeBottom, 0.0f, visible - th, width, th);
    DrawTile(renderer, kEdgeLeft, 0.0f, 0.0f, tw, visible);
    DrawTile(renderer, kEdgeRight, width - tw, 0.0f, tw, visible);
    for (float x : columnLines)
    {
        DrawTile(renderer, kJointTop, x, 0.0f, tw, th);
        DrawTile(renderer, kJointBottom, x, visible - th, tw, th);
    }
    for (float lineY : rowLines)
    {
        if (!shown(lineY))
            continue;
        DrawTile(renderer, kJointLeft, 0.0f, lineY, tw, th);
        DrawTile(renderer, kJointRight, width - tw, lineY, tw, th);
    }
    // Corners come last, over the ends of the edges.
    DrawTile(renderer, kCornerTopLeft, 0.0f, 0.0f, tw, th);
    DrawTile(renderer, kCornerTopRight, width - tw, 0.0f, tw, th);
    DrawTile(renderer, kCornerBottomRight, width - tw, visible - th, tw, th);
    DrawTile(renderer, kCornerBottomLeft, 0.0f, visible - th, tw, th);
    if (fixedTitle)
        renderer.PopState();
}

// Gathers from the cells, the bar and the tiles, and stops at the first failure with the ids found
// so far left in outIds.
lk::res::Result CTableWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                  const lk::String<char, 88>& name)
{
    for (const std::vector<Cell>& row : m_Rows)
    {
        for (const Cell& cell : row)
        {
            if (cell.content && cell.content->CollectDependencies(outIds, name) != lk::res::kOk)
                return lk::res::kFail;
            if (cell.back && cell.back->CollectDependencies(outIds, name) != lk::res::kOk)
                return lk::res::kFail;
        }
    }
    // These two are added by name because no widget need be using them at the moment: the
    // selection back enters a cell only when its row is selected. The same id may be listed more
    // than once.
    for (const lk::String<char, 88>* back : {&m_DefaultBack, &m_SelectionBack})
    {
        if (!back->empty())
            outIds.push_back(*back);
    }
    if (m_Scroll && m_Scroll->CollectDependencies(outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    for (lk::graphics::CImage& tile : m_Tiles)
    {
        if (tile.CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
