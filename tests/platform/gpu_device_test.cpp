#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/null_device.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

using namespace lk::plat;
using namespace lk::plat::gpu;

namespace
{
// Writes the whole texture through a lock and reads it back.
std::vector<uint8_t> RoundTrip(IDevice& device, ITexture& texture, const std::vector<uint8_t>& pixels)
{
    LockedRect locked;
    EXPECT_EQ(device.LockTexture(texture, locked, true), Result::Ok);
    const uint32_t row = RowPitch(texture.GetFormat(), texture.GetWidth());
    const uint32_t rows = ImageSize(texture.GetFormat(), texture.GetWidth(), texture.GetHeight()) / row;
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(locked.bits + y * locked.pitch, pixels.data() + y * row, row);
    EXPECT_EQ(device.UnlockTexture(texture), Result::Ok);
    std::vector<uint8_t> back;
    EXPECT_EQ(device.ReadTexture(texture, back), Result::Ok);
    return back;
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(i * 37 + 11);
    return v;
}

// The GL device on a hidden window of the offscreen driver.
class GLDeviceTest : public ::testing::Test
{
protected:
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
        m_Device = CreateGLDevice(*m_Window, 32, 24, false);
        ASSERT_NE(m_Device, nullptr);
        lk::test::PinLoadedModules();
    }
    void TearDown() override
    {
        m_Device.reset();
        m_Window.reset();
        ShutdownVideo();
    }
    std::unique_ptr<CWindow> m_Window;
    std::unique_ptr<IDevice> m_Device;
};
} // namespace

TEST(FormatInfo, SizesOfEveryFormat)
{
    EXPECT_EQ(ImageSize(Format::BGRA8, 3, 2), 24u);
    EXPECT_EQ(ImageSize(Format::RGB565, 3, 2), 12u);
    EXPECT_EQ(ImageSize(Format::A8, 3, 2), 6u);
    EXPECT_EQ(ImageSize(Format::DXT1, 5, 5), 32u); // 2 x 2 blocks of 8 bytes
    EXPECT_EQ(ImageSize(Format::DXT5, 4, 4), 16u);
    EXPECT_EQ(BitsPerPixel(Format::DXT1), 4u);
    EXPECT_TRUE(IsKnownFormat(16));
    EXPECT_FALSE(IsKnownFormat(2));
}

TEST(NullDevice, TexturesRoundTripInEveryFormatAndCallsAreRecorded)
{
    CNullDevice device(8, 4);
    for (Format f : {Format::BGRA8, Format::BGRA4, Format::RGB565, Format::BGRA5551, Format::DXT1, Format::DXT3,
                     Format::DXT5, Format::A8})
    {
        auto texture = device.CreateTexture(5, 3, f);
        ASSERT_NE(texture, nullptr);
        const auto pixels = Pattern(ImageSize(f, 5, 3));
        EXPECT_EQ(RoundTrip(device, *texture, pixels), pixels);
    }
    Result r = Result::Ok;
    EXPECT_EQ(device.CreateTexture(0, 3, Format::BGRA8, &r), nullptr);
    EXPECT_EQ(r, Result::InvalidArgument);
    EXPECT_EQ(device.CreateTexture(9000, 3, Format::BGRA8, &r), nullptr);

    device.ClearCalls();
    ASSERT_TRUE(device.BeginScene());
    EXPECT_FALSE(device.BeginScene()); // no nested scenes
    device.Clear(0x00336699u);
    device.EndScene();
    device.Present();
    ASSERT_EQ(device.GetCalls().size(), 4u);
    EXPECT_EQ(device.GetCalls()[1].kind, CallKind::Clear);
    EXPECT_EQ(device.GetCalls()[1].a, 0x00336699u);
    EXPECT_EQ(device.CountCalls(CallKind::Present), 1u);
    std::vector<uint32_t> back;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(device.ReadRenderTarget(back, w, h), Result::Ok);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(back[0], 0xFF336699u);
}

