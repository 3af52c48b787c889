#include "game/widgets/gui_effects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/time/time_system.h"
#include "graphics/renderer.h"
#include "gui/base_widget.h"
#include "gui/effect_registry.h"
#include "qe/actions/action.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::Matrix3x3;

namespace
{
// A colour channel from a float, truncated and clamped as a float: a large value of a bad preset would not fit an
// integer.
uint16_t ToChannel(float value)
{
    return static_cast<uint16_t>(std::clamp(std::trunc(value), 0.0f, 255.0f));
}

// A black quadrilateral of the opacity (0 to 1).
void FillBlack(lk::graphics::CRenderer& renderer, const FloatVector (&quad)[4], float opacity)
{
    renderer.FillQuad(quad, lk::misc::Color(0, 0, 0, ToChannel(opacity * 255.0f)));
}

// Black of the opacity over the design area, its corner at origin of the current coordinates.
void FillScreen(lk::graphics::CRenderer& renderer, const FloatVector& origin, float opacity)
{
    const lk::misc::IntVector screen = renderer.GetSourceSize();
    const float right = origin.x + static_cast<float>(screen.x);
    const float bottom = origin.y + static_cast<float>(screen.y);
    const FloatVector quad[4] = {{origin.x, origin.y}, {right, origin.y}, {right, bottom}, {origin.x, bottom}};
    FillBlack(renderer, quad, opacity);
}
} // namespace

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
    if (ToChannel(shade * 255.0f) > 0)
    {
        const FloatVector at = widget.GetAbsolutePosition(true);
        FillScreen(renderer, {-at.x, -at.y}, shade);
    }

    // Each colour channel is multiplied by itself: white stays white, darker channels get darker.
    const lk::misc::Color c = renderer.GetColor();
    const auto squared = [](uint16_t v) { return static_cast<float>(v) * static_cast<float>(v) / 255.0f; };
    const float alpha = std::trunc(Lerp(m_AlphaStart, m_AlphaEnd) * 255.0f);
    renderer.SetColor(lk::misc::Color(ToChannel(squared(c.r)), ToChannel(squared(c.g)), ToChannel(squared(c.b)),
                                      ToChannel(static_cast<float>(c.a) * alpha / 255.0f)));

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

CWindowFadeEffect::CWindowFadeEffect()
    : CBaseGUIEffect({0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.5f, 0.5f}, 1.0f, 1.0f, 0.0f, 1.0f, 600.0f, 0.0f, 0.0f,
                     false)
{
}

void CWindowFadeEffect::ApplyEnd(lk::gui::CBaseWidget& /*widget*/, lk::graphics::CRenderer& renderer)
{
    // Over everything the widget drew: the design area's size from the widget's corner.
    FillScreen(renderer, {0.0f, 0.0f}, Lerp(m_AlphaStart, m_AlphaEnd));
}

CShadeEffect::CShadeEffect(float shade) : m_Shade(shade) {}

CShadeEffect::~CShadeEffect() = default;

void CShadeEffect::PreRender(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer)
{
    if (IsFinished())
        return;
    const FloatVector size = widget.GetSize();
    const FloatVector quad[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
    FillBlack(renderer, quad, m_Shade);
}

CShakeEffect::CShakeEffect(const float amplitude[4], const float variance[4], float frequencyX, float frequencyY,
                           int32_t constantMin, int32_t constantMax, int32_t fadeMin, int32_t fadeMax)
    : CBaseGUIEffect({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, 1.0f, 1.0f, 1.0f, 350.0f, 0.0f, 0.0f,
                     false),
      m_Random(std::random_device()())
{
    const float frequencies[2] = {frequencyX, frequencyY};
    for (int i = 0; i < 2; ++i)
    {
        Axis& axis = m_Axes[i];
        axis.baseAmplitude = Uniform(amplitude[2 * i], amplitude[2 * i + 1]);
        axis.varianceMin = variance[2 * i];
        axis.varianceMax = variance[2 * i + 1];
        axis.frequency = frequencies[i];
        axis.amplitude = axis.baseAmplitude + Uniform(axis.varianceMin, axis.varianceMax);
    }
    m_ConstantTime = UniformInt(constantMin, constantMax);
    m_Duration = static_cast<float>(m_ConstantTime + UniformInt(fadeMin, fadeMax));
}

CShakeEffect::~CShakeEffect() = default;

float CShakeEffect::Uniform(float min, float max)
{
    const float unit = static_cast<float>(m_Random() - std::mt19937::min()) /
                       (static_cast<float>(std::mt19937::max() - std::mt19937::min()) + 1.0f);
    return unit * (max - min) + min;
}

int32_t CShakeEffect::UniformInt(int32_t min, int32_t max)
{
    // Bounds given the wrong way round would be no range at all.
    if (max <= min)
        return min;
    return std::uniform_int_distribution<int32_t>(min, max)(m_Random);
}

void CShakeEffect::Move(Axis& axis, float delta, float elapsed)
{
    // The peak is reached in a thousandth of the frequency's period per ms: amplitude / (1000 / frequency).
    axis.position += axis.amplitude * axis.frequency / 1000.0f * delta * axis.direction;
    if (axis.amplitude > std::fabs(axis.position))
        return;
    axis.position = axis.amplitude * axis.direction;
    const float v = Uniform(axis.varianceMin, axis.varianceMax);
    const float constant = static_cast<float>(m_ConstantTime);
    float k = 1.0f;
    if (elapsed > constant)
    {
        // Past a fade time of nothing the variance is gone.
        const float fade = m_Duration - constant;
        k = fade > 0.0f ? std::sin(1.5707964f * (1.0f + (elapsed - constant) / fade)) : 0.0f;
    }
    axis.amplitude = axis.baseAmplitude + v * k;
    axis.direction = -axis.direction;
}

void CShakeEffect::Update(lk::gui::CBaseWidget& widget)
{
    CBaseGUIEffect::Update(widget);
    const lk::core::CTimeLine* clock = GetClock();
    if (!clock)
        return;
    const float delta = static_cast<float>(clock->m_Delta);
    const float elapsed = static_cast<float>(clock->m_Time - GetStartTime());
    for (Axis& axis : m_Axes)
        Move(axis, delta, elapsed);
}

void CShakeEffect::ApplyBegin(lk::gui::CBaseWidget& /*widget*/, lk::graphics::CRenderer& renderer)
{
    renderer.MultiplyTransform(Matrix3x3::MakeTranslation(m_Axes[0].position, m_Axes[1].position));
}
lk::gui::EffectCreators& GetNamedEffects()
{
    return lk::gui::GetEffectCreators();
}

lk::gui::EffectPtr CreateNamedEffect(const lk::String<char, 88>& name)
{
    return lk::gui::CreateEffect(name.c_str());
}

void RegisterNamedEffect(const lk::String<char, 88>& name, lk::gui::EffectCreator creator)
{
    GetNamedEffects()[name.c_str()] = std::move(creator);
}
} // namespace game
