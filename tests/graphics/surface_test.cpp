/*
 * Checks how the pixels of a surface travel between a copy in memory and a device texture, and how
 * textures are created, counted, ordered by use and given up. A fake factory records what surfaces
 * report to it and restores their textures on demand, while a recording null device stores the
 * calls. The last test runs on a real OpenGL device instead. Surfaces share one factory pointer
 * and one usage list, so the fixture installs its own factory before a test body starts.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics_fixture.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

namespace gpu = lk::plat::gpu;
using lk::graphics::CSurface;

namespace
{
// The graphics factory as surfaces see it: restores from the pixel copy, counts video memory and releases.
class CFakeFactory : public lk::graphics::ISurfaceFactory
{
public:
    // A surface comes here when its texture is needed but missing. The copy is uploaded only if
    // there is one, so a render target without a copy gets just a texture. A result of 0 does not
    // promise a texture, as the out-of-memory test shows.
    uint32_t RestoreSurface(CSurface& surface) override
    {
        ++restores;
        const uint32_t r = surface.CreateDeviceTexture();
        if (r == 0 && surface.GetPixels())
        {
            EXPECT_TRUE(surface.Upload());
        }
        return r;
    }
    bool KeepSourcePixels(CSurface&) override { return false; }
    void AddVideoMemory(uint32_t bytes) override { videoMemory += bytes; }
    void SubVideoMemory(uint32_t bytes) override { videoMemory -= bytes; }
    // Only noted, not deleted: the surfaces in these tests live on the stack.
    void QueueRelease(CSurface& surface) override { released.push_back(&surface); }
    CSurface* FindSurfaceByTexture(const gpu::ITexture*) override { return nullptr; }

    int restores = 0;
    int64_t videoMemory = 0;
    std::vector<CSurface*> released;
};

class SurfaceTest : public lk::test::RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        CSurface::SetFactory(&m_Factory);
    }
    CFakeFactory m_Factory;
};

// Since 13 is odd, the 256 bytes of a run all differ; i >> 8 shifts each following run by one, so
// byte 0 is 7 and byte 256 is 8. Without that shift the 1024-byte block rows of a 256 x 256
// surface in format 15 would be identical, and swapped rows would go unnoticed.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = static_cast<uint8_t>(i * 13 + 7 + (i >> 8));
    return v;
}

// Writes the pixels, then reads the device texture back into the pixel copy.
std::vector<uint8_t> WriteAndReadBack(CSurface& surface, const std::vector<uint8_t>& pixels)
{
    EXPECT_TRUE(surface.WritePixels(pixels.data(), static_cast<uint32_t>(pixels.size()), surface.GetWidth(),
                                    surface.GetHeight(), surface.GetFormat()));
    surface.AllocPixels();
    // Wiped, so that the bytes returned have to come from the device texture and cannot be left
    // over from the write.
    std::memset(surface.GetPixels(), 0, surface.GetDataSize());
    surface.ReadPixels(true);
    return std::vector<uint8_t>(surface.GetPixels(), surface.GetPixels() + surface.GetDataSize());
}
} // namespace

TEST_F(SurfaceTest, ConstructionAndBitsPerPixel)
{
    // The arguments are width, height, flags and format. 0xC8 is 0x80 + 0x40 + 0x08, of which only
    // 0x08 survives, and format 0 is taken as 1.
    CSurface surface(10, 20, 0xC8, 0);
    EXPECT_EQ(surface.GetFormat(), 1u);
    EXPECT_EQ(surface.GetFlags(), 0x08); // the eviction mark and the keep flag are not taken
    EXPECT_EQ(surface.GetRefCount(), 0u);
    EXPECT_FALSE(surface.HasDeviceTexture());
    EXPECT_EQ(lk::graphics::BitsPerPixel(1), 32u);
    EXPECT_EQ(lk::graphics::BitsPerPixel(9), 2u);
    EXPECT_EQ(lk::graphics::BitsPerPixel(11), 4u);
    EXPECT_EQ(lk::graphics::BitsPerPixel(16), 8u);
    EXPECT_EQ(lk::graphics::BitsPerPixel(17), 0u);
    // Compressed data is whole blocks: 5 x 7 DXT1 is 2 x 2 blocks of 8 bytes.
    EXPECT_EQ(CSurface(5, 7, 0, 11).GetDataSize(), 32u);
}

TEST_F(SurfaceTest, OversizedSurfaceIsInvalidForGood)
{
    gpu::CNullDevice& device = CreateDevice();
    device.SetCaps({2048, 2048});
    ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 64, 48, false));
    CSurface surface(4096, 1024, 0, 1);
    surface.SetSourcePath(u"pictures/wide.png");
    EXPECT_EQ(surface.CreateDeviceTexture(), 0x80000006u);
    EXPECT_TRUE(surface.IsInvalid());
    EXPECT_EQ(CountInLog("[CSurface][3]: Invalid surface 'pictures/wide.png' parameters: width = 4096, height = 1024, "
                         "format = 1, flags = 0"),
              1u);
    device.ClearCalls();
    // An invalid surface gives null at once, without asking the factory to restore it or the
    // device to create anything.
    EXPECT_EQ(surface.GetDeviceTexture(), nullptr);
    EXPECT_EQ(m_Factory.restores, 0);
    EXPECT_EQ(device.CountCalls(gpu::CallKind::CreateTexture), 0u);
}

TEST_F(SurfaceTest, UnknownFormatFallsBackToArgb8)
{
    gpu::CNullDevice& device = CreateDevice();
    CSurface surface(8, 8, 0, 2);
    ASSERT_EQ(surface.CreateDeviceTexture(), 0u);
    EXPECT_EQ(surface.GetFormat(), 1u);
    EXPECT_EQ(CountInLog("[graphics][3]: unknown format for windows texture: 2, using ARGB8 by default"), 1u);
    // The creation has to be the latest recorded call; its value c is the format really used, 1
    // and not 2.
    const gpu::RecordedCall& create = device.GetCalls().back();
    ASSERT_EQ(create.kind, gpu::CallKind::CreateTexture);
    EXPECT_EQ(create.c, 1u);
    EXPECT_EQ(surface.GetVideoMemorySize(), 256u);
    EXPECT_EQ(m_Factory.videoMemory, 256);
    surface.ReleaseDeviceTexture();
    EXPECT_EQ(m_Factory.videoMemory, 0);
}

TEST_F(SurfaceTest, PixelsRoundTripByEachFormatsRowAndBlockGeometry)
{
    // Padded pitches take the row-by-row path, tight ones the whole copy; odd sizes have partial blocks.
    struct Case
    {
        uint16_t width, height;
        uint32_t format;
    };
    const Case cases[] = {{5, 7, 11}, {6, 5, 13}, {256, 256, 15}, {3, 9, 15},  {7, 3, 1},
                          {9, 2, 3},  {9, 2, 5},  {9, 2, 6},      {13, 4, 16}, {1, 1, 11}};
    for (uint32_t padding : {0u, 12u})
    {
        gpu::CNullDevice& device = CreateDevice();
        device.SetPitchPadding(padding);
        for (const Case& c : cases)
        {
            CSurface surface(c.width, c.height, 0, c.format);
            const auto pixels = Pattern(surface.GetDataSize());
            EXPECT_EQ(WriteAndReadBack(surface, pixels), pixels)
                << c.width << "x" << c.height << " format " << c.format << " padding " << padding;
        }
        // Each pass ends without a device, so the next starts on a new one with its own padding.
        // The surfaces are gone by now, as each lives for one case.
        lk::graphics::CD3D9Device::Instance().Release(false);
    }
}

TEST_F(SurfaceTest, WritesOfTheWrongShapeOrTooFewBytesAreRefused)
{
    CreateDevice();
    CSurface surface(8, 8, 0, 15);
    ASSERT_EQ(surface.CreateDeviceTexture(), 0u);
    const auto pixels = Pattern(64);
    // The 64 bytes would be enough; it is the width of 4 against 8 that gets this refused.
    EXPECT_FALSE(surface.WritePixels(pixels.data(), 64, 4, 8, 15));
    EXPECT_FALSE(surface.WritePixels(pixels.data(), 64, 8, 8, 1)); // another format's rows
    // A source shorter than the surface's data is never over-read.
    EXPECT_FALSE(surface.WritePixels(pixels.data(), 63, 8, 8, 15));
    EXPECT_EQ(CountInLog("63 bytes of pixels are too few"), 1u);
    // A longer one gives the surface's data only.
    const auto longer = Pattern(100);
    EXPECT_TRUE(surface.WritePixels(longer.data(), 100, 8, 8, 15));
}

TEST_F(SurfaceTest, WithoutADeviceThePixelsWaitInTheCopy)
{
    CSurface surface(4, 4, 0, 1);
    const auto pixels = Pattern(64);
    // Without any device the copy is where the pixels live: the write succeeds.
    EXPECT_TRUE(surface.WritePixels(pixels.data(), 64, 4, 4, 1));
    ASSERT_NE(surface.GetPixels(), nullptr);
    EXPECT_EQ(std::memcmp(surface.GetPixels(), pixels.data(), 64), 0);

    gpu::CNullDevice& device = CreateDevice();
    device.ClearCalls();
    // First use restores the texture through the factory, which uploads the copy.
    const int restores = m_Factory.restores;
    ASSERT_NE(surface.GetDeviceTexture(), nullptr);
    EXPECT_EQ(m_Factory.restores, restores + 1);
    EXPECT_EQ(device.CountCalls(gpu::CallKind::UnlockRect), 1u);
    // Without the keep flag the copy goes with the device texture; with it, it stays.
    surface.ReleaseDeviceTexture();
    EXPECT_EQ(surface.GetPixels(), nullptr);
    // The release above dropped the copy, so this hands over a new one and sets the keep flag.
    // There is no texture at the next release, and the copy must survive that too.
    surface.SetKeepPixels(true, pixels.data(), pixels.size());
    surface.ReleaseDeviceTexture();
    ASSERT_NE(surface.GetPixels(), nullptr);
    ASSERT_NE(surface.GetDeviceTexture(), nullptr);
    surface.ReleaseDeviceTexture();
    EXPECT_NE(surface.GetPixels(), nullptr);
    surface.SetKeepPixels(false);
    EXPECT_EQ(surface.GetFlags() & CSurface::kFlagKeepPixels, 0);
}

TEST_F(SurfaceTest, EvictedSurfaceIsRestoredOnUse)
{
    CreateDevice();
    CSurface surface(4, 4, 0, 1);
    const auto pixels = Pattern(64);
    surface.SetKeepPixels(true, pixels.data(), pixels.size());
    ASSERT_TRUE(surface.Upload());
    EXPECT_EQ(m_Factory.videoMemory, 64);
    // What the factory does to the least recently used surface over its budget.
    surface.SetFlags(surface.GetFlags() | CSurface::kFlagEvictionMark);
    surface.ReleaseDeviceTexture();
    EXPECT_EQ(m_Factory.videoMemory, 0);
    // Releasing the texture also takes the surface off the usage list, and it was the only one
    // there.
    EXPECT_EQ(CSurface::GetOldest(), nullptr);
    ASSERT_NE(surface.GetDeviceTexture(), nullptr);
    EXPECT_EQ(m_Factory.videoMemory, 64);
    surface.AllocPixels();
    surface.ReadPixels(true);
    EXPECT_EQ(std::memcmp(surface.GetPixels(), pixels.data(), 64), 0);
}

TEST_F(SurfaceTest, LeastRecentlyUsedListMovesOncePerTick)
{
    CreateDevice();
    CSurface a(4, 4, 0, 1), b(4, 4, 0, 1), c(4, 4, 0, 1);
    lk::core::g_FrameTimeStamp = 100;
    ASSERT_EQ(a.CreateDeviceTexture(), 0u);
    ASSERT_EQ(b.CreateDeviceTexture(), 0u);
    ASSERT_EQ(c.CreateDeviceTexture(), 0u);
    // Creating a texture puts its surface at the newest end, so from newest to oldest the list is
    // c, b, a.
    EXPECT_EQ(CSurface::GetNewest(), &c);
    EXPECT_EQ(CSurface::GetOldest(), &a);
    // Same tick: touching the oldest changes nothing.
    a.Touch();
    EXPECT_EQ(CSurface::GetOldest(), &a);
    lk::core::g_FrameTimeStamp = 116;
    // The stamp has moved on, so this touch counts: a goes to the newest end and the list becomes
    // a, c, b.
    a.Touch();
    EXPECT_EQ(CSurface::GetNewest(), &a);
    EXPECT_EQ(CSurface::GetOldest(), &b);
    EXPECT_EQ(a.GetOlder(), &c);
    EXPECT_EQ(c.GetOlder(), &b);
    b.ReleaseDeviceTexture(); // the oldest leaves: its newer neighbour becomes the oldest
    EXPECT_EQ(CSurface::GetOldest(), &c);
    EXPECT_EQ(c.GetOlder(), nullptr);
    // Takes a off the list without releasing its texture, which leaves c alone there.
    a.Unlink();
    EXPECT_EQ(CSurface::GetNewest(), &c);
    c.ReleaseDeviceTexture();
    EXPECT_EQ(CSurface::GetNewest(), nullptr);
    EXPECT_EQ(CSurface::GetOldest(), nullptr);
}

TEST_F(SurfaceTest, ReleaseQueuesAtZero)
{
    CSurface surface(4, 4, 0, 1);
    surface.AddRef();
    surface.AddRef();
    surface.Release();
    EXPECT_TRUE(m_Factory.released.empty());
    // The first Release only took the count from 2 to 1. This one reaches 0 and hands the surface
    // to the factory instead of destroying it.
    surface.Release();
    ASSERT_EQ(m_Factory.released.size(), 1u);
    EXPECT_EQ(m_Factory.released[0], &surface);
}

TEST_F(SurfaceTest, RenderTargetsReadBackThroughTheDevice)
{
    gpu::CNullDevice& device = CreateDevice();
    CSurface target(4, 2, CSurface::kFlagRenderTarget, 1);
    gpu::ITexture* texture = target.GetDeviceTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPool(), gpu::Pool::Default);
    EXPECT_TRUE(target.IsRenderTargetReady());
    ASSERT_EQ(device.SetRenderTarget(texture), gpu::kOk);
    device.Clear(0x80112233u);
    target.AllocPixels();
    // A render target is read through GetRenderTargetData, once for the whole surface, and its
    // pixels come back as the same 32-bit word that Clear was given.
    target.ReadPixels(false);
    uint32_t first = 0;
    std::memcpy(&first, target.GetPixels(), 4);
    EXPECT_EQ(first, 0x80112233u);
    EXPECT_EQ(device.CountCalls(gpu::CallKind::GetRenderTargetData), 1u);
    device.SetRenderTarget(nullptr);
}

TEST_F(SurfaceTest, OutOfVideoMemoryLeavesNoTexture)
{
    gpu::CNullDevice& device = CreateDevice();
    device.SetVideoMemoryLimit(1024);
    CSurface surface(32, 32, 0, 1);
    // 32 x 32 pixels at 32 bits need 4096 bytes, over the limit of 1024. The call still returns 0,
    // so a caller has to ask HasDeviceTexture to learn that nothing was made.
    EXPECT_EQ(surface.CreateDeviceTexture(), 0u);
    EXPECT_FALSE(surface.HasDeviceTexture());
    EXPECT_EQ(m_Factory.videoMemory, 0);
    EXPECT_EQ(CountInLog("[graphics][3]: Create texture failed, result: 8876017c"), 1u);
}

TEST(SurfaceOnOpenGL, CompressedAndRenderTargetSurfacesReadBack)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    {
        // The window lives in this inner block, so it is gone before ShutdownVideo runs.
        auto window = lk::test::CreateHiddenWindow("surfaces", 64, 48);
        ASSERT_NE(window, nullptr);
        lk::graphics::CD3D9Device::Destroy();
        lk::graphics::CD3D9Device& wrapper = lk::graphics::CD3D9Device::Instance();
        ASSERT_TRUE(wrapper.CreateOrReset(window.get(), 0, 0, false));
        lk::test::PinLoadedModules();
        EXPECT_GE(wrapper.GetMaxTextureWidth(), 2048u);

        // Partial blocks on both sides.
        CSurface compressed(5, 7, 0, 15);
        auto pixels = Pattern(compressed.GetDataSize());
        EXPECT_EQ(WriteAndReadBack(compressed, pixels), pixels);

        CSurface target(8, 4, CSurface::kFlagRenderTarget, 1);
        gpu::IDevice* device = wrapper.Get();
        ASSERT_EQ(device->SetRenderTarget(target.GetDeviceTexture()), gpu::kOk);
        device->Clear(0xFF000000u);
        ASSERT_EQ(device->BeginScene(), gpu::kOk);
        gpu::Vertex quad[6];
        // Pixel centres lie at whole coordinates here, so -0.5 to 3.5 covers columns 0 to 3 and
        // -0.5 to 1.5 covers rows 0 and 1.
        const float xs[6] = {-0.5f, 3.5f, 3.5f, -0.5f, 3.5f, -0.5f};
        const float ys[6] = {-0.5f, -0.5f, 1.5f, -0.5f, 1.5f, 1.5f};
        for (int i = 0; i < 6; ++i)
        {
            quad[i].x = xs[i];
            quad[i].y = ys[i];
            quad[i].diffuse = 0xFF00FF00u;
        }
        ASSERT_EQ(device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, quad, sizeof(gpu::Vertex)), gpu::kOk);
        device->EndScene();
        device->SetRenderTarget(nullptr);
        target.AllocPixels();
        target.ReadPixels(false);
        std::vector<uint32_t> words(32);
        std::memcpy(words.data(), target.GetPixels(), 128);
        // The index is row * 8 + column. The green samples are opposite corners of the quad, row 0
        // column 0 and row 1 column 3; the black ones lie just outside it, at row 2 column 0 and
        // row 0 column 4. An image read back upside down would fail here.
        EXPECT_EQ(words[0], 0xFF00FF00u); // row 0, the top
        EXPECT_EQ(words[1 * 8 + 3], 0xFF00FF00u);
        EXPECT_EQ(words[2 * 8 + 0], 0xFF000000u);
        EXPECT_EQ(words[0 * 8 + 4], 0xFF000000u);
        // Both surfaces live until the end of the block, so their textures are released by hand
        // while the device still exists.
        target.ReleaseDeviceTexture();
        compressed.ReleaseDeviceTexture();
        lk::graphics::CD3D9Device::Destroy();
    }
    lk::plat::ShutdownVideo();
}
