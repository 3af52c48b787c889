#include "game/widgets/timed_clip_widget.h"

#include <cmath>
#include <limits>

#include "core/time/time_system.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"

namespace game
{
namespace
{
// Times as large as those of "no clip" stay inside the int range.
int32_t ClampedTime(double time)
{
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::fmin(std::fmax(time, kMin), kMax));
}

// The part of a duration that a fraction is.
int32_t PartOf(uint32_t duration, float fraction)
{
    return ClampedTime(static_cast<double>(static_cast<float>(duration) * fraction));
}
} // namespace

CTimedClipWidget::CTimedClipWidget() = default;

CTimedClipWidget::CTimedClipWidget(const CTimedClipWidget& source)
    : CClipWidget(source), m_ClipDuration(source.m_ClipDuration), m_VisualDuration(source.m_VisualDuration),
      m_Cycled(source.m_Cycled), m_Elapsed(source.m_Elapsed), m_Progress(source.m_Progress), m_Paused(source.m_Paused)
{
}

CTimedClipWidget::~CTimedClipWidget() = default;

bool CTimedClipWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context)
{
    bool ok = CClipWidget::LoadFromTemplate(node, context);
    const int32_t duration = GetClip().GetDuration(false);
    // An empty clip (-1) and one of no length both never end.
    m_ClipDuration = duration == 0 ? kNoDuration : static_cast<uint32_t>(duration);
    m_VisualDuration = m_ClipDuration;
    const char* owner = GetId().c_str();
    using lk::core::SettingsName;
    if (node.HasValue(SettingsName("clip_duration")))
        ok = lk::gui::ReadNumberKey(node, "clip_duration", m_ClipDuration, owner) && ok;
    if (node.HasValue(SettingsName("visual_duration")))
        ok = lk::gui::ReadNumberKey(node, "visual_duration", m_VisualDuration, owner) && ok;
    static_cast<void>(lk::gui::ReadFlag(node, "cycled", m_Cycled));
    return ok;
}

void CTimedClipWidget::OnUpdate()
{
    if (m_Paused)
        return;
    // Counted whatever elapsed was: a widget ended or stopped runs again from -1.
    m_Elapsed = ClampedTime(static_cast<double>(m_Elapsed) + lk::core::GetTimeSystem()->m_FrameDelta);
    m_Progress = static_cast<float>(m_Elapsed) / static_cast<float>(m_VisualDuration);
    if (m_Progress > 1.0f)
        m_Progress = 1.0f;
    // From -1 at the start to one before the clip duration at the end. Without a clip duration there is no clip
    // time to show: the objects' clocks would run past the int range.
    if (m_ClipDuration != kNoDuration)
        GetClip().AdvanceToTime(
            ClampedTime(static_cast<double>(static_cast<float>(m_ClipDuration) * m_Progress) - 1.0));
    if (m_Progress == 1.0f)
    {
        if (m_Cycled)
            Finish();
        else
            Complete(false);
    }
    GetClip().Update();
}

void CTimedClipWidget::Finish()
{
    m_Elapsed = -1;
    GetClip().Stop();
    FireFinishCallback(true);
    GetClip().AdvanceToTime(0);
    m_Paused = false;
    m_Elapsed = 0;
    GetClip().Play();
}

void CTimedClipWidget::Complete(bool stopped)
{
    m_Elapsed = -1;
    GetClip().Stop();
    FireFinishCallback(stopped);
}

void CTimedClipWidget::Restart()
{
    m_Paused = false;
    m_Elapsed = 0;
    GetClip().Play();
}

void CTimedClipWidget::Pause()
{
    m_Paused = true;
    GetClip().Pause();
}

void CTimedClipWidget::Resume()
{
    m_Paused = false;
    GetClip().Play();
}

void CTimedClipWidget::Stop()
{
    m_Elapsed = -1;
    GetClip().Stop();
    FireFinishCallback(true);
}

void CTimedClipWidget::SetVisualDuration(uint32_t ms)
{
    m_VisualDuration = ms;
    if (m_Elapsed > 0)
        m_Elapsed = PartOf(ms, m_Progress);
}

void CTimedClipWidget::SetProgress(float fraction)
{
    m_Progress = fraction;
    m_Elapsed = PartOf(m_VisualDuration, fraction);
}

void CTimedClipWidget::FireFinishCallback(bool stopped)
{
    if (!m_FinishCallback)
        return;
    // The callback may close the widget's window.
    const lk::gui::WidgetPtr keep(this);
    m_FinishCallback(this, stopped);
}

lk::gui::WidgetPtr CreateTimedClipWidget()
{
    return new CTimedClipWidget();
}

void RegisterTimedClipWidgetType()
{
    lk::gui::GetWidgetCreators()["timed_clip_widget"] = CreateTimedClipWidget;
}
} // namespace game
