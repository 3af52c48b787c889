/*
 * Moves scene objects or widgets along arcs, either carrying a target around a circle or turning
 * it about a pivot. The public constructors wrap the object or widget in an action target, convert
 * degrees to radians and delegate to private constructors that work out a speed in radians per
 * millisecond. Each Update then derives the pose from the start values and the elapsed time
 * instead of adding to the last pose, and an expired action ends through Finish, with OnFinish
 * setting the exact end pose. TurnObjectsAbout applies the same rotation at once, without an
 * action.
 */
#include "game/widgets/motions.h"

#include <cmath>
#include <numbers>

#include "gui/base_widget.h"
#include "qe/scene_object.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::Matrix3x3;
using qe::actions::CActionTarget;

namespace
{
// The rotate action's pi, as the float that atan2 gives.
const float kPi = std::atan2(0.0f, -1.0f);

// Stays in double so that a start angle plus a sweep is narrowed to float only once, at Init; 90
// gives about 1.5708.
double CircleRadians(int degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Row vector times matrix: m31 and m32 carry the shift, so the matrix must be laid out as
// RotationAboutPoint builds it.
FloatVector Transformed(const FloatVector& p, const Matrix3x3& m)
{
    return {p.x * m.m11 + p.y * m.m21 + m.m31, p.x * m.m12 + p.y * m.m22 + m.m32};
}
} // namespace

// Worked out in float with its own pi, so the last bits can differ from CircleRadians.
float RotateRadians(int degrees)
{
    return static_cast<float>(degrees) * 3.1415927f / 180.0f;
}

Matrix3x3 RotationAboutPoint(float angle, float x, float y)
{
    // T(-p) R T(p) multiplied out: the rotation, and in the last row the pivot less its own image.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3x3 m;
    // A quarter turn about (10, 0) has c = 0 and s = 1, which makes the last row (10, -10); the
    // point (20, 0) then lands on (10, 10), still 10 away from the pivot.
    m.Set(c, s, 0.0f, -s, c, 0.0f, x - x * c + y * s, y - x * s - y * c, 1.0f);
    return m;
}

// ---------------------------------------------------------------------------------------------------------------
// CCircleAction

CCircleAction::CCircleAction(qe::CSceneObject* object, FloatVector centre, float startAngle, float endAngle,
                             uint32_t duration, float radius)
    : CCircleAction(CActionTarget(object), centre, startAngle, endAngle, duration, radius)
{
}

CCircleAction::CCircleAction(lk::gui::CBaseWidget* widget, FloatVector centre, float startAngle, float endAngle,
                             uint32_t duration, float radius)
    : CCircleAction(CActionTarget(widget), centre, startAngle, endAngle, duration, radius)
{
}

CCircleAction::CCircleAction(qe::CSceneObject* object, FloatVector centre, int startDegrees, int endDegrees,
                             uint32_t duration, float radius)
    : CCircleAction(CActionTarget(object), centre, CircleRadians(startDegrees), CircleRadians(endDegrees), duration,
                    radius)
{
}

CCircleAction::CCircleAction(lk::gui::CBaseWidget* widget, FloatVector centre, int startDegrees, int endDegrees,
                             uint32_t duration, float radius)
    : CCircleAction(CActionTarget(widget), centre, CircleRadians(startDegrees), CircleRadians(endDegrees), duration,
                    radius)
{
}

CCircleAction::CCircleAction(qe::CSceneObject* object, FloatVector centre, float sweep, uint32_t duration)
    : CCircleAction(CActionTarget(object), centre, static_cast<double>(sweep), duration)
{
}

CCircleAction::CCircleAction(lk::gui::CBaseWidget* widget, FloatVector centre, float sweep, uint32_t duration)
    : CCircleAction(CActionTarget(widget), centre, static_cast<double>(sweep), duration)
{
}

CCircleAction::CCircleAction(qe::CSceneObject* object, FloatVector centre, int sweepDegrees, uint32_t duration)
    : CCircleAction(CActionTarget(object), centre, CircleRadians(sweepDegrees), duration)
{
}

CCircleAction::CCircleAction(lk::gui::CBaseWidget* widget, FloatVector centre, int sweepDegrees, uint32_t duration)
    : CCircleAction(CActionTarget(widget), centre, CircleRadians(sweepDegrees), duration)
{
}

CCircleAction::CCircleAction(const CActionTarget& target, FloatVector centre, double startAngle, double endAngle,
                             uint32_t duration, float radius)
    : m_Target(target)
{
    Init(centre, static_cast<float>(startAngle), static_cast<float>(endAngle), duration, radius);
}

// The target's position is read here and not in Start, so radius and start angle belong to the
// place where the target stood at construction. With the centre at (100, 100) and the target at
// (100, 150) the radius is 50 and the start angle pi/2, and PointAt gives (100, 150) back.
CCircleAction::CCircleAction(const CActionTarget& target, FloatVector centre, double sweep, uint32_t duration)
    : m_Target(target)
{
    const FloatVector position = GetTargetPosition();
    const float radius = std::hypot(position.x - centre.x, position.y - centre.y);
    // Both the y difference and the result are negated, which gives the angle that PointAt expects
    // with y pointing down.
    const float start = -std::atan2(centre.y - position.y, position.x - centre.x);
    Init(centre, start, static_cast<float>(start + sweep), duration, radius);
}

void CCircleAction::Init(FloatVector centre, float startAngle, float endAngle, uint32_t duration, float radius)
{
    // A duration of 0 becomes 1 because the angular speed below divides by it; the duration must
    // therefore be set before the speed.
    SetDuration(duration != 0 ? duration : 1);
    // Circle actions run on the shared actions clock for objects and widgets alike, whereas a
    // rotate action takes its target's clock.
    SetClock(qe::actions::GetActionsClock());
    m_Centre = centre;
    m_Radius = radius;
    m_StartAngle = startAngle;
    m_StartPoint = PointAt(startAngle);
    m_CurrentPoint = m_StartPoint;
    m_EndPoint = PointAt(endAngle);
    // Negative when the end angle is the smaller one, which runs the arc backwards. From 0 to pi
    // in 1000 ms is about 0.00314 per ms, so after 500 ms the target is at pi/2.
    m_AngularSpeed = (endAngle - startAngle) / static_cast<float>(m_Duration);
}

FloatVector CCircleAction::PointAt(float angle) const
{
    return {m_Centre.x + m_Radius * std::cos(angle), m_Centre.y + m_Radius * std::sin(angle)};
}

FloatVector CCircleAction::GetTargetPosition() const
{
    if (!m_Target.GetObject() && !m_Target.GetWidget())
        return {-1.0f, -1.0f};
    return m_Target.GetPosition();
}

void CCircleAction::Place(const FloatVector& point) const
{
    m_Target.SetPosition(point.x, point.y);
}

// Puts the target on the first point of the arc at once; if it was moved after construction it
// jumps back there.
void CCircleAction::Start(uint32_t time)
{
    qe::actions::CAction::Start(time);
    Place(m_StartPoint);
}

void CCircleAction::Update()
{
    qe::actions::CAction::Update();
    if (m_Finished)
        return;
    // An expired action must not compute a point from the elapsed time, which may already exceed
    // the duration and would carry the target beyond the end angle.
    if (IsExpired())
    {
        Finish();
        return;
    }
    m_CurrentPoint = PointAt(m_StartAngle + m_AngularSpeed * static_cast<float>(GetElapsed()));
    Place(m_CurrentPoint);
}

void CCircleAction::OnFinish()
{
    Place(m_EndPoint);
}

// ---------------------------------------------------------------------------------------------------------------
// CRotateAction

CRotateAction::CRotateAction(lk::gui::CBaseWidget* widget, FloatVector pivot, float angle, uint32_t duration)
    : CRotateAction(CActionTarget(widget), pivot, angle, duration)
{
    // Turned about a point of the widget itself.
    m_Pivot = {pivot.x - m_StartPosition.x, pivot.y - m_StartPosition.y};
}

CRotateAction::CRotateAction(lk::gui::CBaseWidget* widget, FloatVector pivot, int degrees, uint32_t duration)
    : CRotateAction(widget, pivot, RotateRadians(degrees), duration)
{
}

CRotateAction::CRotateAction(qe::CSceneObject* object, FloatVector pivot, float angle, uint32_t duration)
    : CRotateAction(CActionTarget(object), pivot, angle, duration)
{
}

CRotateAction::CRotateAction(qe::CSceneObject* object, FloatVector pivot, int degrees, uint32_t duration)
    : CRotateAction(object, pivot, RotateRadians(degrees), duration)
{
}

CRotateAction::CRotateAction(qe::CSceneObject* object, const qe::CSceneObject* other, int degrees, uint32_t duration)
    : CRotateAction(object, other, RotateRadians(degrees), duration)
{
}

// The other object's position is copied into the pivot, so its later movement has no effect; a
// null one gives a default vector as the pivot.
CRotateAction::CRotateAction(qe::CSceneObject* object, const qe::CSceneObject* other, float angle, uint32_t duration)
    : CRotateAction(object, other ? other->GetPosition() : FloatVector{}, angle, duration)
{
}

CRotateAction::CRotateAction(const CActionTarget& target, FloatVector pivot, float angle, uint32_t duration)
    : qe::actions::CAction(target.GetClock()), m_Target(target), m_TotalAngle(angle), m_Pivot(pivot)
{
    // Start reads angle and position again, but both are needed before that: the widget
    // constructor subtracts the position from the pivot, and a finish without a start turns from
    // these values.
    m_StartAngle = GetTargetAngle();
    m_StartPosition = GetTargetPosition();
    m_AngularSpeed = angle / static_cast<float>(duration);
    SetDuration(duration);
}

CRotateAction::~CRotateAction() = default;

float CRotateAction::GetTargetAngle() const
{
    if (const qe::CSceneObject* object = m_Target.GetObject())
        return object->GetAngle();
    // For a rotation m11 is the cosine and m12 the sine, so atan2 gives the angle back within
    // [-pi, pi].
    if (const lk::gui::CBaseWidget* widget = m_Target.GetWidget())
        return std::atan2(widget->GetTransform().m12, widget->GetTransform().m11);
    return 0.0f;
}

FloatVector CRotateAction::GetTargetPosition() const
{
    return m_Target.GetPosition();
}

void CRotateAction::Start(uint32_t time)
{
    qe::actions::CAction::Start(time);
    m_StartAngle = GetTargetAngle();
    // An angle that is not finite is left as it is: no number of turns brings it into range.
    if (std::isfinite(m_StartAngle))
    {
        // Whole turns are taken off or added until the angle is in range: 7.0 becomes about 0.717
        // and -4.0 about 2.283. The facing is the same, only the number differs.
        while (m_StartAngle > kPi)
            m_StartAngle -= 2.0f * kPi;
        while (m_StartAngle < -kPi)
            m_StartAngle += 2.0f * kPi;
    }
    // The target may have moved since construction. The pivot is not worked out again: a widget's
    // stays relative to the position it had when the action was made.
    m_StartPosition = GetTargetPosition();
}

void CRotateAction::Update()
{
    qe::actions::CAction::Update();
    if (m_Finished)
        return;
    const uint32_t elapsed = GetElapsed();
    // Nothing has turned yet. As this precedes the expiry test, the action does not finish here
    // while the elapsed time is 0.
    if (elapsed == 0)
        return;
    if (IsExpired())
    {
        Finish();
        return;
    }
    Apply(m_AngularSpeed * static_cast<float>(elapsed));
}

// The turn is counted from the start pose, not from the previous update, so rounding errors do not
// add up and uneven frame times do not matter.
void CRotateAction::Apply(float turn) const
{
    if (qe::CSceneObject* object = m_Target.GetObject())
    {
        object->SetAngle(m_StartAngle + turn);
        // The position circles the pivot by the turn alone, while the facing adds the turn to the
        // start angle. From (20, 0) about (10, 0) a turn of pi/2 ends at (10, 10).
        const FloatVector position = Transformed(m_StartPosition, RotationAboutPoint(turn, m_Pivot.x, m_Pivot.y));
        object->SetPosition(position.x, position.y);
    }
    else if (lk::gui::CBaseWidget* widget = m_Target.GetWidget())
    {
        // The whole transform is replaced by a rotation about the widget's own pivot point, so a
        // scale or shift it held before is not kept.
        widget->SetTransform(RotationAboutPoint(m_StartAngle + turn, m_Pivot.x, m_Pivot.y));
    }
}

// The matrix is built once, as it depends only on pivot and angle. An object listed twice is
// turned twice, since each pass starts from its current pose.
void TurnObjectsAbout(const std::vector<qe::CSceneObject*>& objects, FloatVector pivot, float angle)
{
    const Matrix3x3 rotation = RotationAboutPoint(angle, pivot.x, pivot.y);
    for (qe::CSceneObject* object : objects)
    {
        if (object == nullptr)
            continue;
        object->SetAngle(object->GetAngle() + angle);
        const FloatVector position = Transformed(object->GetPosition(), rotation);
        object->SetPosition(position.x, position.y);
    }
}

void CRotateAction::OnFinish()
{
    // Uses the requested angle instead of speed times elapsed time, so neither rounding nor a late
    // update shows in the final pose. The callback follows and can already read that pose.
    Apply(m_TotalAngle);
    if (m_FinishCallback)
        m_FinishCallback(*this);
}
} // namespace game
