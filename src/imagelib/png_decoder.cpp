// PNG through libpng: every colour type becomes 8-bit blue, green, red, alpha.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "core/diag/log.h"
#include "imagelib/decoders.h"

namespace lk::misc::imagelib
{
namespace
{
// The largest ancillary chunk read into memory (text, profiles, palettes are far smaller).
constexpr png_alloc_size_t kMaxPngChunkBytes = 8u << 20;

// Shared by the callbacks and the decoder; nothing here has a destructor, because libpng leaves by longjmp.
struct PngContext
{
    CImageDecoder* decoder;
    std::jmp_buf jump;
    char message[256];
};

void OnPngError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::strncpy(context->message, message ? message : "", sizeof(context->message) - 1);
    context->message[sizeof(context->message) - 1] = 0;
    std::longjmp(context->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, size_t count)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    const uint32_t want = count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count);
    if (context->decoder->ReadData(out, want) != count)
        png_error(png, "Read Error");
}

// Reads the header and, with image, the pixels. Kept apart from the decoder so that the only objects alive
// across setjmp are plain ones.
bool RunPng(CImageDecoder& decoder, uint32_t& width, uint32_t& height, CImageData* image)
{
    PngContext context{&decoder, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(context.jump) != 0)
    {
        LK_LOG("imagelib", 3, "PNG: %s", context.message);
        png_destroy_read_struct(&png, &info, nullptr);
        if (image)
            image->Release();
        return false;
    }
    png_set_read_fn(png, &context, OnPngRead);
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    // A chunk's length comes from the file: without a cap, a damaged length makes libpng allocate gigabytes. The
    // chunks a picture does not need are skipped unread, since libpng reads some of them whole before any cap.
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    static const png_byte kSkipped[] = "sPLT\0iCCP\0tEXt\0zTXt\0iTXt\0eXIf\0pCAL\0sCAL\0hIST\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 9);
    png_read_info(png, info);

    png_uint_32 w = 0;
    png_uint_32 h = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    width = w;
    height = h;
    if (image == nullptr)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }

    const int bitsPerPixel = bitDepth * png_get_channels(png, info);
    if (bitDepth >= 16 || bitsPerPixel > 32 || !IsImageSizeAllowed(w, h))
    {
        LK_LOG("imagelib", 3, "PNG: unsupported picture: %ux%u, %d bits per channel, %d bits per pixel", w, h, bitDepth,
               bitsPerPixel);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_expand(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "unexpected row size");

    image->m_Pixels.resize(static_cast<size_t>(w) * h);
    image->m_Width = w;
    image->m_Height = h;
    image->m_FrameCount = 1;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(image->m_Pixels.data() + static_cast<size_t>(y) * w),
                         nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
} // namespace

bool CPngDecoder::GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height)
{
    SetData(data);
    return RunPng(*this, width, height, nullptr);
}

bool CPngDecoder::Decode(const lk::fs::FileData& data, CImageData& image)
{
    image.Release();
    SetData(data);
    uint32_t width = 0;
    uint32_t height = 0;
    return RunPng(*this, width, height, &image);
}
} // namespace lk::misc::imagelib
