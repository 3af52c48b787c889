#include "game/widgets/gui_effects.h"

#include <algorithm>
#include <cmath>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "gui/base_widget.h"
#include "qe/actions/action.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::Matrix3x3;

Matrix3x3 RotationAboutPoint(float angle, float x, float y)
{
    return Matrix3x3::MakeTranslation(-x, -y) * Matrix3x3::MakeRotation(angle) * Matrix3x3::MakeTranslation(x, y);
}

CBaseGUIEffect::CBaseGUIEffect(FloatVector offsetStart, FloatVector offsetEnd, FloatVector pivotStart,
                               FloatVector pivotEnd, float scaleStart, float scaleEnd, float alphaStart, float alphaEnd,
                               float duration, float shadeStart, float shadeEnd, bool persistent)
    : m_Duration(duration), m_OffsetStart(offsetStart), m_OffsetEnd(offsetEnd), m_PivotStart(pivotStart),
      m_PivotEnd(pivotEnd), m_ScaleStart(scaleStart), m_ScaleEnd(scaleEnd), m_AlphaStart(alphaStart),
      m_AlphaEnd(alphaEnd), m_ShadeStart(shadeStart), m_ShadeEnd(shadeEnd), m_Persistent(persistent)
{
}

void CBaseGUIEffect::OnAttach(lk::gui::CBaseWidget& widget)
{
    if (!m_Clock)
        m_Clock = qe::actions::GetActionsClock();
    m_Widget = &widget;
    m_Progress = 0.0f;
    m_StartTime = m_Clock->m_Time;
}

void CBaseGUIEffect::Update(lk::gui::CBaseWidget& /*widget*/)
{
    if (!m_Clock)
        return;
    const float elapsed = static_cast<float>(m_Clock->m_Time - m_StartTime);
    float progress = m_Duration == 0.0f ? 1.0f : elapsed / m_Duration;
    if (m_Easing)
        progress = m_Easing(progress, m_Duration);
    SetProgress(progress, elapsed);
}

void CBaseGUIEffect::SetProgress(float progress, float elapsed)
{
    if (m_Done)
        return;
    m_Progress = progress;
    if (elapsed >= m_Duration && !IsFinished())
        Complete();
}

void CBaseGUIEffect::Complete()
{
    if (m_Done)
        return;
    m_Progress = 1.0f;
    // Done before the call: a callback that replaces the widget's effects or ends this one finds it over.
    m_Done = true;
    if (!m_Persistent)
        SetFinished();
    if (m_FinishCallback)
    {
        const std::function<void()> callback = m_FinishCallback;
        callback();
    }
}

void CBaseGUIEffect::PreRender(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer)
{
    if (IsFinished())
        return;
    renderer.PushTransform();
    renderer.PushColor();
    m_Pushed = true;
    ApplyBegin(widget, renderer);
}

void CBaseGUIEffect::PostRender(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer)
{
    // A PreRender that found the effect running pushed; an effect finished while its widget drew must still pop.
    if (!m_Pushed)
        return;
    m_Pushed = false;
    ApplyEnd(widget, renderer);
    renderer.PopTransform();
    renderer.PopColor();
}

CBaseGUIEffect& CBaseGUIEffect::Reverse()
{
    std::swap(m_OffsetStart, m_OffsetEnd);
    std::swap(m_PivotStart, m_PivotEnd);
    std::swap(m_ScaleStart, m_ScaleEnd);
    std::swap(m_AlphaStart, m_AlphaEnd);
    std::swap(m_ShadeStart, m_ShadeEnd);
    return *this;
}

void CActionEffect::ApplyBegin(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer)
{
    const FloatVector size = widget.GetSize();
    const FloatVector offset{Lerp(m_OffsetStart.x, m_OffsetEnd.x), Lerp(m_OffsetStart.y, m_OffsetEnd.y)};
    const FloatVector pivot{Lerp(m_PivotStart.x * size.x, m_PivotEnd.x * size.x),
                            Lerp(m_PivotStart.y * size.y, m_PivotEnd.y * size.y)};
    const float scale = Lerp(m_ScaleStart, m_ScaleEnd);

    // The shade lies under the widget and covers the whole screen.
    const float shade = Lerp(m_ShadeStart, m_ShadeEnd);
    const int32_t shadeAlpha = std::clamp(static_cast<int32_t>(shade * 255.0f), 0, 255);
    if (shadeAlpha > 0)
    {
        const FloatVector at = widget.GetAbsolutePosition(true);
        const lk::misc::IntVector screen = renderer.GetSourceSize();
        const float w = static_cast<float>(screen.x);
        const float h = static_cast<float>(screen.y);
        const FloatVector quad[4] = {{-at.x, -at.y}, {-at.x + w, -at.y}, {-at.x + w, -at.y + h}, {-at.x, -at.y + h}};
        renderer.FillQuad(quad, lk::misc::Color(0, 0, 0, static_cast<uint16_t>(shadeAlpha)));
    }

    lk::misc::Color color = renderer.GetColor();
    const int32_t alpha = std::clamp(static_cast<int32_t>(Lerp(m_AlphaStart, m_AlphaEnd) * 255.0f), 0, 255);
    color.a = static_cast<uint16_t>(std::clamp(static_cast<int32_t>(color.a) * alpha / 255, 0, 255));
    renderer.SetColor(color);

    // A point of the widget is scaled about the pivot first, then moved by the offset.
    renderer.MultiplyTransform(Matrix3x3::MakeTranslation(offset.x, offset.y));
    renderer.MultiplyTransform(Matrix3x3::MakeTranslation(-pivot.x, -pivot.y) * Matrix3x3::MakeScale(scale, scale) *
                               Matrix3x3::MakeTranslation(pivot.x, pivot.y));
}

CWindowAppearEffect::CWindowAppearEffect()
    : CActionEffect({0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.5f, 0.5f}, 0.0f, 1.0f, 0.0f, 1.0f, 600.0f, 0.0f, 0.7f,
                    true)
{
}
} // namespace game
