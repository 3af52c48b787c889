#pragma once
// A timer of the time system's root line owned by a widget (fades of buttons and check boxes): made with the
// widget, destroyed with it, never shared by a copy.
#include <cstdint>

#include "core/time/time_system.h"

namespace lk::gui
{
class CWidgetTimer
{
public:
    CWidgetTimer();
    ~CWidgetTimer();
    CWidgetTimer(const CWidgetTimer&) = delete;
    CWidgetTimer& operator=(const CWidgetTimer&) = delete;

    lk::core::CTimer* operator->() const { return m_Timer; }
    lk::core::CTimer& operator*() const { return *m_Timer; }

private:
    lk::core::CTimer* m_Timer;
};
} // namespace lk::gui
