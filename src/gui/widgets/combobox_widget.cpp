/*
 * Builds a drop-down from four child parts (an image, a label, a button and a list) and keeps them
 * in step. Presses come in through OnMouseDown and the parts' own events through OnEvent; both
 * lead to ShowList, which switches the list on or off and sets the box's height to match. When a
 * line is picked its text is copied to the label and NotifyLineSelected tells the parent. Whether
 * the list is open is read from the list's flags, not from a separate member.
 */
#include "gui/widgets/combobox_widget.h"

#include <algorithm>

#include "core/misc/ascii.h"
#include "gui/template_values.h"
#include "gui/widget_sounds.h"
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

// OnCloned looks the copied parts up by these ids, so a part must be built with the same id it is
// searched by.
const lk::String<char, 88> kLabelId("__lk_combobox_widget_label");
const lk::String<char, 88> kButtonId("__lk_combobox_widget_button");
const lk::String<char, 88> kBackId("__lk_combobox_widget_back");
// Spelled so: templates and saved layouts know the part by this id.
const lk::String<char, 88> kListId("__lk_combobo_widgetx_list");

// Shared by the constructor and LoadFromTemplate, so that both make a closed list with the same id
// and wheel events.
boost::intrusive_ptr<CListWidget> MakeListPart()
{
    boost::intrusive_ptr<CListWidget> list(new CListWidget({}, nullptr, nullptr, kListId, 0, kEventMouseWheel));
    list->SetTemplateIdFlag(false);
    SetPartActive(*list, false);
    return list;
}
} // namespace

// Mouse-down events are added to whatever mask the caller gives, because OnMouseDown opens the
// list from the label and closes it on a press elsewhere.
CComboBoxWidget::CComboBoxWidget(const lk::String<char, 88>& id, int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventMouseDown)
{
    // Empty parts until a template gives them their looks.
    m_Back = MakePartImage(lk::String<char, 88>(), kBackId);
    m_Label = new CLabelWidget(nullptr, std::u16string(), kLabelId, 0, 0);
    m_Label->SetTemplateIdFlag(false);
    m_Button = MakePartButton(lk::String<char, 88>(), kButtonId);
    m_List = MakeListPart();
    for (const WidgetPtr& part : {WidgetPtr(m_Back), WidgetPtr(m_Label), WidgetPtr(m_Button), WidgetPtr(m_List)})
        AddChild(part);
}

// The four part pointers stay null here. Until OnCloned has filled them, methods that go through
// them, such as IsListOpen or SetSize, must not be called.
CComboBoxWidget::CComboBoxWidget(const CComboBoxWidget& source)
    : CWidget(source), m_OpenSound(source.m_OpenSound), m_SelectSound(source.m_SelectSound)
{
}

CComboBoxWidget::~CComboBoxWidget() = default;

void CComboBoxWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Label = FindChildAs<CLabelWidget>(kLabelId, false);
    m_Button = FindChildAs<CButtonWidget>(kButtonId, false);
    m_Back = FindChildAs<CImageWidget>(kBackId, false);
    m_List = FindChildAs<CListWidget>(kListId, false);
}

bool CComboBoxWidget::IsListOpen() const
{
    // Closed means hidden and disabled at once; a list with just one of the two counts as open.
    return !(m_List->IsHidden() && m_List->IsDisabled());
}

// A button 20 high and a list 100 high make the box 20 high when closed and 120 when open. The
// size is set through CWidget because this class's own SetSize ignores the height it is given.
void CComboBoxWidget::ShowList(bool open)
{
    const float buttonHeight = m_Button->GetSize().y;
    SetPartActive(*m_List, open);
    if (!open)
    {
        CWidget::SetSize(GetSize().x, buttonHeight);
        return;
    }
    CWidget::SetSize(GetSize().x, buttonHeight + m_List->GetSize().y);
    m_List->SetPositionXY(0.0f, buttonHeight);
    NotifyParent("list_showed");
}

void CComboBoxWidget::Clear()
{
    m_List->Clear();
    m_Label->SetText(std::u16string());
    NotifyLineSelected();
}

void CComboBoxWidget::SetSelected(int32_t index, bool notify)
{
    m_List->SetSelected(index, notify);
    // The list's event comes back through OnEvent, which closes the list, sets the label and tells
    // the parent.
    if (notify)
        return;
    ShowList(false);
    // The text follows the list's own selection, not the index passed in.
    m_Label->SetText(m_List->GetLineText(m_List->GetSelected()));
}

void CComboBoxWidget::SetText(const std::u16string& text)
{
    // The list's selection is left alone, so GetSelected may then point to a line with another
    // text.
    m_Label->SetText(text);
    NotifyLineSelected();
}

void CComboBoxWidget::NotifyLineSelected()
{
    NotifyParent("line_selected");
}

void CComboBoxWidget::SetSize(float width, float /*height*/)
{
    const float list = IsListOpen() ? m_List->GetSize().y : 0.0f;
    CWidget::SetSize(width, m_Button->GetSize().y + list);
}

FloatVector CComboBoxWidget::GetPreferredSize() const
{
    const float back = GetPartImageSize(*m_Back).x;
    // The list counts without its scroll bar, which stands under the button. With a label of 80, a
    // back of 100, a list of 130 with a bar of 16, and a button of 20, the width is max(80, 100,
    // 114) + 20 = 134.
    const float list = m_List->GetPreferredSize().x - m_List->GetScrollBarWidth();
    const FloatVector button = m_Button->GetPreferredSize();
    return {std::max({m_Label->GetPreferredSize().x, back, list}) + button.x, button.y};
}

