/*
 * Runs a button whose look is one of four descendant widgets, chosen by its state. Loading and
 * cloning both find these looks, hide them and then let SetState show the right one. Mouse events
 * arrive in passes: the broadcast pass notices that the pointer has left, the hit-test pass
 * notices that it has entered and completes a press. A press is a left button down that sets
 * kPressed, then a release on the hit-test pass with that state unchanged and the button not
 * moved, which ends in OnPressed.
 */
#include "game/widgets/universal_button_widget.h"

#include <algorithm>

#include "game/base/events.h"
#include "gui/cursor_manager.h"
#include "gui/template_values.h"
#include "gui/widget_sounds.h"
#include "gui/widget_types.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
// GetStateWidget uses the state as the index of the widget found under the id here, so the order
// must match the states from kNormal to kDisabledState.
constexpr const char* kStateIds[4] = {"state_normal", "state_over", "state_pressed", "state_disabled"};
constexpr int32_t kLeftButton = 0;

// The sounds and "use_alpha" of one group, each only when present.
void ReadButtonKeys(const lk::core::CSettingsGroup& group, lk::String<char, 88>& press, lk::String<char, 88>& over,
                    lk::String<char, 88>& disabledPress, bool& useAlpha)
{
    using lk::core::SettingsName;
    if (group.HasValue(SettingsName("sound_on_press")))
        press = lk::gui::ReadName(group, "sound_on_press");
    if (group.HasValue(SettingsName("sound_on_over")))
        over = lk::gui::ReadName(group, "sound_on_over");
    if (group.HasValue(SettingsName("sound_on_disabled_press")))
        disabledPress = lk::gui::ReadName(group, "sound_on_disabled_press");
    static_cast<void>(lk::gui::ReadFlag(group, "use_alpha", useAlpha));
}
} // namespace

CUniversalButtonWidget::CUniversalButtonWidget()
    : CLayoutWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseMove | lk::gui::kEventMouseUp)
{
}

// The callbacks and the state widgets are not taken from the source; OnCloned looks the latter up
// among the copy's own children.
CUniversalButtonWidget::CUniversalButtonWidget(const CUniversalButtonWidget& source)
    : CLayoutWidget(source), m_Press(kCloned), m_UseAlpha(source.m_UseAlpha), m_HasOwnSize(source.m_HasOwnSize),
      m_SoundOnPress(source.m_SoundOnPress), m_SoundOnOver(source.m_SoundOnOver),
      m_SoundOnDisabledPress(source.m_SoundOnDisabledPress)
{
}

CUniversalButtonWidget::~CUniversalButtonWidget() = default;

void CUniversalButtonWidget::FindStateWidgets()
{
    for (size_t i = 0; i < 4; ++i)
        m_StateWidgets[i] = FindChild(kStateIds[i], true);
}

bool CUniversalButtonWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                              const lk::gui::TemplateLoadContext* context)
{
    using lk::core::SettingsName;
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    const lk::core::CSettingsGroup& buttonTemplate =
        context && context->templates
            ? context->templates->GetGroupWithValue(SettingsName("universal_button_template"), SettingsName("id"),
                                                    node.GetValue(SettingsName("template")))
            : lk::core::CSettingsGroup::GetEmptyGroup();
    ReadButtonKeys(buttonTemplate, m_SoundOnPress, m_SoundOnOver, m_SoundOnDisabledPress, m_UseAlpha);
    // Read second, so a key in the node wins over the same key in the template group; keys absent
    // from both keep their values.
    ReadButtonKeys(node, m_SoundOnPress, m_SoundOnOver, m_SoundOnDisabledPress, m_UseAlpha);
    m_HasOwnSize = lk::gui::ReadDecimal(node, "width") != 0.0f && lk::gui::ReadDecimal(node, "height") != 0.0f;
    FindStateWidgets();
    for (const lk::gui::WidgetPtr& widget : m_StateWidgets)
    {
        if (widget)
            widget->AddFlags(kHidden);
    }
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    m_Press.SetState(kCloned);
    SetState((GetFlags() & (kHidden | kDisabled)) ? kDisabledState : kNormal);
    return ok;
}

FloatVector CUniversalButtonWidget::GetPreferredSize() const
{
    FloatVector size = GetSize();
    if (m_HasOwnSize)
        return size;
    // Each side takes its largest value on its own: a box of 100 x 20 with a look of 80 x 30 gives
    // 100 x 30.
    for (const lk::gui::WidgetPtr& widget : m_StateWidgets)
    {
        if (!widget)
            continue;
        const FloatVector look = widget->GetSize();
        size.x = std::max(size.x, look.x);
        size.y = std::max(size.y, look.y);
    }
    return size;
}

void CUniversalButtonWidget::OnCloned(const lk::gui::CBaseWidget& source)
{
    CLayoutWidget::OnCloned(source);
    FindStateWidgets();
    // The copied looks keep the flags of the source's state: only the clone's own state may show.
    for (const lk::gui::WidgetPtr& widget : m_StateWidgets)
    {
        if (widget)
            widget->AddFlags(kHidden);
    }
    SetState((GetFlags() & (kHidden | kDisabled)) ? kDisabledState : kNormal);
}

