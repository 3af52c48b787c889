/*
 * Routes window messages and gestures to one root window and runs its updates and drawing. A mouse
 * message passes the cursor's input block, is turned from window pixels into the root's space, may
 * be dropped by the press filter, and then reaches the root in a hit-test pass followed by a
 * broadcast pass. Keys and characters get the hit-test pass alone. A new root waits in
 * m_PendingRoot until Update swaps it in, so setting one from a handler does not change the root
 * in the middle of a delivery.
 */
#include "gui/widget_manager.h"

#include <algorithm>
#include <cmath>

#include "core/diag/log.h"
#include "core/misc/virtual_keys.h"
#include "core/time/time_system.h"
#include "gui/cursor_manager.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"

namespace lk::gui
{
using lk::misc::IntVector;

namespace
{
// Works in doubles so that the difference of two far apart coordinates can't overflow an int.
float Distance(IntVector a, IntVector b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
} // namespace

CWidgetManagerBase::CWidgetManagerBase() : m_Recognizers(this) {}

CWidgetManagerBase::~CWidgetManagerBase()
{
    // Released here rather than by member destruction, so the windows go while the recognizers,
    // key map and other members still exist.
    m_Root.reset();
    m_PendingRoot.reset();
}

void CWidgetManagerBase::Clear()
{
    m_Root.reset();
    m_PendingRoot.reset();
}

void CWidgetManagerBase::SetViewport(float x, float y, float width, float height, lk::misc::FloatVector scale)
{
    m_ViewportOrigin = {x, y};
    m_ViewportSize = {width, height};
    m_Scale = scale;
}

IntVector CWidgetManagerBase::WindowToGui(IntVector p) const
{
    const float x = static_cast<float>(p.x - static_cast<int32_t>(m_ViewportOrigin.x)) / m_Scale.x;
    const float y = static_cast<float>(p.y - static_cast<int32_t>(m_ViewportOrigin.y)) / m_Scale.y;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

IntVector CWidgetManagerBase::WindowToRoot(IntVector windowPoint) const
{
    // Without a root the point stays in window pixels; it is not even turned into design units.
    if (!m_Root)
        return windowPoint;
    return m_Root->ToLocalPoint(WindowToGui(windowPoint));
}

// Turns the point half way round the centre of the viewport: with origin 0 and width 800, x 100
// becomes 700.
IntVector CWidgetManagerBase::MirrorPoint(IntVector p) const
{
    const int32_t cx = static_cast<int32_t>(m_ViewportSize.x * 0.5f + m_ViewportOrigin.x);
    const int32_t cy = static_cast<int32_t>(m_ViewportSize.y * 0.5f + m_ViewportOrigin.y);
    return {cx * 2 - p.x, cy * 2 - p.y};
}

int32_t CWidgetManagerBase::MapKey(int32_t key) const
{
    auto it = m_KeyMap.find(key);
    return it == m_KeyMap.end() ? key : it->second;
}

bool CWidgetManagerBase::IsRootUsable() const
{
    return m_Root && !(m_Root->GetFlags() & (CBaseWidget::kDisabled | CBaseWidget::kClosed));
}

template <class Call> void CWidgetManagerBase::Deliver(const Call& call)
{
    if (!IsRootUsable())
        return;
    // A handler may replace or drop the root: hold the one being served.
    const WindowPtr root = m_Root;
    call(*root, CBaseWidget::kHitTestPass);
    // The first pass may have closed, disabled or dropped the root, and then the second must not
    // run. A window merely set as pending changes nothing here, so the old root still gets both
    // passes.
    if (IsRootUsable() && m_Root == root)
        call(*root, CBaseWidget::kBroadcastPass);
}

IntVector CWidgetManagerBase::GetCursorWindowPoint() const
{
    if (m_Host)
        return m_Host->GetCursorPos();
    // Without a host, the cursor's last known position is scaled back to window pixels, the
    // reverse of WindowToGui: 100 at scale 1.5 and origin 100 gives 250.
    const IntVector gui = CCursorManager::Instance().GetPosition();
    return {static_cast<int32_t>(static_cast<float>(gui.x) * m_Scale.x + m_ViewportOrigin.x),
            static_cast<int32_t>(static_cast<float>(gui.y) * m_Scale.y + m_ViewportOrigin.y)};
}

void CWidgetManagerBase::OnChar(char16_t ch, uint32_t modifiers, intptr_t raw)
{
    // The temporary copy of the pointer keeps the window alive if its handler drops the root.
    if (IsRootUsable())
        WindowPtr(m_Root)->OnChar(ch, modifiers, raw, CBaseWidget::kHitTestPass);
}

void CWidgetManagerBase::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw)
{
    DeliverKey(key, modifiers, raw, true);
}

void CWidgetManagerBase::OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw)
{
    DeliverKey(key, modifiers, raw, false);
}

// A key standing for the left button goes through OnMouseDown and OnMouseUp, so the input block
// and press filter apply to it. It does not count as a held button for mouse capture, and the
// recognizers are not told of it.
void CWidgetManagerBase::DeliverKey(int32_t key, uint32_t modifiers, intptr_t raw, bool down)
{
    if (!IsRootUsable())
        return;
    if (MapKey(key) == -1)
    {
        // The key stands for the left button, pressed where the pointer is.
        if (down)
            OnMouseDown(GetCursorWindowPoint(), 0, GetModifiers());
        else
            OnMouseUp(GetCursorWindowPoint(), 0, GetModifiers());
        return;
    }
    const WindowPtr root = m_Root;
    if (down)
        root->OnKeyDown(key, modifiers, raw, CBaseWidget::kHitTestPass);
    else
        root->OnKeyUp(key, modifiers, raw, CBaseWidget::kHitTestPass);
}

// The point (-1, -1) means that nothing is blocked. Otherwise a point counts as near when it is
// strictly closer than the radius.
bool CWidgetManagerBase::IsNearBlockedPoint(IntVector p) const
{
    const IntVector& blocked = m_PressFilter.blocked;
    if (blocked.x == -1 && blocked.y == -1)
        return false;
    return Distance(blocked, p) < m_PressFilter.radius;
}

// A press is a repeat when an earlier one lies within the radius and less than windowMs away in
// time. Nearby entries are replaced by the new press, even when it is a repeat, so quick tapping
// keeps extending the block. With the defaults, a press at 1000 ms followed by one 50 units away
// at 1200 is a repeat; a third on the same spot at 1450 is too, being 250 ms after the second, but
// at 1500 it would be accepted.
bool CWidgetManagerBase::IsRepeatedPress(IntVector p)
{
    const uint32_t now = static_cast<uint32_t>(lk::core::GetTimeSystem()->GetTime());
    bool repeat = false;
    std::erase_if(m_PressFilter.presses, [&](const PressFilter::Press& press) {
        // Subtracts the smaller from the larger, as an unsigned difference would wrap if the
        // recorded time were ahead of now.
        const uint32_t apart = now > press.time ? now - press.time : press.time - now;
        if (Distance(press.point, p) >= m_PressFilter.radius)
        {
            // A press too old to make any later one a repeat is forgotten, so the list does not grow for good.
            return now > press.time && apart >= m_PressFilter.windowMs;
        }
        repeat = repeat || apart < m_PressFilter.windowMs;
        return true;
    });
    m_PressFilter.presses.push_back({p, now});
    m_PressFilter.blocked = repeat ? p : IntVector{-1, -1};
    return repeat;
}

void CWidgetManagerBase::OnMouseMove(IntVector point, uint32_t modifiers)
{
    CCursorManager& cursor = CCursorManager::Instance();
    // Set before the block is checked, so the cursor's position follows the pointer even while
    // input is blocked.
    cursor.SetPosition(WindowToGui(point));
    if (cursor.IsInputBlocked())
        return;
    const IntVector local = WindowToRoot(point);
    if (m_PressFilterOn && IsNearBlockedPoint(local))
        return;
    Deliver([&](CBaseWindow& root, int pass) { root.OnMouseMove(local, modifiers, pass); });
}

void CWidgetManagerBase::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers)
{
    // The root is checked before the filter, so a press that no window could receive is not
    // recorded and can't turn a later one into a repeat.
    if (CCursorManager::Instance().IsInputBlocked() || !IsRootUsable())
        return;
    const IntVector local = WindowToRoot(point);
    if (m_PressFilterOn && IsRepeatedPress(local))
        return;
    Deliver([&](CBaseWindow& root, int pass) { root.OnMouseDown(local, button, modifiers, pass); });
}

