#pragma once
// The named GUI effects that windows start when they are shown and hidden; the game registers them by name.
#include <functional>
#include <map>
#include <string>

#include "gui/effect.h"

namespace lk::gui
{
using EffectCreator = std::function<EffectPtr()>;
using EffectCreators = std::map<std::string, EffectCreator>;

EffectCreators& GetEffectCreators();
// A new effect of the name, or null when no effect is registered under it (logged once per name).
EffectPtr CreateEffect(const std::string& name);
} // namespace lk::gui
