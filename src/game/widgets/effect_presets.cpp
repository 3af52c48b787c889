#include "game/widgets/effect_presets.h"

#include <cstdio>
#include <string>

#include "core/diag/log.h"
#include "core/system/game_description.h"
#include "game/base/events.h"
#include "gui/effect_registry.h"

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

// "%f %f" of the key; what does not read stays 0.
lk::misc::FloatVector ReadPair(const lk::core::CSettingsGroup& group, const char* key)
{
    lk::misc::FloatVector pair{0.0f, 0.0f};
    static_cast<void>(std::sscanf(Value(group, key), "%f %f", &pair.x, &pair.y));
    return pair;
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
        lk::gui::GetEffectCreators()[name.c_str()] = [name, create] { return lk::gui::EffectPtr(create(name).get()); };
        ++registered;
    }
    LK_LOG("game", 1, "%i effect presets of '%s' registered", registered, kind);
    return registered;
}
} // namespace

GUIEffectPtr CreateActionEffectPreset(const Name& name)
{
    const lk::core::CSettingsGroup& group = PresetGroup("Actions", name);
    const lk::misc::FloatVector scale = ReadPair(group, "scale");
    const lk::misc::FloatVector alpha = ReadPair(group, "alpha");
    const lk::misc::FloatVector fade = ReadPair(group, "fade");
    float duration = 0.0f;
    static_cast<void>(std::sscanf(Value(group, "duration"), "%f", &duration));
    const bool persistent = std::string(Value(group, "persistent")) == "true";
    GUIEffectPtr effect(new CActionEffect(ReadPair(group, "start"), ReadPair(group, "end"),
                                          ReadPair(group, "start_anchor"), ReadPair(group, "end_anchor"), scale.x,
                                          scale.y, alpha.x, alpha.y, duration, fade.x, fade.y, persistent));
    effect->m_Easing = EaseLinear;
    return effect;
}

GUIEffectPtr CreateShakeEffectPreset(const Name& name)
{
    const lk::core::CSettingsGroup& group = PresetGroup("Shakes", name);
    float amplitude[4] = {};
    float variance[4] = {};
    float frequency[2] = {};
    int constant[2] = {};
    int fade[2] = {};
    static_cast<void>(std::sscanf(Value(group, "amplitude"), "%f %f %f %f", &amplitude[0], &amplitude[1], &amplitude[2],
                                  &amplitude[3]));
    static_cast<void>(
        std::sscanf(Value(group, "variance"), "%f %f %f %f", &variance[0], &variance[1], &variance[2], &variance[3]));
    static_cast<void>(std::sscanf(Value(group, "frequency"), "%f %f", &frequency[0], &frequency[1]));
    static_cast<void>(std::sscanf(Value(group, "constant_duration"), "%i %i", &constant[0], &constant[1]));
    static_cast<void>(std::sscanf(Value(group, "fade_duration"), "%i %i", &fade[0], &fade[1]));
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
    RunAtFirstShown([] { static_cast<void>(RegisterActionEffectPresets()); });
    RunAtFirstShown([] { static_cast<void>(RegisterShakeEffectPresets()); });
}
} // namespace game
