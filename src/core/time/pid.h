#pragma once
// Smooth motion: a discrete PID controller that steers a value towards a target on its own game timer, and a
// 2D value that glides to a target per axis or along a straight line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/time/time_system.h"

namespace lk::misc
{

struct CPidParams
{
    float kp = 0.0f;
    // Integral and derivative gains are per millisecond.
    float ki = 0.0f;
    float kd = 0.0f;
    // The target counts as reached when the error's magnitude is at most this.
    float tolerance = 0.0f;
    // Output limits; both 0 means none.
    float minimum = 0.0f;
    float maximum = 0.0f;
    // Longest time step (ms) one update takes into account; 0 or less: no cap.
    int32_t maxStep = 0;
};

template <typename T> class CPid
{
public:
    // The integral starts at the initial value so that the output begins where the value stands.
    CPid(const CPidParams& params, T target, T initial)
        : m_Params(params), m_Timer(core::GetTimeSystem()->CreateTimer(nullptr)), m_Target(target), m_Output(initial),
          m_PrevError(T(0)), m_Integral(initial)
    {
    }

    CPid(const CPid& other)
        : m_Params(other.m_Params), m_Timer(other.m_Timer->Clone(nullptr)), m_Target(other.m_Target),
          m_Output(other.m_Output), m_PrevError(other.m_PrevError), m_Integral(other.m_Integral),
          m_LastTime(other.m_LastTime), m_Done(other.m_Done)
    {
    }

    CPid& operator=(const CPid&) = delete;

    ~CPid() { core::GetTimeSystem()->DestroyTimer(m_Timer); }

    void Update(T current)
    {
        const int32_t now = m_Timer->m_Time;
        if (now == m_LastTime)
            return;
        int32_t step = now - m_LastTime;
        m_LastTime = now;
        if (m_Params.maxStep > 0 && m_Params.maxStep < step)
            step = m_Params.maxStep;
        const T dt = static_cast<T>(step);
        const T error = m_Target - current;
        m_Integral = m_Integral + m_Params.ki * dt * error;
        m_Output = m_Params.kp * error + m_Integral + m_Params.kd * (error - m_PrevError) / dt;
        if (m_Params.minimum != 0 || m_Params.maximum != 0)
        {
            const T lo = std::min<T>(m_Params.minimum, m_Params.maximum);
            const T hi = std::max<T>(m_Params.minimum, m_Params.maximum);
            m_Output = std::min(std::max(m_Output, lo), hi);
        }
        m_PrevError = error;
        m_Done = m_Params.tolerance >= std::abs(error);
    }

    // A new target; the motion is not done until it is reached.
    void SetTarget(T target)
    {
        m_Target = target;
        m_Done = false;
    }

    T GetTarget() const { return m_Target; }
    T GetOutput() const { return m_Output; }
    bool IsDone() const { return m_Done; }
    core::CTimer* GetTimer() const { return m_Timer; }
    const CPidParams& GetParams() const { return m_Params; }

private:
    CPidParams m_Params;
    core::CTimer* m_Timer;
    T m_Target;
    T m_Output;
    T m_PrevError;
    T m_Integral;
    int32_t m_LastTime = 0;
    bool m_Done = false;
};

class CPidPoint
{
public:
    struct Vec2
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    CPidPoint(float x = 0.0f, float y = 0.0f);
    CPidPoint(const CPidPoint& other);
    CPidPoint& operator=(const CPidPoint& other);

    void SetTarget(Vec2 target);
    void Update();
    // Drops all controllers; the value stays where it is.
    void Stop();
    bool IsIdle() const;
    Vec2 GetTarget() const;
    Vec2 GetValue() const { return {m_X, m_Y}; }

    float m_X;
    float m_Y;
    CPidParams m_Params;
    float m_StartX = 0.0f;
    float m_StartY = 0.0f;
    float m_DirX;
    float m_DirY;
    float m_Progress = 0.0f;
    bool m_LineMode = false;
    std::shared_ptr<CPid<float>> m_PidX;
    std::shared_ptr<CPid<float>> m_PidY;
    std::shared_ptr<CPid<float>> m_PidDistance;
};

} // namespace lk::misc
