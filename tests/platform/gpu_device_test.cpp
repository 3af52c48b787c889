/*
 * Checks the GPU device interface on two implementations: a null device that records calls and
 * plays scripted failures, and the OpenGL device on a hidden window. The helpers build input (byte
 * patterns, vertices, pixel rectangles) and expected output; DecodeDxt is a software reference for
 * what the compressed textures should draw. The GL tests share a fixture that opens a scene before
 * the body and closes it after. Most of them bind a cleared render target, draw into it and
 * compare the words read back as 0xAARRGGBB, row 0 first. Render and texture stage states stay on
 * the device between draws, so tests set the ones they depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/null_device.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

using namespace lk::plat;
using namespace lk::plat::gpu;

namespace
{
// The round-trip tests of both devices loop over this list, so a format added here is covered by
// each of them.
const Format kAllFormats[] = {Format::BGRA8, Format::BGRA4, Format::RGB565, Format::BGRA5551,
                              Format::DXT1,  Format::DXT3,  Format::DXT5,   Format::A8};

// Writes the whole texture through a lock, row by row at the device's pitch, and reads it back the same way.
std::vector<uint8_t> RoundTrip(IDevice& device, ITexture& texture, const std::vector<uint8_t>& pixels)
{
    // The bytes of pixels are packed: RowCount rows of RowPitch bytes with no gaps. The locked
    // memory may have a larger pitch, so only the row's own bytes are copied and the two strides
    // are kept apart. For compressed formats a row is a row of blocks, not of pixels.
    const uint32_t row = RowPitch(texture.GetFormat(), texture.GetWidth());
    const uint32_t rows = RowCount(texture.GetFormat(), texture.GetHeight());
    LockedRect locked;
    // The discard flag fits because the whole texture is overwritten. The checks here are EXPECT
    // and not ASSERT because a fatal assertion needs a function that returns void.
    EXPECT_EQ(device.LockRect(texture, locked, kLockDiscard | kLockNoSysLock), kOk);
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(locked.bits + y * locked.pitch, pixels.data() + y * row, row);
    EXPECT_EQ(device.UnlockRect(texture), kOk);
    // Sized from the input, so pixels must hold exactly ImageSize bytes for the texture's format
    // and size; the copy below writes rows * row bytes into it.
    std::vector<uint8_t> back(pixels.size());
    EXPECT_EQ(device.LockRect(texture, locked, kLockReadOnly), kOk);
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(back.data() + y * row, locked.bits + y * locked.pitch, row);
    EXPECT_EQ(device.UnlockRect(texture), kOk);
    return back;
}

// A repeatable byte sequence, cut to 8 bits. The i >> 5 term shifts each run of 32 bytes by one
// more, so data misplaced by a row is likely to show. With the default seed byte 0 is 11, byte 1
// is 48 and byte 32 is 1184 + 11 + 1 = 1196, stored as 172.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 11)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(i * 37 + seed + (i >> 5));
    return v;
}

// The colour is 0xAARRGGBB. The texture coordinates may be left at 0 for draws that sample
// nothing.
Vertex V(float x, float y, uint32_t colour, float u = 0.0f, float v = 0.0f)
{
    Vertex out;
    out.x = x;
    out.y = y;
    out.diffuse = colour;
    out.u = u;
    out.v = v;
    return out;
}

// Two triangles covering the pixels [x0, x1) x [y0, y1) with Direct3D's pixel edges on half pixels.
std::array<Vertex, 6> PixelRect(float x0, float y0, float x1, float y1, uint32_t colour)
{
    // Pixel centres lie on whole coordinates, so the edges move back by half a pixel. PixelRect(1,
    // 0, 4, 2) spans x from 0.5 to 3.5 and y from -0.5 to 1.5, which takes in columns 1 to 3 and
    // rows 0 and 1. The texture coordinates run from 0 to 1 over the same span, so a texture of
    // the rectangle's size lands one texel per pixel.
    const Vertex a = V(x0 - 0.5f, y0 - 0.5f, colour, 0, 0);
    const Vertex b = V(x1 - 0.5f, y0 - 0.5f, colour, 1, 0);
    const Vertex c = V(x1 - 0.5f, y1 - 0.5f, colour, 1, 1);
    const Vertex d = V(x0 - 0.5f, y1 - 0.5f, colour, 0, 1);
    // Both triangles share the diagonal from a to c and wind the same way.
    return {a, b, c, a, c, d};
}

// The colour of one texel of a DXT block, as the S3TC rules decode it (0xAARRGGBB).
uint32_t Expand565(uint16_t c)
{
    // Widens 5 and 6 bits to 8 by repeating the top bits below, so that full intensity reaches
    // 255: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. Alpha stays 0 and the caller
    // adds it.
    const uint32_t r = (c >> 11) & 31;
    const uint32_t g = (c >> 5) & 63;
    const uint32_t b = c & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Weighted average of the three colour channels, each divided with truncation; wa + wb must equal
// div to stay within 255. Channels 255 and 0 give 170 with weights 2, 1 over 3, and 85 with 1, 2
// over 3. The loop stops before the alpha byte, so the result has alpha 0.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t ca = (a >> shift) & 0xFF;
        const uint32_t cb = (b >> shift) & 0xFF;
        out |= ((ca * wa + cb * wb) / div) << shift;
    }
    return out;
}

// Decodes block by block into width * height words, row 0 first, the same layout ReadTarget
// returns, so both can be compared by index. The data must hold whole blocks even where the image
// ends inside one.
std::vector<uint32_t> DecodeDxt(Format format, const std::vector<uint8_t>& data, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    // A DXT1 block is 8 bytes of colour. DXT3 and DXT5 put 8 bytes of alpha in front of the same
    // colour part, hence the offset of 8 below.
    const uint32_t blockBytes = format == Format::DXT1 ? 8 : 16;
    // Rounded up, so a width of 5 takes two blocks.
    const uint32_t blocksWide = (width + 3) / 4;
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < blocksWide; ++bx)
        {
            const uint8_t* block = data.data() + (by * blocksWide + bx) * blockBytes;
            const uint8_t* colour = format == Format::DXT1 ? block : block + 8;
            // The colour part begins with two 565 endpoints, low byte first; its last four bytes
            // hold the texel indices.
            const auto c0 = static_cast<uint16_t>(colour[0] | colour[1] << 8);
            const auto c1 = static_cast<uint16_t>(colour[2] | colour[3] << 8);
            uint32_t palette[4] = {Expand565(c0) | 0xFF000000u, Expand565(c1) | 0xFF000000u, 0, 0};
            // In DXT1 the order of the endpoints chooses the mode: c0 above c1 gives four opaque
            // colours, otherwise three and a transparent one. DXT3 and DXT5 use four colours
            // whatever the order. The comparison is on the raw 16-bit values, not on the expanded
            // colours.
            if (format != Format::DXT1 || c0 > c1)
            {
                palette[2] = Mix(palette[0], palette[1], 2, 1, 3) | 0xFF000000u;
                palette[3] = Mix(palette[0], palette[1], 1, 2, 3) | 0xFF000000u;
            }
            else
            {
                palette[2] = Mix(palette[0], palette[1], 1, 1, 2) | 0xFF000000u;
                palette[3] = 0; // transparent black
            }
            // Filled and read for DXT5 only. Two stored alphas are followed by six derived ones.
            uint8_t alphas[8] = {};
            if (format == Format::DXT5)
            {
                alphas[0] = block[0];
                alphas[1] = block[1];
                // With the first alpha larger, six steps lie between the two: 255 and 0 give 218
                // first and 36 last. Otherwise four steps lie between them and the last two
                // entries are fixed at 0 and 255: 0 and 255 give 51, 102, 153, 204, 0, 255.
                for (uint32_t i = 0; i < 6; ++i)
                    alphas[2 + i] = alphas[0] > alphas[1]
                                        ? static_cast<uint8_t>(((6 - i) * alphas[0] + (1 + i) * alphas[1]) / 7)
                                        : (i < 4 ? static_cast<uint8_t>(((4 - i) * alphas[0] + (1 + i) * alphas[1]) / 5)
                                                 : (i == 4 ? 0 : 255));
            }
            for (uint32_t py = 0; py < 4; ++py)
                for (uint32_t px = 0; px < 4; ++px)
                {
                    const uint32_t x = bx * 4 + px;
                    const uint32_t y = by * 4 + py;
                    // Blocks on the right and bottom edges may reach past the image; their spare
                    // texels are stored but have no place in the output.
                    if (x >= width || y >= height)
                        continue;
                    const uint32_t index = py * 4 + px;
                    // One byte per row of the block, two bits per texel, with the leftmost texel
                    // in the lowest bits.
                    uint32_t texel = palette[(colour[4 + py] >> (px * 2)) & 3];
                    if (format == Format::DXT3)
                    {
                        // Two texels share a byte, the even one in the low half. Multiplying by 17
                        // spreads 4 bits over 8: 15 becomes 255 and 8 becomes 136.
                        const uint32_t a4 = (block[index / 2] >> ((index & 1) * 4)) & 15;
                        texel = (texel & 0xFFFFFFu) | ((a4 * 17) << 24);
                    }
                    else if (format == Format::DXT5)
                    {
                        // The 3-bit codes cross byte boundaries, so the six bytes are joined into
                        // one 48-bit number first, low byte first. Texel 15 then sits at bit 45.
                        uint64_t bits = 0;
                        for (int i = 0; i < 6; ++i)
                            bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
                        const auto code = static_cast<uint32_t>((bits >> (3 * index)) & 7);
                        texel = (texel & 0xFFFFFFu) | (static_cast<uint32_t>(alphas[code]) << 24);
                    }
                    out[static_cast<size_t>(y) * width + x] = texel;
                }
        }
    return out;
}

// Compares the four channels one by one, alpha included, so a carry from one byte cannot hide or
// magnify a difference in another. The channels are signed so that the subtraction can go below
// zero.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

// On a little-endian machine the byte order B, G, R, A reads as 0xAARRGGBB. The copy avoids
// reading bytes through a pointer of another type, and up to three trailing bytes are dropped.
std::vector<uint32_t> AsWords(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// The GL device on a hidden window of the offscreen driver.
class GLDeviceTest : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body but TearDown still runs, which is why TearDown
    // tests the device for null. On success the body starts inside an open scene.
    void SetUp() override
    {
        ASSERT_TRUE(InitVideo());
        WindowDesc desc;
        desc.titleUtf8 = "gl test";
        desc.width = 32;
        desc.height = 24;
        desc.hidden = true;
        m_Window = CWindow::Create(desc);
        ASSERT_NE(m_Window, nullptr);
        PresentParameters parameters;
        HResult r = kFail;
        m_Device = CreateGLDevice(*m_Window, parameters, &r);
        ASSERT_NE(m_Device, nullptr);
        EXPECT_EQ(r, kOk);
        lk::test::PinLoadedModules();
        ASSERT_EQ(m_Device->BeginScene(), kOk);
    }
    // Released in the reverse of the order of creation: the device was made from the window, and
    // the window needs video. Textures and shaders that are locals of a test body are already gone
    // by now.
    void TearDown() override
    {
        if (m_Device)
            m_Device->EndScene();
        m_Device.reset();
        m_Window.reset();
        ShutdownVideo();
    }

    // Leaves the new target bound and cleared, so the draws that follow land in it until
    // SetRenderTarget is called again. The Default pool is what makes the texture a render target
    // here.
    std::unique_ptr<ITexture> Target(uint32_t width, uint32_t height, uint32_t clear)
    {
        std::unique_ptr<ITexture> target;
        EXPECT_EQ(m_Device->CreateTexture(width, height, Format::BGRA8, Pool::Default, target), kOk);
        EXPECT_EQ(m_Device->SetRenderTarget(target.get()), kOk);
        m_Device->Clear(clear);
        return target;
    }

    std::vector<uint32_t> ReadTarget(ITexture& target)
    {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(m_Device->GetRenderTargetData(target, bytes), kOk);
        return AsWords(bytes);
    }

    // Takes a count of vertices and passes on a count of primitives: 6 vertices make 2 triangles,
    // 2 make 1 line. Only list types fit this division.
    void Draw(const Vertex* vertices, uint32_t count, PrimitiveType type = PrimitiveType::TriangleList)
    {
        const uint32_t per = type == PrimitiveType::LineList ? 2 : 3;
        EXPECT_EQ(m_Device->DrawPrimitiveUP(type, count / per, vertices, sizeof(Vertex)), kOk);
    }

    // A pixel shader with the constant "blend_color" whose output is the given expression.
    std::unique_ptr<IShader> TintShader(const std::string& expression)
    {
        // The expression may use vColor, tex, sam0 and blend_color. When compilation fails the
        // driver's text is added to the failure message and the test goes on, so callers check the
        // returned pointer before using it.
        const std::string source = "#version 330 core\nin vec4 vColor;\nin vec2 tex;\nuniform sampler2D sam0;\n"
                                   "uniform vec4 blend_color;\nout vec4 fragColor;\nvoid main()\n{\n    fragColor = " +
                                   expression + ";\n}\n";
        std::unique_ptr<IShader> shader;
        std::string errors;
        EXPECT_EQ(m_Device->CreateShader(ShaderKind::Pixel, source.data(), source.size(), shader, errors), kOk)
            << errors;
        return shader;
    }

    // The separate alpha switch has to be on for the last two factors to count; otherwise alpha
    // would follow the colour factors. The setting outlasts the call. One and Zero for both pairs
    // make a draw replace what was there, alpha included.
    void SetBlend(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha)
    {
        m_Device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        m_Device->SetRenderState(RenderState::SeparateAlphaBlendEnable, 1);
        m_Device->SetRenderState(RenderState::SrcBlend, src);
        m_Device->SetRenderState(RenderState::DestBlend, dest);
        m_Device->SetRenderState(RenderState::SrcBlendAlpha, srcAlpha);
        m_Device->SetRenderState(RenderState::DestBlendAlpha, destAlpha);
    }

    // Declared before the device so that, members being destroyed in reverse order, the device
    // would go first even without TearDown.
    std::unique_ptr<CWindow> m_Window;
    std::unique_ptr<IDevice> m_Device;
};
} // namespace

TEST(FormatInfo, RowAndBlockGeometryOfEveryFormat)
{
    EXPECT_EQ(ImageSize(Format::BGRA8, 3, 2), 24u);
    EXPECT_EQ(ImageSize(Format::RGB565, 3, 2), 12u);
    EXPECT_EQ(ImageSize(Format::A8, 3, 2), 6u);
    // Compressed rows are rows of 4 x 4 blocks, at least one block in each direction.
    EXPECT_EQ(ImageSize(Format::DXT1, 5, 5), 32u);
    // An image of 2 x 1 still takes one whole block of 8 bytes.
    EXPECT_EQ(ImageSize(Format::DXT1, 2, 1), 8u);
    EXPECT_EQ(ImageSize(Format::DXT5, 4, 4), 16u);
    // Two blocks across and, with 6 rounded up, two down: 4 blocks of 16 bytes.
    EXPECT_EQ(ImageSize(Format::DXT3, 8, 6), 64u);
    EXPECT_EQ(RowCount(Format::DXT3, 6), 2u);
    // 256 pixels are 64 blocks of 16 bytes; the pitch counts a row of blocks.
    EXPECT_EQ(RowPitch(Format::DXT5, 256), 1024u);
    EXPECT_TRUE(IsKnownFormat(16));
    EXPECT_FALSE(IsKnownFormat(2));
}

TEST(NullDevice, TexturesRoundTripInEveryFormatAtAPaddedPitch)
{
    CNullDevice device(8, 4);
    // With padding the pitch no longer equals the row size, so a copy that took them for equal
    // would fail. The 5 x 7 size also leaves partial blocks in the compressed formats.
    device.SetPitchPadding(12);
    for (Format f : kAllFormats)
    {
        std::unique_ptr<ITexture> texture;
        ASSERT_EQ(device.CreateTexture(5, 7, f, Pool::Managed, texture), kOk);
        const auto pixels = Pattern(ImageSize(f, 5, 7));
        EXPECT_EQ(RoundTrip(device, *texture, pixels), pixels) << static_cast<int>(f);
    }
    std::unique_ptr<ITexture> texture;
    // A zero width, a width of 9000 and a compressed render target are each refused with
    // kInvalidCall, and the output pointer stays null.
    EXPECT_EQ(device.CreateTexture(0, 3, Format::BGRA8, Pool::Managed, texture), kInvalidCall);
    EXPECT_EQ(device.CreateTexture(9000, 3, Format::BGRA8, Pool::Managed, texture), kInvalidCall);
    EXPECT_EQ(device.CreateTexture(8, 8, Format::DXT1, Pool::Default, texture), kInvalidCall);
    EXPECT_EQ(texture, nullptr);
}

TEST(NullDevice, ScriptedLossFailuresAndVideoMemory)
{
    CNullDevice device(8, 4);
    // Lost, then ready for a reset: a reset while lost fails, one after succeeds.
    device.ScriptCooperativeLevel({kDeviceLost, kDeviceNotReset});
    // The scripted level moves on with each TestCooperativeLevel call and holds in between, so
    // BeginScene and Reset below still see the lost device. Only after the second poll reports
    // kDeviceNotReset does a reset go through.
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceLost);
    EXPECT_TRUE(Failed(device.BeginScene()));
    EXPECT_EQ(device.Reset({}), kDeviceLost);
    EXPECT_EQ(device.TestCooperativeLevel(), kDeviceNotReset);
    EXPECT_EQ(device.Reset({}), kOk);
    EXPECT_EQ(device.TestCooperativeLevel(), kOk);

    // Render targets must be gone before a reset.
    std::unique_ptr<ITexture> target;
    ASSERT_EQ(device.CreateTexture(4, 4, Format::BGRA8, Pool::Default, target), kOk);
    EXPECT_EQ(device.Reset({}), kInvalidCall);
    target.reset();
    EXPECT_EQ(device.Reset({}), kOk);

    // The scripted failure is used up by one call; the second reset succeeds.
    device.FailNext(CallKind::Reset, kFail);
    EXPECT_EQ(device.Reset({}), kFail);
    EXPECT_EQ(device.Reset({}), kOk);

    device.SetVideoMemoryLimit(1000);
    std::unique_ptr<ITexture> a;
    std::unique_ptr<ITexture> b;
    EXPECT_EQ(device.CreateTexture(15, 15, Format::BGRA8, Pool::Managed, a), kOk); // 900 bytes
    // 8 x 8 x 4 = 256 bytes on top of 900 would make 1156, over the limit of 1000. Once the first
    // texture is freed the same request fits, so managed textures count towards the limit and give
    // their share back.
    EXPECT_EQ(device.CreateTexture(8, 8, Format::BGRA8, Pool::Managed, b), kOutOfVideoMemory);
    a.reset();
    EXPECT_EQ(device.CreateTexture(8, 8, Format::BGRA8, Pool::Managed, b), kOk);
    // Only b is alive: the render target and a were released, and the refused creation left
    // nothing behind.
    EXPECT_EQ(device.GetLiveTextureCount(), 1u);

    // The failure is tied to the kind of call, so BeginScene and EndScene pass and Present alone
    // reports the loss, once.
    device.FailNext(CallKind::Present, kDeviceLost);
    ASSERT_EQ(device.BeginScene(), kOk);
    device.EndScene();
    EXPECT_EQ(device.Present(), kDeviceLost);
    EXPECT_EQ(device.Present(), kOk);
}

TEST(NullDevice, RecordsStatesDrawsAndShaderConstants)
{
    CNullDevice device(8, 4);
    device.SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device.SetSamplerState(1, SamplerState::AddressU, kAddressClamp);
    ASSERT_EQ(device.BeginScene(), kOk);
    const auto quad = PixelRect(0, 0, 2, 2, 0xFF00FF00u);
    ASSERT_EQ(device.DrawPrimitiveUP(PrimitiveType::TriangleList, 2, quad.data(), sizeof(Vertex)), kOk);
    const RecordedCall& draw = device.GetCalls().back();
    EXPECT_EQ(draw.kind, CallKind::Draw);
    EXPECT_EQ(draw.vertices.size(), 6u);
    // Vertex 2 is the lower right corner of the rectangle, at 2 - 0.5.
    EXPECT_EQ(draw.vertices[2].x, 1.5f);
    EXPECT_EQ(device.GetRenderState(RenderState::SrcBlend), kBlendSrcAlpha);

    std::unique_ptr<IShader> shader;
    std::string errors;
    // The null device goes by the declarations in the text: weights counts as a constant although
    // main never uses it, and it is looked up without its array size.
    const std::string source = "uniform vec4 blend_color;\nuniform vec3 weights[81];\nvoid main() {}";
    ASSERT_EQ(device.CreateShader(ShaderKind::Pixel, source.data(), source.size(), shader, errors), kOk);
    EXPECT_TRUE(shader->HasConstant("weights"));
    const float colour[4] = {1, 0.5f, 0, 1};
    EXPECT_EQ(shader->SetFloats("blend_color", colour, 4), kOk);
    EXPECT_EQ(shader->SetFloats("missing", colour, 4), kInvalidCall);
    // The last record is still the one for blend_color, so the refused call for the unknown name
    // was not recorded.
    EXPECT_EQ(device.GetCalls().back().text, "blend_color");
    EXPECT_EQ(device.GetCalls().back().values[1], 0.5f);

    // From here a source with this text fails with the given message, which lets callers' error
    // paths run without a real compiler.
    device.SetShaderError("broken", "0:1: syntax error");
    const std::string bad = "broken";
    EXPECT_EQ(device.CreateShader(ShaderKind::Pixel, bad.data(), bad.size(), shader, errors), kFail);
    EXPECT_EQ(errors, "0:1: syntax error");
}

TEST_F(GLDeviceTest, ClearReadsBackOverTheWholeBackBuffer)
{
    EXPECT_STREQ(m_Device->GetBackendName(), "opengl");
    Caps caps;
    ASSERT_EQ(m_Device->GetDeviceCaps(caps), kOk);
    EXPECT_GE(caps.maxTextureWidth, 2048u);
    // Cleared with alpha 0x80 but expected back with 0xFF: the back buffer's pixels read as
    // opaque. The first and last pixels together show that the clear reached both ends.
    m_Device->Clear(0x80336699u);
    std::vector<uint32_t> pixels;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(m_Device->GetBackBufferData(pixels, w, h), kOk);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 24);
    EXPECT_EQ(pixels.front(), 0xFF336699u);
    EXPECT_EQ(pixels.back(), 0xFF336699u);
    EXPECT_EQ(m_Device->EndScene(), kOk);
    EXPECT_EQ(m_Device->Present(), kOk);
    std::unique_ptr<IQuery> query;
    ASSERT_EQ(m_Device->CreateQuery(query), kOk);
    EXPECT_EQ(query->Issue(), kOk);
    // kFalse means the query has not finished yet. The bounded loop turns a query that never ends
    // into a failed check instead of a hang.
    HResult done = kFalse;
    for (int i = 0; i < 1000 && done == kFalse; ++i)
        done = query->GetData(true);
    EXPECT_EQ(done, kOk);
    // The scene was closed above for Present; it is opened again so that TearDown has one to end.
    EXPECT_EQ(m_Device->BeginScene(), kOk);
}

TEST_F(GLDeviceTest, EveryFormatUploadsAndReadsBackBitExact)
{
    // Sizes that are not multiples of the 4 x 4 blocks included.
    for (Format f : kAllFormats)
        for (const auto& [w, h] : {std::pair{7u, 5u}, std::pair{16u, 8u}, std::pair{2u, 3u}})
        {
            std::unique_ptr<ITexture> texture;
            ASSERT_EQ(m_Device->CreateTexture(w, h, f, Pool::Managed, texture), kOk) << static_cast<int>(f);
            // The seed follows the size, so each size gets different bytes.
            auto pixels = Pattern(ImageSize(f, w, h), w * h);
            if (f == Format::RGB565)
                continue; // checked below: its words have no spare bits
            if (f == Format::DXT1)
            {
                // Keep colour 0 above colour 1 in every block, so that each block has one meaning only.
                for (size_t i = 0; i < pixels.size(); i += 8)
                {
                    // These are the high bytes of the two endpoints, stored low byte first: colour
                    // 0 becomes at least 0xF800 and colour 1 at most 0x07FF, which selects the
                    // four-colour mode.
                    pixels[i + 1] = 0xF8;
                    pixels[i + 3] = 0x07;
                }
            }
            EXPECT_EQ(RoundTrip(*m_Device, *texture, pixels), pixels) << static_cast<int>(f) << " " << w << "x" << h;
        }
    std::unique_ptr<ITexture> texture;
    ASSERT_EQ(m_Device->CreateTexture(7, 5, Format::RGB565, Pool::Managed, texture), kOk);
    const auto pixels = Pattern(ImageSize(Format::RGB565, 7, 5));
    EXPECT_EQ(RoundTrip(*m_Device, *texture, pixels), pixels);
    // A render target cannot be locked: it is read through GetRenderTargetData.
    auto target = Target(4, 4, 0);
    LockedRect locked;
    EXPECT_EQ(m_Device->LockRect(*target, locked, kLockReadOnly), kInvalidCall);
}

TEST_F(GLDeviceTest, CompressedTexturesDrawAsTheirBlocksDecode)
{
    for (Format f : {Format::DXT1, Format::DXT3, Format::DXT5})
    {
        const uint32_t w = 8;
        const uint32_t h = 8;
        std::unique_ptr<ITexture> texture;
        ASSERT_EQ(m_Device->CreateTexture(w, h, f, Pool::Managed, texture), kOk);
        auto data = Pattern(ImageSize(f, w, h), static_cast<uint32_t>(f));
        // Used only to upload the blocks; the bytes read back are not needed here.
        RoundTrip(*m_Device, *texture, data);
        auto target = Target(w, h, 0);
        // The draw replaces the target's pixels. Together with a white vertex colour and modulated
        // alpha, the target ends up holding the texels themselves, alpha included.
        SetBlend(kBlendOne, kBlendZero, kBlendOne, kBlendZero);
        m_Device->SetTextureStageState(0, TextureStageState::AlphaOp, kTopModulate);
        m_Device->SetTexture(0, texture.get());
        const auto quad = PixelRect(0, 0, static_cast<float>(w), static_cast<float>(h), 0xFFFFFFFFu);
        Draw(quad.data(), 6);
        m_Device->SetTexture(0, nullptr);
        const auto expected = DecodeDxt(f, data, w, h);
        const auto got = ReadTarget(*target);
        // The quad maps one texel to one pixel, so both arrays share an index. The tolerance of 3
        // leaves room for drivers that round the in-between colours differently from the
        // truncating Mix.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(Near(got[i], expected[i], 3))
                << static_cast<int>(f) << " texel " << i << ": " << std::hex << got[i] << " vs " << expected[i];
        m_Device->SetRenderTarget(nullptr);
    }
}

TEST_F(GLDeviceTest, RenderTargetIsDrawnWithRowZeroAtTheTopAndDrawsBack)
{
    auto target = Target(8, 6, 0xFF000000u);
    const auto quad = PixelRect(1, 0, 4, 2, 0xFFFF0000u); // the two top rows, columns 1..3
    Draw(quad.data(), 6);
    const auto pixels = ReadTarget(*target);
    ASSERT_EQ(pixels.size(), 48u);
    // Two opposite corners of the rectangle are red; the pixels just left of, below and right of
    // it keep the clear colour. Were the rows upside down, red would be in rows 4 and 5 instead.
    EXPECT_EQ(pixels[0 * 8 + 1], 0xFFFF0000u);
    EXPECT_EQ(pixels[1 * 8 + 3], 0xFFFF0000u);
    EXPECT_EQ(pixels[0 * 8 + 0], 0xFF000000u);
    EXPECT_EQ(pixels[2 * 8 + 1], 0xFF000000u);
    EXPECT_EQ(pixels[0 * 8 + 4], 0xFF000000u);

    // Drawn onto the back buffer as a texture, its top stays at the top.
    ASSERT_EQ(m_Device->SetRenderTarget(nullptr), kOk);
    m_Device->Clear(0xFF0000FFu);
    m_Device->SetTexture(0, target.get());
    // The same size as the target, 8 x 6, so pixel (10 + x, 10 + y) shows target pixel (x, y).
    const auto copy = PixelRect(10, 10, 18, 16, 0xFFFFFFFFu);
    Draw(copy.data(), 6);
    m_Device->SetTexture(0, nullptr);
    std::vector<uint32_t> back;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(m_Device->GetBackBufferData(back, w, h), kOk);
    // Column 11 shows the target's column 1: red from its row 0 at row 10, black from its row 5 at
    // row 15, and at row 9 the blue clear just above the copy.
    EXPECT_EQ(back[static_cast<size_t>(10 * w + 11)], 0xFFFF0000u);
    EXPECT_EQ(back[static_cast<size_t>(15 * w + 11)], 0xFF000000u);
    EXPECT_EQ(back[static_cast<size_t>(9 * w + 11)], 0xFF0000FFu);

    // A render target of a compressed format cannot exist; the device refuses resets while targets live.
    std::unique_ptr<ITexture> compressed;
    EXPECT_EQ(m_Device->CreateTexture(8, 8, Format::DXT5, Pool::Default, compressed), kInvalidCall);
    EXPECT_EQ(m_Device->Reset({}), kInvalidCall);
    target.reset();
    EXPECT_EQ(m_Device->Reset({}), kOk);
}

TEST_F(GLDeviceTest, EachBlendModeLightsTheExpectedPixels)
{
    // Destination (64, 64, 64, alpha 128), source red at alpha 128, by the engine's three colour modes with
    // the alpha factors each one brings when the alpha follows it.
    struct Case
    {
        const char* name;
        uint32_t src, dest, srcAlpha, destAlpha;
        uint32_t expected;
    };
    // Worked for "normal": red is 255 * 128/255 + 64 * 127/255, about 160 (0xA0), green and blue
    // about 32 (0x20), alpha about 128. For "additive" the destination stays whole: red 128 + 64 =
    // 192 (0xC0), alpha 64 + 128 = 192.
    const Case cases[] = {
        {"none", kBlendOne, kBlendZero, kBlendOne, kBlendZero, 0x80FF0000u},
        {"normal", kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendSrcAlpha, kBlendInvSrcAlpha, 0x80A02020u},
        {"additive", kBlendSrcAlpha, kBlendOne, kBlendSrcAlpha, kBlendOne, 0xC0C04040u},
    };
    for (const Case& c : cases)
    {
        auto target = Target(4, 4, 0x80404040u);
        SetBlend(c.src, c.dest, c.srcAlpha, c.destAlpha);
        m_Device->SetTextureStageState(0, TextureStageState::AlphaOp, kTopModulate);
        const auto quad = PixelRect(1, 1, 3, 3, 0x80FF0000u);
        Draw(quad.data(), 6);
        const auto pixels = ReadTarget(*target);
        // Index 5 is pixel (1, 1) of the 4 x 4 target, the first one covered. Pixel 0 lies outside
        // and must match exactly, as no blending touches it.
        EXPECT_TRUE(Near(pixels[5], c.expected, 2)) << c.name << ": " << std::hex << pixels[5];
        EXPECT_EQ(pixels[0], 0x80404040u) << c.name;
        m_Device->SetRenderTarget(nullptr);
    }
    m_Device->SetRenderState(RenderState::AlphaBlendEnable, 0);
}

TEST_F(GLDeviceTest, LinesAndTrianglesKeepTheDirect3DPixelCentres)
{
    auto target = Target(12, 8, 0xFF000000u);
    // Triangles with corners on half pixels cover the pixel centres inside.
    const auto quad = PixelRect(2, 1, 6, 3, 0xFFFF0000u);
    Draw(quad.data(), 6);
    // A horizontal line through the centres of row 5 from column 1 to column 8 lights columns 1 to 7.
    const Vertex line[2] = {V(1, 5, 0xFF00FF00u), V(8, 5, 0xFF00FF00u)};
    Draw(line, 2, PrimitiveType::LineList);
    const auto pixels = ReadTarget(*target);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * 12 + x)]; };
    // The rectangle covers columns 2 to 5 and rows 1 and 2. Its two opposite corners are checked,
    // then one neighbour on each of the four sides.
    EXPECT_EQ(at(2, 1), 0xFFFF0000u);
    EXPECT_EQ(at(5, 2), 0xFFFF0000u);
    EXPECT_EQ(at(1, 1), 0xFF000000u);
    EXPECT_EQ(at(6, 1), 0xFF000000u);
    EXPECT_EQ(at(2, 0), 0xFF000000u);
    EXPECT_EQ(at(2, 3), 0xFF000000u);
    for (int x = 1; x < 8; ++x)
        EXPECT_EQ(at(x, 5), 0xFF00FF00u) << x;
    EXPECT_EQ(at(0, 5), 0xFF000000u);
    // The line's end point is left out, as Direct3D does, so lines joined end to end do not draw
    // the shared pixel twice.
    EXPECT_EQ(at(8, 5), 0xFF000000u);
    // The rows above and below stay black: the line is one pixel thick and does not slip to a
    // neighbouring row.
    EXPECT_EQ(at(3, 4), 0xFF000000u);
    EXPECT_EQ(at(3, 6), 0xFF000000u);
}

TEST_F(GLDeviceTest, ShadersCompileWithNamedConstantsOrReportTheirErrors)
{
    std::unique_ptr<IShader> shader = TintShader("blend_color * vColor.a");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->HasConstant("blend_color"));
    EXPECT_FALSE(shader->HasConstant("weights"));
    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(shader->SetFloats("blend_color", green, 4), kOk);
    auto target = Target(4, 4, 0xFF000000u);
    SetBlend(kBlendOne, kBlendZero, kBlendOne, kBlendZero);
    m_Device->SetPixelShader(shader.get());
    const auto quad = PixelRect(0, 0, 2, 2, 0xFFFFFFFFu);
    Draw(quad.data(), 6);
    m_Device->SetPixelShader(nullptr);
    const auto pixels = ReadTarget(*target);
    // Green times the vertex alpha of 1; without the shader the white vertices would have given
    // white. Pixel 15 is the far corner, outside the 2 x 2 quad.
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    EXPECT_EQ(pixels[15], 0xFF000000u);
    m_Device->SetRenderTarget(nullptr);

    const std::string broken = "#version 330 core\nvoid main() { undeclared = 1; }\n";
    std::unique_ptr<IShader> bad;
    std::string errors;
    EXPECT_EQ(m_Device->CreateShader(ShaderKind::Pixel, broken.data(), broken.size(), bad, errors), kFail);
    EXPECT_EQ(bad, nullptr);
    // The compiler's message must reach the caller and name the offending identifier; its exact
    // wording differs between drivers.
    EXPECT_NE(errors.find("undeclared"), std::string::npos) << errors;
}

// A render target drawn from a clear on as it was last time keeps its pixels instead of being drawn again; every
// difference (a draw, a vertex, a clear colour, a constant, a sampled picture changed before or during the pass,
// a pass cut short) must still show. Each step draws the same script into the kept target and into a new one.
TEST_F(GLDeviceTest, ARenderTargetPassRepeatedOrChangedHoldsWhatItsDrawsGive)
{
    // The output depends on the picture, the constant and the vertex colour at once, so a change
    // to any one of them alters the pixels.
    std::unique_ptr<IShader> shader = TintShader("texture(sam0, tex) * blend_color * vColor");
    ASSERT_NE(shader, nullptr);
    std::unique_ptr<ITexture> picture;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, Format::BGRA8, Pool::Managed, picture), kOk);
    // Rewrites all 16 texels through a lock, which changes the contents while the texture object
    // stays the same.
    auto fill = [&](uint32_t colour) {
        const std::vector<uint32_t> words(16, colour);
        std::vector<uint8_t> bytes(64);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        RoundTrip(*m_Device, *picture, bytes);
    };
    fill(0xFF20C040u);
    auto kept = Target(8, 8, 0);
    m_Device->SetRenderTarget(nullptr);
    SetBlend(kBlendOne, kBlendZero, kBlendOne, kBlendZero);

    struct Script
    {
        uint32_t clear = 0xFF000000u;
        uint32_t colour = 0xFFFFFFFFu;
        float tint[4] = {1, 1, 1, 1};
        int quads = 2;
        uint32_t refillBetween = 0; // a colour the picture takes after the first quad (0: none)
    };
    // Binds, clears, draws and then unbinds everything, so each run is one complete pass that
    // starts from a clear.
    auto run = [&](ITexture& target, const Script& s) {
        EXPECT_EQ(m_Device->SetRenderTarget(&target), kOk);
        m_Device->Clear(s.clear);
        ASSERT_EQ(shader->SetFloats("blend_color", s.tint, 4), kOk);
        m_Device->SetPixelShader(shader.get());
        m_Device->SetTexture(0, picture.get());
        for (int q = 0; q < s.quads; ++q)
        {
            if (q == 1 && s.refillBetween)
                fill(s.refillBetween);
            // The quads cover columns 0 to 2 and 4 to 6 in rows 0 to 4. The rest shows the clear
            // colour, so a changed clear is visible too.
            const auto quad = PixelRect(static_cast<float>(q * 4), 0, static_cast<float>(q * 4 + 3), 5, s.colour);
            Draw(quad.data(), 6);
        }
        m_Device->SetTexture(0, nullptr);
        m_Device->SetPixelShader(nullptr);
        m_Device->SetRenderTarget(nullptr);
    };
    // The new target has no earlier pass to reuse, so its pixels are the reference. The kept
    // target runs first, and its result is read before the picture can be refilled.
    auto check = [&](const Script& s, const char* step) {
        run(*kept, s);
        const auto got = ReadTarget(*kept);
        std::unique_ptr<ITexture> fresh;
        ASSERT_EQ(m_Device->CreateTexture(8, 8, Format::BGRA8, Pool::Default, fresh), kOk);
        // The run into the kept target left the picture in its refill colour. A caller that sets
        // refillBetween must therefore have filled the picture with this same colour beforehand.
        if (s.refillBetween)
            fill(0xFF20C040u); // the fresh target starts from the same picture
        run(*fresh, s);
        EXPECT_EQ(got, ReadTarget(*fresh)) << step;
    };

    // The changes below pile up in this one script, so each step differs from the pass before it
    // only in what it names.
    Script s;
    check(s, "first pass");
    check(s, "the same pass again");
    const auto before = ReadTarget(*kept);
    s.colour = 0xFF808080u;
    check(s, "a vertex colour changed");
    // The comparison with a new target could also pass if the change had no effect on either; this
    // shows that the pixels really moved.
    EXPECT_NE(ReadTarget(*kept), before);
    s.clear = 0xFF0000FFu;
    check(s, "another clear colour");
    s.tint[1] = 0.5f;
    check(s, "a shader constant changed");
    check(s, "the same pass again");
    // The script is the same as last time; only the picture's contents differ, so comparing draws
    // and bound textures alone would not be enough.
    fill(0xFF4080FFu);
    check(s, "the picture changed between passes");
    // The area of the second quad must return to the clear colour instead of keeping what the
    // longer pass left there.
    s.quads = 1;
    check(s, "a pass cut short");
    s.quads = 2;
    check(s, "a pass grown again");
    // The first quad repeats the last pass, then the picture changes: that quad still shows the old picture.
    fill(0xFF20C040u);
    s.refillBetween = 0;
    run(*kept, s);
    s.refillBetween = 0xFFFF00FFu;
    check(s, "the picture changed within a pass");
    // Drawn into without a clear, the target holds more than its last pass: the next pass is drawn whole.
    s.refillBetween = 0;
    // The previous step ended with the picture in its refill colour, so it is put back before the
    // pass that is to be repeated.
    fill(0xFF20C040u);
    run(*kept, s);
    ASSERT_EQ(m_Device->SetRenderTarget(kept.get()), kOk);
    // Rows 6 and 7 are out of reach of the script's quads, so only the clear of the next pass can
    // remove the stripe. If that pass were taken for a repeat, the yellow would remain and differ
    // from the new target.
    const auto stripe = PixelRect(0, 6, 8, 8, 0xFFFFFF00u);
    Draw(stripe.data(), 6);
    m_Device->SetRenderTarget(nullptr);
    check(s, "after a draw without a clear");
}
