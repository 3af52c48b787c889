#pragma once
// The sounds widgets play by asset name, with the asset's own pan, volume, priority and repeat count.
#include <initializer_list>
#include <vector>

#include "core/misc/fixed_string.h"

namespace lk::gui
{
// An empty name plays nothing.
void PlayWidgetSound(const lk::String<char, 88>& name);
// Stops every playing instance of the asset at once.
void StopWidgetSound(const lk::String<char, 88>& name);
// The names that are not empty, in order, for a widget's dependencies.
void AppendSoundNames(std::vector<lk::String<char, 88>>& outIds,
                      std::initializer_list<const lk::String<char, 88>*> names);
} // namespace lk::gui
