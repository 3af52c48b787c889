/*
 * Turns mouse events into the states of a push button and shows the clip that belongs to the
 * current state. The state lives in m_Press; the handlers change it through SetState, which hides
 * one look and shows another. LoadFromTemplate fills m_StateWidgets and the label, and several
 * slots may point to the same look. A clone starts without these pointers and needs OnCloned to
 * bind them to its own children. Both paths end in ShowState, which has to run once the looks are
 * in place.
 */
#include "gui/widgets/clip_button_widget.h"

#include <cmath>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "gui/cursor_manager.h"
#include "gui/template_values.h"
#include "gui/widget_sounds.h"
#include "gui/widgets/widget_parts.h"

namespace lk::gui
{
using lk::core::CSettingsGroup;
using lk::core::SettingsName;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
const lk::String<char, 88> kLabelId("__lk_clip_button_widget_label");
// Entry i belongs to slot i of m_StateWidgets, which is indexed by state, so this order and that
// of kClipKeys must follow the State values.
const lk::String<char, 88> kStateIds[4] = {"__lk_clip_button_widget_state_normal", "__lk_clip_button_widget_state_over",
                                           "__lk_clip_button_widget_state_pressed",
                                           "__lk_clip_button_widget_state_disabled"};
const char* const kClipKeys[4] = {"clip_normal", "clip_over", "clip_pressed", "clip_disabled"};
constexpr int32_t kLeftButton = 0;

bool IsLookState(int32_t state)
{
    return state >= CClipButtonWidget::kNormal && state <= CClipButtonWidget::kDisabledState;
}

// The sound names and the alpha flag a group sets; absent keys leave them.
void ReadButtonKeys(const CSettingsGroup& group, lk::String<char, 88>* sounds[3], bool& useAlpha)
{
    static const char* const kSoundKeys[3] = {"sound_on_press", "sound_on_over", "sound_on_disabled_press"};
    for (int i = 0; i < 3; ++i)
    {
        // Tests for presence, so a later group overrides an earlier one only in the keys it really
        // sets.
        if (group.HasValue(SettingsName(kSoundKeys[i])))
            *sounds[i] = ReadName(group, kSoundKeys[i]);
    }
    static_cast<void>(ReadFlag(group, "use_alpha", useAlpha));
}
} // namespace

CClipButtonWidget::CClipButtonWidget(const lk::String<char, 88>& id) : CWidget(id, 0, kEventMouseMove | kEventMouseUp)
{
}

// The looks and the label are left null because the source's pointers lead to the source's
// children: a state change in the copy would show and hide parts of the original.
CClipButtonWidget::CClipButtonWidget(const CClipButtonWidget& source)
    : CWidget(source), m_UseAlpha(source.m_UseAlpha), m_PressSound(source.m_PressSound),
      m_OverSound(source.m_OverSound), m_DisabledPressSound(source.m_DisabledPressSound),
      m_PressedCallback(source.m_PressedCallback), m_OverCallback(source.m_OverCallback),
      m_LostOverCallback(source.m_LostOverCallback)
{
}

CClipButtonWidget::~CClipButtonWidget() = default;

bool CClipButtonWidget::SetStateClip(int32_t state, const lk::String<char, 88>& name)
{
    if (!IsLookState(state) || !m_StateWidgets[state])
        return false;
    // Passing true fits the look to the new clip's preferred size; the button's own size is not
    // touched here.
    return m_StateWidgets[state]->SetClip(name, true);
}

void CClipButtonWidget::SetText(const std::u16string& text)
{
    if (m_Label)
        m_Label->SetText(text);
}

std::u16string CClipButtonWidget::GetText() const
{
    return m_Label ? m_Label->GetText() : std::u16string();
}

CClipWidget* CClipButtonWidget::GetStateWidget() const
{
    const int32_t state = m_Press.GetState();
    if (!IsLookState(state) || IsClosed())
        return nullptr;
    return m_StateWidgets[state].get();
}

