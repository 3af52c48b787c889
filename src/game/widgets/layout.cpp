/*
 * Extends an engine widget class T with template settings, input swallowing, parent-sized
 * stretching, unclipped drawing and animated transitions, through overrides that call T's own
 * version and adjust its arguments, its result or what follows. Loading fills the fade times and
 * flags that later steer sizing, input, drawing and default effects. Show, Hide and Close all go
 * through Play, which fires the starting events, sets the flags and hands an effect to
 * PlayWidgetEffect; the effect's finish callback sets the final flags and fires the completion
 * events. Concrete widget types follow, with creators registered under their template names.
 */
#include "game/widgets/layout.h"

#include <numbers>

#include "game/widgets/motions.h"
#include "graphics/renderer.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"

namespace game
{
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{
// A present key that is not a number is logged by the reader and leaves the value as it was.
template <class V>
bool ReadPresentNumber(const lk::core::CSettingsGroup& node, const char* key, V& value, const char* owner)
{
    // An absent key counts as success, so the caller's result turns false only for a value that is
    // present and malformed.
    if (!node.HasValue(lk::core::SettingsName(key)))
        return true;
    return lk::gui::ReadNumberKey(node, key, value, owner);
}
} // namespace

template <class T> CLayout<T>::~CLayout() = default;

template <class T> void CLayout<T>::SetBasePosition(const FloatVector& position)
{
    T::SetBasePosition(position);
    this->ArrangeLayoutDefault();
}

template <class T> void CLayout<T>::SetSize(float width, float height)
{
    // While stretching under a parent, the arguments are ignored. SetParent and OnParentResized
    // rely on this: they pass the widget's own current size, which changes nothing for a plain
    // widget and picks up the parent's size for a stretched one.
    if (m_Stretch)
    {
        if (const CBaseWidget* parent = this->GetParent())
        {
            const FloatVector size = parent->GetSize();
            width = size.x;
            height = size.y;
        }
    }
    T::SetSize(width, height);
}

template <class T> bool CLayout<T>::InputResult(bool taken, int pass) const
{
    if (taken)
        return true;
    return pass == CBaseWidget::kHitTestPass && m_Clickable;
}

template <class T> bool CLayout<T>::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    // Fires before T's handler and without looking at the pass or the hit test, so listeners also
    // hear of moves outside the widget.
    m_MouseMoveEvent.Fire(point);
    if (T::OnMouseMove(point, modifiers, pass))
        return true;
    // Moves over a clickable layout stop here in both passes.
    if (pass == CBaseWidget::kBroadcastPass)
        return this->HitTest(point) && m_Clickable;
    return m_Clickable;
}

template <class T> bool CLayout<T>::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseDownEvent.Fire(point);
    // T's handler runs first, as the argument; the clickable flag only decides about input that T
    // left untaken.
    return InputResult(T::OnMouseDown(point, button, modifiers, pass), pass);
}

template <class T> bool CLayout<T>::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseUpEvent.Fire(point);
    return InputResult(T::OnMouseUp(point, button, modifiers, pass), pass);
}

template <class T> bool CLayout<T>::OnGestureBit200(IntVector point, int pass)
{
    return InputResult(T::OnGestureBit200(point, pass), pass);
}

template <class T> bool CLayout<T>::OnGestureBit400(IntVector point, int pass)
{
    return InputResult(T::OnGestureBit400(point, pass), pass);
}

template <class T> bool CLayout<T>::OnGestureBit2000(IntVector point, float value, int32_t a, int32_t b, int pass)
{
    return InputResult(T::OnGestureBit2000(point, value, a, b, pass), pass);
}

template <class T> bool CLayout<T>::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    return InputResult(T::OnDragGesture(point, speed, phase, pass), pass);
}

template <class T>
bool CLayout<T>::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    bool ok = T::LoadFromTemplate(node, context);
    const char* owner = this->GetId().c_str();
    // The read stands left of "&& ok" so that it still runs, and logs its own error, after an
    // earlier one has failed.
    ok = ReadPresentNumber(node, "fade_in", m_FadeIn, owner) && ok;
    ok = ReadPresentNumber(node, "fade_out", m_FadeOut, owner) && ok;
    lk::gui::ReadFlag(node, "clickable", m_Clickable);
    lk::gui::ReadFlag(node, "overlay", m_Overlay);
    lk::gui::ReadFlag(node, "stretch", m_Stretch);
    // Only the addresses are kept: the node and the context must outlive every use of
    // GetTemplateNode and GetTemplateContext.
    m_TemplateNode = &node;
    m_TemplateContext = context;
    // Must precede the rotation below, whose centre is taken from the size after this layout pass.
    this->UpdateLayout();
    // Read on every load: a load without the key takes back an earlier rotation.
    float degrees = 0.0f;
    if (!ReadPresentNumber(node, "angle", degrees, owner))
    {
        degrees = 0.0f;
        ok = false;
    }
    const FloatVector size = this->GetSize();
    // With "angle" 90 and a size of 200 by 100, this turns the widget by about 1.571 radians about
    // (100, 50). Without the key the angle is 0, and the transform is still set.
    this->SetTransform(RotationAboutPoint(degrees * std::numbers::pi_v<float> / 180.0f, size.x / 2.0f, size.y / 2.0f));
    return ok;
}

