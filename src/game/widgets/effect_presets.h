#pragma once
// The effect presets of the property files: every child group of "Actions" and of "Shakes" becomes a named GUI
// effect of its name. The groups are read when an effect is made, not when it is registered, so a property reload
// changes the next effect.
#include "core/misc/fixed_string.h"
#include "game/widgets/gui_effects.h"

namespace game
{
// An action effect from the group "Actions" / name, linear: a missing key reads as zeros, a missing group as an
// effect of zeros (not persistent).
GUIEffectPtr CreateActionEffectPreset(const lk::String<char, 88>& name);
// A shake effect from the group "Shakes" / name; missing keys read as zeros.
GUIEffectPtr CreateShakeEffectPreset(const lk::String<char, 88>& name);

// Registers the presets at the first "shown" widget event, when the property files have been read.
void RegisterEffectPresets();
// The registrations themselves: each child group of "Actions" (of "Shakes") in the application description; a
// group without a name is logged and skipped. The number registered.
int RegisterActionEffectPresets();
int RegisterShakeEffectPresets();
} // namespace game
