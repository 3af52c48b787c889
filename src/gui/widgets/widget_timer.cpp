#include "gui/widgets/widget_timer.h"

namespace lk::gui
{
CWidgetTimer::CWidgetTimer()
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    m_Timer = time->CreateTimer(time->GetRoot());
}

CWidgetTimer::~CWidgetTimer()
{
    // A test may have replaced the time system, and its timers with it.
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    if (time->HasTimer(m_Timer))
        m_Timer->Destroy();
}
} // namespace lk::gui
