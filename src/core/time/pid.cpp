/*
 * Moves a 2D value to a target with PID controllers, either one per axis or a single one along the
 * straight line from start to target. SetTarget creates the controllers, Update steps those that
 * exist and drops each one that is done, and a point without controllers is idle. In line mode the
 * controller drives only the distance travelled, and the position is computed from it.
 */
#include "core/time/pid.h"

namespace lk::misc
{

namespace
{
constexpr float kInvSqrt2 = 0.70710678f;

std::shared_ptr<CPid<float>> CopyPid(const std::shared_ptr<CPid<float>>& pid)
{
    // Copying the pointer would let two points step one controller; a new controller has its own
    // cloned timer.
    return pid ? std::make_shared<CPid<float>>(*pid) : nullptr;
}

// One controller step: the value follows its output, or snaps to the target once reached.
void Drive(std::shared_ptr<CPid<float>>& pid, float& value)
{
    if (!pid)
        return;
    pid->Update(value);
    // Done is judged from the value passed in, before this step's output, so a value that lands
    // within tolerance snaps on a later step.
    if (pid->IsDone())
    {
        value = pid->GetTarget();
        pid.reset();
    }
    else
    {
        value = pid->GetOutput();
    }
}
} // namespace

CPidPoint::CPidPoint(float x, float y) : m_X(x), m_Y(y), m_DirX(kInvSqrt2), m_DirY(kInvSqrt2) {}

CPidPoint::CPidPoint(const CPidPoint& other)
    : m_X(other.m_X), m_Y(other.m_Y), m_Params(other.m_Params), m_StartX(other.m_StartX), m_StartY(other.m_StartY),
      m_DirX(other.m_DirX), m_DirY(other.m_DirY), m_Progress(other.m_Progress), m_LineMode(other.m_LineMode),
      m_PidX(CopyPid(other.m_PidX)), m_PidY(CopyPid(other.m_PidY)), m_PidDistance(CopyPid(other.m_PidDistance))
{
}

CPidPoint& CPidPoint::operator=(const CPidPoint& other)
{
    if (this != &other)
    {
        // The copy clones the controllers first, so an exception there leaves this object
        // unchanged.
        CPidPoint copy(other);
        m_X = copy.m_X;
        m_Y = copy.m_Y;
        m_Params = copy.m_Params;
        m_StartX = copy.m_StartX;
        m_StartY = copy.m_StartY;
        m_DirX = copy.m_DirX;
        m_DirY = copy.m_DirY;
        m_Progress = copy.m_Progress;
        m_LineMode = copy.m_LineMode;
        m_PidX = std::move(copy.m_PidX);
        m_PidY = std::move(copy.m_PidY);
        m_PidDistance = std::move(copy.m_PidDistance);
    }
    return *this;
}

void CPidPoint::SetTarget(Vec2 target)
{
    if (!m_LineMode)
    {
        // A new controller replaces a running one, so the integral built up for the old target is
        // discarded.
        m_PidX = std::make_shared<CPid<float>>(m_Params, target.x, m_X);
        m_PidY = std::make_shared<CPid<float>>(m_Params, target.y, m_Y);
        return;
    }
    const float dx = target.x - m_X;
    const float dy = target.y - m_Y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // A target this near starts no new glide and leaves a running one as it is.
    if (distance < m_Params.tolerance)
        return;
    m_StartX = m_X;
    m_StartY = m_Y;
    m_Progress = 0.0f;
    // From (0, 0) to (30, 40) the controller runs from 0 to 50 with direction (0.6, 0.8); progress
    // 25 gives (15, 20).
    m_PidDistance = std::make_shared<CPid<float>>(m_Params, distance, 0.0f);
    // With a tolerance of 0 the distance can be 0; a fixed unit direction avoids the division.
    if (distance < 0.0001f)
    {
        m_DirX = kInvSqrt2;
        m_DirY = kInvSqrt2;
    }
    else
    {
        m_DirX = dx / distance;
        m_DirY = dy / distance;
    }
}

void CPidPoint::Update()
{
    Drive(m_PidX, m_X);
    Drive(m_PidY, m_Y);
    // The line position is derived only while a line glide runs, so a value set directly stays put.
    const bool lineGlide = m_PidDistance != nullptr;
    // The flag above is taken first because this call drops the controller on the last step, whose
    // final position must still be written.
    Drive(m_PidDistance, m_Progress);
    if (m_LineMode && lineGlide)
    {
        m_X = m_StartX + m_Progress * m_DirX;
        m_Y = m_StartY + m_Progress * m_DirY;
    }
}

void CPidPoint::Stop()
{
    m_PidX.reset();
    m_PidY.reset();
    m_PidDistance.reset();
}

bool CPidPoint::IsIdle() const
{
    return !m_PidX && !m_PidY && !m_PidDistance;
}

CPidPoint::Vec2 CPidPoint::GetTarget() const
{
    if (m_LineMode)
    {
        if (!m_PidDistance)
            return {m_X, m_Y};
        return {m_StartX + m_DirX * m_PidDistance->GetTarget(), m_StartY + m_DirY * m_PidDistance->GetTarget()};
    }
    // An axis that has finished reports its current value, while the other may still be gliding.
    return {m_PidX ? m_PidX->GetTarget() : m_X, m_PidY ? m_PidY->GetTarget() : m_Y};
}

} // namespace lk::misc
