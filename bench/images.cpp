// Decoding a 2048 x 2048 JPEG and PNG through the image library against each library's own simplest decode loop,
// in the same run. The library's loops produce their natural layout (RGB rows, RGBA pixels); the engine's path
// produces the device's 32-bit blue-green-red-alpha pixels, so the ratio shows what the conversion costs.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "imagelib/encoders.h"
#include "imagelib/image_decoder.h"

namespace
{
using lk::test::Bytes;
constexpr uint32_t kSize = 2048;
constexpr int kRuns = 7;

// A picture with smooth areas, edges and some noise, so that both encoders meet ordinary content.
Bytes MakeRgba()
{
    Bytes rgba(size_t{kSize} * kSize * 4);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < kSize; ++y)
    {
        for (uint32_t x = 0; x < kSize; ++x)
        {
            seed = seed * 1103515245u + 12345u;
            const uint8_t noise = static_cast<uint8_t>((seed >> 16) & 15);
            uint8_t* p = rgba.data() + (size_t{y} * kSize + x) * 4;
            p[0] = static_cast<uint8_t>(x / 8 + noise);
            p[1] = static_cast<uint8_t>(y / 8 + ((x / 64 + y / 64) % 2 ? 60 : 0));
            p[2] = static_cast<uint8_t>((x ^ y) / 16);
            p[3] = static_cast<uint8_t>(x < kSize / 2 ? 255 : y / 8);
        }
    }
    return rgba;
}

// libpng's simplified reader into RGBA pixels.
bool LibraryPng(const Bytes& file, Bytes& out)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) != 0;
}

// libjpeg's textbook loop: memory source, default output (RGB), one scanline at a time.
bool LibraryJpeg(const Bytes& file, Bytes& out)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    const size_t stride = size_t{info.output_width} * static_cast<size_t>(info.output_components);
    out.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW rows[] = {out.data() + info.output_scanline * stride};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

double MedianMs(const std::function<bool()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        if (!run())
        {
            std::printf("decode failed\n");
            return -1.0;
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Compare(const char* format, const char16_t* name, const Bytes& file, bool (*library)(const Bytes&, Bytes&))
{
    lk::misc::imagelib::CImageData image;
    const lk::fs::FileData data{file.data(), static_cast<uint32_t>(file.size()), lk::fs::kFileDataHeap};
    const double engine = MedianMs([&] { return lk::misc::imagelib::DecodeMemory(lk::fs::CPath(name), image, data); });
    // Each decode delivers a new picture, as the engine's does.
    const double alone = MedianMs([&] {
        Bytes out;
        return library(file, out);
    });
    std::printf("%-4s %ux%u (%zu KiB): engine %.1f ms, library alone %.1f ms, ratio %.2f (goal <= 1.20)\n", format,
                kSize, kSize, file.size() / 1024, engine, alone, engine / alone);
}
} // namespace

int main()
{
    const Bytes rgba = MakeRgba();
    Bytes rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                   rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    Compare("JPEG", u"bench.jpg", lk::test::EncodeJpeg(kSize, kSize, 3, rgb, 90), LibraryJpeg);
    Compare("PNG", u"bench.png", lk::test::EncodePng(kSize, kSize, PNG_COLOR_TYPE_RGBA, 8, rgba), LibraryPng);
    return 0;
}
