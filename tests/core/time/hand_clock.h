#pragma once
// A time source that tests move by hand.
#include "core/time/time_system.h"

namespace lk::test
{

class CHandClock : public lk::core::ITimeSource
{
public:
    explicit CHandClock(double* now) : m_Now(now) {}
    double GetMs() override { return *m_Now; }

private:
    double* m_Now;
};

} // namespace lk::test
