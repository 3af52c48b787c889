#pragma once
// The stock grid. Rows and cells come from the widget's element, every cell a widget of its own over a back
// image; columns take their widest cell or share the free width by flex, rows their tallest cell. A strip of 15
// line tiles draws the grid; a title row can stay in place while the body scrolls through an embedded scroll bar;
// a press selects a row ("row_selected", drawn with the selection back) and a double click raises
// "table_double_click". The cell widgets are hidden children: they take input, and the table draws them itself.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/base_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/scroll_widget.h"

namespace lk::gui
{
class CTableWidget : public CWidget
{
public:
    static constexpr int kTileCount = 15;
    struct Cell
    {
        WidgetPtr content;
        boost::intrusive_ptr<CImageWidget> back;
        int32_t flex = 0;
        lk::String<char, 88> backImage;
        float width = 0.0f;
        float height = 0.0f;
    };

    explicit CTableWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                          uint32_t eventMask = 0);
    ~CTableWidget() override;

    void ClearRows();
    // A row built again from the kept row template of that index, appended; nothing for an index beyond them or
    // before the table was loaded. It is sized and placed at the next resize.
    void AddRow(int32_t index);
    void RemoveRow(int32_t index);
    // An index outside the rows, the selected one or a title row does nothing.
    void SelectRow(int32_t index);
    int32_t GetSelectedRow() const { return m_SelectedRow; }
    // The cell's content widget; none out of range.
    WidgetPtr GetCellWidget(int32_t row, int32_t column) const;
    const Cell* GetCell(int32_t row, int32_t column) const;
    int32_t GetRowCount() const { return static_cast<int32_t>(m_Rows.size()); }
    int32_t GetColumnCount() const { return m_ColumnCount; }
    float GetColumnWidth(int32_t column) const;
    float GetRowHeight(int32_t row) const;
    bool HasTitle() const { return m_HasTitle; }
    int32_t GetVisibleRows() const { return m_VisibleRows; }
    const boost::intrusive_ptr<CScrollWidget>& GetScrollBar() const { return m_Scroll; }
    const lk::graphics::CImage& GetLineTile(int index) const { return m_Tiles[static_cast<size_t>(index)]; }
    const lk::String<char, 88>& GetSelectionBack() const { return m_SelectionBack; }
    void FitToContent();
    virtual void NotifyRowSelected();

    void SetSize(float width, float height) override;
    lk::misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const std::string& name, CBaseWidget* sender) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnDoubleClick(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseWheel(lk::misc::IntVector point, int32_t steps, uint32_t modifiers, int pass) override;
    // The element's "table_template" names the template of the line tiles, the default backs and the scroll bar;
    // the element gives "table_height", "has_title", "enable_selection", "selection_back" and its "rows".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    // A table is never cloned.
    WidgetPtr Clone() const override { return nullptr; }
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

private:
    struct Sizes
    {
        std::vector<float> columnWidths;
        std::vector<int32_t> columnFlexes;
        std::vector<float> rowHeights;
        int32_t totalFlex = 0;
        float fixed = 0.0f;
    };
    Sizes Measure() const;
    // False when a cell's element holds a malformed value (the rest is still read).
    [[nodiscard]] bool BuildRow(const lk::core::CSettingsGroup& row);
    void PadRows();
    void UpdateScrollRange();
    void PlaceCells();
    void SetRowBacks(int32_t row, bool selected);
    bool IsTitleFixed() const;
    float GetTitleHeight() const;
    // The sum of the heights of the rows the view shows: the first visible-rows rows, or all.
    float GetVisibleHeight() const;
    float GetScrollOffset() const;
    float GetScrollBarWidth() const { return m_Scroll ? m_Scroll->GetSize().x : 0.0f; }
    // The rows whose content holds the point, the title row and body rows hidden under it left out.
    std::vector<int32_t> RowsAt(lk::misc::IntVector point) const;
    void DrawRow(lk::graphics::CRenderer& renderer, const std::vector<Cell>& row);
    void DrawTile(lk::graphics::CRenderer& renderer, int tile, float x, float y, float width, float height);

    std::vector<std::vector<Cell>> m_Rows;
    int32_t m_ColumnCount = 0;
    std::vector<float> m_ColumnWidths;
    std::vector<float> m_RowHeights;
    int32_t m_VisibleRows = 0;
    bool m_HasTitle = false;
    bool m_SelectionEnabled = false;
    lk::String<char, 88> m_DefaultBack;
    lk::String<char, 88> m_SelectionBack;
    int32_t m_SelectedRow = -1;
    boost::intrusive_ptr<CScrollWidget> m_Scroll;
    std::array<lk::graphics::CImage, kTileCount> m_Tiles;
    std::vector<std::shared_ptr<lk::core::CSettingsGroup>> m_RowTemplates;
    // The set the table was loaded with; the window that holds the table holds its GUI asset.
    TemplateLoadContext m_Templates;
    bool m_HasTemplates = false;
};
} // namespace lk::gui
