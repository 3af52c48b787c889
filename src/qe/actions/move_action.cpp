/*
 * Moves a target along a path computed directly from the elapsed time, not by adding up steps, so
 * uneven frames build up no error. The constructors fix the end points, velocity, acceleration and
 * duration, through SetTimed for a duration or InitSpeed for a speed. After that Start places the
 * target, Update sets the point for the current time, and OnFinish puts it on the end point.
 */
#include "qe/actions/move_action.h"

#include <algorithm>
#include <cmath>

namespace qe::actions
{
namespace
{
// Whole milliseconds of a time in float, kNoEnd for one that is negative, not a number or too long to hold.
uint32_t TruncateDuration(double ms)
{
    // The negated test also catches NaN, for which every comparison is false. The upper limit
    // keeps the cast within range.
    if (!(ms >= 0.0) || ms >= static_cast<double>(kNoEnd))
        return kNoEnd;
    return static_cast<uint32_t>(ms);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CMoveActionBase

CMoveActionBase::CMoveActionBase(const CActionTarget& target, const std::optional<lk::misc::FloatVector>& start,
                                 const lk::misc::FloatVector& end)
    : CAction(target.GetClock()), m_Target(target), m_Start(start ? *start : target.GetPosition()), m_End(end)
{
}

float CMoveActionBase::GetDistance() const
{
    return std::hypot(m_End.x - m_Start.x, m_End.y - m_Start.y);
}

void CMoveActionBase::SetTimed(uint32_t duration, const lk::misc::FloatVector& acceleration)
{
    SetDuration(duration);
    m_Acceleration = acceleration;
    if (duration == 0)
        return; // done at the first update: no velocity needed
    // Solves end = start + v t + a t^2 / 2 for v. From 0 to 100 in 10 ms with acceleration 2, the
    // last term is already 100, so v is 0; at 5 ms the target is at 25.
    const double t = duration;
    const double tt = t * t;
    m_Velocity.x = static_cast<float>((m_End.x - m_Start.x - acceleration.x * tt / 2.0) / t);
    m_Velocity.y = static_cast<float>((m_End.y - m_Start.y - acceleration.y * tt / 2.0) / t);
}

void CMoveActionBase::SetSpeedVelocity(float speed)
{
    const float distance = GetDistance();
    // With no distance there is no direction, and the division below would be by zero. Otherwise
    // the speed is split by axis: 0.5 from (0, 0) to (30, 40) gives (0.3, 0.4).
    if (distance == 0.0f)
        return;
    m_Velocity.x = speed * (m_End.x - m_Start.x) / distance;
    m_Velocity.y = speed * (m_End.y - m_Start.y) / distance;
}

lk::misc::FloatVector CMoveActionBase::GetPointAt(uint32_t elapsed) const
{
    // In double: t x t passes 2^31 after 46 seconds.
    const double t = elapsed;
    const double tt = t * t;
    return {static_cast<float>(m_Start.x + m_Velocity.x * t + m_Acceleration.x * tt / 2.0),
            static_cast<float>(m_Start.y + m_Velocity.y * t + m_Acceleration.y * tt / 2.0)};
}

void CMoveActionBase::Start(uint32_t time)
{
    CAction::Start(time);
    // A target moved since the action was made jumps back to the start point stored then.
    m_Target.SetPosition(m_Start.x, m_Start.y);
}

void CMoveActionBase::Update()
{
    CAction::Update();
    // A finished move must not pull the target off its end point again.
    if (m_Finished)
        return;
    const uint32_t elapsed = GetElapsed();
    // Tested before the elapsed time, so that a move whose target has gone ends even when the
    // clock has not advanced.
    if (m_Target.IsGone())
    {
        Finish();
        return;
    }
    // The target still stands where Start put it. Expiry is not looked at either, so even a move
    // of duration 0 waits for the clock to advance.
    if (elapsed == 0)
        return;
    if (IsExpired())
    {
        Finish();
        return;
    }
    const lk::misc::FloatVector point = GetPointAt(elapsed);
    m_Target.SetPosition(point.x, point.y);
}

void CMoveActionBase::OnFinish()
{
    // Closes the gap left by whole milliseconds: 100 units at 0.3 per ms take 333 ms, at which the
    // formula gives only 99.9.
    m_Target.SetPosition(m_End.x, m_End.y);
}

// ---------------------------------------------------------------------------------------------------------------
// CMoveAction

CMoveAction::CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& start,
                         const lk::misc::FloatVector& end, uint32_t duration, const lk::misc::FloatVector& acceleration)
    : CMoveActionBase(target, start, end)
{
    SetTimed(duration, acceleration);
}

CMoveAction::CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& end, uint32_t duration,
                         const lk::misc::FloatVector& acceleration)
    : CMoveActionBase(target, std::nullopt, end)
{
    SetTimed(duration, acceleration);
}

CMoveAction::CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& start,
                         const lk::misc::FloatVector& end, MoveSpeed speed)
    : CMoveActionBase(target, start, end)
{
    InitSpeed(speed.unitsPerMs);
}

