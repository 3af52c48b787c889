#pragma once
// Handle of one image: a counted reference to the surface that holds its pixels and the description that says
// where the image lies in it and, for an animated image, where each frame lies and in which order and for how
// long the frames are shown.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/misc/fixed_string.h"

namespace lk::res
{
class CImageAssetDesc;
}

namespace lk::graphics
{
class CSurface;

// A rectangle of texels: x, y, width, height.
struct PixelRect
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// What drawing reads of an image asset description. Sizes are pixels unless said otherwise.
struct ImageDescription
{
    virtual ~ImageDescription() = default;
    virtual std::unique_ptr<ImageDescription> Clone() const { return std::make_unique<ImageDescription>(*this); }
    // Fills the region (and, for an animated image, frame sizes, frame rectangles and total time).
    virtual void Complete();

    lk::String<char, 88> m_Id;
    uint16_t m_ImageWidth = 0; // the whole texture
    uint16_t m_ImageHeight = 0;
    uint16_t m_LogicalWidth = 0; // the image's region inside it (0: not declared, the whole texture)
    uint16_t m_LogicalHeight = 0;
    uint16_t m_LogicalX = 0;
    uint16_t m_LogicalY = 0;
    uint16_t m_InitialWidth = 0; // display size in design units (0: the logical size)
    uint16_t m_InitialHeight = 0;
    // Left, top, right, bottom as fractions of the image size.
    float m_Region[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t m_InternalFormat = 1;
    // Made at run time or copied by a handle: the one handle that holds it deletes it.
    bool m_Owned = true;
    bool m_Complete = false;
};

struct AnimationFrame
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t drawX = 0;
    int16_t drawY = 0;
};

struct SequenceItem
{
    uint16_t frame = 0;
    uint16_t delay = 0; // milliseconds
};

enum class SequenceType : int32_t
{
    Once = 1,
    Loop = 2,
    PingPong = 3,
    BackwardLoop = 4,
    BackwardPingPong = 5,
};

struct AnimationDescription : ImageDescription
{
    static constexpr size_t kMaxFrames = 64;
    static constexpr size_t kMaxSequence = 256;

    std::unique_ptr<ImageDescription> Clone() const override { return std::make_unique<AnimationDescription>(*this); }
    void Complete() override;

    std::vector<AnimationFrame> m_Frames;
    uint16_t m_FramesWidth = 0;
    uint16_t m_FramesHeight = 0;
    uint16_t m_InitialFrameWidth = 0;
    uint16_t m_InitialFrameHeight = 0;
    std::vector<std::array<float, 4>> m_FrameRects;
    bool m_HasFrameSizes = false;
    std::vector<SequenceItem> m_Sequence;
    int32_t m_Type = static_cast<int32_t>(SequenceType::Loop);
    uint32_t m_TotalTime = 0;
};

// Deletes an owned description; one that belongs to a package is left alone.
void ReleaseImageDescription(ImageDescription* desc);

class CTexture;

// How handles reach the graphics factory's handles of image assets; the factory registers itself.
class ITextureProvider
{
public:
    virtual ~ITextureProvider() = default;
    virtual CTexture* GetTexture(const lk::String<char, 88>& id) = 0;
};

class CTexture
{
public:
    // Takes a reference to the surface. Without a description it makes an owned one sized like the surface;
    // an animated image passes its description as both.
    CTexture(CSurface* surface, ImageDescription* desc = nullptr, AnimationDescription* anim = nullptr);
    // A handle with its own copy of what it reads of an image asset description (fonts, tools and tests that
    // describe a picture without the factory).
    CTexture(CSurface* surface, const std::shared_ptr<lk::res::CImageAssetDesc>& desc, std::nullptr_t);
    // Empty, then the factory's handle of the id.
    explicit CTexture(const lk::String<char, 88>& id);
    CTexture(const CTexture& other);
    CTexture& operator=(const CTexture& other);
    ~CTexture();

    static void SetProvider(ITextureProvider* provider);
    static ITextureProvider* GetProvider();
    static CTexture* Find(const lk::String<char, 88>& id);

    void Assign(const CTexture& other);
    [[nodiscard]] bool SetByName(const lk::String<char, 88>& id);
    void Release();
    void Clear();

    // The pixel at a display position in the surface's copy, in the surface's own format (4 bytes for BGRA8,
    // 2 for the 16-bit formats, 1 for A8; the 4 x 4 block for the compressed formats); null outside the image.
    const uint8_t* GetPixel(uint32_t x, uint32_t y, int32_t position) const;
    const uint8_t* GetPixelConst(uint32_t x, uint32_t y, int32_t position) const { return GetPixel(x, y, position); }
    // The same pixel as 0xAARRGGBB, decoded from its format; false where GetPixel gives null.
    bool GetPixelColor(uint32_t x, uint32_t y, int32_t position, uint32_t& argb) const;
    void KeepPixels();
    void ReadBackPixels();
    void FreePixels();
    [[nodiscard]] bool Upload();
    void ReleaseDeviceTexture();

    uint16_t GetWidth() const;
    uint16_t GetHeight() const;
    int32_t GetFrameAtTime(uint32_t time) const;
    uint32_t GetFrameStartTime(int32_t position) const;
    // Left, top, right, bottom to sample for a sequence position.
    void GetFrameUVRect(int32_t position, float rect[4]) const;
    // Placement of a frame inside a destination of width x height: x, y, width factor, height factor.
    void GetFrameTexRect(float rect[4], int32_t frame, float width, float height) const;

    CSurface* GetSurface() const { return m_Surface; }
    ImageDescription* GetDescription() const { return m_Desc; }
    AnimationDescription* GetAnimation() const { return m_Anim; }
    bool IsAnimated() const { return m_Anim != nullptr; }

private:
    void MakeDefaultDescription();
    void CompleteDescription();
    // The texel of a display position: false outside the image or its region.
    [[nodiscard]] bool LocateTexel(uint32_t x, uint32_t y, int32_t position, uint32_t& tx, uint32_t& ty) const;

    CSurface* m_Surface = nullptr;
    ImageDescription* m_Desc = nullptr;
    AnimationDescription* m_Anim = nullptr;
};

// The image asset's id (empty without a description), and the pixel size of the whole texture.
inline lk::String<char, 88> GetTextureAssetId(const CTexture& texture)
{
    return texture.GetDescription() ? texture.GetDescription()->m_Id : lk::String<char, 88>();
}
inline uint16_t GetTextureWidth(const CTexture& texture)
{
    return texture.GetDescription() ? texture.GetDescription()->m_ImageWidth : 0;
}
inline uint16_t GetTextureHeight(const CTexture& texture)
{
    return texture.GetDescription() ? texture.GetDescription()->m_ImageHeight : 0;
}

// A run-time handle whose deleter releases and frees it.
std::shared_ptr<CTexture> MakeSharedTexture(CSurface* surface, ImageDescription* desc = nullptr,
                                            AnimationDescription* anim = nullptr);

// Decodes one pixel of a format (BGRA8, BGRA4, RGB565, BGRA5551, A8, DXT1/3/5) at texel (x, y) of a copy of
// width x height pixels; false for an unknown format or a texel outside.
[[nodiscard]] bool DecodePixel(const uint8_t* pixels, uint32_t format, uint32_t width, uint32_t height, uint32_t x, uint32_t y,
                 uint32_t& argb);
} // namespace lk::graphics
