/*
 * Draws and runs a check box made of child parts: box, check mark, grey versions of both and a
 * text label. SetChecked and SetGray set the state and either show and hide parts or steer a
 * timer, from which OnUpdate derives the mark's alpha; Draw swaps grey parts in when the box is
 * disabled. Relayout places the parts and sizes the widget, and has to run after a change of text,
 * indent, text side or pictures. The constructor makes no grey parts, so they may be null.
 */
#include "gui/widgets/checkbox_widget.h"

#include <algorithm>

#include "core/misc/text.h"
#include "gui/template_values.h"
#include "gui/widget_sounds.h"
#include "gui/widgets/part_images.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
const lk::String<char, 88> kBoxId("__lk_checkbox_widget_box");
const lk::String<char, 88> kCheckId("__lk_checkbox_widget_check");
const lk::String<char, 88> kGrayBoxId("__lk_checkbox_widget_gray_box");
const lk::String<char, 88> kGrayCheckId("__lk_checkbox_widget_gray_check");
const lk::String<char, 88> kLabelId("__lk_checkbox_widget_label");

void SetShown(const boost::intrusive_ptr<CImageWidget>& part, bool shown)
{
    if (part)
        SetPartHidden(*part, !shown);
}

void SetAlpha(CBaseWidget& widget, int32_t alpha)
{
    lk::misc::Color color = widget.GetColor();
    color.a = static_cast<uint16_t>(alpha);
    widget.SetColor(color);
}
} // namespace

CCheckboxWidget::CCheckboxWidget(const lk::graphics::CImage& boxImage, const lk::graphics::CImage& checkImage,
                                 lk::fonts::CFont* font, const std::u16string& text, const lk::String<char, 88>& id,
                                 int32_t layer, uint32_t eventMask)
    : CWidget(id, layer, eventMask | kEventMouseMove), m_Box(MakePartImage(boxImage, kBoxId)),
      m_Check(MakePartImage(checkImage, kCheckId)), m_Label(new CLabelWidget(font, text, kLabelId, 0, 0))
{
    // A negative speed means unchecked: the time falls to 0 and with it the mark's alpha.
    m_CheckTimer->m_Speed = -1.0f;
    m_CheckTimer->Pause(true);
    m_Label->SetTemplateIdFlag(false);
    Relayout();
    AddChild(m_Label);
    AddChild(m_Box);
    AddChild(m_Check);
    SetAlpha(*m_Check, 0);
    SetChecked(false, true);
}

// The part pointers stay null until OnCloned finds the copied children by id. The timer is a new
// one, so whether it runs or is paused is set again from m_CheckTime.
CCheckboxWidget::CCheckboxWidget(const CCheckboxWidget& source)
    : CWidget(source), m_Checked(source.m_Checked), m_TextLocation(source.m_TextLocation), m_Indent(source.m_Indent),
      m_CheckSound(source.m_CheckSound), m_CheckedSound(source.m_CheckedSound),
      m_UncheckedSound(source.m_UncheckedSound), m_CheckTime(source.m_CheckTime)
{
    m_CheckTimer->m_Speed = -1.0f;
    m_TimerRunning = m_CheckTime != 0;
    if (!m_TimerRunning)
        m_CheckTimer->Pause(true);
}

void CCheckboxWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Box = FindChildAs<CImageWidget>(kBoxId, false);
    m_Check = FindChildAs<CImageWidget>(kCheckId, false);
    m_GrayBox = FindChildAs<CImageWidget>(kGrayBoxId, false);
    m_GrayCheck = FindChildAs<CImageWidget>(kGrayCheckId, false);
    m_Label = FindChildAs<CLabelWidget>(kLabelId, false);
}

void CCheckboxWidget::SetChecked(bool checked, bool notify)
{
    SetShown(m_Check, true);
    SetShown(m_GrayCheck, false);
    SetShown(m_GrayBox, false);
    const boost::intrusive_ptr<CImageWidget>& mark = IsDisabled() ? m_GrayCheck : m_Check;
    if (mark)
    {
        if (m_CheckTime != 0)
        {
            m_CheckTimer->m_Speed = checked ? 1.0f : -1.0f;
            // Read before m_Checked changes below. Leaving grey starts from a full mark: with a
            // time of 200, going to unchecked starts at 200 and fades out from alpha 255, while
            // going to checked is full at once.
            if (m_Checked == kGray)
                m_CheckTimer->m_Time = m_CheckTime;
        }
        else
        {
            SetShown(mark, checked);
            // Without a fade nothing else raises the mark's alpha, which a check box made in code starts at 0.
            if (checked)
                SetAlpha(*mark, 255);
        }
    }
    m_Checked = checked ? kChecked : kUnchecked;
    if (notify)
        OnCheckChanged();
}

