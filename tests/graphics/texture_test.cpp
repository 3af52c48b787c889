/*
 * Checks CTexture as a reference-counted handle on a CSurface that picks animation frames, maps
 * them to texture coordinates and looks up pixels, and CImage as the drawable built on such a
 * texture. The texture tests work on surfaces directly and compare against hand-worked values,
 * without a renderer. The drawing test goes through a recording device: the image is drawn between
 * BeginFrame and EndFrame, the vertices of the captured draw calls are gathered, and their bounds
 * are compared with window coordinates. Surfaces are locals declared before the textures that
 * point at them, so they are destroyed last; new cases need the same order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/time/time_system.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics_fixture.h"
#include "platform/gpu/null_device.h"

using lk::graphics::AnimationDescription;
using lk::graphics::CImage;
using lk::graphics::CSurface;
using lk::graphics::CTexture;
using lk::graphics::ImageDescription;
using lk::graphics::SequenceType;
namespace gpu = lk::plat::gpu;

namespace
{
// Three frames side by side in a 96 x 32 texture, a sequence of three items of 100 ms.
AnimationDescription* MakeAnimation(SequenceType type, bool owned = true)
{
    auto* anim = new AnimationDescription();
    anim->m_Id = "anim";
    anim->m_ImageWidth = 96;
    anim->m_ImageHeight = 32;
    anim->m_FramesWidth = 32;
    anim->m_FramesHeight = 32;
    // The frames start at x = 0, 32 and 64. Their own width, height and offsets stay 0, so the 32
    // x 32 frame size above applies.
    for (int16_t i = 0; i < 3; ++i)
        anim->m_Frames.push_back({static_cast<int16_t>(32 * i), 0, 0, 0, 0, 0});
    // Each item is a frame index and its duration, so one pass lasts 300 ms and positions 0, 1 and
    // 2 start at 0, 100 and 200 ms.
    anim->m_Sequence = {{0, 100}, {1, 100}, {2, 100}};
    anim->m_Type = static_cast<int32_t>(type);
    // With owned false the caller keeps the object and has to free it after the last texture that
    // uses it.
    anim->m_Owned = owned;
    return anim;
}
} // namespace

TEST(Texture, FrameAtTimeForTheFiveSequenceTypes)
{
    struct Case
    {
        SequenceType type;
        uint32_t time;
        int32_t position;
    };
    // The times sit on both sides of the item and cycle borders. Loop at 350 wraps to 50 ms,
    // position 0. PingPong runs back after 300 ms, so 300 shows position 2 again, and 450 is 150
    // ms into the way back, position 1. The backward types mirror this: BackwardLoop at 250 is in
    // its third item, which is position 0.
    const Case cases[] = {
        {SequenceType::Once, 0, 0},
        {SequenceType::Once, 150, 1},
        {SequenceType::Once, 299, 2},
        {SequenceType::Once, 300, 2},
        {SequenceType::Once, 5000, 2},
        {SequenceType::Loop, 99, 0},
        {SequenceType::Loop, 100, 1},
        {SequenceType::Loop, 350, 0},
        {SequenceType::PingPong, 0, 0},
        {SequenceType::PingPong, 299, 2},
        {SequenceType::PingPong, 300, 2},
        {SequenceType::PingPong, 450, 1},
        {SequenceType::PingPong, 599, 0},
        {SequenceType::PingPong, 600, 0},
        {SequenceType::BackwardLoop, 0, 2},
        {SequenceType::BackwardLoop, 250, 0},
        {SequenceType::BackwardLoop, 300, 2},
        {SequenceType::BackwardPingPong, 0, 2},
        {SequenceType::BackwardPingPong, 299, 0},
        {SequenceType::BackwardPingPong, 300, 0},
        {SequenceType::BackwardPingPong, 599, 2},
    };
    CSurface surface(96, 32, 0, 1);
    for (const Case& c : cases)
    {
        // Each case needs a new description, because an owned one goes with the texture it is
        // given to.
        AnimationDescription* anim = MakeAnimation(c.type);
        CTexture texture(&surface, nullptr, anim);
        EXPECT_EQ(texture.GetFrameAtTime(c.time), c.position)
            << "type " << static_cast<int>(c.type) << " at " << c.time;
    }
    // A still image is always at 0; an empty sequence has no position; an unknown type shows the first.
    CTexture still(&surface);
    EXPECT_EQ(still.GetFrameAtTime(1234), 0);
    AnimationDescription* empty = MakeAnimation(SequenceType::Loop);
    empty->m_Sequence.clear();
    EXPECT_EQ(CTexture(&surface, nullptr, empty).GetFrameAtTime(10), -1);
    AnimationDescription* unknown = MakeAnimation(SequenceType::Loop);
    unknown->m_Type = 9;
    // A Loop would be at position 1 after 150 ms, so 0 can only come from the fallback for the
    // type.
    EXPECT_EQ(CTexture(&surface, nullptr, unknown).GetFrameAtTime(150), 0);
}

TEST(Texture, FrameRectanglesStartTimesAndPlacement)
{
    CSurface surface(96, 32, 0, 1);
    AnimationDescription* anim = MakeAnimation(SequenceType::Loop);
    // Positions and frame indices differ here on purpose: position 0 shows frame 2, position 1
    // names a frame beyond the three, and position 2 shows frame 1.
    anim->m_Sequence = {{2, 50}, {7, 60}, {1, 70}};
    anim->m_Frames[1] = {32, 0, 16, 8, 4, 2}; // a frame with its own size, drawn at (4, 2)
    CTexture texture(&surface, nullptr, anim);
    // The width is that of one frame, not the 96 of the whole surface.
    EXPECT_EQ(texture.GetWidth(), 32);
    // Position 2 starts after the first two items: 50 + 60 = 110. A position past the end gives 0.
    EXPECT_EQ(texture.GetFrameStartTime(2), 110u);
    EXPECT_EQ(texture.GetFrameStartTime(3), 0u);
    float uv[4];
    texture.GetFrameUVRect(0, uv); // frame 2
    EXPECT_FLOAT_EQ(uv[0], 64.0f / 96.0f);
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
    texture.GetFrameUVRect(1, uv); // frame 7 does not exist: frame 0
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    // This fallback differs from the one above: a bad position goes to the first item, which is
    // frame 2, while a bad frame index goes to frame 0.
    texture.GetFrameUVRect(9, uv); // past the sequence: the first item's frame
    EXPECT_FLOAT_EQ(uv[0], 64.0f / 96.0f);
    texture.GetFrameUVRect(2, uv); // frame 1 with its own size
    // The right edge is the frame's x plus its own width, 32 + 16 = 48, instead of the common
    // frame width, which would give 64.
    EXPECT_FLOAT_EQ(uv[2], 48.0f / 96.0f);
    EXPECT_FLOAT_EQ(uv[3], 8.0f / 32.0f);
    float place[4];
    // The 1 is a frame index, not a sequence position. Drawn at 64 x 64, twice the 32 x 32 frame
    // size, the offset (4, 2) becomes (8, 4); the last two values are the frame's share of the
    // full size, 16 / 32 and 8 / 32.
    texture.GetFrameTexRect(place, 1, 64.0f, 64.0f);
    EXPECT_FLOAT_EQ(place[0], 8.0f);
    EXPECT_FLOAT_EQ(place[1], 4.0f);
    EXPECT_FLOAT_EQ(place[2], 0.5f);
    EXPECT_FLOAT_EQ(place[3], 0.25f);
}

// Atlas placement and each format's own pixel layout: a lookup never reads past the copy of a 16-bit, 8-bit or
// block-compressed surface as if it held 32-bit pixels.
TEST(Texture, PixelLookupFollowsTheAtlasPlacementAndTheFormat)
{
    struct Case
    {
        uint32_t format;
        uint32_t bytesPerPixel;
        uint32_t expected; // the texel written at column 100, decoded
    };
    // Narrow channels are widened to 8 bits by repeating their upper bits: a 4-bit 1 becomes 0x11,
    // a 5-bit 6 becomes 0x31, a 5-bit 4 becomes 0x21 and a 6-bit 8 becomes 0x20. Format 5 has no
    // alpha and reads as opaque; in format 6 the top bit is alpha and is left 0 here. The single
    // byte of format 16 fills all four channels.
    const Case cases[] = {
        {1, 4, 0x80112233u}, {3, 2, 0x88112233u}, {5, 2, 0xFF102031u}, {6, 2, 0x00102131u}, {16, 1, 0x7FFFFFFFu}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        CSurface surface(512, 4, 0, c.format);
        surface.AllocPixels();
        uint8_t* pixels = surface.GetPixels();
        ASSERT_NE(pixels, nullptr);
        // The texel is in row 0, so its address depends on the bytes per pixel alone and not on
        // the row length.
        uint8_t* at = pixels + 100 * c.bytesPerPixel;
        switch (c.format)
        {
        case 1:
            // The bytes lie in memory as blue, green, red, alpha.
            at[0] = 0x33, at[1] = 0x22, at[2] = 0x11, at[3] = 0x80;
            break;
        case 3:
            at[0] = 0x23, at[1] = 0x81; // A 8, R 1, G 2, B 3
            break;
        case 5: {
            const uint16_t v = static_cast<uint16_t>((2 << 11) | (8 << 5) | 6);
            std::memcpy(at, &v, 2);
            break;
        }
        case 6: {
            const uint16_t v = static_cast<uint16_t>((2 << 10) | (4 << 5) | 6);
            std::memcpy(at, &v, 2);
            break;
        }
        default:
            at[0] = 0x7F;
        }
        auto* desc = new ImageDescription();
        desc->m_ImageWidth = 512;
        desc->m_ImageHeight = 4;
        // The image begins at column 100 of the surface, so its local (0, 0) has to resolve to the
        // texel written above.
        desc->m_LogicalX = 100;
        desc->m_LogicalWidth = 64;
        desc->m_LogicalHeight = 4;
        CTexture texture(&surface, desc);
        EXPECT_EQ(texture.GetPixel(0, 0, 0), at);
        uint32_t argb = 0;
        ASSERT_TRUE(texture.GetPixelColor(0, 0, -1, argb));
        EXPECT_EQ(argb, c.expected) << std::hex << argb;
        // Column 64 would be column 164 of the surface, which exists; the limit is the image's
        // logical width, not the surface's.
        EXPECT_EQ(texture.GetPixel(64, 0, 0), nullptr); // outside the image
        EXPECT_EQ(texture.GetPixel(0, 4, 0), nullptr);
    }
    // Without a pixel copy: nothing.
    CSurface bare(8, 8, 0, 1);
    CTexture texture(&bare);
    EXPECT_EQ(texture.GetPixel(0, 0, 0), nullptr);
}

TEST(Texture, CompressedPixelsAreReadFromTheirBlocks)
{
    // 8 x 8 DXT5: four 16-byte blocks; the second block of the first row has alpha 0x40 everywhere.
    CSurface surface(8, 8, 0, 15);
    surface.AllocPixels();
    uint8_t* pixels = surface.GetPixels();
    ASSERT_EQ(surface.GetDataSize(), 64u);
    // Clearing first leaves the other three blocks with alpha 0, so reading from a wrong block
    // shows up in the alpha.
    std::memset(pixels, 0, 64);
    // A DXT5 block starts with its two alpha end points. With both at 0x40 and the indices at 0,
    // each texel of the block gets alpha 0x40; the colour half follows at byte 8.
    pixels[16] = 0x40;
    pixels[17] = 0x40;
    pixels[16 + 8] = 0xFF; // colour 0: white (0xFFFF), colour 1: black, indices 0
    pixels[16 + 9] = 0xFF;
    CTexture texture(&surface);
    // Single texels have no address in a compressed surface, so the result is the start of the 4 x
    // 4 block: (5, 1) lies in block column 1, row 0, at byte 16.
    EXPECT_EQ(texture.GetPixel(5, 1, 0), pixels + 16);
    uint32_t argb = 0;
    ASSERT_TRUE(texture.GetPixelColor(5, 1, 0, argb));
    EXPECT_EQ(argb, 0x40FFFFFFu) << std::hex << argb;
    // Texel (1, 5) lies in the second row of blocks, at byte 32, which is still zero.
    ASSERT_TRUE(texture.GetPixelColor(1, 5, 0, argb));
    EXPECT_EQ(argb >> 24, 0u);
}

TEST(Texture, AssigningCopiesOwnedDescriptionsAndSharesPackagedOnes)
{
    CSurface surface(96, 32, 0, 1);
    {
        // The original is on the heap so that it can be destroyed while its copy is still in use.
        auto texture = std::make_unique<CTexture>(&surface, nullptr, MakeAnimation(SequenceType::Loop));
        CTexture copy(*texture);
        EXPECT_EQ(surface.GetRefCount(), 2);
        ASSERT_TRUE(copy.IsAnimated());
        EXPECT_NE(copy.GetDescription(), texture->GetDescription());
        // From here the copy has to live on its own description; a shared pointer would dangle in
        // the next check.
        texture.reset();
        EXPECT_EQ(copy.GetFrameAtTime(150), 1);
        EXPECT_EQ(surface.GetRefCount(), 1);
    }
    EXPECT_EQ(surface.GetRefCount(), 0);
    // Declared before both textures, so the description they share without owning it is freed
    // after them.
    std::unique_ptr<AnimationDescription> packaged(MakeAnimation(SequenceType::Loop, false));
    CTexture a(&surface, nullptr, packaged.get());
    CTexture b(a);
    EXPECT_EQ(b.GetDescription(), packaged.get());
    // Without a description a handle describes the whole surface.
    CTexture plain(&surface);
    EXPECT_EQ(plain.GetWidth(), 96);
    EXPECT_EQ(plain.GetHeight(), 32);
    EXPECT_TRUE(plain.GetDescription()->m_Owned);
}

namespace
{
// Gives each test a renderer whose source size equals its 200 x 100 screen, so layout units are
// window pixels and no scaling enters the expected values.
class ImageTest : public lk::test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, before the renderer sets its screen mode.
        RecordingDeviceTest::SetUp();
        lk::core::ResetTimeSystem();
        m_Renderer.SetSourceSize(200, 100);
        ASSERT_TRUE(m_Renderer.SetScreenMode(false, true, 200, 100));
    }
    // The corners (top-left, bottom-right) of the triangles queued by a frame of drawing.
    std::vector<gpu::Vertex> DrawnVertices()
    {
        std::vector<gpu::Vertex> out;
        for (const auto& call : Device().GetCalls())
            if (call.kind == gpu::CallKind::Draw)
                out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    }
    lk::graphics::CRenderer m_Renderer;
};

void Bounds(const std::vector<gpu::Vertex>& v, float out[4])
{
    // The limits start inverted, so any vertex replaces them. An empty list leaves them inverted,
    // which is why the caller deals with that case first.
    out[0] = out[1] = 1e9f;
    out[2] = out[3] = -1e9f;
    for (const gpu::Vertex& p : v)
    {
        out[0] = std::min(out[0], p.x);
        out[1] = std::min(out[1], p.y);
        out[2] = std::max(out[2], p.x);
        out[3] = std::max(out[3], p.y);
    }
}
} // namespace

TEST_F(ImageTest, RectangleScaleAndSnapping)
{
    CSurface surface(64, 32, 0, 1);
    CTexture texture(&surface);
    CImage image(&texture);
    EXPECT_EQ(image.GetTextureSize().x, 64);
    image.SetRect(10, 10, 0, 0.5f);
    // A width of 0 is replaced by the texture's 64, while a small positive height such as 0.5 is
    // kept as it is.
    EXPECT_EQ(image.GetRect()[2], 64.0f);
    EXPECT_EQ(image.GetRect()[3], 0.5f);
    struct Case
    {
        float scale;
        uint32_t flags;
        float rect[4];
        float expected[4]; // drawn bounds in window pixels (after the half-pixel move)
    };
    // Scale grows the size from the top-left corner: 10 + 20 * 2 - 0.5 = 49.5. Snapping drops the
    // fractions of position and size separately: 10.7 and 20.9 become 10 and 20, so the right edge
    // is 29.5; snapping the sum 31.6 would give 30.5. At scale 0 nothing is queued and the
    // expected bounds are not read.
    const Case cases[] = {
        {2.0f, 0, {10, 10, 20, 20}, {9.5f, 9.5f, 49.5f, 49.5f}},
        {1.0f, CImage::kFlagSnap, {10.7f, 10.2f, 20.9f, 20.5f}, {9.5f, 9.5f, 29.5f, 29.5f}},
        {0.0f, 0, {10, 10, 20, 20}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        image.m_Scale = c.scale;
        image.m_Flags = c.flags;
        image.SetRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        // Without this the vertices of the previous case would widen the bounds.
        Device().ClearCalls();
        ASSERT_TRUE(m_Renderer.BeginFrame());
        image.Draw(m_Renderer);
        EXPECT_TRUE(m_Renderer.EndFrame());
        const std::vector<gpu::Vertex> v = DrawnVertices();
        if (c.scale == 0.0f)
        {
            EXPECT_TRUE(v.empty());
            continue;
        }
        float b[4];
        Bounds(v, b);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(b[i], c.expected[i]) << "scale " << c.scale << " corner " << i;
    }
}

TEST_F(ImageTest, SourceRectanglesTimersAndCopies)
{
    CSurface surface(96, 32, 0, 1);
    CTexture still(&surface);
    CImage image(&still);
    image.SetSourceRect(8, 0, 16, 16);
    ASSERT_TRUE(image.HasSourceRect());
    EXPECT_EQ(image.GetSourceRect().width, 16);
    // A negative size removes the source rectangle set before.
    image.SetSourceRect(0, 0, 16, -1);
    EXPECT_FALSE(image.HasSourceRect());
    EXPECT_EQ(image.GetSourceRect().width, 96); // from the region
    EXPECT_EQ(image.GetTimer(), nullptr);

    CTexture animated(&surface, nullptr, MakeAnimation(SequenceType::Loop));
    CImage moving(&animated);
    ASSERT_NE(moving.GetTimer(), nullptr);
    moving.SetSourceRect(0, 0, 8, 8);
    // An animated image does not take a source rectangle; the region comes from its current frame.
    EXPECT_FALSE(moving.HasSourceRect());
    EXPECT_EQ(moving.GetSourceRect().width, 32); // frame 0's region
    moving.SetFrame(2);
    // Choosing a frame moves the timer to the start of that position: 100 + 100 = 200 ms.
    EXPECT_EQ(moving.GetTimer()->m_Time, 200);
    moving.Pause(true);
    CImage copy(moving);
    ASSERT_NE(copy.GetTimer(), nullptr);
    // The copy takes over time and pause count but in a timer of its own, so moving the copy to
    // frame 0 below leaves the original at 200.
    EXPECT_NE(copy.GetTimer(), moving.GetTimer());
    EXPECT_EQ(copy.GetTimer()->m_Time, 200);
    EXPECT_EQ(copy.GetTimer()->m_PauseCount, 1);
    copy.SetFrame(0);
    EXPECT_EQ(moving.GetTimer()->m_Time, 200);
    // Reset onto a still texture drops the timer; the size follows the texture.
    copy.SetTexture(&still, true);
    EXPECT_EQ(copy.GetTimer(), nullptr);
    EXPECT_EQ(copy.GetRect()[2], 96.0f);
    std::vector<lk::String<char, 88>> ids;
    EXPECT_EQ(moving.CollectDependencies(ids, {}), lk::res::kOk);
    ASSERT_EQ(ids.size(), 1u);
    // The dependency is the animation's id, taken from the texture's description.
    EXPECT_STREQ(ids[0].c_str(), "anim");
    // An image without a texture draws nothing and reports no size.
    CImage none(lk::String<char, 88>("missing"));
    EXPECT_EQ(none.GetTextureSize().x, 0);
    ids.clear();
    // The id the image was made with is not reported as a dependency while there is no texture,
    // and the call still succeeds.
    EXPECT_EQ(none.CollectDependencies(ids, {}), lk::res::kOk);
    EXPECT_TRUE(ids.empty());
}
