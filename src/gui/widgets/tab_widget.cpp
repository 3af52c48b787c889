/*
 * Builds a strip of tab buttons with their panels from a settings element and keeps at most one
 * panel active. LoadFromTemplate drops the parts of an earlier load, makes a button and a panel
 * for each "tab" element, lets SizePanels give the panels one common size, fits the widget and the
 * back image around them and ends in SelectTab. Later presses arrive in OnEvent, which looks the
 * sender up in m_Tabs and calls SelectTab as well. m_Selected is -1 or a valid index into m_Tabs,
 * and SelectTab relies on that when it resets the previous tab.
 */
#include "gui/widgets/tab_widget.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/misc/ascii.h"
#include "core/misc/text.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
namespace
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;

// Higher layers lie in front: the back at 1, the panels at 2, the unselected buttons from 3
// upwards (see ButtonLayer), and the selected button at -1, behind them all.
constexpr int32_t kPanelLayer = 2;
constexpr int32_t kBackLayer = 1;
constexpr int32_t kSelectedButtonLayer = -1;
constexpr uint32_t kAllAnchors = CWidget::kAnchorLeft | CWidget::kAnchorRight | CWidget::kAnchorTop |
                                 CWidget::kAnchorBottom;
} // namespace

CTabWidget::CTabWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask)
{
}

CTabWidget::~CTabWidget() = default;

WidgetPtr CTabWidget::GetPanel(int32_t index) const
{
    return index >= 0 && index < GetTabCount() ? m_Tabs[static_cast<size_t>(index)].panel : nullptr;
}

boost::intrusive_ptr<CButtonWidget> CTabWidget::GetTabButton(int32_t index) const
{
    return index >= 0 && index < GetTabCount() ? m_Tabs[static_cast<size_t>(index)].button : nullptr;
}

// An unknown id gives index -1, which GetPanel turns into null.
WidgetPtr CTabWidget::FindPanel(const lk::String<char, 88>& id) const
{
    return GetPanel(FindPanelIndex(id));
}

