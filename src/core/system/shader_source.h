#pragma once
// The six texts of a shader, as the graphics layer compiles them. The start-up constants hold the built-in
// effect shaders as records of this type, so it is declared down here where every layer can read it.
#include <string_view>

namespace lk::graphics
{
// Vertex source, fragment source, vertex entry, vertex version, fragment entry, fragment version; an empty text
// is a part not given.
struct ShaderSource
{
    std::string_view vertexSource;
    std::string_view fragmentSource;
    std::string_view vertexEntry;
    std::string_view vertexVersion;
    std::string_view fragmentEntry;
    std::string_view fragmentVersion;
};
} // namespace lk::graphics