TEST(NullDevice, LockWithoutDiscardKeepsPixelsAndDoubleLockIsRefused)
{
    CNullDevice device(4, 4);
    auto texture = device.CreateTexture(2, 2, Format::BGRA8);
    const uint32_t src[4] = {1, 2, 3, 4};
    ASSERT_EQ(device.UpdateTexture(*texture, src, 8), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(device.LockTexture(*texture, locked, false), Result::Ok);
    EXPECT_EQ(device.LockTexture(*texture, locked, false), Result::InvalidArgument);
    uint32_t first = 0;
    std::memcpy(&first, locked.bits, 4);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(device.UnlockTexture(*texture), Result::Ok);
    EXPECT_EQ(device.UnlockTexture(*texture), Result::InvalidArgument);
}

TEST_F(GLDeviceTest, ClearReadsBackTheColourOverTheWholeBackBuffer)
{
    EXPECT_STREQ(m_Device->GetBackendName(), "opengl");
    EXPECT_GE(m_Device->GetCaps().maxTextureWidth, 2048u);
    ASSERT_TRUE(m_Device->BeginScene());
    m_Device->Clear(0x80336699u);
    std::vector<uint32_t> pixels;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(m_Device->ReadRenderTarget(pixels, w, h), Result::Ok);
    m_Device->EndScene();
    EXPECT_TRUE(m_Device->Present());
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 24);
    EXPECT_EQ(pixels.front(), 0xFF336699u);
    EXPECT_EQ(pixels.back(), 0xFF336699u);
}

TEST_F(GLDeviceTest, TrianglesLightTheSamePixelsAsDirect3DWithRowZeroAtTheTop)
{
    m_Device->Clear(0xFF000000u);
    // Corners on half pixels: covers the pixel centres 2..5 across and 1..2 down.
    const float l = 1.5f, r = 5.5f, t = 0.5f, b = 2.5f;
    const uint32_t red = 0xFFFF0000u;
    const ColourVertex quad[6] = {{l, t, 0, 1, red}, {r, t, 0, 1, red}, {r, b, 0, 1, red},
                                  {l, t, 0, 1, red}, {r, b, 0, 1, red}, {l, b, 0, 1, red}};
    m_Device->DrawTriangles(quad, 6);
    std::vector<uint32_t> pixels;
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_EQ(m_Device->ReadRenderTarget(pixels, w, h), Result::Ok);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
    EXPECT_EQ(at(2, 1), red);
    EXPECT_EQ(at(5, 2), red);
    EXPECT_EQ(at(1, 1), 0xFF000000u);
    EXPECT_EQ(at(6, 1), 0xFF000000u);
    EXPECT_EQ(at(2, 0), 0xFF000000u);
    EXPECT_EQ(at(2, 3), 0xFF000000u);
}

TEST_F(GLDeviceTest, TexturesRoundTripAndCompressedFormatsAreNotYetSupported)
{
    for (Format f : {Format::BGRA8, Format::A8, Format::BGRA4, Format::RGB565, Format::BGRA5551})
    {
        auto texture = m_Device->CreateTexture(7, 5, f);
        ASSERT_NE(texture, nullptr) << static_cast<int>(f);
        const auto pixels = Pattern(ImageSize(f, 7, 5));
        EXPECT_EQ(RoundTrip(*m_Device, *texture, pixels), pixels) << static_cast<int>(f);
    }
    // An update with a wider source pitch takes each row from its place.
    auto texture = m_Device->CreateTexture(2, 2, Format::BGRA8);
    const uint32_t src[6] = {0xFF010203u, 0xFF040506u, 0xDEADBEEFu, 0x80070809u, 0x000A0B0Cu, 0xDEADBEEFu};
    ASSERT_EQ(m_Device->UpdateTexture(*texture, src, 12), Result::Ok);
    std::vector<uint8_t> back;
    ASSERT_EQ(m_Device->ReadTexture(*texture, back), Result::Ok);
    const uint32_t expected[4] = {0xFF010203u, 0xFF040506u, 0x80070809u, 0x000A0B0Cu};
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(std::memcmp(back.data(), expected, 16), 0);
    // Lock without discard starts from the texture's pixels.
    LockedRect locked;
    ASSERT_EQ(m_Device->LockTexture(*texture, locked, false), Result::Ok);
    EXPECT_EQ(std::memcmp(locked.bits, expected, 16), 0);
    EXPECT_EQ(m_Device->UnlockTexture(*texture), Result::Ok);

    Result r = Result::Ok;
    EXPECT_EQ(m_Device->CreateTexture(8, 8, Format::DXT1, &r), nullptr);
    EXPECT_EQ(r, Result::Unsupported);
    EXPECT_EQ(m_Device->CreateTexture(0, 8, Format::BGRA8, &r), nullptr);
    EXPECT_EQ(r, Result::InvalidArgument);
}