template <class T> void CLayout<T>::SetParent(CBaseWidget* parent)
{
    T::SetParent(parent);
    // Setting the size again lets a stretched widget take the new parent's size at once.
    const FloatVector size = this->GetSize();
    this->SetSize(size.x, size.y);
}

template <class T> void CLayout<T>::ClearParent()
{
    T::ClearParent();
    m_Actions.StopAll();
}

template <class T> void CLayout<T>::Draw(lk::graphics::CRenderer& renderer)
{
    // An overlay inside another overlay takes the plain path. If it reset the flag itself,
    // clipping would come back for whatever the outer one has still to draw.
    if (m_Overlay && !renderer.m_NoClip)
    {
        renderer.m_NoClip = true;
        T::Draw(renderer);
        renderer.m_NoClip = false;
        return;
    }
    T::Draw(renderer);
}

template <class T> void CLayout<T>::OnUpdate()
{
    T::OnUpdate();
    m_Actions.Update();
}

template <class T> void CLayout<T>::OnParentResized(float oldWidth, float oldHeight)
{
    // A closed widget is not sized again, but T still hears of the parent's change.
    if (!this->IsClosed())
    {
        const FloatVector size = this->GetSize();
        this->SetSize(size.x, size.y);
    }
    T::OnParentResized(oldWidth, oldHeight);
}