void CClipButtonWidget::SetState(int32_t state)
{
    // Repeated events for the same state end here, so they do not restart the clip.
    if (state == m_Press.GetState())
        return;
    // Has to be read before the tracker changes, since GetStateWidget follows the current state.
    CClipWidget* previous = GetStateWidget();
    if (previous)
        SetPartHidden(*previous, true);
    m_Press.SetState(state);
    CClipWidget* next = GetStateWidget();
    if (!next)
        return;
    SetPartHidden(*next, false);
    // A shared look was hidden and shown again above; comparing the pointers spares its clip the
    // restart.
    if (next != previous)
    {
        next->GetClip().Stop();
        next->GetClip().Play();
    }
}

void CClipButtonWidget::ShowState(int32_t state)
{
    // The looks may have been replaced or copied visible: none of them counts as shown.
    for (const boost::intrusive_ptr<CClipWidget>& look : m_StateWidgets)
    {
        if (look)
            SetPartHidden(*look, true);
    }
    // With kNoState set first, SetState cannot return early as "same state" and finds no previous
    // look, so the clip is restarted.
    m_Press.SetState(kNoState);
    SetState(state);
}

void CClipButtonWidget::OnPressed()
{
    // A listener may close the button's window.
    const WidgetPtr keep(this);
    PlayWidgetSound(m_PressSound);
    NotifyParent("pressed");
    // Read after the parent was told, which is valid only because keep holds the button alive.
    if (m_PressedCallback)
        m_PressedCallback();
}

FloatVector CClipButtonWidget::GetPreferredSize() const
{
    // Takes the larger value on each axis: a label of 80x20 and a normal look of 60x40 give 80x40.
    // The other three looks do not count, and with neither part the result is 0x0.
    FloatVector size = m_Label ? m_Label->GetPreferredSize() : FloatVector{};
    if (const boost::intrusive_ptr<CClipWidget>& normal = m_StateWidgets[kNormal])
    {
        const FloatVector look = normal->GetSize();
        size.x = std::fmax(size.x, look.x);
        size.y = std::fmax(size.y, look.y);
    }
    return size;
}

void CClipButtonWidget::OnDisabledChanged(bool disabled)
{
    SetState(disabled ? kDisabledState : kNormal);
}

bool CClipButtonWidget::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseMove(point, modifiers, pass));
    if (GetFlags() & (kHidden | kDisabled))
        return false;
    // The callbacks and the parent may release the button, yet SetState and Remember still use it
    // afterwards.
    const WidgetPtr keep(this);
    const bool hit = HitTest(point);
    if (pass == kBroadcastPass)
    {
        // A hit alone is not enough to stay over: if the button has shifted 5 pixels since the
        // last remembered position, it drops to normal even though the pointer is still on it.
        if (!(IsStill() && hit))
        {
            // Only a button that showed over or pressed had the pointer to lose.
            if (m_Press.Leaves(true))
            {
                // Listeners run before SetState here and on entering, so GetState still gives them
                // the old state.
                if (m_LostOverCallback)
                    m_LostOverCallback();
                NotifyParent("lost_over");
            }
            SetState(kNormal);
        }
    }
    else if (hit)
    {
        CCursorManager::Instance().SetCursor(CCursorManager::kHand);
        if (m_Press.Enters())
        {
            if (m_OverCallback)
                m_OverCallback();
            NotifyParent("overed");
            PlayWidgetSound(m_OverSound);
            SetState(kOver);
        }
    }
    // Comes after the IsStill check above; remembering first would compare the position with
    // itself.
    m_Press.Remember(GetAbsolutePosition(true));
    return hit;
}

bool CClipButtonWidget::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseDown(point, button, modifiers, pass));
    // No hit test is made here: a left press in any pass but the broadcast one is taken as a press
    // on the button.
    if (pass == kBroadcastPass || (GetFlags() & (kHidden | kDisabled)) || button != kLeftButton)
        return false;
    SetState(kPressed);
    m_Press.Remember(GetAbsolutePosition(true));
    return true;
}