void CWidgetManagerBase::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers)
{
    if (CCursorManager::Instance().IsInputBlocked() || !IsRootUsable())
        return;
    const IntVector local = WindowToRoot(point);
    // After a swallowed press its release nearby is swallowed too, or widgets would see a release
    // without a press. The next accepted press lifts the block.
    if (m_PressFilterOn && IsNearBlockedPoint(local))
        return;
    Deliver([&](CBaseWindow& root, int pass) { root.OnMouseUp(local, button, modifiers, pass); });
}

void CWidgetManagerBase::OnDoubleClick(IntVector point, uint32_t modifiers)
{
    if (CCursorManager::Instance().IsInputBlocked())
        return;
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnDoubleClick(local, modifiers, pass); });
}

void CWidgetManagerBase::OnMouseWheel(IntVector point, int32_t steps, uint32_t modifiers)
{
    if (CCursorManager::Instance().IsInputBlocked())
        return;
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnMouseWheel(local, steps, modifiers, pass); });
}

// Gestures skip both the cursor's input block and the press filter; the OnGestureBit handlers
// below do the same.
void CWidgetManagerBase::OnDragGesture(IntVector point, float speed, int32_t phase)
{
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnDragGesture(local, speed, phase, pass); });
}

void CWidgetManagerBase::OnGestureBit200(IntVector point)
{
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnGestureBit200(local, pass); });
}

