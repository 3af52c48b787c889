// The graphics factory on the recording device: pictures, atlases and animations loaded from a live
// collection, localised variants, refused assets, eviction under small video-memory marks, restoring after a
// device loss, and run-time textures from decoded pictures. One test reads a sample picture back from OpenGL.
#include "graphics/graphics_factory.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/misc/text.h"
#include "core/time/time_system.h"
#include "graphics/alphamasks_factory.h"
#include "graphics/d3d9_device.h"
#include "graphics/renderer.h"
#include "graphics/runtime_texture.h"
#include "graphics_fixture.h"
#include "imagelib/encoders.h"
#include "imagelib/image_decoder.h"
#include "platform/gpu/null_device.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"
#include "res/res_fixture.h"

namespace
{
using lk::graphics::CSurface;
using lk::plat::gpu::CallKind;
using lk::plat::gpu::CNullDevice;
using lk::res::CGraphicsFactory;
using lk::test::Bytes;
using lk::test::Xml;
namespace imagelib = lk::misc::imagelib;

// w x h RGBA pixels, each (x * 16, y * 16, seed, 255): decoded as 0xFFRRGGBB.
Bytes Samples(uint32_t w, uint32_t h, uint8_t seed)
{
    // Rows follow each other without padding, so pixel (x, y) starts at byte (y * w + x) * 4. The
    // casts cut the products to eight bits: red repeats after 16 columns and green after 16 rows.
    Bytes samples;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            samples.insert(samples.end(), {static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 16), seed, 255});
    return samples;
}
// The decoded value of a pixel made by Samples, for example Expected(1, 1, 7) = 0xFF101007. Keep y
// below 16: the product is not cut to a byte here, so a larger y would run into the red bits.
uint32_t Expected(uint32_t x, uint32_t y, uint8_t seed)
{
    return 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | seed;
}
Bytes Png(uint32_t w, uint32_t h, uint8_t seed)
{
    return lk::test::EncodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, Samples(w, h, seed));
}

// w x h pixels whose left half is clear and right half opaque, for hit tests.
Bytes HalfClearPng(uint32_t w, uint32_t h)
{
    // Only the alpha bytes change afterwards, so opaque pixels still match Expected(x, y, 5). The
    // border lies at w / 2: in a picture 4 wide, columns 0 and 1 are clear, 2 and 3 opaque.
    Bytes samples = Samples(w, h, 5);
    for (uint32_t i = 0; i < w * h; ++i)
        samples[i * 4 + 3] = (i % w) < w / 2 ? 0 : 255;
    return lk::test::EncodePng(w, h, PNG_COLOR_TYPE_RGBA, 8, samples);
}

// Device calls that read a texture's pixels back: a lock that keeps the contents, a render target's data.
size_t ReadBackCalls(const CNullDevice& device)
{
    // For a lock, c.b holds its flags. A lock that discards the contents is an upload and is left
    // out of the count, so ordinary texture filling does not look like a read-back.
    return static_cast<size_t>(std::count_if(device.GetCalls().begin(), device.GetCalls().end(), [](const auto& c) {
        return (c.kind == CallKind::LockRect && (c.b & lk::plat::gpu::kLockDiscard) == 0) ||
               c.kind == CallKind::GetRenderTargetData;
    }));
}

// A record over bytes the test keeps: releasing it frees nothing.
lk::fs::FileData Borrowed(const Bytes& bytes)
{
    // The record holds a bare pointer into the vector, so the vector must neither be changed nor
    // go out of scope while a load may still read it.
    return {bytes.data(), static_cast<uint32_t>(bytes.size()), lk::fs::kFileDataNone};
}

std::vector<uint32_t> ReadBack(CSurface* surface)
{
    return lk::test::ReadBackPixels(surface);
}

// The device texture's 32-bit pixels, read without touching the surface's copy.
std::vector<uint32_t> DevicePixels(CSurface* surface)
{
    namespace gpu = lk::plat::gpu;
    // Asking for the device texture creates it when the surface has none. Calling this on a
    // released surface therefore rebuilds it, and the result then shows the rebuilt pixels.
    gpu::ITexture* texture = surface->GetDeviceTexture();
    gpu::IDevice* device = lk::graphics::CD3D9Device::Instance().Get();
    gpu::LockedRect locked;
    // Without a texture, a device or a lock the result is empty. Callers check the size or index
    // with at(), so that a failure here does not become a read past the end.
    if (!texture || !device || gpu::Failed(device->LockRect(*texture, locked, gpu::kLockReadOnly)))
        return {};
    const uint32_t w = surface->GetWidth();
    std::vector<uint32_t> pixels(size_t{w} * surface->GetHeight());
    // Rows are copied one at a time because the locked pitch may be larger than w * 4 bytes; the
    // result has no such padding.
    for (uint32_t y = 0; y < surface->GetHeight(); ++y)
        std::memcpy(pixels.data() + size_t{y} * w, locked.bits + size_t{y} * locked.pitch, size_t{w} * 4);
    device->UnlockRect(*texture);
    return pixels;
}

// Runs the factory on a 64 x 48 recording device. SetUp prepares the device alone: a test has to
// call Start before it uses Factory(), because Start is what creates the manager and the factory
// instance.
class GraphicsFactoryTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        // The device is a process-wide singleton. It is destroyed first so that nothing from an
        // earlier test stays, and the backend is chosen before CreateOrReset builds the device.
        lk::graphics::CD3D9Device::Destroy();
        lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
        ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 64, 48, false));
        // The frame time stamp is global and the eviction test sets it by hand, so it goes back to
        // 0 for each test.
        lk::core::g_FrameTimeStamp = 0;
    }
    void TearDown() override
    {
        // The factory goes first because its surfaces hold textures of the device destroyed on the
        // next line.
        CGraphicsFactory::DestroyInstance();
        lk::graphics::CD3D9Device::Destroy();
        ResTest::TearDown();
    }
    // The cast is valid because SetUp chose the null backend. With another backend Get() would
    // return a different class.
    CNullDevice& Device() { return *static_cast<CNullDevice*>(lk::graphics::CD3D9Device::Instance().Get()); }
    void WriteBytes(const std::string& relative, const Bytes& bytes)
    {
        // The string is built from the whole byte range, not from a C string, so zero bytes inside
        // a picture are written too.
        Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    // A collection "main" of the assets (id, XML body of the profile "en" element's attributes and children),
    // the manager in live mode and the factory with the language.
    void Start(const std::vector<std::pair<std::string, std::string>>& assets, const char* language = "")
    {
        // The collection file lists the ids while each asset's own XML goes into a file named
        // after its id. An id must therefore be usable as a file name and fit into XML without
        // escaping.
        std::string index = "<collection id=\"main\">";
        for (const auto& [id, xml] : assets)
        {
            index += "<res id=\"" + id + "\"/>";
            Write("assets/main.col/" + id + ".xml", Xml(xml));
        }
        Write("assets/main.col/collection.xml", Xml(index + "</collection>"));
        // The files are written before the manager starts, and the language is set before the test
        // looks up its first picture, since lookups depend on it.
        StartManager("en");
        CGraphicsFactory::CreateInstance();
        Factory().SetLanguage(language);
    }
    static CGraphicsFactory& Factory() { return *CGraphicsFactory::GetInstance(); }
    // The profile text holds ready-made attributes with their quotes, and the body holds child
    // elements; both go in unescaped. The profile id is "en" to match the profile Start gives the
    // manager.
    static std::string Asset(const char* root, const std::string& id, const std::string& profile,
                             const std::string& body = "")
    {
        return "<" + std::string(root) + " id=\"" + id + "\"><profile id=\"en\" " + profile + ">" + body +
               "</profile></" + root + ">";
    }
};
} // namespace

