// JPEG 2000 through OpenJPEG: codestreams and JP2 files become 32-bit pixels.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/diag/log.h"
#include "misc/imagelib/decoders.h"
#include "misc/imagelib/jpeg2k/jpeg2k_color.h"

namespace lk::misc::imagelib
{
namespace
{
void LogOpj(int level, const char* message)
{
    // A null message counts as empty. OpenJPEG ends its messages with a newline, so trailing ones
    // are stripped before logging.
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
    // OpenJPEG marks the end of the stream with -1 cast to its unsigned size type, so any negative
    // count becomes exactly that value.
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

    // Runs on every return from Run, so its failure paths need no clean-up of their own; members
    // still null are skipped.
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

// One component's 8-bit value at an output pixel.
struct ComponentReader
{
    const opj_image_comp_t* comp;
    int64_t offset;

    uint32_t At(uint32_t x, uint32_t y) const
    {
        // Integer division picks the sample covering the pixel: with dx = 2, output columns 4 and
        // 5 both read sample 2. The offset moves signed samples up to start at 0, so an 8-bit -128
        // becomes 0.
        int64_t s = comp->data[size_t{y / comp->dy} * comp->w + x / comp->dx] + offset;
        const OPJ_UINT32 p = comp->prec;
        int64_t v = 0;
        // Deeper samples lose their low bits: 12-bit 4095 >> 4 is 255. From 4 to 8 bits the top
        // bits are repeated below, so full scale stays full scale: 5-bit 31 gives 248 + 7 = 255.
        if (p > 8)
            v = s >> (p - 8);
        else if (p >= 4)
            v = ((s << (8 - p)) & 255) + ((s >> (2 * p - 8)) & 255);
        else
            v = (s << (8 - p)) & 255;
        return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
    }
};

// A component can be read for a width x height output when its steps and precision are sane and its array covers
// every output pixel.
bool Covers(const opj_image_comp_t& c, uint32_t width, uint32_t height)
{
    // Zero steps would divide by zero in At, and a precision of 0 would make the sign offset's
    // shift negative.
    if (c.data == nullptr || c.dx == 0 || c.dy == 0 || c.prec < 1 || c.prec > 31)
        return false;
    // The needed size is rounded up: 5 pixels at dx = 2 need 3 samples, as x = 4 reads index 2.
    // The 64-bit sums cannot wrap.
    return uint64_t{c.w} >= (uint64_t{width} + c.dx - 1) / c.dx &&
           uint64_t{c.h} >= (uint64_t{height} + c.dy - 1) / c.dy;
}

bool ToPixels(const opj_image_t& source, uint32_t width, uint32_t height, CImageData& image)
{
    const uint32_t count = source.numcomps;
    if (count == 0 || count == 2)
        return Fail("Unsupported input data.");
    // One component is grey, three are red, green and blue, and a fourth is alpha; components past
    // the fourth are ignored.
    const uint32_t used = count == 1 ? 1 : std::min<uint32_t>(count, 4);
    ComponentReader readers[4] = {};
    for (uint32_t i = 0; i < used; ++i)
    {
        // At has no bounds checks of its own, so every component used must pass here before a
        // pixel is read.
        if (!Covers(source.comps[i], width, height))
            return Fail("Unsupported input data.");
        readers[i] = {&source.comps[i], source.comps[i].sgnd ? int64_t{1} << (source.comps[i].prec - 1) : 0};
    }
    image.m_Pixels.resize(size_t{width} * height);
    uint32_t* out = image.m_Pixels.data();
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            uint32_t pixel = 0;
            if (used == 1)
            {
                const uint32_t grey = readers[0].At(x, y);
                pixel = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
            }
            else
            {
                const uint32_t alpha = used == 4 ? readers[3].At(x, y) : 255;
                pixel = (alpha << 24) | (readers[0].At(x, y) << 16) | (readers[1].At(x, y) << 8) | readers[2].At(x, y);
            }
            *out++ = pixel;
        }
    }
    image.m_Width = width;
    image.m_Height = height;
    image.m_FrameCount = 1;
    return true;
}
} // namespace

