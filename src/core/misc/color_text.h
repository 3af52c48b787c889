#pragma once
// The colour text of templates and effect descriptions: empty is (0, 0, 0, 0); "#" followed by up to four
// numbers alpha, red, green, blue separated by white space (missing ones 255), each decimal, "0x" hexadecimal or
// "0" octal; any other text one decimal number read as 0xAARRGGBB.
#include <string>

#include "core/misc/color.h"

namespace lk::misc
{
// False (color untouched) when the text is neither form.
[[nodiscard]] bool ParseColor(const std::string& text, Color& color);
} // namespace lk::misc