// Sets the third state without raising an event. The normal mark is hidden and the timer put at 0;
// the next click makes the box checked, because OnMouseDown tests only for kChecked.
void CCheckboxWidget::SetGray()
{
    m_Checked = kGray;
    if (m_CheckTime != 0)
    {
        m_CheckTimer->m_Speed = -1.0f;
        m_CheckTimer->m_Time = 0;
    }
    SetShown(m_Check, false);
    SetShown(m_GrayCheck, true);
    SetShown(m_GrayBox, true);
}

void CCheckboxWidget::OnCheckChanged()
{
    NotifyParent("check_changed");
}

void CCheckboxWidget::SetText(const std::u16string& text)
{
    if (m_Label)
        m_Label->SetText(text);
    Relayout();
}

void CCheckboxWidget::SetTextLocation(int32_t location)
{
    if (location != kTextLeft && location != kTextRight)
        return;
    m_TextLocation = location;
    Relayout();
}

void CCheckboxWidget::SetIndent(float indent)
{
    m_Indent = indent;
    Relayout();
}

void CCheckboxWidget::SetCheckTime(float time)
{
    m_CheckTime = static_cast<int32_t>(time);
    // The timer was paused at construction; it runs while a fade time is set, so a check box made in code fades
    // as one loaded from a template.
    const bool run = m_CheckTime != 0;
    // Pause is called only when running starts or stops, so a change from 200 to 300 leaves the
    // timer alone.
    if (run != m_TimerRunning)
        m_CheckTimer->Pause(!run);
    m_TimerRunning = run;
}

void CCheckboxWidget::Relayout()
{
    if (!m_Label || !m_Box)
        return;
    const FloatVector box = m_Box->GetSize();
    m_Label->SetSize(m_Label->GetPreferredSize().x, box.y);
    const FloatVector label = m_Label->GetSize();
    const FloatVector check = m_Check ? m_Check->GetSize() : FloatVector{};
    if (m_TextLocation == kTextLeft)
    {
        m_Label->SetPositionXY(0.0f, 0.0f);
        m_Box->SetPositionXY(m_Indent + label.x, 0.0f);
    }
    else
    {
        m_Box->SetPositionXY(0.0f, 0.0f);
        m_Label->SetPositionXY(m_Indent + box.x, 0.0f);
    }
    const FloatVector boxAt = m_Box->GetPosition();
    // Centres the mark on the box. With a box of 20 by 20, a mark of 12 by 12, indent 4 and a
    // label 60 wide, text on the right gives box at 0, label at 24 and mark at 4, 4; text on the
    // left gives label at 0, box at 64 and mark at 68, 4. The width is 84 either way.
    const FloatVector checkAt{(box.x - check.x) * 0.5f + boxAt.x, (box.y - check.y) * 0.5f + boxAt.y};
    if (m_Check)
        m_Check->SetPositionXY(checkAt.x, checkAt.y);
    if (m_GrayBox)
        m_GrayBox->SetPositionXY(boxAt.x, boxAt.y);
    if (m_GrayCheck)
        m_GrayCheck->SetPositionXY(checkAt.x, checkAt.y);
    SetSize(label.x + box.x + m_Indent, box.y);
}

FloatVector CCheckboxWidget::GetPreferredSize() const
{
    if (!m_Box)
        return {};
    const IntVector box = m_Box->GetImage().GetTextureSize();
    const float label = m_Label ? m_Label->GetSize().x : 0.0f;
    return {static_cast<float>(box.x) + label, static_cast<float>(box.y)};
}

void CCheckboxWidget::OnUpdate()
{
    CWidget::OnUpdate();
    // Without a fade time the alpha set by SetChecked has to stand, and the division below would
    // be by zero.
    if (m_CheckTime == 0)
        return;
    // The timer runs on past both ends; clamped, a change of direction shows at once. At 50 of 200
    // the mark's alpha is 63.
    m_CheckTimer->m_Time = std::clamp(m_CheckTimer->m_Time, 0, m_CheckTime);
    if (m_Check)
    {
        const float e = static_cast<float>(m_CheckTimer->m_Time) / static_cast<float>(m_CheckTime);
        SetAlpha(*m_Check, std::clamp(static_cast<int32_t>(e * 255.0f), 0, 255));
    }
}

void CCheckboxWidget::Draw(lk::graphics::CRenderer& renderer)
{
    // Asked at each draw, so disabling or enabling needs no call into this class to change the
    // look.
    const bool enabled = !IsDisabled();
    const bool checked = m_Checked == kChecked;
    // Only one pair is swapped: the marks when checked, the boxes when unchecked or grey.
    const boost::intrusive_ptr<CImageWidget>& normal = checked ? m_Check : m_Box;
    const boost::intrusive_ptr<CImageWidget>& gray = checked ? m_GrayCheck : m_GrayBox;
    const boost::intrusive_ptr<CImageWidget>& shown = enabled ? normal : gray;
    const boost::intrusive_ptr<CImageWidget>& other = enabled ? gray : normal;
    // Parts without a picture are never swapped in: a check box without grey images keeps its look disabled.
    if (shown && shown->GetImage().GetTexture() && shown->IsHidden())
    {
        SetShown(shown, true);
        SetShown(other, false);
    }
    CWidget::Draw(renderer);
}

