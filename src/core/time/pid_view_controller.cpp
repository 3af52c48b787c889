/*
 * Holds the scale and pan of a camera and turns them into a content-to-screen transform. Requests
 * work out a target, limit it with ClampScale or ClampPan and hand it to MoveTo, which sets the
 * value or starts a glide. Update steps the glides, clamps the pan again and runs the rest
 * callback once both values have come to rest. Where a request changes both values, the scale goes
 * first, because the pan limits depend on it.
 */
#include "core/time/pid_view_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lk::misc
{

namespace
{
constexpr float kFloatEpsilon = 1.1920929e-7f;

CPidParams MakeParams(float kp, float ki, float kd, float tolerance)
{
    CPidParams params;
    params.kp = kp;
    params.ki = ki;
    params.kd = kd;
    params.tolerance = tolerance;
    // A stall of 250 ms counts as 100 in the controllers, which bounds the jump of the integral
    // after a long frame.
    params.maxStep = 100;
    return params;
}
} // namespace

// The pan starts at the centre of the default 1024 by 768 viewport, so at scale 1 both offsets are
// 0.
CViewController::CViewController() : m_Scale(1.0f, 1.0f), m_Pan(512.0f, 384.0f)
{
    m_Scale.m_Params = MakeParams(0.005f, 0.005f, 0.005f, 0.01f);
    m_Pan.m_Params = MakeParams(0.005f, 0.01f, 0.01f, 2.0f);
}

// The list is written out to leave out the rest callback, so a field added to the class must be
// added here too, or copies get its default.
CViewController::CViewController(const CViewController& other)
    : m_Locked(other.m_Locked), m_Enabled(other.m_Enabled), m_Changed(other.m_Changed), m_ScaleType(other.m_ScaleType),
      m_ViewportWidth(other.m_ViewportWidth), m_ViewportHeight(other.m_ViewportHeight),
      m_ContentWidth(other.m_ContentWidth), m_ContentHeight(other.m_ContentHeight), m_WorkAreaX(other.m_WorkAreaX),
      m_WorkAreaY(other.m_WorkAreaY), m_WorkAreaWidth(other.m_WorkAreaWidth), m_WorkAreaHeight(other.m_WorkAreaHeight),
      m_Scale(other.m_Scale), m_Pan(other.m_Pan), m_MinScaleX(other.m_MinScaleX), m_MinScaleY(other.m_MinScaleY),
      m_MaxScaleX(other.m_MaxScaleX), m_MaxScaleY(other.m_MaxScaleY), m_MarginLeft(other.m_MarginLeft),
      m_MarginTop(other.m_MarginTop), m_MarginRight(other.m_MarginRight), m_MarginBottom(other.m_MarginBottom),
      m_CallbackOnce(other.m_CallbackOnce)
{
}

CViewController& CViewController::operator=(const CViewController& other)
{
    if (this != &other)
    {
        CViewController copy(other);
        // The copy has no callback, and the move below would clear this object's own; passing it
        // through the copy hands it back.
        copy.m_RestCallback = std::move(m_RestCallback);
        *this = std::move(copy);
    }
    return *this;
}

CViewController::Transform CViewController::GetTransform(bool consume)
{
    // Consuming acknowledges the change, so a caller can test m_Changed to see whether the view
    // moved since; internal calculations pass false.
    if (consume)
        m_Changed = false;
    Transform transform;
    transform.scaleX = m_Scale.m_X;
    transform.scaleY = m_Scale.m_Y;
    // Puts the pan position at the viewport centre. With width 1024, pan 300 and scale 2 the
    // offset is 512 - 600 = -88, and content 300 maps to 600 - 88 = 512.
    transform.offsetX = m_ViewportWidth * 0.5f - m_Pan.m_X * m_Scale.m_X;
    transform.offsetY = m_ViewportHeight * 0.5f - m_Pan.m_Y * m_Scale.m_Y;
    return transform;
}

CViewController::Vec2 CViewController::Fit() const
{
    // The scale at which the content without its margins just spans the viewport: 1024 over 2048
    // gives 0.5. The margins must not use up the whole content size, as the rest is the divisor.
    return {m_ViewportWidth / (m_ContentWidth - m_MarginLeft - m_MarginRight),
            m_ViewportHeight / (m_ContentHeight - m_MarginTop - m_MarginBottom)};
}

void CViewController::MoveTo(CPidPoint& value, Vec2 target, bool immediate)
{
    if (immediate)
    {
        // A controller left running would overwrite the value at the next Update. The change is
        // flagged here because no glide will report it.
        value.Stop();
        value.m_X = target.x;
        value.m_Y = target.y;
        m_Changed = true;
    }
    else
    {
        value.SetTarget(target);
    }
}

bool CViewController::ClampScale(Vec2& scale) const
{
    // The clamp switch off: the scale may leave its limits too.
    if (!m_Enabled)
        return false;
    const Vec2 fit = Fit();
    auto clampAxis = [](float& s, float minimum, float maximum, float fitAxis) {
        // The fit raises the lower limit so that the content spans the viewport. If it exceeds the
        // maximum, the bounds are swapped: limits of 1 and 1 with a fit of 2 allow 1 to 2.
        float lo = std::max(minimum, fitAxis);
        float hi = maximum;
        if (lo > hi)
            std::swap(lo, hi);
        const float before = s;
        s = std::min(std::max(s, lo), hi);
        return std::fabs(s - before) >= kFloatEpsilon;
    };
    // Both axes are clamped before the results are combined; calling them inside the || would skip
    // the second once the first had changed.
    const bool changedX = clampAxis(scale.x, m_MinScaleX, m_MaxScaleX, fit.x);
    const bool changedY = clampAxis(scale.y, m_MinScaleY, m_MaxScaleY, fit.y);
    return changedX || changedY;
}

bool CViewController::ClampPan(Vec2& pan, bool useTargetScale) const
{
    if (!m_Enabled)
        return false;
    // Without a scale glide, both calls return the current scale.
    const Vec2 s = useTargetScale ? m_Scale.GetTarget() : m_Scale.GetValue();
    // Screen positions of the content's near edges, followed by those of its far edges; a near
    // edge above 0 or a far edge short of the viewport leaves a gap.
    const float originX = (0.0f - pan.x) * s.x + m_ViewportWidth * 0.5f;
    const float originY = (0.0f - pan.y) * s.y + m_ViewportHeight * 0.5f;
    const float farX = (m_ContentWidth - m_MarginLeft - m_MarginRight - pan.x) * s.x + m_ViewportWidth * 0.5f;
    const float farY = (m_ContentHeight - m_MarginTop - m_MarginBottom - pan.y) * s.y + m_ViewportHeight * 0.5f;
    // With width 1024, scale 1 and pan 400 the edge lies at 112, so the pan becomes 512 and the
    // edge moves to 0. The far edge is examined only when the near one leaves no gap.
    if (originX > 0.0f)
        pan.x = m_ViewportWidth * 0.5f / s.x;
    else if (farX < m_ViewportWidth)
        pan.x = m_ContentWidth - m_ViewportWidth * 0.5f / s.x;
    if (originY > 0.0f)
        pan.y = m_ViewportHeight * 0.5f / s.y;
    else if (farY < m_ViewportHeight)
        pan.y = m_ContentHeight - m_ViewportHeight * 0.5f / s.y;
    return false;
}

void CViewController::ApplyScaleType(bool immediate)
{
    // SCALE_USER matches neither branch below and starts from scale 1 at the content centre,
    // subject to the clamps.
    Vec2 scale{1.0f, 1.0f};
    Vec2 pan{(m_ContentWidth - m_MarginLeft - m_MarginRight) * 0.5f,
             (m_ContentHeight - m_MarginTop - m_MarginBottom) * 0.5f};
    const Vec2 fit = Fit();
    if (m_ScaleType == SCALE_FILL)
    {
        // Each axis takes its own scale, so the content may be stretched: fits of 0.5 and 1 stay
        // different.
        scale = {std::max(m_MinScaleX, fit.x), std::max(m_MinScaleY, fit.y)};
    }
    else if (m_ScaleType == SCALE_WORK_AREA)
    {
        pan = {m_WorkAreaX + m_WorkAreaWidth * 0.5f, m_WorkAreaY + m_WorkAreaHeight * 0.5f};
        // The larger scale serves both axes, which keeps the proportions and lets the content
        // overflow on the other axis.
        const float both = std::max(std::max(m_MinScaleX, fit.x), std::max(m_MinScaleY, fit.y));
        scale = {both, both};
    }
    ClampScale(scale);
    MoveTo(m_Scale, scale, immediate);
    // A glide is clamped against the scale it is heading for; a jump has that scale already.
    ClampPan(pan, !immediate);
    MoveTo(m_Pan, pan, immediate);
}

void CViewController::ZoomAt(Vec2 screenPoint, float factor, bool immediate)
{
    // Ignored while the view is locked or its type is not SCALE_USER; the other user operations
    // below begin with the same test.
    if (!UserOperationAllowed())
        return;
    const Transform before = GetTransform(false);
    const Vec2 content = before.Inverse(screenPoint);
    Vec2 scale{m_Scale.m_X * factor, m_Scale.m_Y * factor};
    // Limited before the landing point is computed, so that a zoom stopped by a limit shifts the
    // pan only for the scale really applied.
    ClampScale(scale);
    // Where the content under the pointer would land if the pan stayed. In an immediate zoom with
    // width 1024, pan 512, scale 1, factor 2 and pointer 712, it lands at 912; the excess of 200
    // moves the pan by 100, to 612, and the content is back at 712.
    const Vec2 lands{(content.x - m_Pan.m_X) * scale.x + m_ViewportWidth * 0.5f,
                     (content.y - m_Pan.m_Y) * scale.y + m_ViewportHeight * 0.5f};
    MoveTo(m_Scale, scale, immediate);
    PanBy({lands.x - screenPoint.x, lands.y - screenPoint.y}, immediate);
}

void CViewController::PanBy(Vec2 screenDelta, bool immediate)
{
    if (!UserOperationAllowed())
        return;
    // Screen distance becomes content distance: 100 at scale 2 moves the pan by 50. The start is
    // the current pan, not the target of a running glide.
    Vec2 target{m_Pan.m_X + screenDelta.x / m_Scale.m_X, m_Pan.m_Y + screenDelta.y / m_Scale.m_Y};
    ClampPan(target, true);
    MoveTo(m_Pan, target, immediate);
}

void CViewController::Fling(Vec2 velocity, float factor, bool immediate)
{
    if (!UserOperationAllowed())
        return;
    const float length = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    // Also keeps the division by the length below away from zero.
    if (length < 0.01f)
        return;
    const CPidParams& params = m_Pan.m_Params;
    // Dividing by the length leaves only the direction of the velocity; the distance comes from
    // the gains and the factor. With the constructor's gains it is 0.995 / 0.01 * 0.5 = 49.75
    // screen units per unit of factor. The integral gain must not be 0.
    const float k = (1.0f - params.kp) / params.ki * factor * 0.5f / length;
    PanBy({velocity.x * k, velocity.y * k}, immediate);
}

void CViewController::ZoomToLimit(Vec2 contentPoint, bool useMinimum, bool immediate)
{
    if (!UserOperationAllowed())
        return;
    Vec2 scale = useMinimum ? Vec2{m_MinScaleX, m_MinScaleY} : Vec2{m_MaxScaleX, m_MaxScaleY};
    // The fit can override the chosen limit: a minimum of 0.5 with a fit of 0.8 and a maximum of 2
    // gives 0.8.
    ClampScale(scale);
    MoveTo(m_Scale, scale, immediate);
    CenterOn(contentPoint, immediate);
}

void CViewController::CenterOn(Vec2 contentPoint, bool immediate)
{
    if (!UserOperationAllowed())
        return;
    // A point near the content's edge is therefore not centred exactly.
    ClampPan(contentPoint, true);
    MoveTo(m_Pan, contentPoint, immediate);
}

void CViewController::Update()
{
    // Taken before the step, so that the end of the last glide shows as a change from moving to
    // idle.
    const bool idleBefore = m_Scale.IsIdle() && m_Pan.IsIdle();
    m_Changed = m_Changed || !idleBefore;
    m_Scale.Update();
    m_Pan.Update();
    if (m_Changed)
    {
        Vec2 pan = m_Pan.GetValue();
        // The pan target was limited for the final scale; while the scale is still on its way, the
        // current one may need a tighter limit. Only the value is corrected, and a running glide
        // goes on from there.
        ClampPan(pan, false);
        m_Pan.m_X = pan.x;
        m_Pan.m_Y = pan.y;
    }
    const bool idleNow = m_Scale.IsIdle() && m_Pan.IsIdle();
    if (!idleBefore && idleNow && m_RestCallback)
    {
        if (m_CallbackOnce)
        {
            // Dropped before the call so that the callback may set a new one.
            std::function<void()> callback = std::move(m_RestCallback);
            // A moved-from std::function has an unspecified state, so it is emptied explicitly.
            m_RestCallback = nullptr;
            callback();
        }
        else
        {
            // A copy: the callback may replace itself.
            std::function<void()> callback = m_RestCallback;
            callback();
        }
    }
}

} // namespace lk::misc