TEST_F(GraphicsFactoryTest, PicturesAtlasesAndAnimationsLoadWithoutDeviceTextures)
{
    WriteBytes("assets/main.col/bg.png", Png(4, 2, 7));
    WriteBytes("assets/main.col/sheet.png", Png(8, 8, 9));
    WriteBytes("assets/main.col/spin.png", Png(8, 4, 3));
    Write("assets/main.col/walk_frames.xml",
          Xml("<AnimationData><frames width=\"4\" height=\"4\"><frame x=\"0\" y=\"0\"/>"
              "<frame x=\"4\" y=\"4\"/></frames><sequence type=\"loop\">"
              "<frame number=\"0\" delay=\"50\"/><frame number=\"1\" delay=\"70\"/>"
              "</sequence></AnimationData>"));
    // The assets cover different sources of pixels and frames: bg has its own file, icon is a cut
    // from the atlas, walk takes the atlas's pixels and frames from a separate XML file, and spin
    // has its own file with the frames inline.
    Start({{"bg", Asset("Image", "bg", "file=\"bg.png\"")},
           {"sheet", Asset("Atlas", "sheet", "file=\"sheet.png\"")},
           {"icon", Asset("Image", "icon", "atlas=\"sheet\"",
                          "<logical_size width=\"4\" height=\"4\"/><logical_pos x=\"4\" y=\"4\"/>")},
           {"walk", Asset("AnimatedImage", "walk", "image=\"sheet\" file=\"walk_frames.xml\"")},
           {"spin", Asset("AnimatedImage.2", "spin", "file=\"spin.png\"",
                          "<frames width=\"4\" height=\"4\"><frame x=\"0\" y=\"0\"/><frame x=\"4\" y=\"0\"/>"
                          "</frames><sequence><frame number=\"0\" delay=\"10\"/><frame number=\"1\" delay=\"10\"/>"
                          "</sequence>")}});
    // Clearing the record here makes the texture counts below cover the lookups and the first
    // draw, not the set-up.
    Device().ClearCalls();

    CGraphicsFactory::Picture* bg = Factory().FindTexture("bg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->m_Anim, nullptr);
    EXPECT_EQ(bg->m_Desc->m_ImageSize.m_Width, 4); // read from the file
    EXPECT_EQ(bg->m_Desc->m_InitialSize.m_Height, 2);
    EXPECT_EQ(bg->m_Desc->m_Format, 1);

    const CGraphicsFactory::Picture* icon = Factory().FindTexture("icon");
    ASSERT_NE(icon, nullptr);
    // The test has not asked for the sheet yet: finding icon loaded it as a dependency, and icon
    // shares its surface.
    EXPECT_TRUE(Factory().IsLoaded("sheet"));
    EXPECT_EQ(icon->m_Surface, Factory().FindSurface("sheet"));
    // The rectangle is left, top, right, bottom as fractions of the 8 x 8 sheet. The cut starts at
    // (4, 4) and is 4 x 4, so left is 4 / 8 = 0.5 and bottom is (4 + 4) / 8 = 1.
    EXPECT_FLOAT_EQ(icon->m_Desc->m_TextureRect[0], 0.5f);
    EXPECT_FLOAT_EQ(icon->m_Desc->m_TextureRect[3], 1.0f);

    const lk::res::CAnimImageAssetDescV3* walk = Factory().FindFrames("walk");
    ASSERT_NE(walk, nullptr);
    // The asset was written as "AnimatedImage" but its description reports the third form, so code
    // that reads frames deals with one description class.
    EXPECT_EQ(walk->GetType().ToStdString(), "AnimatedImage.3");
    EXPECT_EQ(Factory().FindSurface("walk"), Factory().FindSurface("sheet"));
    EXPECT_EQ(walk->m_ImageSize.m_Width, 8); // taken from the referenced picture
    EXPECT_EQ(walk->m_Parts.m_PartCount, 2u);
    // Frame 1 starts at column 4 of the 8 columns, hence 0.5. The total time below is the sum of
    // the sequence's delays, 50 + 70 = 120.
    EXPECT_FLOAT_EQ(walk->m_Parts.m_FrameRects[1][0], 0.5f);
    EXPECT_EQ(walk->m_Sequence.m_TotalTime, 120u);

    const lk::res::CAnimImageAssetDescV3* spin = Factory().FindFrames("spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(spin->m_Parts.m_FrameRects[1][0], 0.5f);
    EXPECT_NE(Factory().FindSurface("spin"), Factory().FindSurface("sheet"));

    lk::test::Names deps;
    // Names are appended to the list and duplicates stay: icon and walk both depend on the sheet,
    // so two calls on the same list leave "sheet" in it twice.
    EXPECT_EQ(Factory().CollectDependencies(deps, "icon"), lk::res::kOk);
    EXPECT_EQ(Factory().CollectDependencies(deps, "walk"), lk::res::kOk);
    EXPECT_EQ(lk::test::ToStd(deps), (std::vector<std::string>{"sheet", "sheet"}));
    // An empty id and an unknown id are told apart by their result codes.
    EXPECT_EQ(Factory().CollectDependencies(deps, ""), lk::res::kNotAvailable);
    EXPECT_EQ(Factory().CollectDependencies(deps, "nothing"), lk::res::kInvalidAsset);

    // Loading made no device texture; the first draw does, with the file's pixels.
    EXPECT_EQ(Device().CountCalls(CallKind::CreateTexture), 0u);
    ASSERT_NE(bg->m_Surface->GetDeviceTexture(), nullptr);
    EXPECT_EQ(Device().CountCalls(CallKind::CreateTexture), 1u);
    const std::vector<uint32_t> pixels = ReadBack(bg->m_Surface);
    // A pixel's index is y * width + x, so in this picture 4 wide, index 7 is column 3 of row 1.
    EXPECT_EQ(pixels[0], Expected(0, 0, 7));
    EXPECT_EQ(pixels[7], Expected(3, 1, 7));
    // Just bg has been drawn: 4 x 2 pixels of 4 bytes make 32. The sheet and spin are loaded as
    // well but count nothing until they have a device texture.
    EXPECT_EQ(Factory().GetVideoMemoryUsed(), 32u);
    EXPECT_EQ(Factory().FindSurfaceByTexture(bg->m_Surface->PeekDeviceTexture()), bg->m_Surface);

    // Dropping the atlas keeps its surface for the pictures cut from it.
    EXPECT_EQ(Factory().ReleaseResource("sheet"), lk::res::kOk);
    // The second release fails before Update has run, so an id can be released once per load.
    EXPECT_EQ(Factory().ReleaseResource("sheet"), lk::res::kInvalidAsset);
    Factory().Update();
    EXPECT_FALSE(Factory().IsLoaded("sheet"));
    EXPECT_EQ(icon->m_Surface->GetRefCount(), 3); // the atlas's picture stays with icon and walk
    EXPECT_EQ(icon->m_Surface->GetImageDesc()->GetId().ToStdString(), "sheet");
}

// Texture handles by asset id: made from the picture on first use, one per id, gone with the picture.
TEST_F(GraphicsFactoryTest, TextureHandlesFollowThePictures)
{
    WriteBytes("assets/main.col/sheet.png", Png(8, 8, 9));
    Start({{"sheet", Asset("Atlas", "sheet", "file=\"sheet.png\"")},
           {"icon", Asset("Image", "icon", "atlas=\"sheet\"",
                          "<logical_size width=\"4\" height=\"4\"/><logical_pos x=\"4\" y=\"0\"/>")},
           {"walk", Asset("AnimatedImage.2", "walk", "file=\"sheet.png\"",
                          "<frames width=\"4\" height=\"4\"><frame x=\"0\" y=\"0\"/><frame x=\"4\" y=\"4\"/>"
                          "</frames><sequence type=\"loop\"><frame number=\"1\" delay=\"30\"/>"
                          "<frame number=\"0\" delay=\"20\"/></sequence>")}});
    lk::graphics::CTexture* icon = lk::graphics::CTexture::Find("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(lk::graphics::CTexture::Find("icon"), icon);
    EXPECT_EQ(icon->GetSurface(), Factory().FindSurface("icon"));
    // The handle reports the logical size of the cut, 4, not the width of the shared surface,
    // which is 8.
    EXPECT_EQ(icon->GetWidth(), 4);
    float uv[4];
    icon->GetFrameUVRect(0, uv);
    // The cut runs from column 4 to column 8 of 8, which gives 0.5 on the left and 1 on the right.
    EXPECT_FLOAT_EQ(uv[0], 0.5f);
    EXPECT_FLOAT_EQ(uv[2], 1.0f);
    // The handle merely refers to the picture's description and must not delete it.
    EXPECT_FALSE(icon->GetDescription()->m_Owned);
    // The texel of display (0, 0) is the atlas's column 4.
    icon->KeepPixels();
    // The pixel copy has to be filled before GetPixelColor is asked, since that call looks the
    // texel up in the copy.
    icon->ReadBackPixels();
    uint32_t argb = 0;
    ASSERT_TRUE(icon->GetPixelColor(0, 0, 0, argb));
    EXPECT_EQ(argb, Expected(4, 0, 9));

    lk::graphics::CTexture* walk = lk::graphics::CTexture::Find("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(walk->IsAnimated());
    // The result is a position in the sequence, not a frame number. Position 0 shows frame 1 for
    // 30 and position 1 shows frame 0 for 20, so time 10 falls in position 0 and time 35 in
    // position 1.
    EXPECT_EQ(walk->GetFrameAtTime(10), 0);
    EXPECT_EQ(walk->GetFrameAtTime(35), 1);
    walk->GetFrameUVRect(0, uv); // frame 1
    // Position 0 plays frame 1, whose top is row 4 of 8, so the top coordinate is 0.5. Reading the
    // 0 as a frame number would give 0 here.
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    EXPECT_EQ(lk::graphics::CTexture::Find("nothing"), nullptr);

    // A copy shares the picture's description, which belongs to its package.
    lk::graphics::CTexture copy(*icon);
    EXPECT_EQ(copy.GetDescription(), icon->GetDescription());
    // The handle found for walk goes away together with its picture, so the pointer above must not
    // be used from here on.
    EXPECT_EQ(Factory().ReleaseResource("walk"), lk::res::kOk);
    Factory().Update();
    EXPECT_FALSE(Factory().IsLoaded("walk"));
}

TEST_F(GraphicsFactoryTest, LocalisedVariantTakesThePlaceOfThePlainPicture)
{
    WriteBytes("assets/main.col/a.png", Png(2, 2, 1));
    WriteBytes("assets/main.col/b.png", Png(3, 3, 2));
    Start(
        {{"logo", Asset("Image", "logo", "file=\"a.png\"")}, {"logo_de", Asset("Image", "logo_de", "file=\"b.png\"")}},
        "de");
    // With the language "de" a lookup of "logo" tries "logo_de" first and returns its picture
    // under the plain name.
    ASSERT_NE(Factory().FindTexture("logo"), nullptr);
    EXPECT_EQ(Factory().FindImageDesc("logo")->GetId().ToStdString(), "logo_de");
    // The variant is loaded under its own id. A lookup of "logo" can thus succeed while
    // IsLoaded("logo") is false.
    EXPECT_FALSE(Factory().IsLoaded("logo"));

    // Everything loaded is dropped before the language changes, so the next lookup has to choose
    // and load afresh.
    Factory().ReleaseAllResources();
    Factory().SetLanguage("fr"); // "logo_fr" fails to load, the plain picture is loaded instead
    ASSERT_NE(Factory().FindTexture("logo"), nullptr);
    EXPECT_EQ(Factory().FindImageDesc("logo")->GetId().ToStdString(), "logo");
    EXPECT_EQ(Factory().FindTexture(""), nullptr);
}

TEST_F(GraphicsFactoryTest, RefusedAssets)
{
    const Bytes png = Png(4, 2, 5);
    WriteBytes("assets/main.col/pic.png", png);
    // A PNG starts with an 8-byte signature, 8 bytes of chunk length and type, then the width and
    // the height at 4 bytes each. Twenty bytes end right after the width, so the size cannot be
    // read.
    WriteBytes("assets/main.col/cut.png", Bytes(png.begin(), png.begin() + 20));
    WriteBytes("assets/main.col/bad.PVRLZO", Bytes(40, 1));
    WriteBytes("assets/main.col/big.png", Png(40, 2, 5));
    // Two assets load: pic, and declared, whose stated size differs from its file. The other four
    // each fail for one reason: an unknown atlas, a file cut short, a broken container, and a
    // picture 40 pixels wide.
    Start({{"pic", Asset("Image", "pic", "file=\"pic.png\"")},
           {"declared", Asset("Image", "declared", "file=\"pic.png\" internal_format=\"BGRA8\"",
                              "<image_size width=\"3\" height=\"5\"/>")},
           {"lost", Asset("Image", "lost", "atlas=\"nowhere\"")},
           {"cut", Asset("Image", "cut", "file=\"cut.png\"")},
           {"bad", Asset("Image", "bad", "file=\"bad.PVRLZO\"")},
           {"big", Asset("Image", "big", "file=\"big.png\"")}});
    // A device whose textures are at most 32 pixels wide.
    Device().SetCaps({32, 32});
    // The device is set up again so that the new limits take effect; the lookups below have to
    // come after this.
    ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 64, 48, false));

    ASSERT_NE(Factory().FindTexture("pic"), nullptr);
    CSurface* first = Factory().FindSurface("pic");
    // Loading an asset that is present reports so and changes nothing: the surface pointer stays
    // the same, and whoever holds it can go on using it.
    EXPECT_EQ(lk::res::CResourceManager::GetInstance()->LoadAsset("pic"), lk::res::kAlreadyPresent);
    EXPECT_EQ(Factory().FindSurface("pic"), first);

    // Declared facts are never checked against the file.
    CSurface* declared = Factory().FindSurface("declared");
    ASSERT_NE(declared, nullptr);
    EXPECT_EQ(declared->GetWidth(), 3);
    EXPECT_EQ(declared->GetHeight(), 5);

    // A refused asset must leave nothing behind: the lookup gives null and the id does not count
    // as loaded.
    for (const char* id : {"lost", "cut", "bad", "big"})
    {
        EXPECT_EQ(Factory().FindTexture(id), nullptr) << id;
        EXPECT_FALSE(Factory().IsLoaded(id)) << id;
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("Cannot get image info with imagelib: \"cut\""), std::string::npos);
    // The reader is chosen by the file's extension, so this broken file is reported by the
    // container reader and the cut PNG above by the general one.
    EXPECT_NE(log.find("Cannot get image info with pvrimagecontainer: \"bad\""), std::string::npos);
    EXPECT_NE(log.find("Image \"big\" of 40x2 is larger than the device's maximum texture size"), std::string::npos);

    // An atlas of two files, and a type the factory does not serve.
    auto* atlas = new lk::res::CImageAssetDesc("Atlas", "two", "en");
    auto data = std::make_unique<lk::res::AssetData>();
    data->count = 2;
    // The PNG is good, as pic was loaded from the same bytes, so the refusal comes from the count
    // of two files. Both slots can share one buffer because a borrowed record frees nothing.
    data->files[0] = data->files[1] = Borrowed(png);
    EXPECT_EQ(Factory().OnNewResource(atlas, std::move(data)), lk::res::kInvalidAsset);
    EXPECT_NE(LogText().find("CGraphicsFactory::OnNewResource called with invalid asset: two"), std::string::npos);
    EXPECT_EQ(Factory().CreateAssetDesc("x", "en", "Sound"), nullptr);
}

// Containers whose layout the device has no format for are delivered in one it has, also when the description
// names the container's own format (as packed descriptions do).
TEST_F(GraphicsFactoryTest, PvrPicturesInFormatsTheDeviceLacksAreDrawn)
{
    // Sixteen pixels of one colour fill a 4 x 4 block. The bytes 40, 200, 40 are 0x28, 0xC8, 0x28,
    // which is where the expected 0xFF28C828 comes from.
    Bytes flat;
    for (int i = 0; i < 16; ++i)
        flat.insert(flat.end(), {40, 200, 40});
    const struct
    {
        const char* id;
        // The container's own number for its pixel layout. The loop below relies on 54 being the
        // block-compressed one.
        uint32_t pixelType;
        const char* declared; // internal_format, "" for none
        Bytes data;
        // Colour as 0xAARRGGBB after widening to eight bits. For rgba4 the bytes 34 12 form
        // 0x1234, that is red 1, green 2, blue 3, alpha 4; each digit is doubled, giving
        // 0x44112233. For rgba5551 they form 0xF803: red 31 becomes FF, green is 0, blue 1 becomes
        // 08, and the alpha bit becomes FF.
        uint32_t expected;
        // Largest difference allowed in one channel. ETC1 is lossy and gets 6; the uncompressed
        // layouts must match exactly.
        int tolerance;
    } cases[] = {
        {"rgba4", 16, "RGBA4", {0x34, 0x12}, 0x44112233, 0},
        {"rgba5551", 17, "RGBA5551", {0x03, 0xF8}, 0xFFFF0008, 0},
        {"rgba8", 18, "RGBA8", {0x11, 0x22, 0x33, 0x44}, 0x44112233, 0},
        {"etc1", 54, "ETC1", lk::test::EncodeEtc1(4, 4, flat), 0xFF28C828, 6},
        {"etc1_undeclared", 54, "", lk::test::EncodeEtc1(4, 4, flat), 0xFF28C828, 6},
    };
    std::vector<std::pair<std::string, std::string>> assets;
    for (const auto& c : cases)
    {
        // ETC1 stores blocks of 4 x 4 pixels, so those pictures need that side. The others consist
        // of a single pixel.
        const uint32_t side = c.pixelType == 54 ? 4 : 1;
        WriteBytes(std::string("assets/main.col/") + c.id + ".pvr", lk::test::MakePvr(c.pixelType, side, side, c.data));
        // Format and size are declared together or not at all. With neither, etc1_undeclared has
        // to take both from the container's header.
        const std::string declared = *c.declared ? std::string(" internal_format=\"") + c.declared + "\"" : "";
        const std::string size =
            *c.declared ? "<image_size width=\"" + std::to_string(side) + "\" height=\"" + std::to_string(side) + "\"/>"
                        : "";
        assets.push_back({c.id, Asset("Image", c.id, std::string("file=\"") + c.id + ".pvr\"" + declared, size)});
    }
    Start(assets);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        lk::graphics::CTexture* texture = Factory().GetTexture(c.id);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->GetSurface()->GetDeviceTexture(), nullptr);
        texture->KeepPixels();
        texture->ReadBackPixels();
        uint32_t argb = 0;
        ASSERT_TRUE(texture->GetPixelColor(0, 0, -1, argb));
        // Channels are compared one by one, because a small difference in one byte, say in red,
        // would be a huge one in the whole 32-bit number.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int(argb >> shift & 0xFF), int(c.expected >> shift & 0xFF), c.tolerance) << std::hex << argb;
        texture->FreePixels();
    }
    const std::string log = LogText();
    // The log is searched too: a refused format or a failed upload has to show up as an error even
    // if the pixel read back happens to match.
    EXPECT_EQ(log.find("unknown format for windows texture"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot load surface data"), std::string::npos) << log;
}

TEST_F(GraphicsFactoryTest, PackedAnimationWithReferenceLoadsWithoutFile)
{
    WriteBytes("assets/main.col/sheet.png", Png(8, 8, 9));
    Start({{"sheet", Asset("Atlas", "sheet", "file=\"sheet.png\"")}});
    // What the package writer stores: the description prepared, its animation inside and no file.
    auto* desc = new lk::res::CAnimImageAssetDescV3("AnimatedImage.3", "walk", "en");
    // The description names the sheet for its pixels; the frames are still missing and come from
    // the XML given as the asset's file below.
    desc->m_Image = "sheet";
    const std::string animation = Xml("<AnimationData><frames width=\"4\" height=\"4\"><frame x=\"0\" y=\"0\"/>"
                                      "<frame x=\"4\" y=\"0\"/></frames><sequence><frame number=\"0\" delay=\"5\"/>"
                                      "<frame number=\"1\" delay=\"5\"/></sequence></AnimationData>");
    const Bytes file(animation.begin(), animation.end());
    lk::res::AssetData prepared;
    prepared.count = 1;
    prepared.files[0] = Borrowed(file);
    // Preparing reads the XML into the description and takes the file out of the data. The count
    // drops from 1 to 0, and the description alone is left to be stored.
    ASSERT_EQ(Factory().PrepareDataForPackaginge(desc, &prepared, 0), lk::res::kOk);
    EXPECT_EQ(prepared.count, 0u);
    EXPECT_TRUE(desc->IsAnimComplete());
    std::vector<uint8_t> record;
    desc->GetBinaryImage(record);
    // PrepareDataForPackaginge leaves the description with its caller, so the test deletes it.
    // From here on the byte record is the sole source of the animation.
    delete desc;

    auto* stored = new lk::res::CAnimImageAssetDescV3();
    ASSERT_TRUE(stored->ReadBinaryImage(record.data(), record.size()));
    // The data is empty, which is accepted because the stored description already holds its frames
    // and refers to another asset for the pixels. On success the factory keeps the description, so
    // the test does not delete it.
    EXPECT_EQ(Factory().OnNewResource(stored, std::make_unique<lk::res::AssetData>()), lk::res::kOk);
    const lk::res::CAnimImageAssetDescV3* frames = Factory().FindFrames("walk");
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->m_Parts.m_PartCount, 2u);
    EXPECT_EQ(Factory().FindSurface("walk"), Factory().FindSurface("sheet"));

    auto* sound = new lk::res::CImageAssetDesc("Sound", "noise", "en");
    // The description's type is refused even though no data is passed.
    EXPECT_EQ(Factory().PrepareDataForPackaginge(sound, nullptr, 0), lk::res::kInvalidAsset);
    delete sound;
}

TEST_F(GraphicsFactoryTest, EvictionKeepsVideoMemoryBetweenTheMarksAndRestoresFromTheAsset)
{
    std::vector<std::pair<std::string, std::string>> assets;
    for (int i = 0; i < 4; ++i)
    {
        const std::string id = "p" + std::to_string(i);
        WriteBytes("assets/main.col/" + id + ".png", Png(16, 16, static_cast<uint8_t>(i)));
        assets.push_back({id, Asset("Image", id, "file=\"" + id + ".png\"")});
    }
    Start(assets);
    Factory().SetVideoMemoryLimits(2048, 4096); // each picture holds 1024 bytes
    // The render target counts towards the video memory as well: 16 x 16 pixels of 4 bytes are
    // 1024.
    CSurface* target = Factory().CreateSurface(16, 16, true, 1);
    ASSERT_NE(target, nullptr);
    std::vector<CSurface*> surfaces;
    for (int i = 0; i < 3; ++i)
    {
        // Rising time stamps give the pictures different times of last use, which decides the
        // order of eviction: p0 is the oldest and p2 the newest.
        lk::core::g_FrameTimeStamp = static_cast<uint32_t>(i + 1);
        surfaces.push_back(Factory().FindSurface("p" + std::to_string(i)));
        // The target and the pictures bring the total to 2048, 3072 and then 4096, the high mark.
        // Dropping p0 leaves 3072, still above the low mark; dropping p1 leaves 2048, where
        // eviction stops.
        ASSERT_NE(surfaces.back()->GetDeviceTexture(), nullptr);
    }
    // The third texture reached the high mark: the render target cannot be rebuilt and stays, the two oldest
    // pictures go until the low mark is reached, the newest stays.
    EXPECT_EQ(Factory().GetVideoMemoryUsed(), 2048u);
    EXPECT_TRUE(target->HasDeviceTexture());
    EXPECT_FALSE(surfaces[0]->HasDeviceTexture());
    EXPECT_FALSE(surfaces[1]->HasDeviceTexture());
    EXPECT_TRUE(surfaces[2]->HasDeviceTexture());
    // The mark tells an evicted picture from a surface that was passed over: p0 carries it, the
    // render target does not.
    EXPECT_FALSE(target->GetFlags() & CSurface::kFlagEvictionMark);
    EXPECT_TRUE(surfaces[0]->GetFlags() & CSurface::kFlagEvictionMark);

    // Drawn again, an evicted picture is rebuilt from its asset.
    lk::core::g_FrameTimeStamp = 10;
    ASSERT_NE(surfaces[0]->GetDeviceTexture(), nullptr);
    // In a picture 16 wide, index 17 is column 1 of row 1. The last argument is 0 because p0 was
    // made with seed 0.
    EXPECT_EQ(ReadBack(surfaces[0])[17], Expected(1, 1, 0));
    // One rebuilt picture adds 1024 to the 2048 kept before. The sum stays under the high mark, so
    // nothing is evicted this time.
    EXPECT_EQ(Factory().GetVideoMemoryUsed(), 3072u);

    // Released pictures stop counting once the queue is emptied.
    Factory().ReleaseAllResources();
    Factory().Update();
    // The rest is the render target. It was made with CreateSurface rather than loaded as an
    // asset, so releasing the resources does not touch it.
    EXPECT_EQ(Factory().GetVideoMemoryUsed(), 1024u);
}

TEST_F(GraphicsFactoryTest, DeviceLossRebuildsPicturesAndEmptiesRenderTargets)
{
    WriteBytes("assets/main.col/pic.png", Png(4, 4, 8));
    Start({{"pic", Asset("Image", "pic", "file=\"pic.png\"")}});
    lk::graphics::CRenderer renderer;
    ASSERT_TRUE(renderer.SetScreenMode(false, true, 64, 48));
    CSurface* picture = Factory().FindSurface("pic");
    ASSERT_NE(picture->GetDeviceTexture(), nullptr);
    CSurface* target = Factory().CreateSurface(4, 4, true, 1);
    ASSERT_TRUE(target->HasDeviceTexture());
    // Pixels written into part of a surface; the rest is transparent.
    const uint32_t block[2] = {0xFF00FF00u, 0xFF0000FFu};
    // The block is 2 x 1 pixels placed at column 1, row 2. Its first pixel lands at index 2 * 4 +
    // 1 = 9, and index 0 lies outside it.
    CSurface* made = Factory().CreateSurfaceWithPixels(4, 4, block, 1, 2, 2, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ReadBack(made)[9], 0xFF00FF00u);
    EXPECT_EQ(ReadBack(made)[0], 0u);
    // Column 3 plus a width of 2 reaches 5 in a surface 4 wide. The call gives null instead of
    // clipping the block.
    EXPECT_EQ(Factory().CreateSurfaceWithPixels(4, 4, block, 3, 2, 2, 1), nullptr); // beyond the surface

    // The renderer meets a lost device, then resets it: render targets lose their textures.
    Device().ScriptCooperativeLevel({lk::plat::gpu::kDeviceLost, lk::plat::gpu::kDeviceNotReset});
    // The first call meets the lost device and gives the frame up. The second finds it ready for a
    // reset, resets it and starts a frame, so this pair has to run in the order of the scripted
    // answers.
    EXPECT_FALSE(renderer.BeginFrame());
    EXPECT_TRUE(renderer.BeginFrame());
    EXPECT_TRUE(renderer.EndFrame());
    EXPECT_FALSE(target->HasDeviceTexture());
    // This reset takes the textures of render targets alone; the ordinary picture keeps its own
    // and needs no rebuild.
    EXPECT_TRUE(picture->HasDeviceTexture());
    // Its next use gets an empty texture.
    ASSERT_NE(target->GetDeviceTexture(), nullptr);
    EXPECT_EQ(ReadBack(target)[0], 0u);

    // Every texture released: pictures come back from their assets, surfaces without source empty.
    Factory().ReleaseDeviceTextures();
    EXPECT_EQ(Factory().GetVideoMemoryUsed(), 0u);
    // A surface without a source comes back empty, and that counts as success. The result turns
    // into an error only when a source exists but cannot be read, as at the end of this test.
    EXPECT_EQ(Factory().RestoreAllSurfaces(), lk::res::kOk);
    EXPECT_EQ(ReadBack(picture)[5], Expected(1, 1, 8));
    // This pixel was opaque green before the release. Neither a file nor a kept copy stands behind
    // the surface, so it is transparent now.
    EXPECT_EQ(ReadBack(made)[9], 0u);

    // A picture whose file went away cannot be rebuilt: logged, and tried again on next use.
    Factory().ReleaseDeviceTextures();
    // The picture holds no pixel copy either, so with the file gone there is nothing left to
    // rebuild it from.
    std::filesystem::remove(m_Dir / "work/assets/main.col/pic.png");
    EXPECT_EQ(Factory().RestoreAllSurfaces(), lk::res::kSurfacesNotRestored);
    EXPECT_NE(LogText().find("Cannot restore surface data: \"pic\""), std::string::npos);
    EXPECT_FALSE(picture->HasDeviceTexture());
}

TEST_F(GraphicsFactoryTest, HitTestsDecodeAKeptPixelCopyAndNeverReadTheDevice)
{
    WriteBytes("assets/main.col/half.png", HalfClearPng(4, 2));
    WriteBytes("assets/main.col/sheet.png", HalfClearPng(8, 4));
    WriteBytes("runtime.png", HalfClearPng(4, 2));
    // The cut begins at column 2 of a sheet whose border lies at column 4, so its own border also
    // falls between columns 1 and 2. That lets the cases below share the same texel numbers.
    Start({{"half", Asset("Image", "half", "file=\"half.png\"")},
           {"sheet", Asset("Atlas", "sheet", "file=\"sheet.png\"")},
           {"cut", Asset("Image", "cut", "atlas=\"sheet\"",
                         "<logical_size width=\"4\" height=\"2\"/><logical_pos x=\"2\" y=\"1\"/>")}});
    std::shared_ptr<imagelib::Picture> runtime = imagelib::LoadTexture(lk::fs::CPath(u"runtime.png"));
    ASSERT_NE(runtime, nullptr);
    lk::graphics::CTexture runtimeHandle(runtime->m_Surface);
    // The single pixel is opaque white. If a hit test read the device, texel (0, 0) would be a
    // hit, so the miss expected below shows that it does not.
    const uint32_t block[1] = {0xFFFFFFFFu};
    CSurface* sourceless = Factory().CreateSurfaceWithPixels(2, 2, block, 0, 0, 1, 1);
    ASSERT_NE(sourceless, nullptr);
    lk::graphics::CTexture sourcelessHandle(sourceless);

    struct Case
    {
        const char* name;
        lk::graphics::CTexture* texture;
        uint32_t clearX, opaqueX; // on row 1
    };
    const Case cases[] = {
        {"asset", lk::graphics::CTexture::Find("half"), 1, 2},
        {"atlas cut-out", lk::graphics::CTexture::Find("cut"), 1, 2}, // the sheet's columns 3 and 4
        {"run-time picture", &runtimeHandle, 1, 2},
    };
    for (const Case& c : cases)
        ASSERT_NE(c.texture, nullptr) << c.name;
    // Drawn once: the pictures are on the device and hold no pixel copy.
    for (const Case& c : cases)
    {
        ASSERT_NE(c.texture->GetSurface()->GetDeviceTexture(), nullptr) << c.name;
        // Drawing alone leaves no copy in main memory. The first hit test has to fetch the pixels
        // from the picture's source.
        EXPECT_EQ(c.texture->GetSurface()->GetPixels(), nullptr) << c.name;
    }
    Device().ClearCalls();
    // The first round makes the copies; the second checks that they outlive the release and the
    // restoring of the textures.
    for (int round = 0; round < 2; ++round)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (round ? " after the reset" : ""));
            EXPECT_FALSE(lk::graphics::IsTexelOpaque(*c.texture, c.clearX, 1, -1));
            EXPECT_TRUE(lk::graphics::IsTexelOpaque(*c.texture, c.opaqueX, 1, -1));
            // Column 4 is one past the logical width. For the cut-out it would be sheet column 6,
            // which is opaque, so the miss shows that the bounds are those of the cut and not of
            // the sheet.
            EXPECT_FALSE(lk::graphics::IsTexelOpaque(*c.texture, 4, 1, -1)); // outside
            // The hit test sets this flag on the surface, and it is what makes the copy stay when
            // the textures go.
            EXPECT_TRUE(c.texture->GetSurface()->GetFlags() & CSurface::kFlagKeepPixels);
        }
        // A surface only the device holds is not hit rather than read back.
        EXPECT_FALSE(lk::graphics::IsTexelOpaque(sourcelessHandle, 0, 0, -1));
        // Counted before the textures are released, so that the figure covers the hit tests alone;
        // the calls made while restoring are cleared at the end of the round.
        EXPECT_EQ(ReadBackCalls(Device()), 0u);
        // The device goes and comes back: the kept copies stay and fill the new textures.
        Factory().ReleaseDeviceTextures();
        EXPECT_EQ(Factory().RestoreAllSurfaces(), lk::res::kOk);
        Device().ClearCalls();
    }
    const std::vector<uint32_t> restored = DevicePixels(Factory().FindSurface("half"));
    ASSERT_EQ(restored.size(), 8u);
    // Index 4 + 2 is column 2 of row 1, in the opaque half. Its neighbour below, column 1, must
    // still be clear.
    EXPECT_EQ(restored[4 + 2], Expected(2, 1, 5));
    EXPECT_EQ(restored[4 + 1] >> 24, 0u);
}

