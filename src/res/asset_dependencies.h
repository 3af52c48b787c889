#pragma once
// Everything that names the assets it needs (widgets, images, clips, scenes, factories), so that they can be
// loaded before use.
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/result_codes.h"

namespace lk::res
{
class IAssetDependencies
{
public:
    virtual ~IAssetDependencies() = default;
    // Appends the ids of the assets the named asset (or the object itself, for an empty name) needs.
    [[nodiscard]] virtual Result CollectDependencies(std::vector<lk::String<char, 88>>& outIds,
                                                     const lk::String<char, 88>& name) = 0;
};
} // namespace lk::res
