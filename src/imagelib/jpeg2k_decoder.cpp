// JPEG 2000 through OpenJPEG: codestreams and JP2 files become 32-bit pixels.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/diag/log.h"
#include "imagelib/decoders.h"
#include "imagelib/jpeg2k/jpeg2k_color.h"
#include "imagelib/jpeg2k/jpeg2k_pixels.h"

namespace lk::misc::imagelib
{
namespace
{
void LogOpj(int level, const char* message)
{
    // A null message becomes an empty line, and trailing newlines are cut because the log call
    // gets one message at a time.
    std::string text = message ? message : "";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    LK_LOG("jpeg2k", level, "%s", text.c_str());
}

void OnOpjInfo(const char* message, void*)
{
    LogOpj(1, message);
}

void OnOpjWarning(const char* message, void*)
{
    LogOpj(2, message);
}

void OnOpjError(const char* message, void*)
{
    LogOpj(3, message);
}

OPJ_SIZE_T OnStreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    const int64_t n = static_cast<CJpeg2kDecoder*>(user)->StreamRead(buffer, count);
    // OpenJPEG expects the all-ones size as its end-of-stream mark, so a negative result must not
    // pass as a length.
    return n < 0 ? static_cast<OPJ_SIZE_T>(-1) : static_cast<OPJ_SIZE_T>(n);
}

OPJ_OFF_T OnStreamSkip(OPJ_OFF_T count, void* user)
{
    return static_cast<CJpeg2kDecoder*>(user)->StreamSkip(count);
}

OPJ_BOOL OnStreamSeek(OPJ_OFF_T position, void* user)
{
    return static_cast<CJpeg2kDecoder*>(user)->StreamSeek(position) ? OPJ_TRUE : OPJ_FALSE;
}

bool Fail(const char* message)
{
    LK_LOG("jpeg2k", 3, "%s", message);
    return false;
}

// Owners of OpenJPEG's objects.
struct OpjObjects
{
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;

    // Each pointer stays null until Run fills it, so a return at any step releases just what
    // exists by then.
    ~OpjObjects()
    {
        if (image)
            opj_image_destroy(image);
        if (codec)
            opj_destroy_codec(codec);
        if (stream)
            opj_stream_destroy(stream);
    }
};

} // namespace

int64_t CJpeg2kDecoder::StreamRead(void* buffer, uint64_t count)
{
    // The end is reported as -1, not as a read of 0 bytes. A request that crosses the end is cut
    // to what is left, and the minimum is taken in 64 bits so that a large count is not truncated
    // first.
    if (m_Position >= m_DataSize)
        return -1;
    return ReadData(buffer, static_cast<uint32_t>(std::min<uint64_t>(count, m_DataSize - m_Position)));
}

int64_t CJpeg2kDecoder::StreamSkip(int64_t count)
{
    // Moves either way but stops at both ends of the data, and reports the distance really
    // covered: at 90 of 100 bytes, a skip of 20 returns 10.
    const int64_t target = std::clamp<int64_t>(int64_t{m_Position} + count, 0, m_DataSize);
    const int64_t moved = target - m_Position;
    m_Position = static_cast<uint32_t>(target);
    return moved;
}

bool CJpeg2kDecoder::StreamSeek(int64_t position)
{
    // The position just past the last byte is accepted, and the next read there reports the end. A
    // refused seek leaves the position unchanged.
    if (position < 0 || position > m_DataSize)
        return false;
    m_Position = static_cast<uint32_t>(position);
    return true;
}

// A null image asks for the size only. The data set here is what the stream callbacks read from,
// through the decoder passed as their user data.
bool CJpeg2kDecoder::Run(const lk::fs::FileData& data, CImageData* image, uint32_t& width, uint32_t& height)
{
    SetData(data);
    OpjObjects opj;
    if (m_Data != nullptr && m_DataSize != 0)
        opj.stream = opj_stream_create(m_DataSize, OPJ_TRUE);
    if (opj.stream == nullptr)
        return Fail("Failed to create the stream.");
    opj_stream_set_read_function(opj.stream, OnStreamRead);
    opj_stream_set_skip_function(opj.stream, OnStreamSkip);
    opj_stream_set_seek_function(opj.stream, OnStreamSeek);
    // The null last argument is the function that would free the user data: the stream does not
    // own the decoder.
    opj_stream_set_user_data(opj.stream, this, nullptr);
    // OpenJPEG works out how many bytes are left from this length, which the read callback cannot
    // tell it.
    opj_stream_set_user_data_length(opj.stream, m_DataSize);

    switch (m_CodecKind)
    {
    case kCodestream:
        opj.codec = opj_create_decompress(OPJ_CODEC_J2K);
        break;
    case kJp2File:
        opj.codec = opj_create_decompress(OPJ_CODEC_JP2);
        break;
    case kJptStream:
        opj.codec = opj_create_decompress(OPJ_CODEC_JPT);
        break;
    default:
        break;
    }
    if (opj.codec == nullptr)
        return Fail("Failed to setup the decoder.");
    // Installed before the setup and the header, so that messages from those steps reach the log
    // too.
    opj_set_info_handler(opj.codec, OnOpjInfo, nullptr);
    opj_set_warning_handler(opj.codec, OnOpjWarning, nullptr);
    opj_set_error_handler(opj.codec, OnOpjError, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(opj.codec, &parameters))
        return Fail("Failed to setup the decoder.");
    if (!opj_read_header(opj.stream, opj.codec, &opj.image) || opj.image == nullptr || opj.image->x1 < opj.image->x0 ||
        opj.image->y1 < opj.image->y0)
        return Fail("Failed to read the header.");
    // The header check above has ruled out reversed corners, so these unsigned differences cannot
    // wrap.
    width = opj.image->x1 - opj.image->x0;
    height = opj.image->y1 - opj.image->y0;
    // A size query ends here, before the size limit: it can report a picture that Decode would
    // refuse.
    if (image == nullptr)
        return true;

    // Tested before decoding, which is where memory for the samples is needed.
    if (!IsImageSizeAllowed(width, height))
        return Fail("Unsupported input data.");
    // Four zeros select the whole picture.
    if (!opj_set_decode_area(opj.codec, opj.image, 0, 0, 0, 0))
        return Fail("Failed to set the decoded area.");
    if (!opj_decode(opj.codec, opj.stream, opj.image) || !opj_end_decompress(opj.codec, opj.stream))
        return Fail("Failed to decode image.");
    // Must come before the pixels are packed, since Jpeg2kToPixels takes the first three
    // components as red, green and blue.
    if (opj.image->color_space == OPJ_CLRSPC_SYCC)
        ConvertSyccToRgb(opj.image);
    // Any embedded colour profile is not applied; it goes with the image.
    if (!Jpeg2kToPixels(*opj.image, *image))
    {
        image->Release();
        return false;
    }
    return true;
}

bool CJpeg2kDecoder::GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height)
{
    return Run(data, nullptr, width, height);
}

bool CJpeg2kDecoder::Decode(const lk::fs::FileData& data, CImageData& image)
{
    // Released first, so a failed decode does not leave an earlier picture behind.
    image.Release();
    uint32_t width = 0;
    uint32_t height = 0;
    return Run(data, &image, width, height);
}
} // namespace lk::misc::imagelib