TEST_F(GraphicsFactoryTest, AtlasGridTable)
{
    Start({});
    struct Case
    {
        // The frames are cells with one pixel between neighbours, and the grid of smallest area
        // wins. Five frames of 10 x 10 in one column are 5 * 10 + 4 = 54 high, an area of 540,
        // against 21 x 32 = 672 for three rows of two.
        uint32_t frames, width, height, rows, columns;
    } const cases[] = {
        {5, 10, 10, 5, 1},  // 10 x 54 beats 21 x 32, 32 x 21 and 43 x 21
        {2, 100, 50, 2, 1}, // 100 x 101
        {4, 10, 10, 4, 1},  // 10 x 43 (430) beats 21 x 21 (441)
        {4, 10, 40, 2, 2},  // one column would be 163 rows high: 21 x 81
        {3, 30, 20, 3, 1},  // 30 x 62 beats 61 x 41
    };
    // The limit of 128 matters for the frames 40 high: four of them in one column need 4 * 40 + 3
    // = 163 rows.
    Device().SetCaps({128, 128});
    ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 64, 48, false));
    for (const Case& c : cases)
    {
        imagelib::CImageData image;
        image.m_FrameCount = c.frames;
        image.m_Width = c.width;
        image.m_Height = c.height;
        uint32_t rows = 0, columns = 0;
        ASSERT_TRUE(imagelib::ChooseAtlasGrid(image, rows, columns)) << c.frames;
        EXPECT_EQ(rows, c.rows) << c.frames;
        EXPECT_EQ(columns, c.columns) << c.frames;
    }
    imagelib::CImageData tooBig;
    tooBig.m_FrameCount = 2;
    tooBig.m_Width = 100;
    tooBig.m_Height = 100;
    uint32_t rows = 0, columns = 0;
    // Two frames of 100 x 100 need 201 pixels either down or across, and both exceed 128, so no
    // grid fits and the function says so.
    EXPECT_FALSE(imagelib::ChooseAtlasGrid(tooBig, rows, columns));
}

