#pragma once
// The effect presets of the property files: every child group of "Actions" (and of "Shakes", once the shake effect
// is there) becomes a named GUI effect of its name. The groups are read when an effect is made, not when it is
// registered, so a property reload changes the next effect.
#include "core/misc/fixed_string.h"
#include "game/widgets/gui_effects.h"

namespace game
{
// An action effect from the group "Actions" / name, linear: a missing key reads as zeros, a missing group as an
// effect of zeros (not persistent).
GUIEffectPtr CreateActionEffectPreset(const lk::String<char, 88>& name);

// Registers the presets at the first "shown" widget event, when the property files have been read.
void RegisterEffectPresets();
// The registration itself: each child group of "Actions" in the application description; a group
// without a name is logged and skipped. The number registered.
int RegisterActionEffectPresets();
// Each child group of "Shakes" is logged as skipped until the game has its shake effect.
void ReportShakePresets();
} // namespace game
