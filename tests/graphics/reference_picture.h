#pragma once
// Reference pictures of rendering tests: kept as 24-bit BMP files (lossless, read back by the engine's own BMP
// reader) and written anew with LK_WRITE_REFERENCE=1 after an intended change of the picture.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/misc/int_vector.h"
#include "core/misc/text.h"
#include "graphics/renderer.h"
#include "imagelib/image_data.h"
#include "imagelib/image_decoder.h"

namespace lk::test
{
// A 24-bit bottom-up BMP of 0xAARRGGBB pixels.
inline void WriteBmp(const std::string& path, const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    const auto rowBytes = static_cast<uint32_t>((width * 3 + 3) & ~3);
    const uint32_t dataSize = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> file(54 + dataSize, 0);
    auto put = [&file](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, 54 + dataSize, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, dataSize, 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            put(54 + static_cast<size_t>(height - 1 - y) * rowBytes + static_cast<size_t>(x) * 3,
                pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF, 3);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// A frame read back through the renderer's screenshot, with what places it on the design: the drawing area's
// viewport and the design size.
struct CFrameShot
{
    bool Take(lk::graphics::CRenderer& renderer)
    {
        m_Taken = renderer.TakeScreenshot(m_Pixels, m_Width, m_Height);
        m_View = renderer.GetAspectViewport();
        m_Design = renderer.GetSourceSize();
        return m_Taken;
    }
    // The pixel (0xRRGGBB) at the design point.
    uint32_t At(float x, float y) const
    {
        const auto px = static_cast<int32_t>(m_View.x + x * m_View.width / static_cast<float>(m_Design.x));
        const auto py = static_cast<int32_t>(m_View.y + y * m_View.height / static_cast<float>(m_Design.y));
        return m_Pixels[static_cast<size_t>(py * m_Width + px)] & 0xFFFFFFu;
    }

    std::vector<uint32_t> m_Pixels;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    lk::graphics::ViewportRect m_View;
    lk::misc::IntVector m_Design;
    bool m_Taken = false;
};

struct PictureDifference
{
    bool loaded = false;    // the reference exists and has the picture's size
    size_t offChannels = 0; // colour channels that differ by more than the tolerance
    int worst = 0;          // the largest difference of one channel
};

// Compares the picture with the reference file, first writing the file when LK_WRITE_REFERENCE is set.
inline PictureDifference CompareWithReference(const std::string& reference, const std::vector<uint32_t>& pixels,
                                              int32_t width, int32_t height, int tolerance)
{
    if (std::getenv("LK_WRITE_REFERENCE"))
        WriteBmp(reference, pixels, width, height);
    PictureDifference result;
    lk::misc::imagelib::CImageData picture;
    if (!lk::misc::imagelib::DecodeFile(lk::fs::CPath(lk::Utf8ToWide(reference)), picture) ||
        picture.m_Width != static_cast<uint32_t>(width) || picture.m_Height != static_cast<uint32_t>(height) ||
        picture.m_Pixels.size() != pixels.size())
        return result;
    result.loaded = true;
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 24; c += 8)
        {
            const int d = std::abs(static_cast<int>((pixels[i] >> c) & 0xFF) -
                                   static_cast<int>((picture.m_Pixels[i] >> c) & 0xFF));
            result.worst = std::max(result.worst, d);
            result.offChannels += d > tolerance ? 1 : 0;
        }
    return result;
}

// A part of the picture on a grid of cells of design units, each cell the average of the window pixels it
// covers: small enough to keep, the same whatever the window's size, and blind to a pixel's rounding. The part
// is the design rectangle `part` (left, top, width, height), cut into columns x rows cells.
inline std::vector<uint32_t> DesignCells(const std::vector<uint32_t>& pixels, int32_t width, int32_t height,
                                         const lk::graphics::ViewportRect& view, lk::misc::IntVector design,
                                         const float part[4], int32_t columns, int32_t rows)
{
    std::vector<uint32_t> out(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    const float left = part[0];
    const float top = part[1];
    const float sx = view.width / static_cast<float>(design.x) * part[2] / static_cast<float>(columns);
    const float sy = view.height / static_cast<float>(design.y) * part[3] / static_cast<float>(rows);
    const float ox = view.x + left * view.width / static_cast<float>(design.x);
    const float oy = view.y + top * view.height / static_cast<float>(design.y);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            const int32_t x0 = std::clamp(static_cast<int32_t>(ox + sx * static_cast<float>(column)), 0, width - 1);
            const int32_t y0 = std::clamp(static_cast<int32_t>(oy + sy * static_cast<float>(row)), 0, height - 1);
            const int32_t x1 =
                std::min(width, std::max(x0 + 1, static_cast<int32_t>(ox + sx * static_cast<float>(column + 1))));
            const int32_t y1 =
                std::min(height, std::max(y0 + 1, static_cast<int32_t>(oy + sy * static_cast<float>(row + 1))));
            uint32_t sums[3] = {};
            uint32_t n = 0;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x, ++n)
                    for (int c = 0; c < 3; ++c)
                        sums[c] += (pixels[static_cast<size_t>(y * width + x)] >> (8 * c)) & 0xFF;
            n = std::max(n, 1u);
            out[static_cast<size_t>(row * columns + column)] =
                0xFF000000u | ((sums[2] / n) << 16) | ((sums[1] / n) << 8) | (sums[0] / n);
        }
    return out;
}

// The whole frame on a grid of square cells of `cell` design units (blind to a pixel's rounding, not to a window or a
// scene out of place), compared with the reference file as CompareWithReference does; `cells` gets the count.
inline PictureDifference CompareCellsWithReference(const CFrameShot& shot, int32_t cell, const std::string& reference,
                                                   int tolerance, size_t& cells)
{
    const int32_t columns = shot.m_Design.x / cell;
    const int32_t rows = shot.m_Design.y / cell;
    const float whole[4] = {0, 0, static_cast<float>(shot.m_Design.x), static_cast<float>(shot.m_Design.y)};
    const std::vector<uint32_t> grid =
        DesignCells(shot.m_Pixels, shot.m_Width, shot.m_Height, shot.m_View, shot.m_Design, whole, columns, rows);
    cells = grid.size();
    return CompareWithReference(reference, grid, columns, rows, tolerance);
}
} // namespace lk::test