TEST_F(GraphicsFactoryTest, RunTimeTexturesFromDecodedPictures)
{
    Start({});
    // Three 2 x 2 frames, one control extension of delay 5 (50 ms), each frame one colour.
    const Bytes palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    // Every pixel of frame i has palette index i, so the frames come out red, green and blue in
    // that order.
    std::vector<lk::test::GifFrame> frames(3);
    for (int i = 0; i < 3; ++i)
    {
        frames[static_cast<size_t>(i)].width = frames[static_cast<size_t>(i)].height = 2;
        frames[static_cast<size_t>(i)].indexes = Bytes(4, static_cast<uint8_t>(i));
    }
    frames[0].hasControl = true;
    frames[0].delay = 5;
    const Bytes gif = lk::test::EncodeGif(2, 2, palette, frames);
    std::shared_ptr<imagelib::Picture> anim =
        imagelib::LoadTextureFromMemory(lk::fs::CPath(u"spin.gif"), Borrowed(gif), true);
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->m_Anim, nullptr);
    EXPECT_EQ(anim->m_Anim->m_Parts.m_PartCount, 3u);
    EXPECT_EQ(anim->m_Anim->m_Sequence.m_Type, lk::res::CXmlAnimSequence::kLoop);
    // GIF delays are hundredths of a second, so 5 becomes 50 ms. Just the first frame has a
    // control extension, and its delay carries over to the others: 3 * 50 = 150 in total.
    EXPECT_EQ(anim->m_Anim->m_Sequence.m_Items[2].m_Delay, 50);
    EXPECT_EQ(anim->m_Anim->m_Sequence.m_TotalTime, 150u);
    CSurface* atlas = anim->m_Surface;
    ASSERT_EQ(atlas->GetWidth(), 2);
    // Three frames of 2 rows and two gaps make 3 * 2 + 2 = 8 rows. The frames start at rows 0, 3
    // and 6, which the pixel and rectangle checks below build on.
    ASSERT_EQ(atlas->GetHeight(), 8); // one column, a pixel between frames
    EXPECT_TRUE(atlas->GetFlags() & CSurface::kFlagKeepPixels);
    const std::vector<uint32_t> pixels = ReadBack(atlas);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[2 * 2], 0u); // the gap
    EXPECT_EQ(pixels[2 * 3], 0xFF00FF00u);
    EXPECT_EQ(pixels[2 * 7 + 1], 0xFF0000FFu);
    EXPECT_FLOAT_EQ(anim->m_Anim->m_Parts.m_FrameRects[1][1], 3.0f / 8.0f);

    // 70 frames: the atlas is sized for all of them and holds the first 64.
    imagelib::CImageData many;
    many.m_Width = many.m_Height = 1;
    many.m_FrameCount = 70;
    many.m_Pixels.assign(70, 0xFF123456u);
    std::shared_ptr<imagelib::Picture> seventy = imagelib::CreateTexture(many, false);
    ASSERT_NE(seventy, nullptr);
    EXPECT_EQ(seventy->m_Anim->m_Parts.m_PartCount, 64u);
    EXPECT_EQ(seventy->m_Surface->GetWidth(), 1); // one column is the smallest area
    // The height counts all 70 frames and the 69 gaps between them, although the animation has
    // just 64 parts.
    EXPECT_EQ(seventy->m_Surface->GetHeight(), 139);
    // Image data without frames gives null instead of an empty picture.
    EXPECT_EQ(imagelib::CreateTexture(imagelib::CImageData(), false), nullptr);

    // A still picture from a file comes back from the file after eviction, and refuses a file of another size.
    WriteBytes("still.png", Png(3, 2, 4));
    std::shared_ptr<imagelib::Picture> still = imagelib::LoadTexture(lk::fs::CPath(u"still.png"));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->m_Anim, nullptr);
    CSurface* surface = still->m_Surface;
    EXPECT_EQ(surface->GetPixels(), nullptr); // not kept
    EXPECT_EQ(ReadBack(surface)[4], Expected(1, 1, 4));
    // The new file has the same size and another seed. After the release the blue byte must be 6,
    // which proves that the pixels were read from the file again.
    WriteBytes("still.png", Png(3, 2, 6));
    surface->ReleaseDeviceTexture();
    ASSERT_NE(surface->GetDeviceTexture(), nullptr);
    EXPECT_EQ(ReadBack(surface)[4], Expected(1, 1, 6));
    WriteBytes("still.png", Png(4, 2, 6));
    // The file is now 4 wide while the surface stays 3 wide, so reloading is refused. A null
    // surface is refused in the same way.
    EXPECT_FALSE(imagelib::ReloadSurface(surface, false));
    EXPECT_FALSE(imagelib::ReloadSurface(nullptr, false));

    // Dropping the last handle queues the run-time surface; the next update destroys it.
    const size_t before = Factory().GetRunTimeSurfaces().size();
    still.reset();
    Factory().Update();
    EXPECT_EQ(Factory().GetRunTimeSurfaces().size(), before - 1);
}

