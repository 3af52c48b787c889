#pragma once
// Geometry XML of a bitmap font ("<font id>_geometry.xml"): Font metrics, one Char element per glyph and Pair
// elements for kerning, turned into the font's geometry block.
#include <cstddef>

namespace lk::fonts
{
class CFont;

// The font must have its name, colour and texture. On success the font owns a new block and has its metrics and
// padding; on failure (malformed XML, no texture, a texture of no size) it is unchanged.
[[nodiscard]] bool ParseFontGeometry(CFont& font, const char* xml, size_t size);
} // namespace lk::fonts
