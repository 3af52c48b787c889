#pragma once
// A layout widget that holds named child widgets built from the elements of its template and shows exactly one of
// them at a time; the others stay alive in its map, detached from the tree. With "fit" it shrinks before each
// switch so that its layout box sizes it to the child shown.
#include <map>

#include "game/widgets/layout.h"

namespace game
{
class CSwitchWidget : public CLayoutWidget
{
public:
    using Children = std::map<lk::String<char, 88>, lk::gui::WidgetPtr>;

    CSwitchWidget();
    ~CSwitchWidget() override;

    // The layout part from the node without its elements, "fit", then one child per element that names a widget
    // type (the first of an id is kept), the first one shown.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // The child shown now is flagged hidden and closed (the tree detaches it at its next update); the widget is
    // attached and shown. Showing the child already shown keeps it.
    void ShowChild(const lk::gui::WidgetPtr& widget);
    // An id not in the map is logged and the child shown stays.
    void ShowChildById(const lk::String<char, 88>& id);
    lk::gui::CBaseWidget* GetShownChild() const { return m_ShownChild; }
    const Children& GetChildren() const { return m_Children; }
    // Stored under its id without being shown.
    void AddChild(const lk::gui::WidgetPtr& widget);
    bool IsFit() const { return m_Fit; }

private:
    bool m_Fit = false;
    lk::gui::CBaseWidget* m_ShownChild = nullptr;
    Children m_Children;
};

lk::gui::WidgetPtr CreateSwitchWidget();
// Registers the type "switch_widget".
void RegisterSwitchWidgetType();
} // namespace game
