/*
 * Slides a layout panel between a shown and a hidden place, and supplies the buttons, hover areas
 * and locks that drive it from inside. SlideIn and SlideOut either jump or add a timed move to the
 * widget's actions; the matching finish method then fixes the position, sets the resting state and
 * fires the event. At most one of the two moves is kept, as each request stops the opposite one
 * first. Requests are ignored while the lock count holds the panel, so the order of locking and
 * sliding matters. The inner controls find their panel by walking up the parents when used.
 */
#include "game/widgets/slide_widget.h"

#include <cmath>

#include "core/diag/log.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/widget_events.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"

namespace game
{
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;

namespace
{
constexpr int32_t kAbsentActionTime = -1;
// Stands in for an "action_time" given as 0, which could not serve as a divisor for the speed.
constexpr int32_t kDefaultActionTime = 1000;
} // namespace

CSlideWidget::CSlideWidget() = default;

// Only the loaded settings are taken over. A running move is bound to the source, so the copy must
// not share it.
CSlideWidget::CSlideWidget(const CSlideWidget& source) : CLayoutWidget(source)
{
    m_ShownPosition = source.m_ShownPosition;
    m_HiddenOffset = source.m_HiddenOffset;
    m_ActionTime = source.m_ActionTime;
    m_Speed = source.m_Speed;
}

CSlideWidget::~CSlideWidget() = default;

bool CSlideWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    // The position from the template is the shown place; it has to be kept now, because SetParent
    // soon moves the panel to the hidden one.
    m_ShownPosition = GetBasePosition();
    const char* owner = GetId().c_str();
    using lk::core::SettingsName;
    if (node.HasValue(SettingsName("hidden_x")))
        ok = lk::gui::ReadNumberKey(node, "hidden_x", m_HiddenOffset.x, owner) && ok;
    if (node.HasValue(SettingsName("hidden_y")))
        ok = lk::gui::ReadNumberKey(node, "hidden_y", m_HiddenOffset.y, owner) && ok;
    if (!node.HasValue(SettingsName("action_time")))
    {
        // Absent: the speed turns negative and a slide ends at its first update.
        m_ActionTime = kAbsentActionTime;
    }
    else
    {
        int32_t ms = m_ActionTime;
        if (lk::gui::ReadNumberKey(node, "action_time", ms, owner))
            m_ActionTime = ms == 0 ? kDefaultActionTime : ms;
        else
            ok = false;
    }
    // Must follow the reading of the hidden offset, whose length goes into the speed.
    SetActionTime(m_ActionTime);
    return ok;
}

// The speed is the length of the hidden offset over the time: (300, 400) in 1000 ms gives 0.5 per
// ms. A time of 0 is stored but leaves the speed as it was. Without an offset the speed is 0, and
// slides become immediate.
void CSlideWidget::SetActionTime(int32_t ms)
{
    m_ActionTime = ms;
    if (ms != 0)
        m_Speed = std::hypot(m_HiddenOffset.x, m_HiddenOffset.y) / static_cast<float>(ms);
}

void CSlideWidget::SetParent(CBaseWidget* parent)
{
    CLayoutWidget::SetParent(parent);
    // A panel starts out hidden when it is attached, and the hidden event fires for this too. A
    // locked panel stays where it is.
    SlideOut(true);
}

void CSlideWidget::OnParentResized(float oldWidth, float oldHeight)
{
    CLayoutWidget::OnParentResized(oldWidth, oldHeight);
    // A resize ends any move and hides an unlocked panel, even one that was shown.
    SlideOut(true);
}

void CSlideWidget::ClearParent()
{
    // Has to be noted before StopMove, which clears both pointers.
    const bool moving = m_SlideInMove || m_SlideOutMove;
    StopMove(m_SlideInMove);
    StopMove(m_SlideOutMove);
    CLayoutWidget::ClearParent();
    // A move added since the last update still waits in the list and holds the widget: drop it now.
    if (moving)
        m_Actions.Update();
}

// Locks are counted, so each holder must release its own; a release at 0 is ignored. A lock blocks
// new requests but does not stop a move already under way.
void CSlideWidget::Lock(bool lock)
{
    if (lock)
        ++m_LockCount;
    else if (m_LockCount != 0)
        --m_LockCount;
}

void CSlideWidget::StopMove(boost::intrusive_ptr<MoveAction>& move)
{
    if (!move)
        return;
    move->Stop();
    move.reset();
}

