#pragma once
// The text form of compiled script data that lkqedump prints: levels, scene records with their sections, every
// block with its fields and parts, and command trees indented by their depth, each record with its offset. The
// tests compare it with the reviewed dump of the sample's scripts.
#include <string>

#include "qe/script_reader.h"

namespace qe::tools
{
// script must have passed ValidateScriptData.
std::string PrintScriptData(const CScriptDataView& script, size_t size);
} // namespace qe::tools