namespace
{
// The sample game's collections and profiles in the working folder, drawn on the OpenGL backend.
class GraphicsFactoryOnOpenGL : public lk::test::ResTest
{
protected:
    void TearDown() override
    {
        // This also runs when an ASSERT has ended a test early. After a full run the test has
        // destroyed both already, so the two calls must work when nothing is left.
        CGraphicsFactory::DestroyInstance();
        lk::graphics::CD3D9Device::Destroy();
        ResTest::TearDown();
    }
};
} // namespace

TEST_F(GraphicsFactoryOnOpenGL, SamplePictureReadsBackThroughTheManager)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    const std::string sample = std::string(LK_SOURCE_DIR) + "/data/sample/";
    // The manager works in the test's own folder, so the sample is copied there and the source
    // tree stays untouched.
    for (const char* folder : {"assets", "project"})
        std::filesystem::copy(sample + folder, m_Dir / ("work/" + std::string(folder)),
                              std::filesystem::copy_options::recursive);
    auto window = lk::test::CreateHiddenWindow("pictures", 64, 48);
    ASSERT_NE(window, nullptr);
    // The device is destroyed before the backend changes, so that CreateOrReset builds a new one
    // on OpenGL for the hidden window.
    lk::graphics::CD3D9Device::Destroy();
    lk::graphics::CD3D9Device::Instance().UseNullBackend(false);
    ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(window.get(), 64, 48, false));
    lk::test::PinLoadedModules();
    StartManager("en");
    CGraphicsFactory::CreateInstance();
    CSurface* surface = CGraphicsFactory::GetInstance()->FindSurface("background");
    ASSERT_NE(surface, nullptr);
    EXPECT_GE(surface->GetWidth(), 1366);
    EXPECT_GE(surface->GetHeight(), 768);
    ASSERT_NE(surface->GetDeviceTexture(), nullptr);
    const std::vector<uint32_t> pixels = ReadBack(surface);

    // The expected pixels come from decoding the same file directly. Both sides pass through a
    // decoder, so the comparison can be exact even though JPEG is lossy.
    const std::string bytes = lk::test::ReadWholeFile(sample + "assets/main.col/background.jpg");
    const Bytes file(bytes.begin(), bytes.end());
    imagelib::CImageData expected;
    ASSERT_TRUE(imagelib::DecodeMemory(lk::fs::CPath(u"background.jpg"), expected, Borrowed(file)));
    // The sizes have to agree first, because std::equal is given the end of the first range alone
    // and would read past the second.
    ASSERT_EQ(pixels.size(), expected.m_Pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expected.m_Pixels.begin()));
    // Destroyed here because the window is a local variable: by the time TearDown runs it is gone,
    // and the device must not outlive it.
    CGraphicsFactory::DestroyInstance();
    lk::graphics::CD3D9Device::Destroy();
}

