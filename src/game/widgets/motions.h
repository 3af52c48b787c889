#pragma once
// Timed actions that move along arcs: a circle action carries a scene object or a widget around a centre, a rotate
// action turns one about a pivot. Angles are radians (the integer forms take degrees); with the screen's y axis
// pointing down a positive angle turns clockwise.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/misc/float_vector.h"
#include "core/misc/matrix3x3.h"
#include "qe/actions/action.h"
#include "qe/actions/action_target.h"

namespace lk::gui
{
class CBaseWidget;
}
namespace qe
{
class CSceneObject;
}

namespace game
{
// Whole degrees in radians, as the rotate action's integer forms take them.
float RotateRadians(int degrees);
// The transform that turns points by the angle (radians) about (x, y), for row vectors.
lk::misc::Matrix3x3 RotationAboutPoint(float angle, float x, float y);
// Turns each scene object (null ones skipped) about the pivot by the angle at once, its own angle with it: where a
// rotate action finished before it started leaves it.
void TurnObjectsAbout(const std::vector<qe::CSceneObject*>& objects, lk::misc::FloatVector pivot, float angle);

class CCircleAction : public qe::actions::CAction
{
public:
    // The arc between two angles, on a circle of the radius.
    CCircleAction(qe::CSceneObject* object, lk::misc::FloatVector centre, float startAngle, float endAngle,
                  uint32_t duration, float radius);
    CCircleAction(lk::gui::CBaseWidget* widget, lk::misc::FloatVector centre, float startAngle, float endAngle,
                  uint32_t duration, float radius);
    CCircleAction(qe::CSceneObject* object, lk::misc::FloatVector centre, int startDegrees, int endDegrees,
                  uint32_t duration, float radius);
    CCircleAction(lk::gui::CBaseWidget* widget, lk::misc::FloatVector centre, int startDegrees, int endDegrees,
                  uint32_t duration, float radius);
    // From where the target stands, by the sweep.
    CCircleAction(qe::CSceneObject* object, lk::misc::FloatVector centre, float sweep, uint32_t duration);
    CCircleAction(lk::gui::CBaseWidget* widget, lk::misc::FloatVector centre, float sweep, uint32_t duration);
    CCircleAction(qe::CSceneObject* object, lk::misc::FloatVector centre, int sweepDegrees, uint32_t duration);
    CCircleAction(lk::gui::CBaseWidget* widget, lk::misc::FloatVector centre, int sweepDegrees, uint32_t duration);

    void Start(uint32_t time) override;
    void Update() override;
    void OnFinish() override;

    lk::misc::FloatVector PointAt(float angle) const;
    const lk::misc::FloatVector& GetStartPoint() const { return m_StartPoint; }
    const lk::misc::FloatVector& GetCurrentPoint() const { return m_CurrentPoint; }
    const lk::misc::FloatVector& GetEndPoint() const { return m_EndPoint; }
    float GetRadius() const { return m_Radius; }
    float GetStartAngle() const { return m_StartAngle; }

private:
    CCircleAction(const qe::actions::CActionTarget& target, lk::misc::FloatVector centre, double startAngle,
                  double endAngle, uint32_t duration, float radius);
    CCircleAction(const qe::actions::CActionTarget& target, lk::misc::FloatVector centre, double sweep,
                  uint32_t duration);
    // The target's position; (-1, -1) without one.
    lk::misc::FloatVector GetTargetPosition() const;
    void Init(lk::misc::FloatVector centre, float startAngle, float endAngle, uint32_t duration, float radius);
    void Place(const lk::misc::FloatVector& point) const;

    qe::actions::CActionTarget m_Target;
    lk::misc::FloatVector m_StartPoint;
    lk::misc::FloatVector m_CurrentPoint;
    lk::misc::FloatVector m_EndPoint;
    lk::misc::FloatVector m_Centre;
    float m_Radius = 0.0f;
    float m_StartAngle = 0.0f;
    // Radians per millisecond.
    float m_AngularSpeed = 0.0f;
};

class CRotateAction : public qe::actions::CAction
{
public:
    using FinishCallback = std::function<void(CRotateAction&)>;

    // A widget turns about the pivot (in its parent's coordinates), on "qe_actions"; its position stays.
    CRotateAction(lk::gui::CBaseWidget* widget, lk::misc::FloatVector pivot, float angle, uint32_t duration);
    CRotateAction(lk::gui::CBaseWidget* widget, lk::misc::FloatVector pivot, int degrees, uint32_t duration);
    // A scene object turns about the pivot (scene coordinates), keeping its facing towards it, on its level's clock.
    CRotateAction(qe::CSceneObject* object, lk::misc::FloatVector pivot, float angle, uint32_t duration);
    CRotateAction(qe::CSceneObject* object, lk::misc::FloatVector pivot, int degrees, uint32_t duration);
    // About where the other object stands now.
    CRotateAction(qe::CSceneObject* object, const qe::CSceneObject* other, int degrees, uint32_t duration);
    CRotateAction(qe::CSceneObject* object, const qe::CSceneObject* other, float angle, uint32_t duration);
    ~CRotateAction() override;

    // Reads the target's angle and position again; the angle is brought into [-pi, pi].
    void Start(uint32_t time) override;
    void Update() override;
    // The whole turn exactly, then the finish callback.
    void OnFinish() override;

    void SetFinishCallback(FinishCallback callback) { m_FinishCallback = std::move(callback); }
    float GetStartAngle() const { return m_StartAngle; }
    float GetTotalAngle() const { return m_TotalAngle; }
    const lk::misc::FloatVector& GetPivot() const { return m_Pivot; }

private:
    CRotateAction(const qe::actions::CActionTarget& target, lk::misc::FloatVector pivot, float angle,
                  uint32_t duration);
    float GetTargetAngle() const;
    lk::misc::FloatVector GetTargetPosition() const;
    void Apply(float turn) const;

    qe::actions::CActionTarget m_Target;
    FinishCallback m_FinishCallback;
    float m_StartAngle = 0.0f;
    float m_TotalAngle = 0.0f;
    lk::misc::FloatVector m_StartPosition;
    lk::misc::FloatVector m_Pivot;
    float m_AngularSpeed = 0.0f;
};
} // namespace game