void CWidgetManagerBase::OnGestureBit400(IntVector point)
{
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnGestureBit400(local, pass); });
}

void CWidgetManagerBase::OnGestureBit800(IntVector point, int32_t value)
{
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnGestureBit800(local, value, pass); });
}

void CWidgetManagerBase::OnGestureBit1000(IntVector point, int32_t value)
{
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnGestureBit1000(local, value, pass); });
}

void CWidgetManagerBase::OnGestureBit2000(IntVector point, float value, int32_t a, int32_t b)
{
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnGestureBit2000(local, value, a, b, pass); });
}

void CWidgetManagerBase::OnGestureBit4000(IntVector point, float value, int32_t a, int32_t b)
{
    const IntVector local = WindowToRoot(point);
    Deliver([&](CBaseWindow& root, int pass) { root.OnGestureBit4000(local, value, a, b, pass); });
}

void CWidgetManagerBase::Update()
{
    // Runs before the swap, so input sent on from here still meets the old root.
    m_Recognizers.Update();
    if (m_PendingRoot)
    {
        // The old root stays alive through its OnHide.
        const WindowPtr old = m_Root;
        if (old)
            static_cast<void>(old->OnHide());
        m_Root = std::move(m_PendingRoot);
        // Emptied before OnShow, so a window that OnShow sets as pending is kept for the next
        // update.
        m_PendingRoot.reset();
        LK_LOG("gui", 1, "main window: %s", m_Root->GetId().c_str());
        m_Root->OnShow();
    }
    if (!m_Root)
        return;
    // A closed root is let go only here; until then IsRootUsable keeps input away from it. A
    // disabled root is kept but not updated.
    if (m_Root->IsClosed())
    {
        m_Root.reset();
        return;
    }
    if (!m_Root->IsDisabled())
        WindowPtr(m_Root)->UpdateTree();
}

