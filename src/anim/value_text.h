#pragma once
// The clip and particle XML read their values with the engine's lenient conversions.
#include "core/misc/value_text.h"

namespace lk::misc::anim
{
using lk::misc::ColorFromArgb;
using lk::misc::IsTrueText;
using lk::misc::ParseArgbColor;
using lk::misc::ParseFloatList;
using lk::misc::ParseLeadingFloat;
using lk::misc::ParseLeadingInt;
} // namespace lk::misc::anim