bool CClipButtonWidget::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    static_cast<void>(CWidget::OnMouseUp(point, button, modifiers, pass));
    const bool hit = HitTest(point);
    // Stands before the flag check, which would return for a disabled button, and before the
    // button check, so any mouse button triggers the sound.
    if (pass == kHitTestPass && hit && m_Press.GetState() == kDisabledState)
        PlayWidgetSound(m_DisabledPressSound);
    if ((GetFlags() & (kHidden | kDisabled)) || button != kLeftButton)
        return false;
    // The hit-test pass only reports whether the pointer is on the button; state changes and the
    // press itself are left to the other passes.
    if (pass == kHitTestPass)
        return hit;
    if (!hit)
    {
        SetState(kNormal);
        return false;
    }
    // Asked before SetState(kOver) replaces the pressed state in the tracker.
    const bool completes = m_Press.Completes(hit, GetAbsolutePosition(true));
    if (m_Press.GetState() != kNormal)
        SetState(kOver);
    // The state is already settled by now, and nothing touches the button after OnPressed, whose
    // listeners may close it.
    if (completes)
    {
        OnPressed();
        return true;
    }
    return false;
}

bool CClipButtonWidget::OnGestureBit200(IntVector point, int /*pass*/)
{
    return HitTest(point);
}

bool CClipButtonWidget::HitTest(IntVector point) const
{
    if (!CWidget::HitTest(point))
        return false;
    if (!m_UseAlpha)
        return true;
    // The shape that reacts is that of the current look, so it can change with the state; without
    // a look the whole rectangle counts.
    const CClipWidget* look = GetStateWidget();
    return !look || look->HitTest(look->ToLocalPoint(point));
}

bool CClipButtonWidget::LoadFromTemplate(const CSettingsGroup& node, const TemplateLoadContext* context)
{
    bool ok = CWidget::LoadFromTemplate(node, context);
    // The element names its template with "template", not with the template's kind.
    const CSettingsGroup& group =
        context && context->templates
            ? context->templates->GetGroupWithValue(SettingsName("clip_button_template"), SettingsName("id"),
                                                    node.GetValue(SettingsName("template")), false)
            : CSettingsGroup::GetEmptyGroup();
    // ReadButtonKeys leaves absent keys alone, so without this a second load would keep sounds of
    // the first.
    m_PressSound = m_OverSound = m_DisabledPressSound = lk::String<char, 88>();
    lk::String<char, 88>* sounds[3] = {&m_PressSound, &m_OverSound, &m_DisabledPressSound};
    ReadButtonKeys(group, sounds, m_UseAlpha);
    // Read after the template, so the element's own keys win: press sound A in the template and B
    // in the element give B.
    ReadButtonKeys(node, sounds, m_UseAlpha);

    if (!node.GetValue(SettingsName("label_template")).empty())
    {
        boost::intrusive_ptr<CLabelWidget> label(new CLabelWidget(nullptr, std::u16string(), kLabelId, 0, 0));
        label->SetTemplateIdFlag(false);
        ok = label->LoadFromTemplate(group, context) && ok;
        label->m_Anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
        // Settings text is UTF-8 already.
        label->SetText(lk::Utf8ToWide(node.GetValue(SettingsName("text"))));
        label->FitToText(true);
        const FloatVector size = GetSize();
        label->SetSize(size.x, size.y);
        ReplacePart(*this, m_Label, label);
        AddChild(label);
    }

    const FloatVector buttonSize = GetSize();
    // Decided once, before the loop: growing the button for the first look must not make the later
    // ones take that size. A size of 100x0 counts as none.
    const bool hasSize = buttonSize.x != 0.0f && buttonSize.y != 0.0f;
    boost::intrusive_ptr<CClipWidget> replaced[4];
    lk::String<char, 88> loadedNames[4];
    for (int i = 0; i < 4; ++i)
    {
        const lk::String<char, 88> name = ReadName(group, kClipKeys[i]);
        bool shared = false;
        // With clips a, b, a for the first three states, slot 2 takes the look of slot 0 and no
        // second copy of a is loaded. A name that failed to load is not recorded, so a later state
        // naming it tries again.
        for (int j = 0; j < i && !name.empty(); ++j)
        {
            if (loadedNames[j] == name)
            {
                replaced[i] = m_StateWidgets[i];
                m_StateWidgets[i] = m_StateWidgets[j];
                loadedNames[i] = name;
                shared = true;
                break;
            }
        }
        // A slot without a name keeps the look it had, as does one whose clip fails to load below.
        if (shared || name.empty())
            continue;
        boost::intrusive_ptr<CClipWidget> look(new CClipWidget(kStateIds[i], 0, 0));
        if (!look->GetClip().Load(name, true))
        {
            LK_LOG("gui", 3, "clip button '%s': no clip '%s' for \"%s\"", GetId().c_str(), name.c_str(), kClipKeys[i]);
            ok = false;
            continue;
        }
        // The button's HitTest asks the look, which checks its own flag, so both must agree.
        look->SetUseAlpha(m_UseAlpha);
        look->SetTemplateIdFlag(false);
        look->AddFlags(kHidden);
        if (hasSize)
        {
            look->SetSize(buttonSize.x, buttonSize.y);
        }
        else
        {
            const lk::misc::anim::CClip& clip = look->GetClip();
            look->SetSize(clip.GetWidth(), clip.GetHeight());
            const FloatVector now = GetSize();
            // Grows only when both sides are larger: from 0x0 a 40x20 clip gives 40x20, and a
            // 60x10 clip after it changes nothing.
            if (clip.GetWidth() > now.x && clip.GetHeight() > now.y)
                SetSize(clip.GetWidth(), clip.GetHeight());
        }
        replaced[i] = m_StateWidgets[i];
        m_StateWidgets[i] = look;
        loadedNames[i] = name;
        AddChild(look);
    }
    // The text goes over the looks added after it.
    if (m_Label && GetChildren().front() != m_Label)
        MoveChildBefore(m_Label.get(), GetChildren().front().get());
    // Looks of an earlier load that no state shows any more leave the button.
    for (const boost::intrusive_ptr<CClipWidget>& old : replaced)
    {
        if (!old)
            continue;
        // An old look can still serve another slot: if slots 0 and 1 shared one and the new
        // template names only clip_normal, slot 1 keeps it and it must stay a child.
        bool used = false;
        for (const boost::intrusive_ptr<CClipWidget>& look : m_StateWidgets)
            used = used || look == old;
        if (!used)
            RemoveChild(old);
    }
    PurgeClosedChildren();
    // Loading the common keys may have set the state already, before any look existed.
    ShowState((GetFlags() & (kHidden | kDisabled)) ? kDisabledState : kNormal);
    return ok;
}