template <class T> GUIEffectPtr CLayout<T>::CreateDefaultShowEffect()
{
    GUIEffectPtr effect(new CActionEffect({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 1.0f, 0.0f,
                                          1.0f, static_cast<float>(m_FadeIn), 0.0f, 0.0f, false));
    effect->m_Easing = EaseQuadOut;
    return effect;
}

template <class T> GUIEffectPtr CLayout<T>::CreateDefaultCloseEffect()
{
    // A virtual call, so a derived class that overrides only the show effect gets a matching close
    // effect. If it returns null, so does this, and Play makes the transition immediate.
    GUIEffectPtr effect = CreateDefaultShowEffect();
    if (!effect)
        return nullptr;
    effect->m_Duration = static_cast<float>(m_FadeOut);
    effect->Reverse();
    effect->m_Easing = EaseQuadIn;
    return effect;
}

template <class T> void CLayout<T>::Show(GUIEffectPtr effect)
{
    Play(Transition::kShow, std::move(effect));
}

template <class T> void CLayout<T>::Hide(GUIEffectPtr effect)
{
    Play(Transition::kHide, std::move(effect));
}

template <class T> void CLayout<T>::Close(GUIEffectPtr effect)
{
    Play(Transition::kClose, std::move(effect));
}

template <class T> void CLayout<T>::Play(Transition kind, GUIEffectPtr effect)
{
    // The events' handlers may let go of the widget.
    const WidgetRef keep(this);
    // A reference into the widget, valid through the events below because "keep" holds the widget.
    const EventName& id = this->GetId();
    switch (kind)
    {
    case Transition::kShow:
        m_ShowingEvent.Fire();
        WidgetEvents::Showing().FireWithName(keep, id);
        break;
    case Transition::kHide:
        m_HidingEvent.Fire();
        WidgetEvents::Hiding().FireWithName(keep, id);
        break;
    case Transition::kClose:
        m_ClosingEvent.Fire();
        WidgetEvents::Closing().FireWithName(keep, id);
        break;
    }
    // Hide and Close share the close effect; they differ in their events and in the final flags.
    if (!effect)
        effect = kind == Transition::kShow ? CreateDefaultShowEffect() : CreateDefaultCloseEffect();
    // A derived class without an effect: the transition is immediate.
    if (!effect)
        effect = new CActionEffect({}, {}, {}, {}, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    // The widget holds the effect and the effect this callback: the widget is there whenever it runs.
    effect->m_FinishCallback = [this, kind, previous = std::move(effect->m_FinishCallback)] {
        if (previous)
            previous();
        // Keeps the widget alive through the final events, whose handlers may release it.
        const WidgetRef self(this);
        switch (kind)
        {
        case Transition::kShow:
            this->SetFlags(this->GetFlags() & ~CBaseWidget::kDisabled);
            m_ShownEvent.Fire();
            WidgetEvents::Shown().FireWithName(self, this->GetId());
            break;
        case Transition::kHide:
            // The disabled flag set at the start of the Hide stays on; only a completed Show
            // clears it.
            this->AddFlags(CBaseWidget::kHidden);
            m_HiddenEvent.Fire();
            WidgetEvents::Hidden().FireWithName(self, this->GetId());
            break;
        case Transition::kClose:
            this->AddFlags(CBaseWidget::kHidden | CBaseWidget::kClosed);
            m_ClosedEvent.Fire();
            WidgetEvents::Closed().FireWithName(self, this->GetId());
            break;
        }
    };
    // The flags must be set before the effect is played. An effect of duration 0 completes inside
    // PlayWidgetEffect, and disabling the widget after that would undo the enabling done by a
    // finished Show. A Show also unhides here, at its start, so that the fade can be seen.
    if (kind == Transition::kShow)
        this->SetFlags((this->GetFlags() | CBaseWidget::kDisabled) & ~CBaseWidget::kHidden);
    else
        this->AddFlags(CBaseWidget::kDisabled);
    PlayWidgetEffect(*this, effect);
}

CLayoutWidget::~CLayoutWidget() = default;

void PlayWidgetEffect(CBaseWidget& widget, const GUIEffectPtr& effect)
{
    // Running effects are only marked finished; Complete is not called on them, so a transition
    // that is cut short sends no completion events. A null effect therefore just stops what is
    // running.
    for (const lk::gui::EffectPtr& running : widget.GetEffects())
        running->SetFinished();
    if (!effect)
        return;
    widget.AddEffect(effect);
    // The exact comparison works for the default effects, since a fade time of 0 ms converts to
    // exactly 0.0f.
    if (effect->m_Duration == 0.0f)
    {
        effect->SetFinished();
        effect->Complete();
    }
}

CLayoutButtonWidget::CLayoutButtonWidget()
    : CLayout<lk::gui::CButtonWidget>(lk::graphics::CImage(), nullptr, lk::String<char, 88>(), 0, 0u)
{
}

CLayoutButtonWidget::~CLayoutButtonWidget() = default;

void CLayoutButtonWidget::OnPressed()
{
    // The parents' handlers may let go of the button.
    const WidgetRef self(this);
    // The engine's press goes first, so the parents have reacted before global listeners hear of
    // it.
    CLayout<lk::gui::CButtonWidget>::OnPressed();
    WidgetEvents::Pressed().FireWithName(self, GetId());
}

CLayoutImageWidget::~CLayoutImageWidget() = default;

bool CLayoutImageWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                          const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayout<lk::gui::CImageWidget>::LoadFromTemplate(node, context);
    // Only the exact text "true" turns tiling on; "1" or "True" leaves it off.
    const bool tiling = node.GetValue(lk::core::SettingsName("use_tiling")) == "true";
    // Assigned after the base load, and as a whole: flags the image had until now are replaced,
    // not added to.
    GetImage().m_Flags = lk::graphics::CImage::kFlagSnap | (tiling ? lk::graphics::CImage::kFlagNinePart : 0u);
    return ok;
}

lk::gui::WidgetPtr CreateLayoutWidget()
{
    return new CLayoutWidget();
}

lk::gui::WidgetPtr CreateLayoutButtonWidget()
{
    return new CLayoutButtonWidget();
}

lk::gui::WidgetPtr CreateLayoutImageWidget()
{
    return new CLayoutImageWidget();
}

lk::gui::WidgetPtr CreateLayoutClipWidget()
{
    return new CLayout<lk::gui::CClipWidget>();
}

void RegisterLayoutWidgetType()
{
    // Assigning by name means that registering again replaces the creator.
    lk::gui::GetWidgetCreators()["layout_widget"] = CreateLayoutWidget;
}

void RegisterLayoutButtonWidgetType()
{
    lk::gui::GetWidgetCreators()["layout_button_widget"] = CreateLayoutButtonWidget;
}

void RegisterLayoutImageWidgetType()
{
    lk::gui::GetWidgetCreators()["layout_image_widget"] = CreateLayoutImageWidget;
}

void RegisterLayoutClipWidgetType()
{
    lk::gui::GetWidgetCreators()["layout_clip_widget"] = CreateLayoutClipWidget;
}

// CLayout's larger members are defined in this file alone, so a new T links only with a line here,
// matched by an extern line in the header.
template class CLayout<lk::gui::CWidget>;
template class CLayout<lk::gui::CWindow>;
template class CLayout<lk::gui::CButtonWidget>;
template class CLayout<lk::gui::CClipWidget>;
template class CLayout<lk::gui::CImageWidget>;
template class CLayout<lk::gui::CClipButtonWidget>;
} // namespace game