void CComboBoxWidget::OnEvent(const std::string& name, CBaseWidget* sender)
{
    // The parent sees the parts' own events too.
    CWidget::OnEvent(name, sender);
    if (!sender)
        return;
    if (sender == m_List.get() && lk::misc::EqualsNoCase(name, "line_selected"))
    {
        // A handler in the parent may drop its reference to this combo box; this one keeps it
        // alive until the calls below are done.
        const WidgetPtr keep(this);
        ShowList(false);
        m_Label->SetText(m_List->GetLineText(m_List->GetSelected()));
        NotifyLineSelected();
    }
    else if (sender == m_Button.get() && name == "pressed")
    {
        ShowList(!IsListOpen());
    }
}

bool CComboBoxWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    const WidgetPtr keep(this);
    // Taken before the press is handed on: a pick can close the list during that call, and the
    // changed flags show it afterwards.
    const uint32_t listFlags = m_List->GetFlags();
    bool result = CWidget::OnMouseDown(point, button, modifiers, kHitTestPass);
    const FloatVector at{static_cast<float>(point.x), static_cast<float>(point.y)};
    const bool onLabel = IsInsidePart(*m_Label, at);
    const bool onButton = IsInsidePart(*m_Button, at);
    const bool onList = IsInsidePart(*m_List, at);
    if (pass == kHitTestPass)
    {
        // A press on the button is not handled here, since its "pressed" event already toggles the
        // list in OnEvent and a second toggle would undo the first.
        if (onLabel)
        {
            if (IsListOpen())
            {
                ShowList(false);
            }
            else
            {
                PlayWidgetSound(m_OpenSound);
                ShowList(true);
            }
            result = true;
        }
        // A line was picked and closed the list.
        if (m_List->GetFlags() != listFlags && onList && !onButton && !onLabel)
            PlayWidgetSound(m_SelectSound);
    }
    // Runs whatever the pass, so that a press outside the hit-test pass can close the list too.
    if (!onLabel && !onList && !onButton && IsListOpen())
        ShowList(false);
    return result;
}

bool CComboBoxWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    const CSettingsGroup& t = FindWidgetTemplate(node, "combobox_template", context);
    m_OpenSound = ReadName(t, "sound_on_open");
    m_SelectSound = ReadName(t, "sound_on_select");

    // The parts load from the combo template itself, where their own template keys sit.
    bool ok = true;
    boost::intrusive_ptr<CButtonWidget> newButton = MakePartButton(lk::String<char, 88>(), kButtonId);
    // The load stands before "&& ok" so that each part is loaded even after an earlier one failed.
    ok = newButton->LoadFromTemplate(t, context) && ok;
    boost::intrusive_ptr<CLabelWidget> newLabel(new CLabelWidget(nullptr, std::u16string(), kLabelId, 0, 0));
    newLabel->SetTemplateIdFlag(false);
    ok = newLabel->LoadFromTemplate(t, context) && ok;
    float labelInsets[4];
    ReadTemplateInsets(t, labelInsets, "label_insets");
    newLabel->SetInsets(labelInsets);
    boost::intrusive_ptr<CImageWidget> newBack = MakePartImage(ReadName(t, "back_image"), kBackId);
    newBack->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart | lk::graphics::CImage::kFlagSnap;
    boost::intrusive_ptr<CListWidget> newList = MakeListPart();
    ok = newList->LoadFromTemplate(t, context) && ok;
    newList->SetListHeight(ReadInt(node, "list_height"));
    SetPartActive(*newList, false);
    newLabel->SetColor(newList->GetStateColour(CListWidget::kColorNormal));
    ReplacePart(*this, m_Back, newBack);
    ReplacePart(*this, m_Label, newLabel);
    ReplacePart(*this, m_Button, newButton);
    ReplacePart(*this, m_List, newList);

    // The lines must be in the list before the selection further down can choose one.
    AddStringLines(*m_List, node);

    const FloatVector preferred = GetPreferredSize();
    CWidget::SetSize(preferred.x, m_Button->GetSize().y);
    const FloatVector size = GetSize();
    const FloatVector button = m_Button->GetSize();
    // With a box 134 wide, a button of 20 and a scroll bar of 16, the label and back get 114, the
    // button stands at 114 and the list gets 130.
    const float labelWidth = size.x - button.x;
    m_Label->SetSize(labelWidth, size.y);
    m_Label->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop;
    m_Back->SetSize(labelWidth, size.y);
    m_Back->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop;
    m_Button->m_Anchors = kAnchorRight | kAnchorTop;
    m_Button->SetPositionXY(labelWidth, 0.0f);
    // The list's lines come out exactly as wide as the label; its scroll bar stands under the button.
    m_List->SetSize(labelWidth + m_List->GetScrollBarWidth(), m_List->GetPreferredSize().y);
    m_List->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop;
    m_List->SetPositionXY(0.0f, size.y);
    for (const WidgetPtr& part : {WidgetPtr(m_Back), WidgetPtr(m_Label), WidgetPtr(m_Button), WidgetPtr(m_List)})
        AddChild(part);

    // With that many lines the line is chosen, the label shows it and the parent hears of it.
    m_List->SetSelected(ReadInt(node, "selected"), true);
    // The base reads the element itself, not the template, once the parts are placed and anchored.
    return CWidget::LoadFromTemplate(node, context) && ok;
}

lk::res::Result CComboBoxWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                     const lk::String<char, 88>& name)
{
    // Stops at the first part that fails, so outIds may then hold names from the parts before it.
    for (const WidgetPtr& part : {WidgetPtr(m_Label), WidgetPtr(m_Button), WidgetPtr(m_Back), WidgetPtr(m_List)})
    {
        if (part->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    }
    AppendSoundNames(outIds, {&m_OpenSound, &m_SelectSound});
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
