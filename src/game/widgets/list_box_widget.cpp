#include "game/widgets/list_box_widget.h"

#include <algorithm>

#include "gui/widget_types.h"

namespace game
{
CListBoxWidget::CListBoxWidget() = default;

CListBoxWidget::CListBoxWidget(const CListBoxWidget& source) : lk::gui::CWidget(source) {}

CListBoxWidget::~CListBoxWidget() = default;

void CListBoxWidget::AddItem(const lk::gui::WidgetPtr& item)
{
    if (!item)
        return;
    float top = 0.0f;
    if (!m_Items.empty())
    {
        const lk::gui::WidgetPtr& last = m_Items.back();
        top = last->GetPosition().y + last->GetSize().y;
    }
    item->SetPositionXY(0.0f, top);
    item->ResetBasePosition();
    AddChild(item);
    m_Items.push_back(item);
    const lk::misc::FloatVector size = GetSize();
    const lk::misc::FloatVector itemSize = item->GetSize();
    SetSize(std::max(size.x, itemSize.x), std::max(size.y, top + itemSize.y));
}

lk::gui::WidgetPtr CreateListBoxWidget()
{
    return new CListBoxWidget();
}

void RegisterListboxWidgetType()
{
    lk::gui::GetWidgetCreators()["listbox_widget"] = CreateListBoxWidget;
}
} // namespace game
