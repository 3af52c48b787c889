#pragma once
// The game's scrolling list of item widgets. Items stand in one or more lines inside a content widget, filled in
// turn; the player drags the content along the list's orientation, and on release the list snaps back to its first
// item, to its last one at the far edge or (with "align_items") to the nearest item. Past "max_items" new items go
// to a sibling list box, the "slave". Built at load: list box > viewport (a game layout) > content > lines > items.
#include <cstdint>
#include <vector>

#include "core/misc/int_vector.h"
#include "game/widgets/layout.h"
#include "gui/base_widget.h"

namespace game
{
class CListBoxWidget : public lk::gui::CWidget
{
public:
    // GetScrollState and GetItemVisibility.
    enum ScrollState : int32_t
    {
        kAtStart = 0,
        kInBetween = 1,
        kAtEnd = 2,
        kAllVisible = 3,
    };

    CListBoxWidget();
    ~CListBoxWidget() override;

    lk::gui::WidgetPtr Clone() const override { return new CListBoxWidget(*this); }
    void OnCloned(const lk::gui::CBaseWidget& source) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The widget's keys, then "max_items", "align_items", "slave", "crop_content", "line_count" and
    // "scroll_threshold"; builds the viewport, the content and the lines.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // Finds the slave among the new parent's children.
    void SetParent(lk::gui::CBaseWidget* parent) override;
    // A cropped list draws only the items that reach into its rectangle.
    void Draw(lk::graphics::CRenderer& renderer) override;

    // Into the next line in turn; past the maximum into the slave. A list without lines refuses it (logged).
    void AddItem(const lk::gui::WidgetPtr& item);
    // Here, or else in the slave.
    void RemoveItem(const lk::gui::WidgetPtr& item);
    void Clear();
    // The item at the start of the view or, not toStart, at its far edge; nothing when the list is not scrollable.
    void ScrollToItem(const lk::gui::WidgetPtr& item, bool toStart);
    // The index is clamped to the items.
    void ScrollToIndex(int32_t index, bool toStart);
    // Scrolls to the item nearest the current offset and returns its index; -1 for an empty list.
    int32_t AlignToItem();
    int32_t GetScrollState() const;
    int32_t GetItemVisibility(const lk::gui::CBaseWidget& item) const;
    bool IsScrollable() const;

    const std::vector<lk::gui::WidgetPtr>& GetItems() const { return m_Items; }
    // A game layout; in a copy, whatever the layout's copy is.
    lk::gui::CWidget* GetViewport() const { return m_Viewport.get(); }
    lk::gui::CWidget* GetContent() const { return m_Content.get(); }
    const std::vector<lk::gui::WidgetPtr>& GetLines() const { return m_Lines; }
    CListBoxWidget* GetSlave() const { return m_Slave; }
    bool IsHorizontal() const;
    bool IsPressed() const { return m_Pressed; }
    bool IsDragging() const { return m_Dragging; }
    int32_t GetMaxItems() const { return m_MaxItems; }
    float GetScrollThreshold() const { return m_ScrollThreshold; }
    bool IsCropContent() const { return m_CropContent; }
    bool IsAlignItems() const { return m_AlignItems; }

protected:
    // The keys; the inner widgets and the items are found again among the copied children in OnCloned.
    CListBoxWidget(const CListBoxWidget& source);

private:
    // Along the scroll axis.
    float Along(const lk::misc::FloatVector& v) const { return IsHorizontal() ? v.x : v.y; }
    // 0 to 3 for a span starting at `start` of `length` in content coordinates, the content at its offset.
    int32_t Visibility(float start, float length) const;
    bool IsInContent(lk::misc::IntVector point) const;

    bool m_CropContent = false;
    std::vector<lk::gui::WidgetPtr> m_Items;
    int32_t m_MaxItems = -1;
    float m_ScrollThreshold = 0.0f;
    bool m_Dragging = false;
    bool m_Pressed = false;
    bool m_AlignItems = false;
    lk::misc::IntVector m_LastPoint;
    lk::String<char, 88> m_SlaveId;
    CListBoxWidget* m_Slave = nullptr;
    lk::gui::WidgetPtr m_Viewport;
    lk::gui::WidgetPtr m_Content;
    std::vector<lk::gui::WidgetPtr> m_Lines;
};

// A new list box: the creator of the type "listbox_widget".
lk::gui::WidgetPtr CreateListBoxWidget();
// Registers the type "listbox_widget".
void RegisterListboxWidgetType();
} // namespace game
