#pragma once
// The stock tabbed panel set: each tab is a captioned button and a panel. The buttons form a row along the top (or
// a column down the left side) and overlap their neighbours, the first on top; one panel shows at a time. Pressing
// a tab's button selects it and raises "panel_selected"; the selected tab's button looks disabled and lies below
// the panels.
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "gui/base_widget.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/image_widget.h"

namespace lk::gui
{
class CTabWidget : public CWidget
{
public:
    explicit CTabWidget(const lk::String<char, 88>& id = lk::String<char, 88>(), int32_t layer = 0,
                        uint32_t eventMask = 0);
    ~CTabWidget() override;

    // An index outside the tabs or the selected one does nothing.
    void SelectTab(int32_t index);
    int32_t GetTabCount() const { return static_cast<int32_t>(m_Tabs.size()); }
    int32_t GetSelectedTab() const { return m_Selected; }
    // None out of range.
    WidgetPtr GetPanel(int32_t index) const;
    boost::intrusive_ptr<CButtonWidget> GetTabButton(int32_t index) const;
    // The first tab whose panel has the id; none or -1.
    WidgetPtr FindPanel(const lk::String<char, 88>& id) const;
    int32_t FindPanelIndex(const lk::String<char, 88>& id) const;
    const boost::intrusive_ptr<CImageWidget>& GetBack() const { return m_Back; }
    bool IsAlignedLeft() const { return m_AlignLeft; }
    virtual void NotifyPanelSelected();

    lk::misc::FloatVector GetPreferredSize() const override;
    void OnEvent(const std::string& name, CBaseWidget* sender) override;
    // The element's "tab_template" names the template of the offsets, the insets, the back and the buttons' own
    // keys; the element gives its "tabs" (each "tab" a caption and a panel) and "selected".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const TemplateLoadContext* context) override;
    // A tab widget is never cloned.
    WidgetPtr Clone() const override { return nullptr; }
    [[nodiscard]] lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                      const lk::String<char, 88>& name) override;

private:
    struct Tab
    {
        boost::intrusive_ptr<CButtonWidget> button;
        WidgetPtr panel;
    };
    int32_t ButtonLayer(int32_t index) const { return GetTabCount() - index + 2; }
    void SizePanels();

    boost::intrusive_ptr<CImageWidget> m_Back;
    std::vector<Tab> m_Tabs;
    int32_t m_Selected = -1;
    float m_FirstOffset = 0.0f;
    float m_EndRoom = 0.0f;
    float m_Overlap = 0.0f;
    bool m_AlignLeft = false;
};
} // namespace lk::gui