void CWidgetManagerBase::RenderRoot(lk::graphics::CRenderer& renderer)
{
    if (m_Root && !(m_Root->GetFlags() & (CBaseWidget::kDisabled | CBaseWidget::kClosed)))
        WindowPtr(m_Root)->RenderTree(renderer);
}

// CWidgetManager

uint32_t CWidgetManager::GetModifiers()
{
    // Bit 1 is Shift, 2 is Control and 4 is Alt, so Shift with Alt gives 5.
    IWidgetManagerHost* host = GetHost();
    if (!host)
        return 0;
    uint32_t bits = 0;
    if (host->IsKeyHeld(lk::plat::VK_SHIFT))
        bits |= 1;
    if (host->IsKeyHeld(lk::plat::VK_CONTROL))
        bits |= 2;
    if (host->IsKeyHeld(lk::plat::VK_MENU))
        bits |= 4;
    return bits;
}

// Shift and Control come from the message's own flags. Those flags have no bit for Alt, so the
// host is asked, and without a host Alt is never reported.
uint32_t CWidgetManager::GetMouseModifiers(uintptr_t flags)
{
    uint32_t bits = 0;
    if (flags & lk::plat::MK_SHIFT)
        bits |= 1;
    if (flags & lk::plat::MK_CONTROL)
        bits |= 2;
    if (GetHost() && GetHost()->IsKeyHeld(lk::plat::VK_MENU))
        bits |= 4;
    return bits;
}

void CWidgetManager::UpdateMouseCapture(bool pressed)
{
    if (pressed)
    {
        if (++m_HeldButtons == 1 && GetHost())
            GetHost()->SetMouseCapture(true);
        return;
    }
    // A release whose press was not counted, such as one begun outside the window, must not push
    // the count below 0. With two buttons held, the first release leaves 1 and the capture stays.
    if (m_HeldButtons == 0)
        return;
    if (--m_HeldButtons == 0 && GetHost())
        GetHost()->SetMouseCapture(false);
}

void CWidgetManager::ReleaseMouseCapture()
{
    // Zeroed so that releases arriving later for the forgotten buttons are ignored.
    m_HeldButtons = 0;
    if (GetHost())
        GetHost()->SetMouseCapture(false);
}

uint32_t CWidgetManager::GetMessageTime() const
{
    return GetHost() ? GetHost()->GetMessageTime() : 0;
}

