#include "platform/gpu/device.h"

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
    return height == 0 ? 1 : (height + 3) / 4;
}

uint32_t ImageSize(Format format, uint32_t width, uint32_t height)
{
    return RowPitch(format, width) * RowCount(format, height);
}
} // namespace lk::plat::gpu
