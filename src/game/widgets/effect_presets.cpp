#include "game/widgets/effect_presets.h"

#include <cstdio>

#include "core/diag/log.h"
#include "core/system/game_description.h"
#include "game/app/events.h"
#include "gui/effect_registry.h"

namespace game
{
namespace
{
const lk::core::CSettingsGroup& PresetGroup(const char* kind, const lk::String<char, 88>& name)
{
    const lk::core::CSettingsGroup& presets =
        lk::core::GetGameDescription()->GetSettings().GetGroup(lk::core::SettingsName(kind));
    return presets.GetGroup(lk::core::SettingsName(name.c_str()));
}

// "%f %f" of the key; what does not read stays 0.
lk::misc::FloatVector ReadPair(const lk::core::CSettingsGroup& group, const char* key)
{
    lk::misc::FloatVector pair{0.0f, 0.0f};
    const std::string& text = group.GetValue(lk::core::SettingsName(key));
    static_cast<void>(std::sscanf(text.c_str(), "%f %f", &pair.x, &pair.y));
    return pair;
}
} // namespace

GUIEffectPtr CreateActionEffectPreset(const lk::String<char, 88>& name)
{
    const lk::core::CSettingsGroup& group = PresetGroup("Actions", name);
    const lk::misc::FloatVector scale = ReadPair(group, "scale");
    const lk::misc::FloatVector alpha = ReadPair(group, "alpha");
    const lk::misc::FloatVector fade = ReadPair(group, "fade");
    float duration = 0.0f;
    static_cast<void>(std::sscanf(group.GetValue(lk::core::SettingsName("duration")).c_str(), "%f", &duration));
    const bool persistent = group.GetValue(lk::core::SettingsName("persistent")) == "true";
    GUIEffectPtr effect(new CActionEffect(ReadPair(group, "start"), ReadPair(group, "end"),
                                          ReadPair(group, "start_anchor"), ReadPair(group, "end_anchor"), scale.x,
                                          scale.y, alpha.x, alpha.y, duration, fade.x, fade.y, persistent));
    effect->m_Easing = EaseLinear;
    return effect;
}

int RegisterActionEffectPresets()
{
    const lk::core::CSettingsGroup* presets =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("Actions"));
    if (presets == nullptr)
        return 0;
    int registered = 0;
    for (const lk::core::SettingsGroupPtr& child : presets->GetChildren())
    {
        const lk::String<char, 88> name = child->GetName();
        if (name.IsEmpty())
        {
            LK_LOG("game", 2, "an effect preset without a name is skipped");
            continue;
        }
        lk::gui::GetEffectCreators()[name.c_str()] = [name] {
            return lk::gui::EffectPtr(CreateActionEffectPreset(name).get());
        };
        ++registered;
    }
    LK_LOG("game", 1, "%i action effect presets registered", registered);
    return registered;
}

void ReportShakePresets()
{
    const lk::core::CSettingsGroup* presets =
        lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("Shakes"));
    if (presets == nullptr)
        return;
    for (const lk::core::SettingsGroupPtr& child : presets->GetChildren())
        LK_LOG("game", 2, "shake effect '%s' skipped: the game has no shake effect yet", child->GetName().c_str());
}

void RegisterEffectPresets()
{
    RunAtFirstShown([] { static_cast<void>(RegisterActionEffectPresets()); });
    RunAtFirstShown(ReportShakePresets);
}
} // namespace game
