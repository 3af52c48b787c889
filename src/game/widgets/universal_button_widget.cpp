#include "game/widgets/universal_button_widget.h"

#include "game/base/events.h"
#include "gui/widget_types.h"

namespace game
{
using lk::misc::IntVector;

namespace
{
constexpr const char* kStateIds[4] = {"state_normal", "state_over", "state_pressed", "state_disabled"};
}

CUniversalButtonWidget::CUniversalButtonWidget()
    : CLayoutWidget(lk::String<char, 88>(), 0,
                    lk::gui::kEventMouseMove | lk::gui::kEventMouseDown | lk::gui::kEventMouseUp)
{
}

CUniversalButtonWidget::CUniversalButtonWidget(const CUniversalButtonWidget& source)
    : CLayoutWidget(source), m_Press(source.m_Press.GetState())
{
}

CUniversalButtonWidget::~CUniversalButtonWidget() = default;

void CUniversalButtonWidget::FindStateWidgets()
{
    for (size_t i = 0; i < 4; ++i)
        m_StateWidgets[i] = FindChild(kStateIds[i], false);
}

bool CUniversalButtonWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                              const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    FindStateWidgets();
    for (const lk::gui::WidgetPtr& widget : m_StateWidgets)
    {
        if (widget)
            widget->AddFlags(kHidden);
    }
    const int32_t state = (GetFlags() & (kHidden | kDisabled)) ? kDisabledState : kNormal;
    m_Press.SetState(state);
    if (const lk::gui::WidgetPtr& shown = m_StateWidgets[state])
        shown->SetFlags(shown->GetFlags() & ~kHidden);
    return ok;
}

void CUniversalButtonWidget::OnCloned(const lk::gui::CBaseWidget& source)
{
    CLayoutWidget::OnCloned(source);
    FindStateWidgets();
}

lk::gui::CWidget* CUniversalButtonWidget::GetStateWidget() const
{
    return m_StateWidgets[m_Press.GetState()].get();
}

void CUniversalButtonWidget::SetState(int32_t state)
{
    if (state < kNormal || state > kDisabledState)
        return;
    if (lk::gui::CWidget* old = GetStateWidget())
        old->AddFlags(kHidden);
    m_Press.SetState(state);
    if (lk::gui::CWidget* shown = GetStateWidget())
        shown->SetFlags(shown->GetFlags() & ~kHidden);
}

void CUniversalButtonWidget::OnDisabledChanged(bool disabled)
{
    CLayoutWidget::OnDisabledChanged(disabled);
    SetState(disabled ? kDisabledState : kNormal);
}

bool CUniversalButtonWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    static_cast<void>(CLayoutWidget::OnMouseMove(point, modifiers, pass));
    if (m_Press.GetState() == kDisabledState)
        return false;
    const bool hit = HitTest(point);
    const lk::gui::WidgetPtr keep(this);
    if (pass == kBroadcastPass && !hit && m_Press.GetState() != kNormal)
    {
        if (m_LostOverCallback)
            m_LostOverCallback();
        NotifyParent("lost_over");
        SetState(kNormal);
        return false;
    }
    if (pass == kHitTestPass && hit && m_Press.Enters())
    {
        if (m_OverCallback)
            m_OverCallback();
        NotifyParent("overed");
        SetState(kOver);
    }
    return pass == kHitTestPass && hit;
}

bool CUniversalButtonWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CLayoutWidget::OnMouseDown(point, button, modifiers, pass));
    if (pass != kHitTestPass || m_Press.GetState() == kDisabledState || !HitTest(point))
        return false;
    SetState(kPressed);
    m_Press.Remember(GetAbsolutePosition(true));
    return true;
}

bool CUniversalButtonWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CLayoutWidget::OnMouseUp(point, button, modifiers, pass));
    if (m_Press.GetState() == kDisabledState)
        return false;
    const bool inside = HitTest(point);
    const bool completes = m_Press.Completes(inside, GetAbsolutePosition(true));
    if (m_Press.GetState() == kPressed)
        SetState(inside ? kOver : kNormal);
    if (completes)
        OnPressed();
    return pass == kHitTestPass && inside;
}

void CUniversalButtonWidget::OnPressed()
{
    // The callback or the parent may close the button's window.
    const WidgetRef keep(this);
    if (m_PressedCallback)
        m_PressedCallback();
    NotifyParent("pressed");
    WidgetEvents::Pressed().FireWithName(keep, GetId());
}

void RegisterUniversalButtonType()
{
    lk::gui::GetWidgetCreators()["universal_button"] = [] { return lk::gui::WidgetPtr(new CUniversalButtonWidget()); };
}
} // namespace game
