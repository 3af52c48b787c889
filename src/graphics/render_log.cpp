/*
 * Records what the renderer does and writes it out as a text report. The change and draw calls add
 * readable lines to m_Lines and sum up counts per texture and in total. Draws are charged to the
 * texture of the latest OnTextureChange, so calls must arrive in drawing order. WriteSnapshot
 * formats the totals, a table of the textures and the recorded lines, and saves them as one file.
 */
#include "graphics/render_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/diag/log.h"
#include "core/io/safe_file.h"
#include "core/misc/text.h"
#include "graphics/surface.h"

namespace lk::graphics
{
namespace
{
// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer text is cut to 511 characters plus the terminator.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

std::string NameOf(const CSurface* surface)
{
    return surface ? lk::WideToUtf8(surface->GetSourcePath()) : std::string("zero texture");
}

// Triangle area from the three side lengths. Sides 3, 4 and 5 give s = 6 and 6 * 3 * 2 * 1 = 36,
// so the area is 6. For a flat triangle rounding can push the product below zero, and 0 is
// returned instead of a NaN.
float Heron(float x0, float y0, float x1, float y1, float x2, float y2)
{
    const float a = std::hypot(x1 - x0, y1 - y0);
    const float b = std::hypot(x2 - x1, y2 - y1);
    const float c = std::hypot(x0 - x2, y0 - y2);
    const float s = (a + b + c) / 2.0f;
    const float square = s * (s - a) * (s - b) * (s - c);
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}
} // namespace

// Each distinct surface gets one index, in order of first use, and the null surface gets one too.
// The vectors filled here run in parallel, so an entry must be added to all of them together.
// Video memory is counted only at the first use.
void CRenderLog::OnTextureChange(const CSurface* surface)
{
    auto it = std::find(m_Textures.begin(), m_Textures.end(), surface);
    if (it == m_Textures.end())
    {
        const uint32_t size = surface ? surface->GetVideoMemorySize() : 0;
        m_Textures.push_back(surface);
        m_TextureSizes.push_back(size);
        m_TextureChanges.push_back(0);
        m_TexturePixels.push_back(0.0f);
        m_TextureTexels.push_back(0.0f);
        m_TextureVertices.push_back(0);
        m_VideoMemory += size;
        it = m_Textures.end() - 1;
    }
    m_CurrentIndex = static_cast<int32_t>(it - m_Textures.begin());
    const auto index = static_cast<size_t>(m_CurrentIndex);
    // The first switch to a texture is unavoidable, but a later one could be saved by batching:
    // the order A, B, A counts one sub-optimal change.
    if (++m_TextureChanges[index] >= 2)
        ++m_SubOptimalChanges;
    // Numbered from 1, to match the # column of the snapshot's table.
    m_Lines.push_back(Format("texture change: #%d(%dx%d): %s", m_CurrentIndex + 1, surface ? surface->GetWidth() : 0,
                             surface ? surface->GetHeight() : 0, NameOf(surface).c_str()));
    ++m_TextureChangeCount;
    m_CurrentTexture = surface;
}

void CRenderLog::OnBlendModeChange(int32_t mode)
{
    static const char* const names[] = {"BlendNone", "BlendNormal", "BlendAdditive"};
    // Mode 1 is the first name. A mode outside the table writes no line but still counts as a
    // change.
    if (mode >= 1 && mode <= 3)
        m_Lines.push_back(std::string("blend mode change: ") + names[mode - 1]);
    ++m_BlendChangeCount;
}

void CRenderLog::OnAlphaBlendModeChange(int32_t mode)
{
    static const char* const names[] = {"AlphaBlendFollowRGB", "AlphaBlendNone", "AlphaBlendNormal",
                                        "AlphaBlendAdditive"};
    if (mode >= 1 && mode <= 4)
        m_Lines.push_back(std::string("alpha-blend mode change: ") + names[mode - 1]);
    // Shares its counter with the colour blend changes, so the report gives their sum.
    ++m_BlendChangeCount;
}

// Counts vertices for every primitive type, but measures areas only for triangle lists; strips and
// fans add nothing to the triangle, pixel and texel totals.
void CRenderLog::OnDraw(uint32_t primitiveType, const lk::plat::gpu::Vertex* vertices, uint32_t count)
{
    static const char* const names[] = {"PointList",    "LineList",      "LineStrip",
                                        "TriangleList", "TriangleStrip", "RenderTriangleFan"};
    if (primitiveType >= 1 && primitiveType <= 6)
        m_Lines.push_back(Format("push a %s with %u vertices:", names[primitiveType - 1], count));
    // A negative index means no texture has been set yet, and the draw is then charged to none.
    if (m_CurrentIndex >= 0)
        m_TextureVertices[static_cast<size_t>(m_CurrentIndex)] += count;
    const bool triangles = primitiveType == static_cast<uint32_t>(lk::plat::gpu::PrimitiveType::TriangleList);
    if (triangles)
    {
        m_Triangles += count / 3;
        for (uint32_t i = 0; i + 2 < count; i += 3)
        {
            const auto& a = vertices[i];
            const auto& b = vertices[i + 1];
            const auto& c = vertices[i + 2];
            // The area on screen stands for the pixels drawn, so parts hidden or drawn over count
            // in full.
            const float pixels = Heron(a.x, a.y, b.x, b.y, c.x, c.y);
            m_Pixels += pixels;
            if (m_CurrentIndex >= 0)
                m_TexturePixels[static_cast<size_t>(m_CurrentIndex)] += pixels;
            // With the null texture pixels are counted but no texels. A texture that is set always
            // has a valid index, as OnTextureChange assigns both.
            if (m_CurrentTexture)
            {
                const float w = m_CurrentTexture->GetWidth();
                const float h = m_CurrentTexture->GetHeight();
                // Texture coordinates times the size give texel positions: half of a 64 by 32
                // texture comes to 1024 texels.
                const float texels = Heron(a.u * w, a.v * h, b.u * w, b.v * h, c.u * w, c.v * h);
                m_Texels += texels;
                m_TextureTexels[static_cast<size_t>(m_CurrentIndex)] += texels;
            }
        }
    }
    // The > mark starts each group of three vertices in a triangle list and of two in any other
    // type.
    const uint32_t per = triangles ? 3 : 2;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto& v = vertices[i];
        // The colour is unpacked with alpha in the top byte: 0x80FF4000 prints as a=128 r=255 g=64
        // b=0.
        m_Lines.push_back(Format("%sx=%6.1f y=%6.1f u=%2.2f v=%2.2f a=%3d r=%3d g=%3d b=%3d",
                                 i % per == 0 ? "    >" : "     ", static_cast<double>(v.x), static_cast<double>(v.y),
                                 static_cast<double>(v.u), static_cast<double>(v.v), static_cast<int>(v.diffuse >> 24),
                                 static_cast<int>((v.diffuse >> 16) & 0xFF), static_cast<int>((v.diffuse >> 8) & 0xFF),
                                 static_cast<int>(v.diffuse & 0xFF)));
    }
}

