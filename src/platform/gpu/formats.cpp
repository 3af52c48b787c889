#include "platform/gpu/device.h"

namespace lk::plat::gpu
{
bool IsKnownFormat(uint16_t code)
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

uint32_t BitsPerPixel(Format format)
{
    switch (format)
    {
    case Format::BGRA8:
        return 32;
    case Format::BGRA4:
    case Format::RGB565:
    case Format::BGRA5551:
        return 16;
    case Format::DXT1:
        return 4;
    case Format::DXT3:
    case Format::DXT5:
    case Format::A8:
        return 8;
    }
    return 32;
}

uint32_t RowPitch(Format format, uint32_t width)
{
    if (IsBlockCompressed(format))
        return ((width + 3) / 4) * (format == Format::DXT1 ? 8u : 16u);
    return width * (BitsPerPixel(format) / 8);
}

uint32_t RowCount(Format format, uint32_t height)
{
    return IsBlockCompressed(format) ? (height + 3) / 4 : height;
}

uint32_t ImageSize(Format format, uint32_t width, uint32_t height)
{
    return RowPitch(format, width) * RowCount(format, height);
}

const char* ResultName(Result result)
{
    switch (result)
    {
    case Result::Ok:
        return "ok";
    case Result::Unsupported:
        return "unsupported";
    case Result::InvalidArgument:
        return "invalid argument";
    case Result::Failed:
        return "failed";
    }
    return "?";
}
} // namespace lk::plat::gpu
