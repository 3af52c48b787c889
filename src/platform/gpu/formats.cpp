/*
 * Works out how texture images are laid out in memory and supplies the default upload built on
 * that layout. Compressed formats are measured in 4 x 4 blocks and the others in pixels, so pitch
 * and row count belong together. The upload locks, copies row by row and unlocks, for devices that
 * do not override it.
 */
#include "platform/gpu/device.h"

#include <cstring>

namespace lk::plat::gpu
{
bool IsKnownFormat(uint32_t code)
{
    switch (static_cast<Format>(code))
    {
    case Format::BGRA8:
    case Format::BGRA4:
    case Format::RGB565:
    case Format::BGRA5551:
    case Format::DXT1:
    case Format::DXT3:
    case Format::DXT5:
    case Format::A8:
        return true;
    }
    return false;
}

bool IsBlockCompressed(Format format)
{
    return format == Format::DXT1 || format == Format::DXT3 || format == Format::DXT5;
}

uint32_t RowPitch(Format format, uint32_t width)
{
    switch (format)
    {
    case Format::BGRA8:
        return width * 4;
    case Format::BGRA4:
    case Format::RGB565:
    case Format::BGRA5551:
        return width * 2;
    case Format::A8:
        return width;
    case Format::DXT1:
        // Partial blocks count whole and width 0 counts as one block: width 5 gives 2 blocks, 16
        // bytes.
        return ((width + 3) / 4 > 0 ? (width + 3) / 4 : 1) * 8;
    case Format::DXT3:
    case Format::DXT5:
        return ((width + 3) / 4 > 0 ? (width + 3) / 4 : 1) * 16;
    }
    return width * 4;
}

uint32_t RowCount(Format format, uint32_t height)
{
    if (!IsBlockCompressed(format))
        return height;
    // Rounded up like the width: height 5 takes 2 block rows.
    return height == 0 ? 1 : (height + 3) / 4;
}

uint32_t ImageSize(Format format, uint32_t width, uint32_t height)
{
    return RowPitch(format, width) * RowCount(format, height);
}

HResult IDevice::WriteTexture(ITexture& texture, const uint8_t* pixels)
{
    LockedRect locked;
    if (HResult r = LockRect(texture, locked, kLockDiscard | kLockNoSysLock); Failed(r))
        return r;
    const uint32_t rowBytes = RowPitch(texture.GetFormat(), texture.GetWidth());
    const uint32_t rows = RowCount(texture.GetFormat(), texture.GetHeight());
    // A pitch shorter than a row would make the rows overlap: nothing is written then.
    const bool fits = locked.pitch >= rowBytes;
    if (fits)
    {
        uint8_t* dst = locked.bits;
        // Source rows are tightly packed while locked rows may have padding, so each side advances
        // by its own step.
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * locked.pitch, pixels + static_cast<size_t>(y) * rowBytes,
                        rowBytes);
    }
    // Unlocked even when nothing was copied, or the texture would stay locked.
    const HResult unlocked = UnlockRect(texture);
    return fits ? unlocked : kInvalidCall;
}
} // namespace lk::plat::gpu
