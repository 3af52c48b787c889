/*
 * Builds a child from each template element of a known type, keeps the children in a map by id and
 * puts one at a time into the tree. Loading fills the map through AddChild and then calls
 * ShowChild, where ShowChildById also ends once it has found the id. The map holds the references;
 * the pointer to the child shown owns nothing.
 */
#include "game/widgets/switch_widget.h"

#include "core/diag/log.h"
#include "game/widgets/widget_utils.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"

namespace game
{
CSwitchWidget::CSwitchWidget() = default;

CSwitchWidget::~CSwitchWidget() = default;

bool CSwitchWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    // The elements are the switch's looks, not ordinary children: the layout part reads the keys only.
    lk::core::CSettingsGroup keys(node.GetName());
    for (const lk::core::CSettingsGroup::Value& value : node.GetValues())
        keys.AddValue(*value.name, value.text);
    bool ok = CLayoutWidget::LoadFromTemplate(keys, context);
    // The layout part was given keys, which dies with this call, so the member is pointed at the
    // real node.
    m_TemplateNode = &node;
    static_cast<void>(lk::gui::ReadFlag(node, "fit", m_Fit));
    const lk::gui::WidgetCreators& creators = lk::gui::GetWidgetCreators();
    lk::gui::WidgetPtr first;
    for (const lk::core::SettingsGroupPtr& element : node.GetChildren())
    {
        const auto creator = creators.find(element->GetName().c_str());
        if (creator == creators.end() || !creator->second)
            continue;
        lk::gui::WidgetPtr widget = creator->second();
        if (!widget)
            continue;
        ok = widget->LoadFromTemplate(*element, context) && ok;
        // The id is the map key, so the child is stored only after its own load; one that failed
        // to load is stored too.
        AddChild(widget);
        if (!first)
            first = widget;
    }
    if (first)
        ShowChild(first);
    return ok;
}

void CSwitchWidget::AddChild(const lk::gui::WidgetPtr& widget)
{
    if (widget)
        m_Children.emplace(widget->GetId(), widget);
}

void CSwitchWidget::ShowChild(const lk::gui::WidgetPtr& widget)
{
    if (!widget)
        return;
    if (m_Fit)
        SetSize(0.0f, 0.0f);
    if (m_ShownChild)
        m_ShownChild->AddFlags(kHidden | kClosed);
    MoveWidget(widget, this);
    m_ShownChild = widget.get();
    // Cleared after the flagging above, which has just hidden this very widget when it was already
    // the one shown.
    widget->SetFlags(widget->GetFlags() & ~kHidden);
    UpdateLayoutEx(true);
}

void CSwitchWidget::ShowChildById(const lk::String<char, 88>& id)
{
    const auto found = m_Children.find(id);
    if (found == m_Children.end())
    {
        LK_LOG("game", 3, "switch widget '%s' has no child '%s'", GetId().c_str(), id.c_str());
        return;
    }
    ShowChild(found->second);
}

lk::gui::WidgetPtr CreateSwitchWidget()
{
    return new CSwitchWidget();
}

void RegisterSwitchWidgetType()
{
    lk::gui::GetWidgetCreators()["switch_widget"] = CreateSwitchWidget;
}
} // namespace game
