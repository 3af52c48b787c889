#pragma once
// Moves along a straight line with constant acceleration: at t milliseconds the target stands at
// start + v t + a t^2 / 2 per axis. Made with a duration, the initial velocity is chosen so that the target is at the
// end point at that time; made with a speed, the speed is the initial velocity along the path and the duration
// follows from the distance. Forms without a start point start where the target stands when the move is made.
#include <optional>

#include "qe/actions/action.h"
#include "qe/actions/action_target.h"

namespace qe::actions
{
// Units per millisecond, telling a speed apart from a duration.
struct MoveSpeed
{
    float unitsPerMs;
};

class CMoveActionBase : public CAction
{
public:
    void Start(uint32_t time) override;
    void Update() override;
    void OnFinish() override;

    lk::misc::FloatVector GetPointAt(uint32_t elapsed) const;
    const lk::misc::FloatVector& GetStartPoint() const { return m_Start; }
    const lk::misc::FloatVector& GetEndPoint() const { return m_End; }
    const lk::misc::FloatVector& GetVelocity() const { return m_Velocity; }
    const lk::misc::FloatVector& GetAcceleration() const { return m_Acceleration; }

protected:
    CMoveActionBase(const CActionTarget& target, const std::optional<lk::misc::FloatVector>& start,
                    const lk::misc::FloatVector& end);
    // The velocity that reaches the end point at the duration under the acceleration.
    void SetTimed(uint32_t duration, const lk::misc::FloatVector& acceleration);
    // The velocity from the speed along the path; the duration is set by the caller.
    void SetSpeedVelocity(float speed);
    float GetDistance() const;

    CActionTarget m_Target;
    lk::misc::FloatVector m_Start;
    lk::misc::FloatVector m_End;
    lk::misc::FloatVector m_Velocity;
    lk::misc::FloatVector m_Acceleration;
};

// The acceleration is a vector; the speed forms move without one.
class CMoveAction : public CMoveActionBase
{
public:
    CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& start, const lk::misc::FloatVector& end,
                uint32_t duration, const lk::misc::FloatVector& acceleration = {});
    CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& end, uint32_t duration,
                const lk::misc::FloatVector& acceleration = {});
    CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& start, const lk::misc::FloatVector& end,
                MoveSpeed speed);
    CMoveAction(const CActionTarget& target, const lk::misc::FloatVector& end, MoveSpeed speed);

private:
    void InitSpeed(float speed);
};

// The acceleration is a magnitude along the path (negative: braking).
class CMoveAction2 : public CMoveActionBase
{
public:
    CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& start, const lk::misc::FloatVector& end,
                 uint32_t duration, float acceleration = 0.0f);
    CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& end, uint32_t duration,
                 float acceleration = 0.0f);
    CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& start, const lk::misc::FloatVector& end,
                 MoveSpeed speed, float acceleration = 0.0f);
    CMoveAction2(const CActionTarget& target, const lk::misc::FloatVector& end, MoveSpeed speed,
                 float acceleration = 0.0f);

    // Time in whole milliseconds to cover the distance from the speed under the acceleration; kNoEnd when it is
    // never covered.
    static uint32_t SolveDuration(float distance, float speed, float acceleration);

private:
    lk::misc::FloatVector AlongPath(float magnitude) const;
    void InitSpeed(float speed, float acceleration);
};
} // namespace qe::actions
