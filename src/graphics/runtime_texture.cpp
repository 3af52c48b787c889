/*
 * Turns decoded pictures into drawable surfaces and refills existing ones. The loaders decode a
 * file or a memory block and pass it to CreateTexture, which rejects unusable data and then picks
 * the still or the animated path by frame count. Each path either makes a new description and
 * surface through the graphics factory or, for ReloadSurface, checks that the given surface's own
 * description still matches. The pixels then go through BlitPixels into the surface's copy and are
 * uploaded. The size checks come before any pixel is written, because the copying itself checks no
 * bounds.
 */
#include "graphics/runtime_texture.h"

#include <algorithm>
#include <cstring>

#include "imagelib/image_decoder.h"

namespace lk::misc::imagelib
{
namespace
{
using lk::graphics::CSurface;
using lk::res::CAnimImageAssetDescV3;
using lk::res::CGraphicsFactory;
using lk::res::CImageAssetDesc;

constexpr uint32_t kMaxAtlasFrames = lk::res::CXmlAnimPartsV2::kMaxParts;

// Keeps the low 16 bits, so sizes above 32767 are stored as negative numbers: 40000 becomes
// -25536. Readers must cast back through uint16_t, as LogicalSizeIs does, to get 40000 again.
int16_t S16(uint32_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

void SetSizes(CImageAssetDesc& desc, uint32_t width, uint32_t height)
{
    for (lk::res::CXmlSize* size : {&desc.m_ImageSize, &desc.m_LogicalSize, &desc.m_InitialSize})
    {
        size->m_Width = S16(width);
        size->m_Height = S16(height);
    }
}

// The stored sizes are widened as unsigned values, so a width or height above 0xFFFF can never
// match by wrapping round.
bool LogicalSizeIs(const CImageAssetDesc& desc, uint32_t width, uint32_t height)
{
    return static_cast<uint16_t>(desc.m_LogicalSize.m_Width) == width &&
           static_cast<uint16_t>(desc.m_LogicalSize.m_Height) == height;
}

// Fills the surface's copy through fill, uploads it, then keeps or frees the copy.
template <class Fill> bool FillSurface(CSurface& surface, bool keepPixels, Fill fill)
{
    surface.AllocPixels();
    if (!surface.GetPixels())
        return false;
    fill(surface.GetPixels());
    // Marked before the upload: a device texture the upload makes is then filled from this copy, not decoded again.
    if (keepPixels)
        surface.SetKeepPixels(true);
    // The pixel copy stays; a surface whose upload failed is restored from it later.
    static_cast<void>(surface.Upload());
    // Freed only after the upload, which takes its pixels from this copy.
    if (!keepPixels)
        surface.FreePixels();
    return true;
}

// A still picture into a new surface (existing null: desc receives its new description) or into existing.
CSurface* CreateStillSurface(const CImageData& image, CSurface* existing, bool keepPixels,
                             std::shared_ptr<CImageAssetDesc>& desc)
{
    if (!CGraphicsFactory::IsSurfaceSizeSupported(image.m_Width, image.m_Height))
        return nullptr;
    CSurface* surface = existing;
    if (existing)
    {
        // A refill keeps the surface's description, so the new picture must have exactly the
        // logical size recorded there.
        const CImageAssetDesc* own = existing->GetImageDesc();
        if (!own || !LogicalSizeIs(*own, image.m_Width, image.m_Height))
            return nullptr;
    }
    else
    {
        CGraphicsFactory* factory = CGraphicsFactory::GetInstance();
        if (!factory)
            return nullptr;
        desc = CGraphicsFactory::NewImageDesc();
        // The sizes are set before Complete and before the factory reads the description to make
        // the surface.
        SetSizes(*desc, image.m_Width, image.m_Height);
        desc->Complete();
        surface = factory->CreateSurfaceFromDesc(desc.get());
        if (!surface)
            return nullptr;
        surface->SetSourcePath(image.m_SourcePath.GetSlashed());
    }
    // Decoded rows that are the surface's rows go up as they are: a copy would only be made to be freed.
    if (!keepPixels && !surface->GetPixels() && surface->GetFormat() == 1 && surface->GetWidth() == image.m_Width &&
        surface->GetHeight() == image.m_Height)
    {
        static_cast<void>(surface->UpdatePixels(image.m_Pixels.data()));
        return surface;
    }
    // Rows in the copy are spaced by the description's image width, not by the picture's, so
    // BlitPixels is given both.
    const uint32_t rowLength = static_cast<uint16_t>(surface->GetImageDesc()->m_ImageSize.m_Width);
    FillSurface(*surface, keepPixels, [&](uint8_t* pixels) {
        BlitPixels(pixels, rowLength, 0, 0, image.m_Pixels.data(), image.m_Width, image.m_Height);
    });
    return surface;
}

// Lays the frames out row by row in a grid with one-pixel gaps and describes them as a looping
// sequence. Without an existing surface it also hands the new description back through descOut; a
// refill leaves descOut alone.
CSurface* CreateAnimatedSurface(const CImageData& image, CSurface* existing, bool keepPixels,
                                std::shared_ptr<CImageAssetDesc>& descOut)
{
    uint32_t rows = 0, columns = 0;
    if (!ChooseAtlasGrid(image, rows, columns))
        return nullptr;
    const uint32_t w = image.m_Width;
    const uint32_t h = image.m_Height;
    // The last column and row need no gap after them, hence the minus one: 2 columns of 10-pixel
    // frames take 21 pixels. ChooseAtlasGrid has limited both results to 0xFFFF, so the 32-bit
    // arithmetic cannot overflow.
    const uint32_t atlasWidth = columns * (w + 1) - 1;
    const uint32_t atlasHeight = rows * (h + 1) - 1;
    const uint32_t frames = std::min(image.m_FrameCount, kMaxAtlasFrames);
    CSurface* surface = existing;
    if (existing)
    {
        // The cast gives null for a still picture's description, so a file that has since become
        // animated is refused.
        const auto* own = dynamic_cast<const CAnimImageAssetDescV3*>(existing->GetImageDesc());
        // The atlas holds at most 64 frames: that is the count a refill compares.
        if (!own || !LogicalSizeIs(*own, atlasWidth, atlasHeight) || own->m_Parts.m_PartCount != frames)
            return nullptr;
    }
    else
    {
        CGraphicsFactory* factory = CGraphicsFactory::GetInstance();
        if (!factory)
            return nullptr;
        std::shared_ptr<CAnimImageAssetDescV3> desc = CGraphicsFactory::NewAnimImageDesc();
        SetSizes(*desc, atlasWidth, atlasHeight);
        desc->m_Parts.m_FrameSize.m_Width = desc->m_Parts.m_InitialFrameSize.m_Width = S16(w);
        desc->m_Parts.m_FrameSize.m_Height = desc->m_Parts.m_InitialFrameSize.m_Height = S16(h);
        desc->m_Parts.m_PartCount = frames;
        desc->m_Sequence.m_ItemCount = static_cast<uint16_t>(frames);
        desc->m_Sequence.m_Type = lk::res::CXmlAnimSequence::kLoop;
        for (uint32_t i = 0; i < frames; ++i)
        {
            // With 10 x 10 frames in 2 columns, frame 3 sits in column 1 of row 1, at (11, 11).
            // The copying below uses the same formula, and the two must stay in step.
            desc->m_Parts.m_Parts[i].m_X = S16((w + 1) * (i % columns));
            desc->m_Parts.m_Parts[i].m_Y = S16((h + 1) * (i / columns));
            lk::res::CXmlAnimSequenceItem& item = desc->m_Sequence.m_Items[i];
            item.m_Number = static_cast<uint16_t>(i);
            const size_t delays = image.m_Delays.size();
            // Frames beyond the end of the delay list repeat its last entry: delays 50 and 80 for
            // four frames give 50, 80, 80, 80. With no list every frame gets 100.
            const int delay = delays == 0 ? 100 : image.m_Delays[std::min<size_t>(i, delays - 1)];
            item.m_Delay = static_cast<uint16_t>(std::clamp(delay, 0, 0xFFFF));
        }
        desc->Complete();
        surface = factory->CreateSurfaceFromDesc(desc.get());
        if (!surface)
            return nullptr;
        surface->SetSourcePath(image.m_SourcePath.GetSlashed());
        descOut = desc;
    }
    // Counted in pixels: the frames lie one after another in the decoded data, so frame i starts
    // at frameSize * i.
    const size_t frameSize = static_cast<size_t>(w) * h;
    FillSurface(*surface, keepPixels, [&](uint8_t* pixels) {
        // The one-pixel gaps stay transparent.
        std::memset(pixels, 0, surface->GetDataSize());
        for (uint32_t i = 0; i < frames; ++i)
            BlitPixels(pixels, atlasWidth, (w + 1) * (i % columns), (h + 1) * (i / columns),
                       image.m_Pixels.data() + frameSize * i, w, h);
    });
    return surface;
}

// Guards the copying against reading past the decoded pixels. The count is of whole pixels, not
// bytes, and is widened to 64 bits before the first multiplication.
bool IsUsable(const CImageData& image)
{
    const uint64_t needed = static_cast<uint64_t>(image.m_Width) * image.m_Height * image.m_FrameCount;
    return image.m_Width != 0 && image.m_Height != 0 && image.m_FrameCount != 0 && image.m_Pixels.size() >= needed;
}
} // namespace

// The caller must make sure the rectangle fits the destination and that the two buffers do not
// overlap. Pixels are four bytes: with rows of 21 pixels, the first one at (11, 11) lands at byte
// (11 * 21 + 11) * 4 = 968.
void BlitPixels(void* destination, uint32_t destinationRow, uint32_t x, uint32_t y, const uint32_t* source,
                uint32_t width, uint32_t height)
{
    auto* dst = static_cast<uint8_t*>(destination);
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(dst + ((static_cast<size_t>(y) + row) * destinationRow + x) * 4,
                    source + static_cast<size_t>(row) * width, static_cast<size_t>(width) * 4);
}

// Tries each column count below the frame count and keeps the smallest area. Four frames of 10 x 1
// give 10 x 7 = 70, 21 x 3 = 63 and 32 x 3 = 96, so 2 columns and 2 rows win. A single frame tries
// nothing and returns false; on false the outputs are untouched.
bool ChooseAtlasGrid(const CImageData& image, uint32_t& rows, uint32_t& columns)
{
    const uint64_t n = image.m_FrameCount;
    const uint64_t w = image.m_Width;
    const uint64_t h = image.m_Height;
    uint64_t bestArea = 0;
    bool found = false;
    for (uint64_t c = 1; c < n; ++c)
    {
        // Rounded up so that a partly filled last row still counts: 5 frames in 2 columns need 3
        // rows.
        const uint64_t r = (n + c - 1) / c;
        const uint64_t width = c * (w + 1) - 1;
        const uint64_t height = r * (h + 1) - 1;
        // The description stores sizes in 16 bits, so larger grids are skipped whatever the device
        // supports. This test also comes first so that the casts below lose nothing.
        if (width > 0xFFFF || height > 0xFFFF ||
            !CGraphicsFactory::IsSurfaceSizeSupported(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
            continue;
        const uint64_t area = width * height;
        // On equal areas the earlier grid, with fewer columns, stays.
        if (!found || area < bestArea)
        {
            found = true;
            bestArea = area;
            rows = static_cast<uint32_t>(r);
            columns = static_cast<uint32_t>(c);
        }
    }
    return found;
}

std::shared_ptr<Picture> CreateTexture(const CImageData& image, bool keepPixels)
{
    if (!IsUsable(image))
        return nullptr;
    std::shared_ptr<CImageAssetDesc> desc;
    CSurface* surface = image.m_FrameCount == 1 ? CreateStillSurface(image, nullptr, keepPixels, desc)
                                                : CreateAnimatedSurface(image, nullptr, keepPixels, desc);
    if (!surface)
        return nullptr;
    // The factory was given only a raw pointer to the description; the shared pointer goes on to
    // the picture.
    return std::make_shared<Picture>(surface, desc, nullptr);
}

std::shared_ptr<Picture> LoadTexture(const lk::fs::CPath& path)
{
    CImageData image;
    if (!DecodeFile(path, image))
        return nullptr;
    return CreateTexture(image, false);
}

// The caller decides about the pixel copy, since ReloadSurface can restore only what can be
// decoded again from a file under the source path.
std::shared_ptr<Picture> LoadTextureFromMemory(const lk::fs::CPath& name, const lk::fs::FileData& data, bool keepPixels)
{
    CImageData image;
    if (!DecodeMemory(name, image, data))
        return nullptr;
    return CreateTexture(image, keepPixels);
}

bool ReloadSurface(CSurface* surface, bool keepPixels)
{
    if (!surface)
        return false;
    CImageData image;
    if (!DecodeFile(lk::fs::CPath(surface->GetSourcePath()), image) || !IsUsable(image))
        return false;
    // Only a newly made surface fills this in; here the surface exists and keeps its own
    // description.
    std::shared_ptr<CImageAssetDesc> unused;
    if (image.m_FrameCount == 1)
        return CreateStillSurface(image, surface, keepPixels, unused) != nullptr;
    return CreateAnimatedSurface(image, surface, keepPixels, unused) != nullptr;
}
} // namespace lk::misc::imagelib
