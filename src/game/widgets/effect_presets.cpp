/*
 * Turns groups of the game description's settings into GUI effects and enters them by name in the
 * registry of named effects. Registration walks the children of a kind's group and stores a
 * closure for each that holds only the name and a creator function. When the registry runs that
 * closure, the creator looks the group up again, parses its text values into zeroed locals and
 * builds a new effect from them. Both kinds share the one registry, so a name used in both keeps
 * only the creator registered last.
 */
#include "game/widgets/effect_presets.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "core/diag/log.h"
#include "core/system/game_description.h"
#include "game/base/events.h"

namespace game
{
namespace
{
using Name = lk::String<char, 88>;

const lk::core::CSettingsGroup& PresetGroup(const char* kind, const Name& name)
{
    const lk::core::CSettingsGroup& presets =
        lk::core::GetGameDescription()->GetSettings().GetGroup(lk::core::SettingsName(kind));
    return presets.GetGroup(lk::core::SettingsName(name.c_str()));
}

const char* Value(const lk::core::CSettingsGroup& group, const char* key)
{
    return group.GetValue(lk::core::SettingsName(key)).c_str();
}

// No effect moves, scales, fades or lasts beyond this: a larger number is a typing error or hostile data.
constexpr double kLargestValue = 1.0e6;

// Up to count numbers of the key, read as "%f" (floats) or "%i" (integers) would read them; what does not read stays
// 0. NaN, infinities and numbers beyond ±kLargestValue are refused with a line and stay 0.
template <class T>
void ReadNumbers(const lk::core::CSettingsGroup& group, const char* kind, const char* key, T* values, int count)
{
    const char* const text = Value(group, key);
    const char* at = text;
    // A refused number still uses up its place, while unreadable text ends the reading: "5 nan 7"
    // gives 5, 0, 7, but "5 x 7" gives 5, 0, 0.
    for (int i = 0; i < count; ++i)
    {
        char* end = nullptr;
        // Base 0 also takes hexadecimal and octal, so "010" reads as 8. An integer stops at a
        // decimal point: "1.5 20" gives 1, then fails at ".5" and leaves the second value 0. An
        // integer too large for strtoll saturates and is refused by the limit below.
        const double value =
            std::is_integral_v<T> ? static_cast<double>(std::strtoll(at, &end, 0)) : std::strtod(at, &end);
        if (end == at)
            return;
        at = end;
        // The check comes before the cast, since converting an out-of-range double to int is
        // undefined.
        if (!std::isfinite(value) || std::fabs(value) > kLargestValue)
        {
            LK_LOG("game", 3,
                   "effect preset '%s' of '%s': \"%s\" (\"%.60s\"): %g is not finite or beyond %g; 0 is taken",
                   group.GetName().c_str(), kind, key, text, value, kLargestValue);
            continue;
        }
        values[i] = static_cast<T>(value);
    }
}

// "%f %f" of the key; what does not read stays 0.
lk::misc::FloatVector ReadPair(const lk::core::CSettingsGroup& group, const char* kind, const char* key)
{
    float pair[2] = {0.0f, 0.0f};
    ReadNumbers(group, kind, key, pair, 2);
    return {pair[0], pair[1]};
}

// Every child group of the kind becomes an effect of its name made by the preset creator.
int RegisterPresets(const char* kind, GUIEffectPtr (*create)(const Name&))
{
    const lk::core::CSettingsGroup* presets =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName(kind));
    if (presets == nullptr)
        return 0;
    int registered = 0;
    for (const lk::core::SettingsGroupPtr& child : presets->GetChildren())
    {
        const Name name = child->GetName();
        if (name.IsEmpty())
        {
            LK_LOG("game", 2, "an effect preset of '%s' without a name is skipped", kind);
            continue;
        }
        // The name is captured by value because the closure outlives this loop. The temporary
        // pointer from create lives until the end of the return expression, so the effect is held
        // until the returned pointer has its own reference.
        RegisterNamedEffect(name, [name, create] { return lk::gui::EffectPtr(create(name).get()); });
        ++registered;
    }
    LK_LOG("game", 1, "%i effect presets of '%s' registered", registered, kind);
    return registered;
}
} // namespace

GUIEffectPtr CreateActionEffectPreset(const Name& name)
{
    const char* const kind = "Actions";
    const lk::core::CSettingsGroup& group = PresetGroup(kind, name);
    // Each pair is start, then end, so a lone number leaves the end at 0: "1" shrinks the widget
    // from full size to nothing.
    const lk::misc::FloatVector scale = ReadPair(group, kind, "scale");
    const lk::misc::FloatVector alpha = ReadPair(group, kind, "alpha");
    const lk::misc::FloatVector fade = ReadPair(group, kind, "fade");
    float duration = 0.0f;
    ReadNumbers(group, kind, "duration", &duration, 1);
    // Only the exact text "true" counts; "True" or "1" gives an effect that is dropped at its end.
    const bool persistent = std::string(Value(group, "persistent")) == "true";
    // The "fade" pair goes to the shade, the black layer behind the widget, and not to the
    // widget's own alpha. With a duration of 0 the effect completes at its first update.
    GUIEffectPtr effect(new CActionEffect(ReadPair(group, kind, "start"), ReadPair(group, kind, "end"),
                                          ReadPair(group, kind, "start_anchor"), ReadPair(group, kind, "end_anchor"),
                                          scale.x, scale.y, alpha.x, alpha.y, duration, fade.x, fade.y, persistent));
    effect->m_Easing = EaseLinear;
    return effect;
}

GUIEffectPtr CreateShakeEffectPreset(const Name& name)
{
    const char* const kind = "Shakes";
    const lk::core::CSettingsGroup& group = PresetGroup(kind, name);
    float amplitude[4] = {};
    float variance[4] = {};
    float frequency[2] = {};
    int constant[2] = {};
    int fade[2] = {};
    ReadNumbers(group, kind, "amplitude", amplitude, 4);
    ReadNumbers(group, kind, "variance", variance, 4);
    ReadNumbers(group, kind, "frequency", frequency, 2);
    // A lone time is a fixed one: "300" reads as 300 and 0, and the effect takes the first bound
    // when the second is not larger.
    ReadNumbers(group, kind, "constant_duration", constant, 2);
    ReadNumbers(group, kind, "fade_duration", fade, 2);
    return GUIEffectPtr(
        new CShakeEffect(amplitude, variance, frequency[0], frequency[1], constant[0], constant[1], fade[0], fade[1]));
}

int RegisterActionEffectPresets()
{
    return RegisterPresets("Actions", CreateActionEffectPreset);
}

int RegisterShakeEffectPresets()
{
    return RegisterPresets("Shakes", CreateShakeEffectPreset);
}

void RegisterEffectPresets()
{
    // The count can be dropped, as RegisterPresets logs it.
    RunAtFirstShown([] { static_cast<void>(RegisterActionEffectPresets()); });
    RunAtFirstShown([] { static_cast<void>(RegisterShakeEffectPresets()); });
}
} // namespace game