TEST_F(GraphicsFactoryOnOpenGL, HitTestsReadTheKeptCopyNotTheDeviceTextureAcrossAReset)
{
    ASSERT_TRUE(lk::plat::InitVideo());
    const Bytes png = HalfClearPng(4, 4);
    Write("assets/main.col/half.png", std::string(png.begin(), png.end()));
    Write("assets/main.col/half.xml", Xml(R"(<Image id="half"><profile id="en" file="half.png"/></Image>)"));
    Write("assets/main.col/collection.xml", Xml(R"(<collection id="main"><res id="half"/></collection>)"));
    auto window = lk::test::CreateHiddenWindow("hit tests", 64, 48);
    ASSERT_NE(window, nullptr);
    lk::graphics::CD3D9Device::Destroy();
    lk::graphics::CD3D9Device& device = lk::graphics::CD3D9Device::Instance();
    device.UseNullBackend(false);
    ASSERT_TRUE(device.CreateOrReset(window.get(), 64, 48, false));
    lk::test::PinLoadedModules();
    StartManager("en");
    CGraphicsFactory::CreateInstance();
    lk::graphics::CTexture* texture = lk::graphics::CTexture::Find("half");
    ASSERT_NE(texture, nullptr);
    CSurface* surface = texture->GetSurface();

    // The device texture is made clear everywhere after its upload: a test that read it back would miss the
    // opaque half.
    const auto clearDeviceTexture = [&] {
        // An ASSERT inside this lambda leaves the lambda and not the test, so the checks after the
        // call still run when it fails.
        lk::plat::gpu::ITexture* onDevice = surface->GetDeviceTexture();
        ASSERT_NE(onDevice, nullptr);
        lk::plat::gpu::LockedRect locked;
        // A discarding lock is enough because every pixel of the 4 x 4 texture is overwritten:
        // four rows of 16 bytes, 4 pixels of 4 bytes each.
        ASSERT_EQ(device.Get()->LockRect(*onDevice, locked, lk::plat::gpu::kLockDiscard), lk::plat::gpu::kOk);
        for (uint32_t y = 0; y < 4; ++y)
            std::memset(locked.bits + y * locked.pitch, 0, 16);
        ASSERT_EQ(device.Get()->UnlockRect(*onDevice), lk::plat::gpu::kOk);
        // Column 2 of row 0 is opaque in the source, so an alpha of 0 shows that the texture
        // really was cleared.
        ASSERT_EQ(DevicePixels(surface).at(2) >> 24, 0u);
    };
    // The texture is cleared again in the second round, since the restoring at the end of the
    // first one filled it with the proper pixels.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round ? "after the reset" : "first use");
        clearDeviceTexture();
        EXPECT_FALSE(lk::graphics::IsTexelOpaque(*texture, 1, 2, -1));
        EXPECT_TRUE(lk::graphics::IsTexelOpaque(*texture, 2, 2, -1));
        EXPECT_TRUE(lk::graphics::IsTexelOpaque(*texture, 3, 0, -1));
        // A reset as the renderer makes it: textures released, the device reset, pictures rebuilt.
        CGraphicsFactory::GetInstance()->ReleaseDeviceTextures();
        // The textures are released before the reset and rebuilt after it. The kept copy in main
        // memory bridges the gap, which the check on GetPixels confirms.
        ASSERT_TRUE(device.CreateOrReset(window.get(), 64, 48, false));
        EXPECT_EQ(CGraphicsFactory::GetInstance()->RestoreAllSurfaces(), lk::res::kOk);
        EXPECT_NE(surface->GetPixels(), nullptr);
        // Rebuilt from the kept copy: the source's pixels again.
        EXPECT_EQ(DevicePixels(surface).at(4 + 2), Expected(2, 1, 5));
    }
    // As in the test above, the factory and then the device go while the local window still
    // exists.
    CGraphicsFactory::DestroyInstance();
    lk::graphics::CD3D9Device::Destroy();
}