bool CCheckboxWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseMove(point, modifiers, pass));
    const FloatVector size = GetSize();
    const bool inside = point.x >= 0 && point.x < static_cast<int32_t>(size.x) && point.y >= 0 &&
                        point.y < static_cast<int32_t>(size.y);
    if (pass == kBroadcastPass && !inside)
    {
        // Sent only after an "overed", so the parent gets the two events in pairs.
        if (m_Hover == 1)
            NotifyParent("lost_over");
        m_Hover = 0;
        return false;
    }
    if (m_Hover != 1)
    {
        m_Hover = 1;
        NotifyParent("overed");
    }
    return true;
}

bool CCheckboxWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseDown(point, button, modifiers, pass));
    // The box changes on the press itself, not on the release, and not in the broadcast pass, so
    // that one click does not flip it twice.
    if (pass == kBroadcastPass)
        return false;
    // The parent may close the check box's window on the event.
    const WidgetPtr keep(this);
    SetChecked(m_Checked != kChecked, true);
    PlayWidgetSound(m_CheckSound);
    // m_Checked is read again after the event, so the sound fits the state a handler may have set
    // meanwhile.
    PlayWidgetSound(m_Checked == kChecked ? m_CheckedSound : m_UncheckedSound);
    return true;
}

bool CCheckboxWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    // The old parts leave and are purged before new ones with the same ids come in, so that a
    // search by id finds the new ones. The casts give the list one element type.
    for (const CBaseWidget* part :
         {static_cast<CBaseWidget*>(m_Label.get()), static_cast<CBaseWidget*>(m_Box.get()),
          static_cast<CBaseWidget*>(m_Check.get()), static_cast<CBaseWidget*>(m_GrayCheck.get()),
          static_cast<CBaseWidget*>(m_GrayBox.get())})
        RemoveChild(part);
    PurgeClosedChildren();

    const CSettingsGroup& t = FindWidgetTemplate(node, "checkbox_template", context);
    const lk::graphics::CImage box(ReadName(t, "box_image"));
    const lk::graphics::CImage check(ReadName(t, "check_image"));
    const lk::graphics::CImage grayBox(ReadName(t, "gray_box_image"));
    const lk::graphics::CImage grayCheck(ReadName(t, "gray_check_image"));
    if (t.HasValue(SettingsName("indent")))
        m_Indent = ReadDecimal(t, "indent");
    m_CheckSound = ReadName(t, "sound_on_check");
    m_CheckedSound = ReadName(t, "sound_on_check_true");
    m_UncheckedSound = ReadName(t, "sound_on_check_false");
    m_Box = MakePartImage(box, kBoxId);
    m_Check = MakePartImage(check, kCheckId);
    // Grey parts are made even when the template names no image for them; Draw tests for the
    // texture before it swaps one in.
    m_GrayBox = MakePartImage(grayBox, kGrayBoxId);
    m_GrayCheck = MakePartImage(grayCheck, kGrayCheckId);

    m_Label =
        new CLabelWidget(ReadFont(t, "font"), lk::Utf8ToWide(node.GetValue(SettingsName("text"))), kLabelId, 0, 0);
    m_Label->SetTemplateIdFlag(false);
    m_Label->SetJustification(-1, 0);

    const std::string& location = t.GetValue(SettingsName("text_loc"));
    if (location == "left")
        SetTextLocation(kTextLeft);
    else if (location == "right")
        SetTextLocation(kTextRight);
    // Needed even without a text_loc, since the parts are new and still unplaced.
    Relayout();
    // Set before SetChecked, which chooses between fading and switching by this time.
    if (t.HasValue(SettingsName("check_time")))
        SetCheckTime(static_cast<float>(ReadInt(t, "check_time")));

    AddChild(m_Label);
    AddChild(m_Box);
    AddChild(m_Check);
    AddChild(m_GrayCheck);
    AddChild(m_GrayBox);
    bool checked = false;
    static_cast<void>(ReadFlag(node, "checked", checked));
    // Also hides the grey parts just added, and raises the event even if the state is the same as
    // before.
    SetChecked(checked, true);
    return CWidget::LoadFromTemplate(node, context);
}

lk::res::Result CCheckboxWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                     const lk::String<char, 88>& name)
{
    // Parts that are null are skipped. The first failure ends the collection, and names added
    // before it stay in outIds.
    for (CBaseWidget* part : {static_cast<CBaseWidget*>(m_Box.get()), static_cast<CBaseWidget*>(m_Check.get()),
                              static_cast<CBaseWidget*>(m_GrayBox.get()), static_cast<CBaseWidget*>(m_GrayCheck.get()),
                              static_cast<CBaseWidget*>(m_Label.get())})
        if (part && part->CollectDependencies(outIds, name) != lk::res::kOk)
            return lk::res::kFail;
    AppendSoundNames(outIds, {&m_CheckSound, &m_CheckedSound, &m_UncheckedSound});
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