lk::res::Result CUniversalButtonWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                            const lk::String<char, 88>& name)
{
    lk::gui::AppendSoundNames(outIds, {&m_SoundOnPress, &m_SoundOnOver, &m_SoundOnDisabledPress});
    return CLayoutWidget::CollectDependencies(outIds, name);
}

lk::gui::CWidget* CUniversalButtonWidget::GetStateWidget() const
{
    const int32_t state = m_Press.GetState();
    return state >= kNormal && state <= kDisabledState ? m_StateWidgets[state].get() : nullptr;
}

void CUniversalButtonWidget::SetState(int32_t state)
{
    // The old look must be found before the state changes, as GetStateWidget goes by the current
    // state. Setting the same state again hides its look and shows it once more.
    if (lk::gui::CWidget* old = GetStateWidget())
        old->AddFlags(kHidden);
    m_Press.SetState(state);
    if (lk::gui::CWidget* shown = GetStateWidget())
        shown->SetFlags(shown->GetFlags() & ~kHidden);
}

bool CUniversalButtonWidget::HitTest(IntVector point) const
{
    const lk::gui::CWidget* look = GetStateWidget();
    if (!m_UseAlpha || !look)
        return CLayoutWidget::HitTest(point);
    return look->HitTest(look->ToLocalPoint(point));
}

void CUniversalButtonWidget::OnDisabledChanged(bool disabled)
{
    CLayoutWidget::OnDisabledChanged(disabled);
    SetState(disabled ? kDisabledState : kNormal);
}

void CUniversalButtonWidget::LoseOver()
{
    // Told while the state is still the old one. The callback or the parent may close the window,
    // so both callers hold a reference until SetState is done.
    if (m_LostOverCallback)
        m_LostOverCallback();
    NotifyParent("lost_over");
    SetState(kNormal);
}

bool CUniversalButtonWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    static_cast<void>(CLayoutWidget::OnMouseMove(point, modifiers, pass));
    if (GetFlags() & (kHidden | kDisabled))
        return false;
    // A callback or the parent may close the button's window.
    const lk::gui::WidgetPtr keep(this);
    const bool hit = HitTest(point);
    // This also cancels a press: dragging off a pressed button makes it normal, so a later release
    // does not count.
    if (pass == kBroadcastPass && !hit && GetState() != kNormal)
        LoseOver();
    if (pass == kHitTestPass && hit)
    {
        lk::gui::CCursorManager::Instance().SetCursor(lk::gui::CCursorManager::kHand);
        // Only an entry from kNormal counts, so the callback and the sound do not repeat on each
        // move and a pressed button stays pressed.
        if (GetState() == kNormal)
        {
            if (m_OverCallback)
                m_OverCallback();
            NotifyParent("overed");
            lk::gui::PlayWidgetSound(m_SoundOnOver);
            SetState(kOver);
        }
    }
    m_Press.Remember(GetAbsolutePosition(true));
    return hit;
}

bool CUniversalButtonWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CLayoutWidget::OnMouseDown(point, button, modifiers, pass));
    if (pass == kBroadcastPass || (GetFlags() & (kHidden | kDisabled)) || button != kLeftButton)
        return false;
    SetState(kPressed);
    m_Press.Remember(GetAbsolutePosition(true));
    return true;
}

bool CUniversalButtonWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CLayoutWidget::OnMouseUp(point, button, modifiers, pass));
    const lk::gui::WidgetPtr keep(this);
    const bool hit = HitTest(point);
    // Tested ahead of the flag check below, which would return for a disabled button before the
    // sound.
    if (pass == kHitTestPass && hit && GetState() == kDisabledState)
        lk::gui::PlayWidgetSound(m_SoundOnDisabledPress);
    if ((GetFlags() & (kHidden | kDisabled)) || button != kLeftButton)
        return false;
    if (pass == kBroadcastPass)
    {
        // A kPressed button becomes kOver here, so the press test below succeeds only if this pass
        // has not come before it for the same release.
        if (hit && GetState() != kNormal)
        {
            SetState(kOver);
        }
        else if (!hit && GetState() != kNormal)
        {
            LoseOver();
            return false;
        }
    }
    // The position is checked against the one remembered at the last down or move, so a button
    // that has itself moved since then is not pressed.
    if (pass == kHitTestPass && GetState() == kPressed && m_Press.IsStill(GetAbsolutePosition(true)))
    {
        OnPressed();
        return true;
    }
    return hit;
}

bool CUniversalButtonWidget::OnGestureBit200(IntVector point, int /*pass*/)
{
    return HitTest(point);
}

void CUniversalButtonWidget::OnPressed()
{
    // The callback may drop the last other reference, and the id and the parent are still used
    // after it.
    const WidgetRef keep(this);
    lk::gui::PlayWidgetSound(m_SoundOnPress);
    if (m_PressedCallback)
        m_PressedCallback();
    WidgetEvents::Pressed().FireWithName(keep, GetId());
    NotifyParent("pressed");
}

lk::gui::WidgetPtr CreateUniversalButton()
{
    return new CUniversalButtonWidget();
}

void RegisterUniversalButtonType()
{
    // Has to run before a template with such an element is loaded; the switch widget, for one,
    // skips elements without a creator.
    lk::gui::GetWidgetCreators()["universal_button"] = CreateUniversalButton;
}
} // namespace game
