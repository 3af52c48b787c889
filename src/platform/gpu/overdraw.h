#pragma once
// Overdraw removal for a frame's held-back draws: what a later opaque draw covers is never seen, so it is not drawn.
// Works on the engine's vertices in window pixels; knows of textures only which of their texels are opaque.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"

namespace lk::plat::gpu
{
// Which texels of an image are fully opaque, in cells of 4 x 4 texels (a summed table of the cells that are not).
class COpacityMap
{
public:
    // From the pixels of a whole image; nothing counts as opaque for formats whose alpha is not read here
    // (the block-compressed ones).
    void Build(Format format, uint32_t width, uint32_t height, const uint8_t* pixels);
    // Every texel opaque (the white texture of untextured draws).
    void BuildOpaque(uint32_t width, uint32_t height);
    // True when every texel of [x0, x1) x [y0, y1), clipped to the image, is opaque; false for an empty map.
    bool IsOpaque(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

private:
    uint32_t At(uint32_t cx, uint32_t cy) const { return m_Table[static_cast<size_t>(cy) * (m_CellsX + 1) + cx]; }

    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_CellsX = 0;
    uint32_t m_CellsY = 0;
    std::vector<uint32_t> m_Table;
};

// One held-back command as the removal sees it.
struct OverdrawItem
{
    // A clear of the whole target.
    bool clear = false;
    // A triangle list (anything else is kept as it is and hides nothing).
    bool triangles = false;
    // The draw's result replaces what lies under it wherever its vertices' alpha and the texels it samples are
    // opaque (blending and programs that allow it).
    bool canCover = false;
    // The opacity of the texture of stage 0; null for none known (such a draw hides nothing).
    const COpacityMap* texture = nullptr;
    // Stage 0 repeats its texture (the sampled texels of a draw past an edge come from the other side).
    bool wrapU = false;
    bool wrapV = false;
    // The command's vertices; rewritten by RemoveOverdraw (a count of 0 drops the command).
    size_t first = 0;
    uint32_t count = 0;
};

// Drops the commands and the triangles that later opaque draws and clears hide on a target of the size, and cuts
// the hidden part out of rectangles that are hidden in part (their texture coordinates and colours follow, so that
// every pixel drawn gets what it got before). The items' vertices are rewritten into vertices.
void RemoveOverdraw(std::vector<OverdrawItem>& items, std::vector<Vertex>& vertices, int32_t width, int32_t height,
                    FrameStatistics& statistics);
} // namespace lk::plat::gpu
