#pragma once
// The game's list of item widgets, as far as the game framework needs it yet: items are added one after another
// and stand in one column from the top, each below the one before; the items are kept in the order they came.
#include <vector>

#include "gui/base_widget.h"

namespace game
{
class CListBoxWidget : public lk::gui::CWidget
{
public:
    CListBoxWidget();
    ~CListBoxWidget() override;

    lk::gui::WidgetPtr Clone() const override { return new CListBoxWidget(*this); }

    // The item becomes a child, placed below the last item; the list grows to hold it.
    void AddItem(const lk::gui::WidgetPtr& item);
    const std::vector<lk::gui::WidgetPtr>& GetItems() const { return m_Items; }

protected:
    // Items are found again among the copied children by the widget tree, not here: a copy starts empty.
    CListBoxWidget(const CListBoxWidget& source);

private:
    std::vector<lk::gui::WidgetPtr> m_Items;
};

// A new list box: the creator of the type "listbox_widget".
lk::gui::WidgetPtr CreateListBoxWidget();
// Registers the type "listbox_widget".
void RegisterListboxWidgetType();
} // namespace game
