#pragma once
// The text form of compiled level data that lkqedump prints: one line per record with its offset and every field,
// objects indented by their depth. The tests compare it with the reviewed dump of the sample's level.
#include <string>

#include "qe/level_reader.h"

namespace qe::tools
{
// level must have passed ValidateLevelData.
std::string PrintLevelData(const CLevelView& level);
} // namespace qe::tools