// Must be called before m_State changes, since a resting state is the sign that the layout origin
// can be measured. Standing at (110, 20) with base (10, 20) gives the origin (100, 0), so a base
// target of (-200, 20) becomes (-100, 20). The distance of 210 at speed 0.5 takes 420 ms; a move
// reversed halfway needs only the time for the way back.
boost::intrusive_ptr<CSlideWidget::MoveAction> CSlideWidget::StartMove(const FloatVector& baseTarget,
                                                                       void (CSlideWidget::*finish)())
{
    const FloatVector from = GetPosition();
    // The shown and hidden places are base positions, offsets from the layout's anchor, while the move runs in laid-
    // out coordinates: at rest the widget stands at its base position laid out, which gives the anchor's place; a
    // move that reverses another keeps the place found when the first one started.
    if (m_State == kShown || m_State == kHidden)
    {
        const FloatVector base = GetBasePosition();
        m_LayoutOrigin = FloatVector{from.x - base.x, from.y - base.y};
    }
    const FloatVector target{baseTarget.x + m_LayoutOrigin.x, baseTarget.y + m_LayoutOrigin.y};
    const double distance = std::hypot(target.x - from.x, target.y - from.y);
    uint32_t duration = 0;
    // A negative speed, from an absent or negative action time, leaves the duration at 0.
    if (m_Speed > 0.0f)
    {
        // Rounded: a full slide of the float speed would come out a millisecond short.
        const double ms = std::round(distance / m_Speed);
        // Capped before the cast, because converting a double too large for uint32_t is undefined.
        duration = ms < static_cast<double>(qe::actions::kNoEnd) ? static_cast<uint32_t>(ms) : qe::actions::kNoEnd;
    }
    boost::intrusive_ptr<MoveAction> move(new MoveAction(qe::actions::CActionTarget(this), target, duration,
                                                         FloatVector{},
                                                         [this, finish](MoveAction&) { (this->*finish)(); }));
    m_Actions.Add(move.get(), nullptr, nullptr, true);
    return move;
}

void CSlideWidget::SlideOut(bool immediately)
{
    // The lock is tested before anything else, so even an immediate request is refused and a
    // running move goes on.
    if (IsLocked())
        return;
    StopMove(m_SlideInMove);
    // An immediate request runs the finish even if the panel is already hidden, so the event fires
    // again.
    if (immediately || m_Speed == 0.0f)
    {
        FinishSlideOut();
        return;
    }
    if (m_State == kHidden || m_SlideOutMove)
        return;
    // The state is set only after StartMove, which reads the old one to decide whether to measure
    // the origin.
    m_SlideOutMove = StartMove(GetHiddenPosition(), &CSlideWidget::FinishSlideOut);
    m_State = kSlidingOut;
}

void CSlideWidget::SlideIn(bool immediately)
{
    if (IsLocked())
        return;
    StopMove(m_SlideOutMove);
    if (immediately || m_Speed == 0.0f)
    {
        FinishSlideIn();
        return;
    }
    if (m_State == kShown || m_SlideInMove)
        return;
    m_SlideInMove = StartMove(m_ShownPosition, &CSlideWidget::FinishSlideIn);
    m_State = kSlidingIn;
}

void CSlideWidget::FinishSlideOut()
{
    const FloatVector hidden = GetHiddenPosition();
    SetPosition(hidden);
    SetBasePosition(hidden);
    m_State = kHidden;
    StopMove(m_SlideOutMove);
    // Fired last, when state and move pointer are settled, so a listener can ask for the next
    // slide right away.
    SlideHiddenEvent().FireWithName(this, GetId());
}

void CSlideWidget::FinishSlideIn()
{
    SetPosition(m_ShownPosition);
    SetBasePosition(m_ShownPosition);
    m_State = kShown;
    StopMove(m_SlideInMove);
    SlideShownEvent().FireWithName(this, GetId());
}

