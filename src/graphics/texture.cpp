/*
 * Pairs a reference-counted surface with a description of which part of it is the picture, and
 * answers questions about size, animation timing, texture coordinates and single pixels. A
 * description is completed once, turning pixel rectangles into fractions of the image, and the
 * queries then read those results. For an animation, a time gives a position in the sequence, that
 * position names a frame, and the frame gives a rectangle. Pixel queries go on from that rectangle
 * to a texel of the surface's memory copy, which the decoder at the end turns into ARGB. A
 * description marked as owned belongs to a single texture and is cloned on assignment, while an
 * unowned one is shared by pointer.
 */
#include "graphics/texture.h"

#include <cmath>

#include "graphics/graphics_factory.h"
#include "graphics/surface.h"
#include "platform/gpu/device.h"

namespace lk::graphics
{
namespace gpu = lk::plat::gpu;

namespace
{
// Null until SetProvider is called, and Find then returns null for every id. Nothing here deletes
// it, so its lifetime is the caller's business.
ITextureProvider* g_Provider = nullptr;

// A zero divisor gives 0, so an image without a size gets an empty region instead of infinities.
float Ratio(uint32_t a, uint32_t b)
{
    return b ? static_cast<float>(a) / static_cast<float>(b) : 0.0f;
}
} // namespace

// Resolves the logical rectangle first, because the initial size falls back to it. A missing
// logical width or height selects the whole image and resets the offset too. For an image 256 wide
// with a logical x of 64 and width of 128, the region runs from 0.25 to 0.75.
void ImageDescription::Complete()
{
    if (m_LogicalWidth == 0 || m_LogicalHeight == 0)
    {
        m_LogicalWidth = m_ImageWidth;
        m_LogicalHeight = m_ImageHeight;
        m_LogicalX = 0;
        m_LogicalY = 0;
        m_Region[0] = 0.0f;
        m_Region[1] = 0.0f;
        m_Region[2] = 1.0f;
        m_Region[3] = 1.0f;
    }
    else
    {
        m_Region[0] = Ratio(m_LogicalX, m_ImageWidth);
        m_Region[1] = Ratio(m_LogicalY, m_ImageHeight);
        m_Region[2] = Ratio(static_cast<uint32_t>(m_LogicalX) + m_LogicalWidth, m_ImageWidth);
        m_Region[3] = Ratio(static_cast<uint32_t>(m_LogicalY) + m_LogicalHeight, m_ImageHeight);
    }
    if (m_InitialWidth == 0 || m_InitialHeight == 0)
    {
        m_InitialWidth = m_LogicalWidth;
        m_InitialHeight = m_LogicalHeight;
    }
    m_Complete = true;
}

// The base part must run first, though frame rectangles are measured against the whole image and
// not the logical part. Both lists are cut to their limits before anything is derived from them,
// so m_FrameRects stays parallel to m_Frames and the total covers just the items that are kept.
void AnimationDescription::Complete()
{
    ImageDescription::Complete();
    if (m_Frames.size() > kMaxFrames)
        m_Frames.resize(kMaxFrames);
    if (m_Sequence.size() > kMaxSequence)
        m_Sequence.resize(kMaxSequence);
    m_FrameRects.clear();
    for (AnimationFrame& frame : m_Frames)
    {
        // A frame lacking either dimension takes both from the common frame size. One frame with a
        // size of its own is enough to set m_HasFrameSizes.
        if (frame.width == 0 || frame.height == 0)
        {
            frame.width = static_cast<int16_t>(m_FramesWidth);
            frame.height = static_cast<int16_t>(m_FramesHeight);
        }
        else
            m_HasFrameSizes = true;
        const float w = static_cast<float>(m_ImageWidth);
        const float h = static_cast<float>(m_ImageHeight);
        const float x = static_cast<float>(frame.x);
        const float y = static_cast<float>(frame.y);
        // Left, top, right and bottom as fractions: a frame at x 32, 32 wide, in an image 128 wide
        // spans 0.25 to 0.5.
        m_FrameRects.push_back({w > 0 ? x / w : 0.0f, h > 0 ? y / h : 0.0f,
                                w > 0 ? (x + static_cast<float>(frame.width)) / w : 0.0f,
                                h > 0 ? (y + static_cast<float>(frame.height)) / h : 0.0f});
    }
    if (m_InitialFrameWidth == 0 || m_InitialFrameHeight == 0)
    {
        m_InitialFrameWidth = m_FramesWidth;
        m_InitialFrameHeight = m_FramesHeight;
    }
    m_TotalTime = 0;
    for (const SequenceItem& item : m_Sequence)
        m_TotalTime += item.delay;
    // Times are taken modulo the total.
    if (m_TotalTime == 0)
        m_TotalTime = 1;
}

// Unowned descriptions are left alone, since other textures may point at the same object. Null is
// accepted, which lets Release run twice.
void ReleaseImageDescription(ImageDescription* desc)
{
    if (desc && desc->m_Owned)
        delete desc;
}

void CTexture::SetProvider(ITextureProvider* provider)
{
    g_Provider = provider;
}

ITextureProvider* CTexture::GetProvider()
{
    return g_Provider;
}

CTexture* CTexture::Find(const lk::String<char, 88>& id)
{
    return g_Provider ? g_Provider->GetTexture(id) : nullptr;
}

// An animation description takes precedence over desc. m_Desc and m_Anim then name the same
// object, so m_Desc alone is ever released.
CTexture::CTexture(CSurface* surface, ImageDescription* desc, AnimationDescription* anim)
    : m_Surface(surface), m_Desc(anim ? anim : desc), m_Anim(anim)
{
    if (m_Surface)
        m_Surface->AddRef();
    if (!m_Desc)
        MakeDefaultDescription();
    CompleteDescription();
}

// Builds a private description from the asset and marks it as owned, so Release deletes it and
// Assign clones it. If the asset reports its image values complete, the flag set here makes
// CompleteDescription keep them as they are.
CTexture::CTexture(CSurface* surface, const std::shared_ptr<lk::res::CImageAssetDesc>& desc, std::nullptr_t)
    : m_Surface(surface)
{
    if (m_Surface)
        m_Surface->AddRef();
    if (desc)
    {
        std::unique_ptr<ImageDescription> own = lk::res::MakeTextureDescription(*desc, nullptr);
        own->m_Owned = true;
        own->m_Complete = desc->IsImageComplete();
        m_Desc = own.release();
    }
    else
        MakeDefaultDescription();
    CompleteDescription();
}

// The result is dropped, so an unknown id goes unreported; callers who need to know should use
// SetByName.
CTexture::CTexture(const lk::String<char, 88>& id)
{
    (void)SetByName(id);
}

CTexture::CTexture(const CTexture& other)
{
    Assign(other);
}

CTexture& CTexture::operator=(const CTexture& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CTexture::~CTexture()
{
    Release();
}

void CTexture::MakeDefaultDescription()
{
    auto* desc = new ImageDescription();
    if (m_Surface)
    {
        desc->m_ImageWidth = m_Surface->GetWidth();
        desc->m_ImageHeight = m_Surface->GetHeight();
        desc->m_InternalFormat = m_Surface->GetFormat();
    }
    m_Desc = desc;
    m_Anim = nullptr;
}

// The flag keeps a description shared by several textures from being worked out again for each of
// them.
void CTexture::CompleteDescription()
{
    if (m_Desc && !m_Desc->m_Complete)
        m_Desc->Complete();
}

void CTexture::Assign(const CTexture& other)
{
    if (&other == this)
        return;
    // The new reference is taken before the old one is given up, so assigning a texture with the
    // same surface never lowers the count below its starting value.
    CSurface* surface = other.m_Surface;
    if (surface)
        surface->AddRef();
    if (m_Surface)
        m_Surface->Release();
    m_Surface = surface;
    ReleaseImageDescription(m_Desc);
    m_Desc = nullptr;
    m_Anim = nullptr;
    if (!other.m_Desc && !other.m_Anim)
        MakeDefaultDescription();
    else if (!other.m_Desc->m_Owned)
    {
        // The pointer itself is shared here, so the description must outlive both textures.
        m_Desc = other.m_Desc;
        m_Anim = other.m_Anim;
    }
    else
    {
        // Sharing an owned description would have it deleted twice, so this texture gets its own
        // copy. m_Anim must point into that copy, and the cast relies on Clone keeping the
        // animation type.
        std::unique_ptr<ImageDescription> copy = other.m_Desc->Clone();
        copy->m_Owned = true;
        m_Desc = copy.release();
        m_Anim = other.m_Anim ? static_cast<AnimationDescription*>(m_Desc) : nullptr;
    }
    CompleteDescription();
}

// On an unknown id the texture keeps its present surface and description.
bool CTexture::SetByName(const lk::String<char, 88>& id)
{
    const CTexture* found = Find(id);
    if (!found)
        return false;
    Assign(*found);
    return true;
}

// Clearing the pointers afterwards makes a second call harmless. That matters because the
// destructor calls this again after an explicit Release.
void CTexture::Release()
{
    if (m_Surface)
        m_Surface->Release();
    ReleaseImageDescription(m_Desc);
    Clear();
}

// Forgets the pointers without giving anything back. Call it after the surface reference and the
// description have been released, as Release does.
void CTexture::Clear()
{
    m_Surface = nullptr;
    m_Desc = nullptr;
    m_Anim = nullptr;
}

// The nominal size, which may differ from the texels stored; LocateTexel converts between the two.
// An animation answers with the size of one frame, not of the sheet.
uint16_t CTexture::GetWidth() const
{
    if (m_Anim)
        return m_Anim->m_InitialFrameWidth;
    return m_Desc ? m_Desc->m_InitialWidth : 0;
}

uint16_t CTexture::GetHeight() const
{
    if (m_Anim)
        return m_Anim->m_InitialFrameHeight;
    return m_Desc ? m_Desc->m_InitialHeight : 0;
}

// Returns a position in the sequence, not a frame number; GetFrameUVRect makes that second step.
// The result is -1 when no item covers the time, as with an empty sequence.
int32_t CTexture::GetFrameAtTime(uint32_t time) const
{
    if (!m_Anim)
        return 0;
    const std::vector<SequenceItem>& items = m_Anim->m_Sequence;
    const auto n = static_cast<int32_t>(items.size());
    const uint32_t total = m_Anim->m_TotalTime ? m_Anim->m_TotalTime : 1;
    // Finds the first item whose running total exceeds r. With delays 100, 50 and 100, r = 99
    // gives item 0 and r = 100 gives item 1; items with no delay are passed over.
    auto forward = [&](uint32_t r) -> int32_t {
        uint32_t sum = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            sum += items[static_cast<size_t>(i)].delay;
            if (sum > r)
                return i;
        }
        return -1;
    };
    // The same search from the last item down: with delays 100, 50 and 100, r = 99 gives item 2
    // and r = 100 gives item 1. The remainder is signed because it has to fall below zero to end
    // the search.
    auto backward = [&](uint32_t r) -> int32_t {
        int64_t left = r;
        for (int32_t i = n - 1; i >= 0; --i)
        {
            left -= items[static_cast<size_t>(i)].delay;
            if (left < 0)
                return i;
        }
        return -1;
    };
    // k counts finished passes and its parity sets the direction of the ping-pong types. With a
    // total of 250, time 300 is pass 1 at 50, so PingPong searches backward.
    const uint32_t k = time / total;
    const uint32_t r = time % total;
    switch (static_cast<SequenceType>(m_Anim->m_Type))
    {
    case SequenceType::Once:
        if (static_cast<int32_t>(time) >= static_cast<int32_t>(total))
            return n - 1;
        return forward(time);
    case SequenceType::Loop:
        return forward(r);
    case SequenceType::PingPong:
        return k % 2 == 0 ? forward(r) : backward(r);
    case SequenceType::BackwardLoop:
        return backward(r);
    case SequenceType::BackwardPingPong:
        return k % 2 == 0 ? backward(r) : forward(r);
    }
    return 0;
}

// Sums the delays before the position: with 100, 50 and 100, position 2 starts at 150. A position
// outside the sequence gives 0, the same as the first item.
uint32_t CTexture::GetFrameStartTime(int32_t position) const
{
    if (!m_Anim || position < 0 || static_cast<size_t>(position) >= m_Anim->m_Sequence.size())
        return 0;
    uint32_t start = 0;
    for (int32_t i = 0; i < position; ++i)
        start += m_Anim->m_Sequence[static_cast<size_t>(i)].delay;
    return start;
}

// An invalid position, including the -1 of GetFrameAtTime, falls back to the first item, and an
// invalid frame number to frame 0. Without frame rectangles the image region is used, and without
// a description the full 0 to 1 square.
void CTexture::GetFrameUVRect(int32_t position, float rect[4]) const
{
    const float* source = m_Desc ? m_Desc->m_Region : nullptr;
    if (m_Anim && !m_Anim->m_FrameRects.empty())
    {
        size_t frame = 0;
        if (!m_Anim->m_Sequence.empty())
        {
            const size_t at = position >= 0 && static_cast<size_t>(position) < m_Anim->m_Sequence.size()
                                  ? static_cast<size_t>(position)
                                  : 0;
            frame = m_Anim->m_Sequence[at].frame;
        }
        if (frame >= m_Anim->m_FrameRects.size())
            frame = 0;
        source = m_Anim->m_FrameRects[frame].data();
    }
    for (int i = 0; i < 4; ++i)
        rect[i] = source ? source[i] : (i < 2 ? 0.0f : 1.0f);
}

// Here frame indexes m_Frames directly, not the sequence. The first two results are offsets in the
// units of width and height, the last two are fractions of the common frame size. Drawn 200 wide
// with an initial frame width of 100, a drawX of 10 becomes 20; a frame 50 wide out of 100 gives
// 0.5.
void CTexture::GetFrameTexRect(float rect[4], int32_t frame, float width, float height) const
{
    rect[0] = 0.0f;
    rect[1] = 0.0f;
    rect[2] = 1.0f;
    rect[3] = 1.0f;
    if (!m_Anim || m_Anim->m_Frames.empty())
        return;
    const size_t index =
        frame >= 0 && static_cast<size_t>(frame) < m_Anim->m_Frames.size() ? static_cast<size_t>(frame) : 0;
    const AnimationFrame& f = m_Anim->m_Frames[index];
    if (m_Anim->m_InitialFrameWidth)
        rect[0] = width / static_cast<float>(m_Anim->m_InitialFrameWidth) * static_cast<float>(f.drawX);
    if (m_Anim->m_InitialFrameHeight)
        rect[1] = height / static_cast<float>(m_Anim->m_InitialFrameHeight) * static_cast<float>(f.drawY);
    if (m_Anim->m_FramesWidth)
        rect[2] = static_cast<float>(f.width) / static_cast<float>(m_Anim->m_FramesWidth);
    if (m_Anim->m_FramesHeight)
        rect[3] = static_cast<float>(f.height) / static_cast<float>(m_Anim->m_FramesHeight);
}

// Maps a point in nominal size to a texel of the surface. It fails without pixels in memory, so
// KeepPixels or ReadBackPixels has to come first.
bool CTexture::LocateTexel(uint32_t x, uint32_t y, int32_t position, uint32_t& tx, uint32_t& ty) const
{
    if (!m_Surface || !m_Surface->GetPixels() || !m_Desc)
        return false;
    if (position == -1)
        position = 0;
    const uint32_t limitW = GetWidth();
    const uint32_t limitH = GetHeight();
    if (x >= limitW || y >= limitH || m_Desc->m_InitialWidth == 0 || m_Desc->m_InitialHeight == 0)
        return false;
    float region[4];
    GetFrameUVRect(position, region);
    const uint32_t sw = m_Surface->GetWidth();
    const uint32_t sh = m_Surface->GetHeight();
    const auto left = static_cast<uint32_t>(static_cast<float>(sw) * region[0]);
    const auto top = static_cast<uint32_t>(static_cast<float>(sh) * region[1]);
    // Multiplying before dividing keeps the precision of the integer scale: x = 30 with an initial
    // width of 100 and a logical width of 50 lands 15 texels right of the region's left edge.
    tx = x * m_Desc->m_LogicalWidth / m_Desc->m_InitialWidth + left;
    ty = y * m_Desc->m_LogicalHeight / m_Desc->m_InitialHeight + top;
    // Neither subtraction can wrap, as left and top were just added. The surface limits are tested
    // as well because a description may reach past the real pixels.
    return tx - left < m_Desc->m_LogicalWidth && ty - top < m_Desc->m_LogicalHeight && tx < sw && ty < sh;
}

// Points into the surface's own memory, so the result must not be used once those pixels are
// freed. For compressed formats it is the start of the 4 x 4 block holding the texel;
// GetPixelColor gives the colour itself.
const uint8_t* CTexture::GetPixel(uint32_t x, uint32_t y, int32_t position) const
{
    uint32_t tx = 0;
    uint32_t ty = 0;
    if (!LocateTexel(x, y, position, tx, ty))
        return nullptr;
    const uint32_t format = m_Surface->GetFormat();
    const uint32_t width = m_Surface->GetWidth();
    const uint8_t* pixels = m_Surface->GetPixels();
    if (!gpu::IsKnownFormat(format))
        return nullptr;
    const auto f = static_cast<gpu::Format>(format);
    // Each format's own layout: whole 4 x 4 blocks for the compressed ones, rows of pixels for the others.
    if (gpu::IsBlockCompressed(f))
        return pixels + static_cast<size_t>(ty / 4) * gpu::RowPitch(f, width) +
               static_cast<size_t>(tx / 4) * (f == gpu::Format::DXT1 ? 8u : 16u);
    return pixels + static_cast<size_t>(ty) * gpu::RowPitch(f, width) +
           static_cast<size_t>(tx) * BitsPerPixel(format) / 8;
}

bool CTexture::GetPixelColor(uint32_t x, uint32_t y, int32_t position, uint32_t& argb) const
{
    uint32_t tx = 0;
    uint32_t ty = 0;
    if (!LocateTexel(x, y, position, tx, ty))
        return false;
    return DecodePixel(m_Surface->GetPixels(), m_Surface->GetFormat(), m_Surface->GetWidth(), m_Surface->GetHeight(),
                       tx, ty, argb);
}

// Pixels already in memory are kept, not allocated anew.
void CTexture::KeepPixels()
{
    if (m_Surface && !m_Surface->GetPixels())
        m_Surface->AllocPixels();
}

void CTexture::ReadBackPixels()
{
    if (m_Surface)
        m_Surface->ReadPixels(false);
}

void CTexture::FreePixels()
{
    if (m_Surface)
        m_Surface->FreePixels();
}

bool CTexture::Upload()
{
    return m_Surface && m_Surface->Upload();
}

void CTexture::ReleaseDeviceTexture()
{
    if (m_Surface)
        m_Surface->ReleaseDeviceTexture();
}

std::shared_ptr<CTexture> MakeSharedTexture(CSurface* surface, ImageDescription* desc, AnimationDescription* anim)
{
    // The deleter gives back the surface and description explicitly; the destructor's own Release
    // then finds null pointers.
    return std::shared_ptr<CTexture>(new CTexture(surface, desc, anim), [](CTexture* texture) {
        texture->Release();
        delete texture;
    });
}

namespace
{
// Scales a channel of the given bit count to 0..255, rounding to nearest through the added max /
// 2. Five-bit 16 becomes (4080 + 15) / 31 = 132, and the highest value becomes exactly 255.
uint32_t Expand(uint32_t value, uint32_t bits)
{
    const uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
}

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t From565(uint16_t c, uint32_t alpha)
{
    return Pack(alpha, Expand((c >> 11) & 31, 5), Expand((c >> 5) & 63, 6), Expand(c & 31, 5));
}

// Assembles the value low byte first, so it depends neither on the alignment of p nor on the
// machine's byte order.
uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The colour of texel i (0..15) of a DXT colour block; opaque unless the DXT1 three-colour mode picks index 3.
uint32_t BlockColor(const uint8_t* block, uint32_t i, bool dxt1)
{
    const uint16_t c0 = Get16(block);
    const uint16_t c1 = Get16(block + 2);
    // After the two 16-bit end colours comes one byte per row, two bits per texel from the low
    // end. Texel 6 is in byte 5, shifted by 4.
    const uint32_t bits = block[4 + i / 4] >> (2 * (i % 4)) & 3;
    const uint32_t a = From565(c0, 255);
    const uint32_t b = From565(c1, 255);
    // Weighted mean of the three colour bytes, with alpha fixed at 255. Channels 255 and 0 give
    // 170 at weights 2 to 1 and 85 at 1 to 2.
    auto mix = [](uint32_t p, uint32_t q, uint32_t wp, uint32_t wq) {
        uint32_t out = 0xFF000000u;
        for (int s = 0; s < 24; s += 8)
            out |= (((p >> s & 0xFF) * wp + (q >> s & 0xFF) * wq) / (wp + wq)) << s;
        return out;
    };
    if (bits == 0)
        return a;
    if (bits == 1)
        return b;
    // The order of the raw 16-bit end colours selects the DXT1 mode, so they must be compared
    // before expansion. Other formats pass dxt1 as false and always get four colours.
    if (!dxt1 || c0 > c1)
        return bits == 2 ? mix(a, b, 2, 1) : mix(a, b, 1, 2);
    return bits == 2 ? mix(a, b, 1, 1) : 0u;
}
} // namespace

// On failure argb is left untouched. The range check covers x and y, but the caller must ensure
// the buffer really holds width by height pixels of this format.
bool DecodePixel(const uint8_t* pixels, uint32_t format, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                 uint32_t& argb)
{
    if (!pixels || x >= width || y >= height || !gpu::IsKnownFormat(format))
        return false;
    const auto f = static_cast<gpu::Format>(format);
    const uint32_t pitch = gpu::RowPitch(f, width);
    if (gpu::IsBlockCompressed(f))
    {
        const uint32_t blockBytes = f == gpu::Format::DXT1 ? 8 : 16;
        const uint8_t* block = pixels + static_cast<size_t>(y / 4) * pitch + static_cast<size_t>(x / 4) * blockBytes;
        // Texel number within the block, row by row: x = 5, y = 2 lies in the second block of the
        // row as texel 9.
        const uint32_t i = (y % 4) * 4 + x % 4;
        if (f == gpu::Format::DXT1)
        {
            argb = BlockColor(block, i, true);
            return true;
        }
        uint32_t alpha = 0;
        // Four bits of alpha per texel, the even one in the low half of the byte: texel 9 is the
        // high half of byte 4.
        if (f == gpu::Format::DXT3)
            alpha = Expand(block[i / 2] >> (4 * (i % 2)) & 15, 4);
        else
        {
            const uint32_t a0 = block[0];
            const uint32_t a1 = block[1];
            // The 3-bit codes cross byte boundaries (texel 2 uses bits 6 to 8), so the six bytes
            // are joined into one number before shifting.
            uint64_t bits = 0;
            for (int b = 0; b < 6; ++b)
                bits |= static_cast<uint64_t>(block[2 + b]) << (8 * b);
            const auto code = static_cast<uint32_t>(bits >> (3 * i) & 7);
            if (code == 0)
                alpha = a0;
            else if (code == 1)
                alpha = a1;
            else if (a0 > a1)
                alpha = ((8 - code) * a0 + (code - 1) * a1) / 7;
            else if (code < 6)
                alpha = ((6 - code) * a0 + (code - 1) * a1) / 5;
            else
                alpha = code == 6 ? 0 : 255;
        }
        // The colour block follows the eight alpha bytes. Its own alpha is masked off, or the OR
        // would leave every texel opaque.
        argb = (BlockColor(block + 8, i, false) & 0x00FFFFFFu) | (alpha << 24);
        return true;
    }
    const uint8_t* p = pixels + static_cast<size_t>(y) * pitch;
    switch (f)
    {
    case gpu::Format::BGRA8:
        p += static_cast<size_t>(x) * 4;
        argb = Pack(p[3], p[2], p[1], p[0]);
        return true;
    case gpu::Format::BGRA4: {
        const uint16_t c = Get16(p + static_cast<size_t>(x) * 2);
        argb = Pack(Expand(c >> 12, 4), Expand(c >> 8 & 15, 4), Expand(c >> 4 & 15, 4), Expand(c & 15, 4));
        return true;
    }
    case gpu::Format::RGB565:
        argb = From565(Get16(p + static_cast<size_t>(x) * 2), 255);
        return true;
    case gpu::Format::BGRA5551: {
        const uint16_t c = Get16(p + static_cast<size_t>(x) * 2);
        // A single alpha bit, so a texel is either fully clear or fully opaque.
        argb = Pack(c & 0x8000 ? 255 : 0, Expand(c >> 10 & 31, 5), Expand(c >> 5 & 31, 5), Expand(c & 31, 5));
        return true;
    }
    case gpu::Format::A8:
        // Colour channels of an alpha-only texture read as white.
        argb = Pack(p[x], 255, 255, 255);
        return true;
    // A known format without a decoder here fails just like an unknown one.
    default:
        return false;
    }
}
} // namespace lk::graphics
