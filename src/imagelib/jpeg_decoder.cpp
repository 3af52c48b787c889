// JPEG through libjpeg: RGB, grey, CMYK and YCCK pictures become 32-bit pixels; the library's messages go to the
// engine's log.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
// jerror.h after jpeglib.h: the message codes.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "core/diag/log.h"
#include "imagelib/decoders.h"
#include "imagelib/jpeg_messages.h"

namespace lk::misc::imagelib
{
namespace
{
constexpr uint32_t kSourceBufferSize = 4096;

// Error manager, source manager and buffer in one plain record: libjpeg leaves by longjmp.
struct JpegContext
{
    jpeg_error_mgr error;
    std::jmp_buf jump;
    jpeg_source_mgr source;
    CImageDecoder* decoder;
    bool started;
    JOCTET buffer[kSourceBufferSize];
};

JpegContext* ContextOf(j_common_ptr info)
{
    return reinterpret_cast<JpegContext*>(reinterpret_cast<char*>(info->err) - offsetof(JpegContext, error));
}

void OnJpegError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(ContextOf(info)->jump, 1);
}

void OnInitSource(j_decompress_ptr) {}

boolean OnFillInput(j_decompress_ptr info)
{
    JpegContext* context = ContextOf(reinterpret_cast<j_common_ptr>(info));
    uint32_t n = context->decoder->ReadData(context->buffer, kSourceBufferSize);
    if (n == 0)
    {
        auto* common = reinterpret_cast<j_common_ptr>(info);
        if (!context->started)
        {
            info->err->msg_code = JERR_INPUT_EMPTY;
            (*info->err->error_exit)(common);
        }
        info->err->msg_code = JWRN_JPEG_EOF;
        (*info->err->emit_message)(common, -1);
        context->buffer[0] = 0xFF;
        context->buffer[1] = JPEG_EOI;
        n = 2;
    }
    context->started = true;
    context->source.next_input_byte = context->buffer;
    context->source.bytes_in_buffer = n;
    return TRUE;
}

void OnSkipInput(j_decompress_ptr info, long count)
{
    JpegContext* context = ContextOf(reinterpret_cast<j_common_ptr>(info));
    if (count <= 0)
        return;
    auto left = static_cast<size_t>(count);
    while (left > context->source.bytes_in_buffer)
    {
        left -= context->source.bytes_in_buffer;
        OnFillInput(info);
    }
    context->source.next_input_byte += left;
    context->source.bytes_in_buffer -= left;
}

void OnTermSource(j_decompress_ptr) {}

void SetUpSource(jpeg_decompress_struct& info, JpegContext& context)
{
    context.started = false;
    context.source.init_source = OnInitSource;
    context.source.fill_input_buffer = OnFillInput;
    context.source.skip_input_data = OnSkipInput;
    context.source.resync_to_restart = jpeg_resync_to_restart;
    context.source.term_source = OnTermSource;
    context.source.next_input_byte = nullptr;
    context.source.bytes_in_buffer = 0;
    info.src = &context.source;
}

// One row of CMYK samples as 0xAARRGGBB. Adobe's writers (the ones that add their marker, and every YCCK
// picture) store the inks inverted, 255 meaning none; others store the inks themselves.
void CmykRowToPixels(const JSAMPLE* row, uint32_t width, bool inverted, uint32_t* out)
{
    for (uint32_t x = 0; x < width; ++x, row += 4)
    {
        uint32_t c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted)
        {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // What is left of each light after its ink and the black ink, rounded.
        const uint32_t r = (c * k + 127) / 255;
        const uint32_t g = (m * k + 127) / 255;
        const uint32_t b = (y * k + 127) / 255;
        out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

// Reads the header and, with image, the pixels.
bool RunJpeg(CImageDecoder& decoder, uint32_t& width, uint32_t& height, CImageData* image)
{
    JpegContext context;
    context.decoder = &decoder;
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&context.error);
    context.error.error_exit = OnJpegError;
    // A refusal is logged like every other, not left on the standard error stream.
    RouteJpegMessagesToLog(context.error);
    if (setjmp(context.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        if (image)
            image->Release();
        return false;
    }
    jpeg_create_decompress(&info);
    SetUpSource(info, context);
    jpeg_read_header(&info, TRUE);

    const bool colour = info.out_color_space == JCS_RGB || info.out_color_space == JCS_GRAYSCALE;
    // libjpeg-turbo writes blue, green, red, alpha itself, so the rows land in the pixel block as they are.
    if (colour)
        info.out_color_space = JCS_EXT_BGRA;
    // YCCK comes out as CMYK; any other colour space is refused.
    const bool inks = info.out_color_space == JCS_CMYK && info.num_components == 4;
    jpeg_calc_output_dimensions(&info);
    width = info.output_width;
    height = info.output_height;
    if (image == nullptr)
    {
        jpeg_destroy_decompress(&info);
        return true;
    }
    if (!IsImageSizeAllowed(width, height))
    {
        LK_LOG("imagelib", 3, "JPEG: unsupported picture size %ux%u", width, height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!colour && !inks)
    {
        LK_LOG("imagelib", 3, "JPEG: unsupported colour space %d", static_cast<int>(info.jpeg_color_space));
        jpeg_destroy_decompress(&info);
        return false;
    }

    jpeg_start_decompress(&info);
    image->m_Pixels.resize(static_cast<size_t>(width) * height);
    image->m_Width = width;
    image->m_Height = height;
    image->m_FrameCount = 1;
    if (colour)
    {
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row =
                reinterpret_cast<JSAMPROW>(image->m_Pixels.data() + static_cast<size_t>(info.output_scanline) * width);
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    else
    {
        const bool inverted = info.saw_Adobe_marker != 0 || info.jpeg_color_space == JCS_YCCK;
        JSAMPARRAY row =
            (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1);
        while (info.output_scanline < info.output_height)
        {
            uint32_t* out = image->m_Pixels.data() + static_cast<size_t>(info.output_scanline) * width;
            jpeg_read_scanlines(&info, row, 1);
            CmykRowToPixels(row[0], width, inverted, out);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

bool CJpegDecoder::GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height)
{
    SetData(data);
    return RunJpeg(*this, width, height, nullptr);
}

bool CJpegDecoder::Decode(const lk::fs::FileData& data, CImageData& image)
{
    image.Release();
    SetData(data);
    uint32_t width = 0;
    uint32_t height = 0;
    return RunJpeg(*this, width, height, &image);
}
} // namespace lk::misc::imagelib
