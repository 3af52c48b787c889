/*
 * Turns raw samples into complete image or texture files held in memory, so tests can feed
 * decoders without files on disk. The PNG, GIF and JPEG 2000 encoders hand their library a
 * callback that gathers the output in a growing buffer, while JPEG lets libjpeg allocate it. The
 * BMP and PVR writers lay out their headers by hand through the little-endian PutU16 and PutU32.
 * JPEG 2000 also has a read path that reports component geometry as OpenJPEG sees it. Calls share
 * no state, and failures that are detected surface as std::runtime_error.
 */
#include "imagelib/encoders.h"

#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <android/ETC1/etc1.h>
#include <gif_lib.h>
#include <jpeglib.h>
#include <lzo/lzo1x.h>
#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace lk::test
{
namespace
{
// Stores the low 16 bits of v, low byte first; higher bits are dropped. The buffer must already
// reach at + 2, because nothing here grows it.
void PutU16(Bytes& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Splits v into two little-endian halves, so 0x12345678 is stored as 78 56 34 12.
void PutU32(Bytes& out, size_t at, uint32_t v)
{
    PutU16(out, at, v & 0xFFFF);
    PutU16(out, at + 2, v >> 16);
}

void OnPngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has nothing to do, since bytes are already in the vector. A null flush callback would instead
// select libpng's default, which treats the io pointer as a FILE.
void OnPngFlush(png_structp) {}
} // namespace

Bytes EncodePng(uint32_t width, uint32_t height, int colorType, int bitDepth, const Bytes& samples,
                const Bytes& palette, const Bytes& transparency, bool interlaced)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero value, so the structs are released
    // before the exception leaves.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png encoding failed");
    }
    png_set_write_fn(png, &out, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Testing i + 2 skips an incomplete last triple and copes with an empty palette: 7 bytes give
    // two colours and the seventh byte is ignored.
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
        colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // Only per-entry palette alphas are passed; the null last argument means no single transparent
    // colour is set for grey or RGB pictures.
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Gives 7 passes for Adam7 and 1 otherwise. libpng picks the pixels belonging to the current
    // pass itself, so the loop hands over the full set of rows in each pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
    {
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, samples.data() + y * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodeJpeg(uint32_t width, uint32_t height, int components, const Bytes& samples, int quality, JpegInks inks)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output and may replace it as it grows, so buffer and size are final
    // only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 3 ? JCS_RGB : JCS_CMYK);
    // Derives its defaults from in_color_space, which must be set before it, and would overwrite
    // the colour space and marker choices if it ran after them. For CMYK input it keeps CMYK and
    // turns Adobe's marker on, which is why AdobeCmyk needs no branch.
    jpeg_set_defaults(&info);
    if (components == 4 && inks == JpegInks::AdobeYcck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    if (components == 4 && inks == JpegInks::PlainCmyk)
        info.write_Adobe_marker = FALSE;
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = size_t{width} * static_cast<size_t>(components);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the source
    // row. With 3 RGB pixels per row the stride is 9 bytes, without padding.
    while (info.next_scanline < height)
    {
        auto* row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before the malloc'ed buffer is freed; jpeg_destroy_compress does
    // not release it.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace
{
// giflib takes a count other than length as a write failure, so the full length is returned after
// appending.
int OnGifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Returns null for an empty palette, which giflib reads as "no colour map". GifMakeMapObject also
// returns null unless the number of colours is a power of two. The caller frees the result.
ColorMapObject* MakeMap(const Bytes& palette)
{
    if (palette.empty())
        return nullptr;
    std::vector<GifColorType> colours;
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
        colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}
} // namespace

Bytes EncodeGif(int width, int height, const Bytes& globalPalette, const std::vector<GifFrame>& frames, int background)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, OnGifWrite, &error);
    // Must precede EGifPutScreenDesc, which writes the version signature at the start of the file.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(globalPalette);
    EGifPutScreenDesc(gif, width, height, 8, background, global);
    for (const GifFrame& frame : frames)
    {
        // A graphic control extension applies to the image after it, so it goes out before the
        // descriptor. The delay is stored low byte first: 300 becomes 2C 01.
        if (frame.hasControl)
        {
            const uint8_t block[4] = {frame.flags, static_cast<uint8_t>(frame.delay),
                                      static_cast<uint8_t>(frame.delay >> 8), frame.transparentIndex};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
        }
        ColorMapObject* local = MakeMap(frame.localPalette);
        EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
        // giflib keeps its own copy of the map, so this one can go at once.
        GifFreeMapObject(local);
        std::vector<int> order;
        // giflib writes lines in the order given and does not interlace them itself. For a height
        // of 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        if (frame.interlaced)
        {
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = start[pass]; row < frame.height; row += step[pass])
                    order.push_back(row);
        }
        else
        {
            for (int row = 0; row < frame.height; ++row)
                order.push_back(row);
        }
        for (int row : order)
        {
            // EGifPutLine wants a mutable pointer, so the row is copied out of the const frame.
            // The frame must hold width * height indexes.
            Bytes line(frame.indexes.begin() + row * frame.width, frame.indexes.begin() + (row + 1) * frame.width);
            EGifPutLine(gif, line.data(), frame.width);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    return out;
}

Bytes EncodeBmp(uint32_t width, uint32_t height, int bits, const std::vector<uint32_t>& pixels, bool topDown)
{
    const uint32_t bytesPerPixel = static_cast<uint32_t>(bits) / 8;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and are stored in
    // 12.
    const uint32_t stride = (width * bytesPerPixel + 3) / 4 * 4;
    // The 14-byte file header and 40-byte info header make 54. Zero filling supplies the row
    // padding and the fields not set below, among them compression 0, meaning uncompressed.
    Bytes out(54 + size_t{stride} * height, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, static_cast<uint32_t>(out.size()));
    PutU32(out, 10, 54);
    PutU32(out, 14, 40);
    PutU32(out, 18, width);
    // A negative height marks rows stored from the top down; a height of 2 is written as
    // 0xFFFFFFFE.
    PutU32(out, 22, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
    PutU16(out, 26, 1);
    PutU16(out, 28, static_cast<uint32_t>(bits));
    for (uint32_t y = 0; y < height; ++y)
    {
        // Bottom-up files start with the last picture row: with a height of 3, row 0 lands in
        // stored row 2.
        const uint32_t stored = topDown ? y : height - 1 - y;
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[y * width + x];
            uint8_t* at = out.data() + 54 + size_t{stored} * stride + x * bytesPerPixel;
            // Low byte first gives blue, green, red: 0xFF112233 becomes 33 22 11, and a 32-bit
            // pixel adds the FF.
            for (uint32_t b = 0; b < bytesPerPixel; ++b)
                at[b] = static_cast<uint8_t>(p >> (8 * b));
        }
    }
    return out;
}

// Writes the fields as given without checking them against each other or the rows, so a header can
// disagree with its data. A header size other than 12 needs room for the fields up to byte 33.
Bytes EncodeBmpRaw(uint32_t headerSize, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                   const std::vector<uint32_t>& masks, const Bytes& palette, const std::vector<Bytes>& storedRows)
{
    Bytes out(14 + headerSize + masks.size() * 4, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 14, headerSize);
    // The core header has 16-bit dimensions and no compression field, so the compression argument
    // is ignored here.
    if (headerSize == 12)
    {
        PutU16(out, 18, static_cast<uint32_t>(width));
        PutU16(out, 20, static_cast<uint32_t>(height));
        PutU16(out, 22, 1);
        PutU16(out, 24, bits);
    }
    else
    {
        PutU32(out, 18, static_cast<uint32_t>(width));
        PutU32(out, 22, static_cast<uint32_t>(height));
        PutU16(out, 26, 1);
        PutU16(out, 28, bits);
        PutU32(out, 30, compression);
    }
    for (size_t i = 0; i < masks.size(); ++i)
        PutU32(out, 14 + headerSize + i * 4, masks[i]);
    out.insert(out.end(), palette.begin(), palette.end());
    // Pixel data begins where the buffer ends now, so this waits for masks and palette: a 40-byte
    // header with three masks and no palette gives 66. The file size at offset 2 likewise waits
    // for the rows.
    PutU32(out, 10, static_cast<uint32_t>(out.size()));
    // Taken by value because padding changes the row; 5 bytes become 8.
    for (Bytes row : storedRows)
    {
        row.resize((row.size() + 3) / 4 * 4, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    PutU32(out, 2, static_cast<uint32_t>(out.size()));
    return out;
}

namespace
{
// Keeps a position apart from the end of the data, because OpenJPEG seeks back to fill in lengths
// it learns late.
struct MemoryStream
{
    Bytes data;
    size_t position = 0;
};

// Overwrites at the position and grows the data only past its end: 8 bytes written at 20 into 100
// leave the size at 100.
OPJ_SIZE_T OnOpjWrite(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    if (stream->data.size() < stream->position + count)
        stream->data.resize(stream->position + count);
    std::memcpy(stream->data.data() + stream->position, buffer, count);
    stream->position += count;
    return count;
}

// Skipping past the end fills the gap with zeros, so the data reaches the new position.
OPJ_OFF_T OnOpjSkip(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    stream->position += static_cast<size_t>(count);
    if (stream->data.size() < stream->position)
        stream->data.resize(stream->position);
    return count;
}

OPJ_BOOL OnOpjSeek(OPJ_OFF_T position, void* user)
{
    static_cast<MemoryStream*>(user)->position = static_cast<size_t>(position);
    return OPJ_TRUE;
}
} // namespace

Bytes EncodeJpeg2k(uint32_t width, uint32_t height, const std::vector<J2kComponent>& components, int colorSpace,
                   bool jp2, uint32_t x0, uint32_t y0)
{
    std::vector<opj_image_cmptparm_t> parameters(components.size());
    for (size_t i = 0; i < components.size(); ++i)
    {
        opj_image_cmptparm_t& p = parameters[i];
        std::memset(&p, 0, sizeof(p));
        p.dx = components[i].dx;
        p.dy = components[i].dy;
        // Component coordinates are grid coordinates divided by the step and rounded up. With x0 =
        // 1, width = 5 and dx = 2, the start is 1 and the end 3, so w is 2: the samples at grid
        // columns 2 and 4.
        p.x0 = (x0 + p.dx - 1) / p.dx;
        p.y0 = (y0 + p.dy - 1) / p.dy;
        p.w = (x0 + width + p.dx - 1) / p.dx - p.x0;
        p.h = (y0 + height + p.dy - 1) / p.dy - p.y0;
        p.prec = components[i].precision;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components.size()), parameters.data(),
                                          static_cast<OPJ_COLOR_SPACE>(colorSpace));
    image->x0 = x0;
    image->y0 = y0;
    image->x1 = x0 + width;
    image->y1 = y0 + height;
    for (size_t i = 0; i < components.size(); ++i)
    {
        // Checked before the copy, which trusts this count. The image is a raw pointer, so it is
        // destroyed before throwing.
        if (components[i].samples.size() != size_t{parameters[i].w} * parameters[i].h)
        {
            opj_image_destroy(image);
            throw std::runtime_error("JPEG 2000 component " + std::to_string(i) + " needs " +
                                     std::to_string(parameters[i].w * parameters[i].h) + " samples");
        }
        std::memcpy(image->comps[i].data, components[i].samples.data(), components[i].samples.size() * 4);
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    // Rate 0 for the single layer means no truncation, which with the default reversible transform
    // keeps the samples exact. Switching off the component transform lets components differ in
    // size.
    settings.tcp_rates[0] = 0;
    settings.cp_disto_alloc = 1;
    settings.numresolution = 1;
    settings.tcp_mct = 0;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    MemoryStream memory;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_write_function(stream, OnOpjWrite);
    opj_stream_set_skip_function(stream, OnOpjSkip);
    opj_stream_set_seek_function(stream, OnOpjSeek);
    opj_stream_set_user_data(stream, &memory, nullptr);
    // Stops at the first failing step; the codec objects are released either way before the result
    // is tested.
    const bool ok = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("JPEG 2000 encoding failed");
    return memory.data;
}

namespace
{
struct ReadStream
{
    const Bytes* data;
    size_t position = 0;
};

OPJ_SIZE_T OnOpjRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<ReadStream*>(user);
    const size_t n = std::min(count, stream->data->size() - stream->position);
    // OpenJPEG expects -1 at the end of the data, not 0. With 10 bytes left, a request for 64
    // returns 10 and the next one -1.
    if (n == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, stream->data->data() + stream->position, n);
    stream->position += n;
    return n;
}
} // namespace

std::vector<J2kComponentGeometry> DecodeJpeg2kGeometry(const Bytes& file, bool jp2)
{
    ReadStream memory{&file};
    opj_stream_t* stream = opj_stream_create(file.size(), OPJ_TRUE);
    opj_stream_set_read_function(stream, OnOpjRead);
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, file.size());
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* image = nullptr;
    const bool ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) &&
                    opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    std::vector<J2kComponentGeometry> out;
    // Testing ok first matters, as image may still be null when the header could not be read.
    for (OPJ_UINT32 i = 0; ok && i < image->numcomps; ++i)
        out.push_back({image->comps[i].x0, image->comps[i].y0, image->comps[i].w, image->comps[i].h});
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    if (!ok)
        throw std::runtime_error("OpenJPEG does not decode the file");
    return out;
}

// Height comes before width in this header, and bytes not written stay zero. A negative
// declaredSize means the real data size; another value, even 0, is stored as given, so the header
// can contradict the data.
Bytes MakePvr(uint32_t pixelType, uint32_t width, uint32_t height, const Bytes& data, int64_t declaredSize)
{
    Bytes out(52 + data.size(), 0);
    PutU32(out, 0, 52);
    PutU32(out, 4, height);
    PutU32(out, 8, width);
    PutU32(out, 16, pixelType);
    PutU32(out, 20, static_cast<uint32_t>(declaredSize < 0 ? static_cast<int64_t>(data.size()) : declaredSize));
    std::memcpy(out.data() + 44, "PVR!", 4);
    PutU32(out, 48, 1);
    std::copy(data.begin(), data.end(), out.begin() + 52);
    return out;
}

Bytes EncodeEtc1(uint32_t width, uint32_t height, const Bytes& rgb)
{
    // Sizes round up to whole 4 x 4 blocks of 8 bytes: 5 x 4 pixels take two blocks, 16 bytes. No
    // file header is added.
    Bytes out(etc1_get_encoded_data_size(width, height));
    if (etc1_encode_image(rgb.data(), width, height, 3, width * 3, out.data()) != 0)
        throw std::runtime_error("ETC1 encoding failed");
    return out;
}

Bytes CompressLzo(const Bytes& data)
{
    if (lzo_init() != LZO_E_OK)
        throw std::runtime_error("lzo_init");
    // Room for LZO's worst-case growth on incompressible data plus the trailer: 1600 bytes reserve
    // 1775. The resize below then cuts the buffer to the real length plus 8.
    Bytes out(data.size() + data.size() / 16 + 64 + 3 + 8);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = 0;
    lzo1x_1_compress(data.data(), data.size(), out.data(), &length, work.data());
    out.resize(length + 8);
    PutU32(out, length, 0);
    PutU32(out, length + 4, static_cast<uint32_t>(data.size()));
    return out;
}
} // namespace lk::test