CMoveAction::CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& end, MoveSpeed speed)
    : CMoveActionBase(target, std::nullopt, end)
{
    InitSpeed(speed.unitsPerMs);
}

void CMoveAction::InitSpeed(float speed)
{
    SetSpeedVelocity(speed);
    // 50 units at 0.5 per ms give 100 ms. Speed 0 would divide by zero and never arrives; a
    // negative speed gives a negative time, which TruncateDuration also turns into kNoEnd.
    SetDuration(speed == 0.0f ? kNoEnd : TruncateDuration(static_cast<double>(GetDistance()) / speed));
    // Until Start overwrites both, elapsed time counts from the making of the move.
    m_StartTime = m_LastUpdateTime = GetTime();
}

// ---------------------------------------------------------------------------------------------------------------
// CMoveAction2

CMoveAction2::CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& start,
                           const lk::misc::FloatVector& end, uint32_t duration, float acceleration)
    : CMoveActionBase(target, start, end)
{
    // AlongPath needs both end points, which the base constructor has already set.
    SetTimed(duration, AlongPath(acceleration));
}

CMoveAction2::CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& end, uint32_t duration,
                           float acceleration)
    : CMoveActionBase(target, std::nullopt, end)
{
    SetTimed(duration, AlongPath(acceleration));
}

CMoveAction2::CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& start,
                           const lk::misc::FloatVector& end, MoveSpeed speed, float acceleration)
    : CMoveActionBase(target, start, end)
{
    InitSpeed(speed.unitsPerMs, acceleration);
}

CMoveAction2::CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& end, MoveSpeed speed,
                           float acceleration)
    : CMoveActionBase(target, std::nullopt, end)
{
    InitSpeed(speed.unitsPerMs, acceleration);
}

lk::misc::FloatVector CMoveAction2::AlongPath(float magnitude) const
{
    const float distance = GetDistance();
    if (distance == 0.0f)
        return {};
    // A magnitude of 2 from (0, 0) to (30, 40) gives (1.2, 1.6); a negative one points back
    // towards the start.
    return {magnitude * (m_End.x - m_Start.x) / distance, magnitude * (m_End.y - m_Start.y) / distance};
}

uint32_t CMoveAction2::SolveDuration(float distance, float speed, float acceleration)
{
    // d = s T + m T^2 / 2.
    const double d = distance, s = speed, m = acceleration;
    // The roots below divide by the acceleration, so a tiny one is treated as uniform motion.
    if (std::fabs(m) < 0.00001)
        return s == 0.0 ? kNoEnd : TruncateDuration(d / s);
    // Negative when braking stops the target short of the end: speed 10 with acceleration -0.5
    // reaches 100 units at most, so 110 gives 100 - 110 = -10.
    const double discriminant = 2.0 * m * d + s * s;
    if (discriminant < 0.0)
        return kNoEnd;
    const double root = std::sqrt(discriminant);
    const double t1 = (-s - root) / m;
    const double t2 = (root - s) / m;
    // The first time the distance is reached: when braking, the later root is where the target, having turned
    // back, passes the end point a second time.
    const double low = std::min(t1, t2), high = std::max(t1, t2);
    // Speed 10, acceleration -0.5 and distance 64 give a root of 6 and times 8 and 32; 8 is taken.
    // From rest with acceleration 2 over 100 the times are -10 and 10, so the later one counts. If
    // both are negative, the result is kNoEnd.
    return TruncateDuration(low >= 0.0 ? low : high);
}

void CMoveAction2::InitSpeed(float speed, float acceleration)
{
    m_Acceleration = AlongPath(acceleration);
    SetSpeedVelocity(speed);
    // Speed and acceleration lie on the same line, so the time can be solved in one dimension.
    SetDuration(SolveDuration(GetDistance(), speed, acceleration));
    m_StartTime = m_LastUpdateTime = GetTime();
}
} // namespace qe::actions