int64_t CJpeg2kDecoder::StreamRead(void* buffer, uint64_t count)
{
    // At the end, or with no data, the answer is -1 and not 0, because OpenJPEG takes -1 as the
    // end of the stream.
    if (m_Position >= m_DataSize)
        return -1;
    return ReadData(buffer, static_cast<uint32_t>(std::min<uint64_t>(count, m_DataSize - m_Position)));
}

int64_t CJpeg2kDecoder::StreamSkip(int64_t count)
{
    // The target is held within the data and the distance really moved is returned: at 90 of 100
    // bytes, a skip of 20 returns 10.
    const int64_t target = std::clamp<int64_t>(int64_t{m_Position} + count, 0, m_DataSize);
    const int64_t moved = target - m_Position;
    m_Position = static_cast<uint32_t>(target);
    return moved;
}

bool CJpeg2kDecoder::StreamSeek(int64_t position)
{
    // A position equal to the size is valid: it is the end, where the next read returns -1.
    if (position < 0 || position > m_DataSize)
        return false;
    m_Position = static_cast<uint32_t>(position);
    return true;
}

// Shared by GetInfo and Decode: a null image stops after the header, otherwise the pixels are
// decoded too. The stream callbacks come back to this object, so it must outlive the stream, which
// is local here.
bool CJpeg2kDecoder::Run(const lk::fs::FileData& data, CImageData* image, uint32_t& width, uint32_t& height)
{
    SetData(data);
    OpjObjects opj;
    // Null or empty data leaves the stream null and fails in the check below.
    if (m_Data != nullptr && m_DataSize != 0)
        opj.stream = opj_stream_create(m_DataSize, OPJ_TRUE);
    if (opj.stream == nullptr)
        return Fail("Failed to create the stream.");
    opj_stream_set_read_function(opj.stream, OnStreamRead);
    opj_stream_set_skip_function(opj.stream, OnStreamSkip);
    opj_stream_set_seek_function(opj.stream, OnStreamSeek);
    // The null free function keeps OpenJPEG from releasing this decoder along with the stream.
    opj_stream_set_user_data(opj.stream, this, nullptr);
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
    // Set before the decoder's set-up, so that messages from set-up and header reading reach the
    // log as well.
    opj_set_info_handler(opj.codec, OnOpjInfo, nullptr);
    opj_set_warning_handler(opj.codec, OnOpjWarning, nullptr);
    opj_set_error_handler(opj.codec, OnOpjError, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(opj.codec, &parameters))
        return Fail("Failed to setup the decoder.");
    // Inverted extents are refused because the unsigned subtractions below would wrap to huge
    // sizes.
    if (!opj_read_header(opj.stream, opj.codec, &opj.image) || opj.image == nullptr || opj.image->x1 < opj.image->x0 ||
        opj.image->y1 < opj.image->y0)
        return Fail("Failed to read the header.");
    width = opj.image->x1 - opj.image->x0;
    height = opj.image->y1 - opj.image->y0;
    // Size queries end here, before the size limit, so they also report dimensions that Decode
    // would refuse.
    if (image == nullptr)
        return true;

    // Checked before decoding, so an oversized header does not lead to sample and pixel buffers of
    // that size.
    if (!IsImageSizeAllowed(width, height))
        return Fail("Unsupported input data.");
    // Four zeros select the whole image.
    if (!opj_set_decode_area(opj.codec, opj.image, 0, 0, 0, 0))
        return Fail("Failed to set the decoded area.");
    if (!opj_decode(opj.codec, opj.stream, opj.image) || !opj_end_decompress(opj.codec, opj.stream))
        return Fail("Failed to decode image.");
    // Must come before ToPixels, which takes the first three components as red, green and blue.
    if (opj.image->color_space == OPJ_CLRSPC_SYCC)
        ConvertSyccToRgb(opj.image);
    // Any embedded colour profile is not applied; it goes with the image.
    if (!ToPixels(*opj.image, width, height, *image))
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
    // Released up front, so a failure at any step does not leave the previous picture in the
    // image.
    image.Release();
    uint32_t width = 0;
    uint32_t height = 0;
    return Run(data, &image, width, height);
}
} // namespace lk::misc::imagelib
