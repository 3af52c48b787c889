// GIF through giflib: every image record adds one frame of the whole screen; frames draw over the previous ones.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "core/diag/log.h"
#include "imagelib/decoders.h"

namespace lk::misc::imagelib
{
namespace
{
// giflib's input callback. A short count tells giflib that the block has ended, which it reports
// as a read error.
int OnGifRead(GifFileType* gif, GifByteType* out, int count)
{
    // The cast must name the pointer type handed to DGifOpen; OpenGif takes a CImageDecoder*, so
    // the conversion from CGifDecoder* has already happened there.
    auto* decoder = static_cast<CImageDecoder*>(gif->UserData);
    return count <= 0 ? 0 : static_cast<int>(decoder->ReadData(out, static_cast<uint32_t>(count)));
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// DGifOpen reads the header and screen description through the callback at once, so SetData must
// have run before this. The decoder must outlive the returned handle, which keeps a pointer to it.
GifPtr OpenGif(CImageDecoder* decoder)
{
    int error = 0;
    GifPtr gif(DGifOpen(decoder, OnGifRead, &error));
    if (!gif)
        LK_LOG("imagelib", 3, "GIF: %s", GifErrorString(error));
    return gif;
}

// Reads the lines of the current image record into the canvas at its place.
bool ReadImageLines(GifFileType* gif, uint8_t* canvas)
{
    const GifImageDesc& desc = gif->Image;
    const auto screenWidth = static_cast<size_t>(gif->SWidth);
    // Maps a row of the image to its place on the screen-wide canvas. It checks no bounds: Decode
    // must have verified that the image rectangle lies inside the screen.
    auto lineOf = [&](int row) { return canvas + static_cast<size_t>(desc.Top + row) * screenWidth + desc.Left; };
    if (desc.Interlace)
    {
        static const int kStart[] = {0, 4, 2, 1};
        static const int kStep[] = {8, 8, 4, 2};
        // Interlaced lines arrive in four passes. With a height of 10 they fill rows 0 and 8, then
        // 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        for (int pass = 0; pass < 4; ++pass)
        {
            for (int row = kStart[pass]; row < desc.Height; row += kStep[pass])
            {
                if (DGifGetLine(gif, lineOf(row), desc.Width) == GIF_ERROR)
                    return false;
            }
        }
        return true;
    }
    for (int row = 0; row < desc.Height; ++row)
    {
        if (DGifGetLine(gif, lineOf(row), desc.Width) == GIF_ERROR)
            return false;
    }
    return true;
}
} // namespace

bool CGifDecoder::GetInfo(const lk::fs::FileData& data, uint32_t& width, uint32_t& height)
{
    // The size comes from the screen description alone, so no image record is read and the size
    // limits are not applied here.
    SetData(data);
    GifPtr gif = OpenGif(this);
    if (!gif)
        return false;
    width = static_cast<uint32_t>(gif->SWidth);
    height = static_cast<uint32_t>(gif->SHeight);
    return true;
}

bool CGifDecoder::Decode(const lk::fs::FileData& data, CImageData& image)
{
    image.Release();
    m_ControlExtensions.clear();
    SetData(data);
    GifPtr gif = OpenGif(this);
    if (!gif)
        return false;
    const auto width = static_cast<uint32_t>(gif->SWidth);
    const auto height = static_cast<uint32_t>(gif->SHeight);
    // Must precede the canvas allocation, because the header alone decides its size.
    if (!IsImageSizeAllowed(width, height))
    {
        LK_LOG("imagelib", 3, "GIF: unsupported screen size %ux%u", width, height);
        return false;
    }
    const size_t framePixels = static_cast<size_t>(width) * height;
    // Holds colour indexes, not colours, and lives across all image records: an image smaller than
    // the screen leaves the earlier indexes around it in place.
    std::vector<uint8_t> canvas(framePixels, static_cast<uint8_t>(gif->SBackGroundColor));

    bool ok = true;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (ok && record != TERMINATE_RECORD_TYPE)
    {
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
        {
            ok = false;
            break;
        }
        if (record == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* block = nullptr;
            ok = DGifGetExtension(gif.get(), &code, &block) != GIF_ERROR;
            // An extension is a chain of blocks, and giflib sets block to null at its end. All of
            // them must be consumed before the next record can be read.
            while (ok && block != nullptr)
            {
                if (code == GRAPHICS_EXT_FUNC_CODE)
                {
                    // block[0] is the block's length: bytes it does not hold read as 0.
                    std::array<uint8_t, 6> copy{};
                    // The length byte is copied too, hence the + 1: a block of length 4 fills five
                    // bytes and leaves the sixth 0, and longer blocks are cut at six.
                    std::memcpy(copy.data(), block, std::min<size_t>(copy.size(), size_t{block[0]} + 1));
                    m_ControlExtensions.push_back(copy);
                }
                ok = DGifGetExtensionNext(gif.get(), &block) != GIF_ERROR;
            }
        }
        else if (record == IMAGE_DESC_RECORD_TYPE)
        {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            {
                ok = false;
                break;
            }
            const GifImageDesc& desc = gif->Image;
            // DGifGetLine writes straight into the canvas, so this check is what keeps
            // ReadImageLines within it.
            if (desc.Left < 0 || desc.Top < 0 || desc.Left + desc.Width > gif->SWidth ||
                desc.Top + desc.Height > gif->SHeight)
            {
                LK_LOG("imagelib", 3, "GIF: image %dx%d at (%d, %d) lies outside the screen %ux%u", desc.Width,
                       desc.Height, desc.Left, desc.Top, width, height);
                ok = false;
                break;
            }
            if (desc.Width <= 0 || desc.Height <= 0)
            {
                LK_LOG("imagelib", 3, "GIF: image %u is %dx%d pixels", image.m_FrameCount, desc.Width, desc.Height);
                ok = false;
                break;
            }
            if (!ReadImageLines(gif.get(), canvas.data()))
            {
                ok = false;
                break;
            }
            // An image's own colour map takes precedence over the screen's.
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            // Counts the frame about to be added, so the limit holds for the whole animation: at
            // 4096x4096 a frame takes 64 MiB, four frames fit and a fifth fails the decode.
            if (map == nullptr || !IsImageSizeAllowed(width, height, image.m_FrameCount + 1ull))
            {
                LK_LOG("imagelib", 3, "GIF: frame %u has no colour map or does not fit", image.m_FrameCount);
                ok = false;
                break;
            }
            // Indexes beyond the map are transparent black.
            uint32_t palette[256] = {};
            const int colours = std::min(map->ColorCount, 256);
            for (int i = 0; i < colours; ++i)
            {
                const GifColorType& c = map->Colors[i];
                palette[i] = 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
            }
            // Bit 0 of the flags says that the transparent index is valid. Only the alpha is
            // cleared: 0xFF102030 becomes 0x00102030.
            if (!m_ControlExtensions.empty() && (m_ControlExtensions.back()[1] & 1) != 0)
                palette[m_ControlExtensions.back()[4]] &= 0x00FFFFFFu;

            // Keeps the earlier frames but leaves the new pixels uninitialised, so the loop below
            // must write every one. The frame pointer is taken afterwards because growing may move
            // the block.
            image.m_Pixels.resize(framePixels * (image.m_FrameCount + 1));
            uint32_t* frame = image.m_Pixels.data() + framePixels * image.m_FrameCount;
            for (size_t i = 0; i < framePixels; ++i)
                frame[i] = palette[canvas[i]];
            ++image.m_FrameCount;
        }
    }
    gif.reset();
    // The delay is a little-endian count of hundredths of a second: bytes 0x2C and 0x01 give 300,
    // stored as 3000 ms.
    for (const auto& extension : m_ControlExtensions)
        image.m_Delays.push_back((extension[2] | (extension[3] << 8)) * 10);

    // A failure at any record discards the frames already decoded as well, so the caller gets
    // either the complete animation or an empty image.
    if (!ok || image.m_FrameCount == 0)
    {
        if (!ok)
            LK_LOG("imagelib", 3, "GIF: decoding failed after %u frames", image.m_FrameCount);
        else
            LK_LOG("imagelib", 3, "GIF: the file holds no image");
        image.Release();
        return false;
    }
    image.m_Width = width;
    image.m_Height = height;
    return true;
}
} // namespace lk::misc::imagelib
