#pragma once
// Factory of bitmap, vector and reference fonts.
#include "res/resource_factory.h"

namespace lk::res
{
class CFontsFactory : public CEmptyResourceFactory, public CFactorySingleton<CFontsFactory>
{
public:
    CFontsFactory() : CEmptyResourceFactory(std::vector<lk::String<char, 88>>{"Font", "Font.2", "Font.3"}) {}
    // Empties the glyph caches of every vector font; no vector font is loaded yet.
    void FlushVectorFontCaches() {}
};
} // namespace lk::res
