#pragma once
// The game's timed widget effects. An effect runs on the clock "qe_actions" for its duration, eased or not, and
// moves five pairs of values from their start to their end: an offset (pixels), a scale pivot (fractions of the
// widget's size), a scale, an alpha and a shade (the opacity of a black layer over the whole screen behind the
// widget). At its end it calls its finish callback once; a persistent effect then stays attached at its end values
// (until its widget's effects are replaced), any other is marked finished and dropped by its widget.
#include <cstdint>
#include <functional>
#include <random>

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "core/misc/matrix3x3.h"
#include "game/widgets/easing.h"
#include "gui/effect.h"
#include "gui/effect_registry.h"

namespace lk::core
{
class CTimeLine;
}

namespace game
{
class CBaseGUIEffect : public lk::gui::CEffect
{
public:
    CBaseGUIEffect(lk::misc::FloatVector offsetStart, lk::misc::FloatVector offsetEnd, lk::misc::FloatVector pivotStart,
                   lk::misc::FloatVector pivotEnd, float scaleStart, float scaleEnd, float alphaStart, float alphaEnd,
                   float duration, float shadeStart, float shadeEnd, bool persistent);

    // Takes the clock (first time) and starts the effect at the clock's time.
    void OnAttach(lk::gui::CBaseWidget& widget) override;
    // Progress from the clock; the end calls the finish callback.
    void Update(lk::gui::CBaseWidget& widget) override;
    void PreRender(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;
    void PostRender(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;
    // Not copied with a widget.
    lk::gui::EffectPtr Clone() const override { return nullptr; }

    // Between the pushes and pops of the renderer's transform and colour around the widget's drawing.
    virtual void ApplyBegin(lk::gui::CBaseWidget& /*widget*/, lk::graphics::CRenderer& /*renderer*/) {}
    virtual void ApplyEnd(lk::gui::CBaseWidget& /*widget*/, lk::graphics::CRenderer& /*renderer*/) {}
    // Swaps the start and end of every pair: the close effect of a show effect.
    virtual CBaseGUIEffect& Reverse();

    // Ends the effect now, at its end values, as its last update would.
    void Complete();

    float GetProgress() const { return m_Progress; }
    bool IsDone() const { return m_Done; }
    // lerp(start, end) with the current progress.
    float Lerp(float start, float end) const { return start + (end - start) * m_Progress; }

    // Set by the users after construction.
    std::function<void()> m_FinishCallback;
    Easing m_Easing;
    float m_Duration;
    lk::misc::FloatVector m_OffsetStart;
    lk::misc::FloatVector m_OffsetEnd;
    lk::misc::FloatVector m_PivotStart;
    lk::misc::FloatVector m_PivotEnd;
    float m_ScaleStart;
    float m_ScaleEnd;
    float m_AlphaStart;
    float m_AlphaEnd;
    float m_ShadeStart;
    float m_ShadeEnd;
    bool m_Persistent;

protected:
    // Once the end is reached nothing changes any more.
    void SetProgress(float progress, float elapsed);
    // The clock once attached (none before), and its time at the attachment.
    const lk::core::CTimeLine* GetClock() const { return m_Clock; }
    int32_t GetStartTime() const { return m_StartTime; }

private:
    int32_t m_StartTime = 0;
    float m_Progress = 0.0f;
    bool m_Done = false;
    lk::core::CTimeLine* m_Clock = nullptr;
    lk::gui::CBaseWidget* m_Widget = nullptr;
    // Between a PreRender that pushed and its PostRender.
    bool m_Pushed = false;
};

using GUIEffectPtr = boost::intrusive_ptr<CBaseGUIEffect>;

// Draws the widget moved by the offset and scaled about the pivot, with its alpha, over a black layer of the
// shade's opacity that covers the screen.
class CActionEffect : public CBaseGUIEffect
{
public:
    using CBaseGUIEffect::CBaseGUIEffect;
    void ApplyBegin(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;
};

// The show effect of game windows: grows from nothing about the widget's centre while it fades in, over a screen
// that darkens to 70 percent, in 600 ms; persistent, so the screen behind stays dark.
class CWindowAppearEffect : public CActionEffect
{
public:
    CWindowAppearEffect();
};

// A fade of the screen to black drawn over the widget: alpha 0 to 1 over 600 ms, the design area filled black at
// the alpha after the widget has drawn. Reversed it clears a black screen.
class CWindowFadeEffect : public CBaseGUIEffect
{
public:
    CWindowFadeEffect();
    void ApplyEnd(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;
};

// A constant darkening of the widget's own rectangle, under what the widget draws; it never ends by itself.
class CShadeEffect : public lk::gui::CEffect
{
public:
    explicit CShadeEffect(float shade);
    ~CShadeEffect() override;
    void PreRender(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;

private:
    float m_Shade;
};

// A random shake: each axis runs from side to side at its frequency and bounces at its current amplitude, which is
// drawn anew at every bounce from the base amplitude plus a variance; after the constant time the variance fades
// out over the rest of the duration. Amplitudes and variances in pixels as (x minimum, x maximum, y minimum,
// y maximum), frequencies per second, times in ms.
class CShakeEffect : public CBaseGUIEffect
{
public:
    CShakeEffect(const float amplitude[4], const float variance[4], float frequencyX, float frequencyY,
                 int32_t constantMin, int32_t constantMax, int32_t fadeMin, int32_t fadeMax);
    ~CShakeEffect() override;

    void Update(lk::gui::CBaseWidget& widget) override;
    void ApplyBegin(lk::gui::CBaseWidget& widget, lk::graphics::CRenderer& renderer) override;

    struct Axis
    {
        float baseAmplitude = 0.0f;
        float varianceMin = 0.0f;
        float varianceMax = 0.0f;
        float frequency = 0.0f;
        float amplitude = 0.0f;
        float position = 0.0f;
        float direction = -1.0f;
    };
    const Axis& GetAxis(int index) const { return m_Axes[index]; }
    int32_t GetConstantTime() const { return m_ConstantTime; }

private:
    float Uniform(float min, float max);
    int32_t UniformInt(int32_t min, int32_t max);
    void Move(Axis& axis, float delta, float elapsed);

    std::mt19937 m_Random;
    Axis m_Axes[2];
    int32_t m_ConstantTime = 0;
};

// The registry of named effects, the engine's one map of effect creators: the effect presets, the miniscene
// effects and the windows' "show_effect" and "hide_effect" make their effects through it.
lk::gui::EffectCreators& GetNamedEffects();
// A new effect of the name; none for a name never registered.
lk::gui::EffectPtr CreateNamedEffect(const lk::String<char, 88>& name);
// A second registration under a name keeps only the second creator.
void RegisterNamedEffect(const lk::String<char, 88>& name, lk::gui::EffectCreator creator);
} // namespace game