// An empty folder means the folder of the log file. The path is handed back before anything is
// written, so the caller has it even when the result is false.
bool CRenderLog::WriteSnapshot(const std::string& folder, std::string* path)
{
    std::string base = folder;
    if (base.empty())
    {
        base = lk::diag::GetLog()->GetPath();
        // A log at logs/game.log gives logs; a path without a separator gives an empty base and so
        // a relative file name.
        const size_t slash = base.find_last_of("/\\");
        base = slash == std::string::npos ? std::string() : base.substr(0, slash);
    }
    // Strips trailing separators so that exactly one is added below.
    while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    if (!base.empty())
        base += '/';
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%a %b %e %H:%M:%S %Y", &local);
    std::string name = std::string("render_snapshot_at_") + stamp;
    // Colons are not allowed in Windows file names, so 09:05:07 becomes 09_05_07. The stamp is
    // exact to the second, and snapshots within one second share a name.
    std::replace(name.begin(), name.end(), ':', '_');
    std::replace(name.begin(), name.end(), ' ', '_');
    std::string full = base + name;
    std::replace(full.begin(), full.end(), '\\', '/');
    if (path)
        *path = full;
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += '\n';
    };
    line("General statistics:");
    line(Format("Total video memory used to draw this frame: %d bytes", static_cast<int>(m_VideoMemory)));
    line(Format("Total texture state changes occurs: %d", m_TextureChangeCount));
    line(Format("Total texture blend state changes occurs: %d", m_BlendChangeCount));
    line(Format("Total triangles drawn: %d", static_cast<int>(m_Triangles)));
    line(Format("Total sub-optimal texture changes (non-batching): %d", static_cast<int>(m_SubOptimalChanges)));
    line(Format("Total pixels rasterized: %d", static_cast<int>(static_cast<uint32_t>(m_Pixels))));
    line(Format("Total texels fetched: %d", static_cast<int>(static_cast<uint32_t>(m_Texels))));
    line("");
    for (const char* text :
         {"Used surfaces list:", "# - order of appearance", "sx - texture dimension, width",
          "sy - texture dimension, height", "vmem - texture size in video memory",
          "tc - amount of texture state changes to this texture", "vp - amount of vertices pushed with this texture",
          "pr - total pixels rendered with this texture", "tf - total texels fetched from this texture",
          "bf - total bytes fetched from this texture",
          "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename"})
        line(text);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        // The surfaces are read again here for their dimensions and names, so they must still
        // exist when the snapshot is written. The memory size is the one noted at first use.
        const CSurface* s = m_Textures[i];
        const uint32_t w = s ? s->GetWidth() : 0;
        const uint32_t h = s ? s->GetHeight() : 0;
        const uint32_t size = m_TextureSizes[i];
        const auto texels = static_cast<uint32_t>(m_TextureTexels[i]);
        // Texels times the average bytes per texel: 1024 texels from a 64 by 64 texture of 16384
        // bytes make 4096 bytes and a ratio of 0.25. The product is taken in double, as it can
        // exceed 32 bits.
        const uint32_t bytes =
            s && w != 0 && h != 0
                ? static_cast<uint32_t>(static_cast<double>(size) * texels / (static_cast<double>(w) * h))
                : 0;
        const double ratio = s && size ? static_cast<double>(bytes) / size : 0.0;
        line(Format("%3d, %4d, %4d, %7d, %2d, %6u, %6u, %6u, %7u, %7.2f, %s", static_cast<int>(i + 1),
                    static_cast<int>(w), static_cast<int>(h), static_cast<int>(size),
                    static_cast<int>(m_TextureChanges[i]), m_TextureVertices[i],
                    static_cast<uint32_t>(m_TexturePixels[i]), texels, bytes, ratio, NameOf(s).c_str()));
    }
    line("");
    line("Render log:");
    for (const std::string& text : m_Lines)
        line(text);
    line("End of render log.");
    // The name is predictable: the safe writer never writes through a link or file planted there.
    lk::misc::CSafeFileWriter file;
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    return file.Open(full) && file.Write(out.data(), out.size()) && file.Commit();
}

} // namespace lk::graphics