void CClipButtonWidget::OnCloned(const CBaseWidget& source)
{
    CWidget::OnCloned(source);
    m_Label = FindChildAs<CLabelWidget>(kLabelId, false);
    // The cast is unchecked, so the source must be a CClipButtonWidget.
    const auto& original = static_cast<const CClipButtonWidget&>(source);
    for (int i = 0; i < 4; ++i)
    {
        m_StateWidgets[i] = nullptr;
        const CClipWidget* sourceLook = original.m_StateWidgets[i].get();
        if (!sourceLook)
            continue;
        // A look shared by several states carries the id of the first only: follow the copies' sources so
        // that every state finds it.
        for (const WidgetPtr& child : GetChildren())
        {
            if (child->GetCloneSource() == sourceLook)
            {
                m_StateWidgets[i] = boost::intrusive_ptr<CClipWidget>(dynamic_cast<CClipWidget*>(child.get()));
                break;
            }
        }
        // Falls back on an earlier slot that shared the look: if states 0 and 2 share one carrying
        // the id of state 0, looking for the id of state 2 would miss it.
        if (!m_StateWidgets[i])
        {
            for (int j = 0; j < i; ++j)
            {
                if (original.m_StateWidgets[j].get() == sourceLook)
                    m_StateWidgets[i] = m_StateWidgets[j];
            }
        }
        if (!m_StateWidgets[i])
            m_StateWidgets[i] = FindChildAs<CClipWidget>(kStateIds[i], false);
    }
    ShowState((GetFlags() & (kHidden | kDisabled)) ? kDisabledState : kNormal);
}

lk::res::Result CClipButtonWidget::CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                       const lk::String<char, 88>& name)
{
    // A failing part ends the collection before the base class adds its own.
    if (CollectPartDependencies<CClipWidget>(m_StateWidgets, m_Label.get(),
                                             {&m_PressSound, &m_OverSound, &m_DisabledPressSound}, outIds,
                                             name) != lk::res::kOk)
        return lk::res::kFail;
    return CWidget::CollectDependencies(outIds, name);
}
} // namespace lk::gui
