#pragma once
// Pictures decoded at run time made drawable: a still picture becomes one surface, an animated one (a GIF of
// several frames) one atlas surface with an animated description that loops over the frames. The same
// routines refill a surface whose device texture is rebuilt from its file.
#include <cstdint>
#include <memory>

#include "graphics/graphics_factory.h"
#include "imagelib/image_data.h"

namespace lk::misc::imagelib
{
using Picture = lk::res::CGraphicsFactory::Picture;

// A picture of a decoded image (one frame: still; more: animated atlas); empty on failure.
std::shared_ptr<Picture> CreateTexture(const CImageData& image, bool keepPixels);
std::shared_ptr<Picture> LoadTexture(const lk::fs::CPath& path);
std::shared_ptr<Picture> LoadTextureFromMemory(const lk::fs::CPath& name, const lk::fs::FileData& data,
                                               bool keepPixels);
// Decodes the surface's source file again into the same surface (keeping the pixel copy when asked); false when
// its picture no longer fits it.
[[nodiscard]] bool ReloadSurface(lk::graphics::CSurface* surface, bool keepPixels);

// Columns and rows of the smallest atlas the device can hold for the image's frames (one pixel between
// frames; a single row of all frames is never tried).
[[nodiscard]] bool ChooseAtlasGrid(const CImageData& image, uint32_t& rows, uint32_t& columns);
// Copies width x height pixels row by row into the destination (rows of destinationRow pixels) at (x, y).
void BlitPixels(void* destination, uint32_t destinationRow, uint32_t x, uint32_t y, const uint32_t* source,
                uint32_t width, uint32_t height);
} // namespace lk::misc::imagelib