int32_t CTabWidget::FindPanelIndex(const lk::String<char, 88>& id) const
{
    for (size_t i = 0; i < m_Tabs.size(); ++i)
    {
        if (m_Tabs[i].panel->GetId() == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Activates the new tab before it puts the old one back, then records the index and tells the
// parent. Selecting the current tab again returns early, so it raises no second "panel_selected".
void CTabWidget::SelectTab(int32_t index)
{
    if (index < 0 || index >= GetTabCount() || index == m_Selected)
        return;
    // Holds a reference until the end, since a handler of "panel_selected" may drop the last other
    // one.
    const WidgetPtr keep(this);
    const Tab& tab = m_Tabs[static_cast<size_t>(index)];
    SetPartActive(*tab.panel, true);
    // The disabled look marks the current tab; a press on it only plays the disabled-press sound.
    tab.button->SetDisabled(true);
    tab.button->SetLayer(kSelectedButtonLayer);
    // There is no previous tab on the first selection after a load, when m_Selected is still -1.
    if (const Tab* previous = m_Selected >= 0 ? &m_Tabs[static_cast<size_t>(m_Selected)] : nullptr)
    {
        SetPartActive(*previous->panel, false);
        previous->button->SetDisabled(false);
        previous->button->SetLayer(ButtonLayer(m_Selected));
    }
    // Set before the notification, so a handler that calls GetSelectedTab gets the new index.
    m_Selected = index;
    NotifyPanelSelected();
}

void CTabWidget::NotifyPanelSelected()
{
    NotifyParent("panel_selected");
}

// The last tab can stand for the rest because SizePanels gives the panels one size. A 300 by 200
// panel with an 80 by 24 button gives 300 by 224 with the buttons on top and 380 by 200 with them
// on the left.
FloatVector CTabWidget::GetPreferredSize() const
{
    if (m_Tabs.empty())
        return {};
    const FloatVector panel = m_Tabs.back().panel->GetSize();
    const FloatVector button = m_Tabs.back().button->GetSize();
    return m_AlignLeft ? FloatVector{panel.x + button.x, panel.y} : FloatVector{panel.x, panel.y + button.y};
}

// Buttons are matched by address, not by id, so a "pressed" from some other child changes nothing
// here.
void CTabWidget::OnEvent(const std::string& name, CBaseWidget* sender)
{
    CWidget::OnEvent(name, sender);
    if (!sender || !lk::misc::EqualsNoCase(name, "pressed"))
        return;
    for (size_t i = 0; i < m_Tabs.size(); ++i)
    {
        if (m_Tabs[i].button.get() == sender)
        {
            SelectTab(static_cast<int32_t>(i));
            return;
        }
    }
}

// Gives all panels the size of the largest need: the length of the button strip, the back image
// and each panel's own content. It needs at least one tab, because it reads the last button.
void CTabWidget::SizePanels()
{
    const FloatVector back = m_Back ? m_Back->GetSize() : FloatVector{};
    const CButtonWidget& last = *m_Tabs.back().button;
    const FloatVector lastAt = last.GetPosition();
    const FloatVector lastSize = last.GetSize();
    FloatVector size;
    // Along the strip the size must reach past the last button; across it the back's own size
    // counts less m_Overlap, since the back reaches that far under the buttons. With buttons on
    // top, a last button at 160 that is 80 wide, an end room of 10, a 200 by 150 back and an
    // overlap of 4 give 250 by 146.
    if (m_AlignLeft)
        size = {back.x - m_Overlap, std::max(lastAt.y + lastSize.y + m_EndRoom, back.y)};
    else
        size = {std::max(lastAt.x + lastSize.x + m_EndRoom, back.x), back.y - m_Overlap};
    for (const Tab& tab : m_Tabs)
    {
        if (const std::shared_ptr<CLayoutBox>& box = tab.panel->GetLayoutBox())
            box->Measure();
        const FloatVector measured = tab.panel->GetSize();
        size = {std::max(size.x, measured.x), std::max(size.y, measured.y)};
    }
    // A second pass, because the common size is known only after every panel has been measured.
    for (const Tab& tab : m_Tabs)
    {
        tab.panel->SetSize(size.x, size.y);
        tab.panel->ArrangeLayoutDefault();
    }
}

// Reads the offsets and the look from the tab template and the tabs from the element itself. A
// malformed tab makes the result false but does not stop the load.
bool CTabWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    // A second load starts afresh.
    for (const Tab& tab : m_Tabs)
    {
        RemoveChild(tab.button);
        RemoveChild(tab.panel);
    }
    if (m_Back)
        RemoveChild(m_Back);
    PurgeClosedChildren();
    m_Tabs.clear();
    m_Back.reset();
    // Must be -1 before the SelectTab below, which would otherwise ignore an index equal to the
    // old selection and could use it on the new tabs.
    m_Selected = -1;

    const CSettingsGroup& t = FindWidgetTemplate(node, "tab_template", context);
    float insets[4];
    ReadTemplateInsets(t, insets, "tab_insets");
    const char* owner = GetId().c_str();
    static_cast<void>(ReadNumberKey(t, "tab_offset_left", m_FirstOffset, owner));
    static_cast<void>(ReadNumberKey(t, "tab_offset_right", m_EndRoom, owner));
    static_cast<void>(ReadNumberKey(t, "tab_offset_bottom", m_Overlap, owner));
    const float space = ReadDecimal(t, "tab_space");
    static_cast<void>(ReadFlag(t, "alignment_left", m_AlignLeft));

    bool ok = true;
    // The tabs are gathered first because the button layers depend on their final count.
    std::vector<const CSettingsGroup*> tabElements;
    if (const CSettingsGroup* tabs = node.FindGroup(SettingsName("tabs")))
    {
        for (const lk::core::SettingsGroupPtr& child : tabs->GetChildren())
        {
            if (child->GetName() == SettingsName("tab"))
                tabElements.push_back(child.get());
        }
    }
    const auto count = static_cast<int32_t>(tabElements.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const CSettingsGroup& element = *tabElements[static_cast<size_t>(i)];
        // The tab template's own button keys style every tab.
        Tab tab;
        tab.button = new CButtonWidget(lk::graphics::CImage(), nullptr, lk::String<char, 88>(), 0, 0);
        tab.button->SetTemplateIdFlag(false);
        // The load stands left of the && so that it still runs after an earlier failure.
        ok = tab.button->LoadFromTemplate(t, context) && ok;
        tab.button->m_Anchors = kAnchorLeft | kAnchorTop;
        tab.button->SetLabelText(lk::AnsiToWide(element.GetValue(SettingsName("caption"))));
        // Measured after the caption is set, so that the caption can count in the button's size.
        const FloatVector preferred = tab.button->GetPreferredSize();
        tab.button->SetSize(preferred.x, preferred.y);
        if (m_Tabs.empty())
        {
            tab.button->SetPositionXY(m_AlignLeft ? 0.0f : m_FirstOffset, m_AlignLeft ? m_FirstOffset : 0.0f);
        }
        else
        {
            // A positive space makes neighbours overlap.
            const CButtonWidget& previous = *m_Tabs.back().button;
            // With a space of 10, a button at 5 that is 80 wide puts the next one at 75.
            const FloatVector at = previous.GetPosition();
            const FloatVector size = previous.GetSize();
            if (m_AlignLeft)
                tab.button->SetPositionXY(0.0f, at.y + size.y - space);
            else
                tab.button->SetPositionXY(at.x + size.x - space, 0.0f);
        }
        tab.panel = new CWidget();
        ok = tab.panel->LoadFromTemplate(element, context) && ok;
        tab.panel->SetInsets(insets);
        const FloatVector button = tab.button->GetSize();
        // The panel begins where its own button ends; with buttons on the left this is replaced
        // below, once the widest button is known.
        tab.panel->SetPositionXY(m_AlignLeft ? button.x : 0.0f, m_AlignLeft ? 0.0f : button.y);
        tab.panel->SetLayer(kPanelLayer);
        // Equals ButtonLayer(i) for the finished set; ButtonLayer itself would be too low here, as
        // m_Tabs is still growing. Three tabs get 5, 4 and 3.
        tab.button->SetLayer(count + 2 - i);
        m_Tabs.push_back(std::move(tab));
    }
    // Without tabs no back is made and nothing is selected; SizePanels and the code below need a
    // last tab.
    if (m_Tabs.empty())
        return CWidget::LoadFromTemplate(node, context) && ok;

    // Buttons in a column all take the widest one's width, so the panels share one left edge.
    if (m_AlignLeft)
    {
        float widest = 0.0f;
        for (const Tab& tab : m_Tabs)
            widest = std::max(widest, tab.button->GetSize().x);
        for (const Tab& tab : m_Tabs)
        {
            tab.button->SetSize(widest, tab.button->GetSize().y);
            tab.panel->SetPositionXY(widest, 0.0f);
        }
    }
    const lk::String<char, 88> backName = ReadName(t, "back_image");
    m_Back = new CImageWidget(backName);
    // A missing back image is only logged; it leaves the result as it is.
    if (!backName.empty() && !m_Back->GetImage().GetTexture())
        LK_LOG("gui", 2, "tab widget '%s': the back image '%s' is missing; it draws without it", GetId().c_str(),
               backName.c_str());
    for (const Tab& tab : m_Tabs)
    {
        tab.panel->m_Anchors = kAllAnchors;
        AddChild(tab.button);
    }
    SizePanels();

    const FloatVector preferred = GetPreferredSize();
    // The back and the panels become children only further down, after this resize.
    CWidget::SetSize(preferred.x, preferred.y);
    const FloatVector size = GetSize();
    const FloatVector lastPanel = m_Tabs.back().panel->GetPosition();
    m_Back->SetLayer(kBackLayer);
    m_Back->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    m_Back->m_Anchors = kAllAnchors;
    // The back covers the panel area and reaches m_Overlap under the buttons. In a 300 by 224
    // widget with panels at 24 and an overlap of 4, it starts at 20 and is 204 high.
    if (m_AlignLeft)
    {
        m_Back->SetPositionXY(lastPanel.x - m_Overlap, 0.0f);
        m_Back->SetSize(size.x - lastPanel.x + m_Overlap, size.y);
    }
    else
    {
        m_Back->SetPositionXY(0.0f, lastPanel.y - m_Overlap);
        m_Back->SetSize(size.x, size.y - lastPanel.y + m_Overlap);
    }
    AddChild(m_Back);
    // All panels start inactive, so an out-of-range "selected" leaves none showing.
    for (const Tab& tab : m_Tabs)
    {
        SetPartActive(*tab.panel, false);
        AddChild(tab.panel);
    }
    SelectTab(ReadInt(node, "selected"));
    return CWidget::LoadFromTemplate(node, context) && ok;
}

// Stops at the first failure; ids gathered up to then stay in outIds.
lk::res::Result CTabWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                const lk::String<char, 88>& name)
{
    if (m_Back && m_Back->CollectDependencies(outIds, name) != lk::res::kOk)
        return lk::res::kFail;
    for (const Tab& tab : m_Tabs)
    {
        if (tab.button->CollectDependencies(outIds, name) != lk::res::kOk ||
            tab.panel->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
