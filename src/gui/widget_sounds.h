#pragma once
// The sounds widgets play by asset name, with the asset's own pan, volume, priority and repeat count.
#include "core/misc/fixed_string.h"

namespace lk::gui
{
// An empty name plays nothing.
void PlayWidgetSound(const lk::String<char, 88>& name);
// Stops every playing instance of the asset at once.
void StopWidgetSound(const lk::String<char, 88>& name);
} // namespace lk::gui