// The search begins at the parent and stops at the first match, so with nested panels the inner
// one is driven.
CSlideWidget* FindSlideAncestor(const CBaseWidget& widget)
{
    for (CBaseWidget* at = widget.GetParent(); at; at = at->GetParent())
    {
        if (auto* slide = dynamic_cast<CSlideWidget*>(at))
            return slide;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// CRiseButton

CSlideWidget::CRiseButton::CRiseButton()
    : lk::gui::CButtonWidget(lk::graphics::CImage(), nullptr, lk::String<char, 88>(), 0, 0u)
{
    SetPressedCallback([this] { ToggleSlide(); });
}

CSlideWidget::CRiseButton::CRiseButton(const CRiseButton& source) : lk::gui::CButtonWidget(source)
{
    // The callback copied with the base captures the source; binding again makes the copy toggle
    // its own panel.
    SetPressedCallback([this] { ToggleSlide(); });
}

CSlideWidget::CRiseButton::~CRiseButton() = default;

lk::gui::WidgetPtr CSlideWidget::CRiseButton::Clone() const
{
    return new CRiseButton(*this);
}

void CSlideWidget::CRiseButton::ToggleSlide()
{
    CSlideWidget* slide = FindSlideAncestor(*this);
    if (!slide)
        return;
    const int32_t state = slide->GetState();
    // A moving panel counts as being where it is heading, so a press in mid-slide reverses it.
    if (state == kShown || state == kSlidingIn)
        slide->SlideOut(false);
    else
        slide->SlideIn(false);
}

// ---------------------------------------------------------------------------------------------------------------
// CRiseArea

CSlideWidget::CRiseArea::CRiseArea()
{
    SetOverCallback([this] { OnOver(); });
    SetLostOverCallback([this] { OnLostOver(); });
}

CSlideWidget::CRiseArea::CRiseArea(const CRiseArea& source) : CUniversalButtonWidget(source)
{
    SetOverCallback([this] { OnOver(); });
    SetLostOverCallback([this] { OnLostOver(); });
}

CSlideWidget::CRiseArea::~CRiseArea() = default;

lk::gui::WidgetPtr CSlideWidget::CRiseArea::Clone() const
{
    return new CRiseArea(*this);
}

// While the pointer is over the area it holds one lock, so other controls cannot slide the panel
// out.
void CSlideWidget::CRiseArea::OnOver()
{
    CSlideWidget* slide = FindSlideAncestor(*this);
    if (!slide)
        return;
    const int32_t state = slide->GetState();
    if (state == kHidden || state == kSlidingOut)
        slide->SlideIn(false);
    // After the request: a panel locked elsewhere while hidden stays hidden.
    slide->Lock(true);
}

void CSlideWidget::CRiseArea::OnLostOver()
{
    CSlideWidget* slide = FindSlideAncestor(*this);
    if (!slide)
        return;
    // Released before the slide is requested, or the area's own lock would refuse it. If a checked
    // slide lock also holds the panel, the count drops from 2 to 1 and the panel stays in.
    slide->Lock(false);
    const int32_t state = slide->GetState();
    if (state == kShown || state == kSlidingIn)
        slide->SlideOut(false);
}

// ---------------------------------------------------------------------------------------------------------------
// CLock

CSlideWidget::CLock::CLock() : lk::gui::CButtonWidget(lk::graphics::CImage(), nullptr, lk::String<char, 88>(), 0, 0u) {}

CSlideWidget::CLock::CLock(const CLock& source) : lk::gui::CButtonWidget(source), m_Checked(source.m_Checked)
{
    // The source's callback is bound to the source; the copy binds its own once its children are there.
    SetPressedCallback(nullptr);
}

CSlideWidget::CLock::~CLock() = default;

lk::gui::WidgetPtr CSlideWidget::CLock::Clone() const
{
    return new CLock(*this);
}

bool CSlideWidget::CLock::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                           const lk::gui::TemplateLoadContext* context)
{
    const bool ok = lk::gui::CButtonWidget::LoadFromTemplate(node, context);
    BindStates();
    return ok;
}

void CSlideWidget::CLock::OnCloned(const lk::gui::CBaseWidget& source)
{
    lk::gui::CButtonWidget::OnCloned(source);
    BindStates();
}

// Called after loading and after cloning, when the children can be found. The callback holds a
// counted pointer to the switch. The switch is set to match m_Checked without touching the panel's
// lock count; if there is none, presses still toggle the lock.
void CSlideWidget::CLock::BindStates()
{
    boost::intrusive_ptr<CSwitchWidget> states = FindChildAs<CSwitchWidget>(lk::String<char, 88>("states"), true);
    SetPressedCallback([this, states] { Toggle(states.get()); });
    if (states)
        states->ShowChildById(lk::String<char, 88>(m_Checked ? "check" : "uncheck"));
    else
        LK_LOG("game", 3, "slide lock '%s' has no \"states\" switch", GetId().c_str());
}

// Without a panel above it nothing changes, so m_Checked flips only together with a call to Lock,
// and each check is paired with one release.
void CSlideWidget::CLock::Toggle(CSwitchWidget* states)
{
    CSlideWidget* slide = FindSlideAncestor(*this);
    if (!slide)
        return;
    m_Checked = !m_Checked;
    slide->Lock(m_Checked);
    if (states)
        states->ShowChildById(lk::String<char, 88>(m_Checked ? "check" : "uncheck"));
}

void CSlideWidget::CLock::SetChecked(bool checked)
{
    // An unchanged value is skipped, since toggling would reverse the lock instead of confirming
    // it.
    if (checked != m_Checked)
        Toggle(FindChildAs<CSwitchWidget>(lk::String<char, 88>("states"), true).get());
}

lk::gui::WidgetPtr CreateRiseArea()
{
    return new CSlideWidget::CRiseArea();
}

lk::gui::WidgetPtr CreateRiseButton()
{
    return new CSlideWidget::CRiseButton();
}

lk::gui::WidgetPtr CreateSlideLock()
{
    return new CSlideWidget::CLock();
}

void RegisterRiseAreaType()
{
    lk::gui::GetWidgetCreators()["rise_area"] = CreateRiseArea;
}

void RegisterRiseButtonType()
{
    lk::gui::GetWidgetCreators()["rise_button"] = CreateRiseButton;
}

void RegisterSlideLockType()
{
    lk::gui::GetWidgetCreators()["slide_lock"] = CreateSlideLock;
}
} // namespace game