void CWidgetManager::OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    namespace plat = lk::plat;
    const IntVector point{plat::GetXLParam(lParam), plat::GetYLParam(lParam)};
    const bool mouse = message >= plat::WM_MOUSEMOVE && message <= plat::WM_MOUSEWHEEL;
    if (mouse && CCursorManager::Instance().IsInputBlocked())
        return;
    const gestures::Touches touch{point};
    switch (message)
    {
    case plat::WM_KEYDOWN:
    // Windows sends this message instead of WM_KEYDOWN for keys pressed while Alt is held.
    case plat::WM_SYSKEYDOWN:
        OnKeyDown(lk::core::TranslateVirtualKey(static_cast<uint32_t>(wParam)), GetModifiers(), lParam);
        break;
    case plat::WM_KEYUP:
    case plat::WM_SYSKEYUP:
        OnKeyUp(lk::core::TranslateVirtualKey(static_cast<uint32_t>(wParam)), GetModifiers(), lParam);
        break;
    case plat::WM_CHAR:
        OnChar(static_cast<char16_t>(wParam), GetModifiers(), lParam);
        break;
    case plat::WM_MOUSEMOVE:
        OnMouseMoveMessage(wParam, lParam);
        break;
    case plat::WM_LBUTTONDOWN:
        // Capture is taken before the handlers run, so the release arrives even if the pointer
        // leaves the window. The recognizers get the touch even when the press filter drops the
        // press.
        UpdateMouseCapture(true);
        OnMouseDown(point, 0, GetMouseModifiers(wParam));
        GetGestureRecognizers().TouchesBegan(touch, GetMessageTime());
        break;
    case plat::WM_LBUTTONUP:
        UpdateMouseCapture(false);
        OnMouseUp(point, 0, GetMouseModifiers(wParam));
        GetGestureRecognizers().TouchesEnded(touch, GetMessageTime());
        break;
    case plat::WM_LBUTTONDBLCLK:
        // Windows sends a double click in place of the second press, and a release follows it, so
        // it has to be counted as a press.
        UpdateMouseCapture(true);
        OnDoubleClick(point, GetMouseModifiers(wParam));
        break;
    case plat::WM_RBUTTONDOWN:
    case plat::WM_RBUTTONDBLCLK:
        UpdateMouseCapture(true);
        OnMouseDown(point, 1, GetMouseModifiers(wParam));
        break;
    case plat::WM_RBUTTONUP:
        UpdateMouseCapture(false);
        OnMouseUp(point, 1, GetMouseModifiers(wParam));
        break;
    case plat::WM_MBUTTONDOWN:
        UpdateMouseCapture(true);
        OnMouseDown(point, 2, GetMouseModifiers(wParam));
        break;
    case plat::WM_MBUTTONUP:
        UpdateMouseCapture(false);
        OnMouseUp(point, 2, GetMouseModifiers(wParam));
        break;
    case plat::WM_MOUSEWHEEL:
        OnWheelMessage(wParam, lParam);
        break;
    default:
        break;
    }
}

void CWidgetManager::OnMouseMoveMessage(uintptr_t wParam, intptr_t lParam)
{
    const float x = static_cast<float>(lk::plat::GetXLParam(lParam));
    const float y = static_cast<float>(lk::plat::GetYLParam(lParam));
    const lk::misc::FloatVector origin = GetViewportOrigin();
    const lk::misc::FloatVector size = GetViewportSize();
    const float left = origin.x;
    const float top = origin.y;
    const float right = origin.x + size.x;
    const float bottom = origin.y + size.y;
    const bool fullscreen = GetHost() && GetHost()->IsFullscreen();
    // True only in full screen, which also means that a host exists for the SetCursorPos call
    // below. Points exactly on an edge count as inside.
    const bool outside = fullscreen && (x < left || x > right || y < top || y > bottom);
    // In a window, a pointer beyond the area is reported at its edge: with origin 100 and width
    // 600, x 750 becomes 700. The min and max keep the bounds in the order std::clamp demands.
    const IntVector clamped{static_cast<int32_t>(std::clamp(x, std::min(left, right), std::max(left, right))),
                            static_cast<int32_t>(std::clamp(y, std::min(top, bottom), std::max(top, bottom)))};
    if (outside)
    {
        // The move that follows arrives inside the area.
        GetHost()->SetCursorPos(clamped);
        return;
    }
    OnMouseMove(clamped, GetMouseModifiers(wParam));
    // Comes after delivery, so that a cursor chosen by the move's handlers is the one applied.
    CCursorManager::Instance().Apply();
    GetGestureRecognizers().TouchesMoved(gestures::Touches{clamped}, GetMessageTime());
}

void CWidgetManager::OnWheelMessage(uintptr_t wParam, intptr_t lParam)
{
    // Unlike the other mouse messages, the wheel message carries screen coordinates.
    IntVector point{lk::plat::GetXLParam(lParam), lk::plat::GetYLParam(lParam)};
    if (GetHost())
        point = GetHost()->ScreenToClient(point);
    // The high word is signed: 0xFF88 is -120, one step back. The division drops fractions, so a
    // delta of 60 gives 0 steps.
    const int32_t delta = static_cast<int16_t>(lk::plat::HiWord(wParam));
    OnMouseWheel(point, delta / lk::plat::WHEEL_DELTA, GetMouseModifiers(lk::plat::LoWord(wParam)));
}
} // namespace lk::gui
