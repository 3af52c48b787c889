// JPEG files written through libjpeg from 32-bit pixels.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "core/io/safe_file.h"
#include "core/misc/text.h"
#include "imagelib/image_writer.h"
#include "imagelib/jpeg_messages.h"

namespace lk::misc::imagelib
{
namespace
{
struct JpegWriteContext
{
    jpeg_error_mgr error;
    std::jmp_buf jump;
};

void OnJpegWriteError(j_common_ptr info)
{
    (*info->err->output_message)(info);
    auto* context =
        reinterpret_cast<JpegWriteContext*>(reinterpret_cast<char*>(info->err) - offsetof(JpegWriteContext, error));
    std::longjmp(context->jump, 1);
}

// The compressed bytes, in a buffer libjpeg allocates with malloc.
struct JpegMemory
{
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ~JpegMemory() { std::free(data); }
};

// Everything alive across setjmp is plain: the row buffer and the output are owned by the caller.
bool WriteJpeg(JpegMemory& out, const uint32_t* pixels, uint32_t width, uint32_t height, int quality, JSAMPLE* row)
{
    JpegWriteContext context;
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&context.error);
    context.error.error_exit = OnJpegWriteError;
    RouteJpegMessagesToLog(context.error);
    if (setjmp(context.jump) != 0)
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out.data, &out.size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::min(quality, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        const uint32_t* source = pixels + static_cast<size_t>(info.next_scanline) * width;
        for (uint32_t x = 0; x < width; ++x)
        {
            row[3 * x] = static_cast<JSAMPLE>(source[x] >> 16);
            row[3 * x + 1] = static_cast<JSAMPLE>(source[x] >> 8);
            row[3 * x + 2] = static_cast<JSAMPLE>(source[x]);
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}
} // namespace

bool SaveJpeg(const std::u16string& path, const uint32_t* pixels, uint32_t width, uint32_t height, int quality)
{
    if (pixels == nullptr || width == 0 || height == 0)
        return false;
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    JpegMemory out;
    if (!WriteJpeg(out, pixels, width, height, quality, row.data()))
        return false;
    // Pictures are written to names a user may guess: through the safe writer, never through a planted link,
    // and a failed write leaves no half picture.
    lk::misc::CSafeFileWriter file;
    return file.Open(lk::WideToAnsi(path)) && file.Write(out.data, out.size) && file.Commit();
}
} // namespace lk::misc::imagelib
