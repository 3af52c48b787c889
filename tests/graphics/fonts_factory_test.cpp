// The fonts factory on a live collection: bitmap fonts from geometry XML and from stored blocks, reference fonts,
// extra fonts (a cycle among them is cut), the failures, packaging, and the font description's stored record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include <png.h>

#include "font_fixture.h"
#include "graphics/d3d9_device.h"
#include "graphics/font_asset_desc.h"
#include "graphics/fonts/geometry_block.h"
#include "graphics/fonts_factory.h"
#include "graphics/graphics_factory.h"
#include "imagelib/encoders.h"
#include "res/files_factory.h"
#include "res/lkg_builder.h"
#include "res/package.h"
#include "res/res_fixture.h"

namespace
{
using lk::fonts::CFont;
using lk::res::CFontAssetDescV3;
using lk::res::CFontsFactory;
using lk::res::CGraphicsFactory;
using lk::test::Xml;

// Wraps the attributes in the "en" profile, which is the language the manager is started with.
std::string FontAsset(const std::string& id, const std::string& attributes)
{
    return Xml("<Font id=\"" + id + "\"><profile id=\"en\" " + attributes + "/></Font>");
}

// Builds a small collection on disk, with one font for each way of loading or failing, and then
// starts the manager and the factories on it. Fonts load when a test first looks them up, so a
// test may still rewrite files before that.
class FontsFactoryTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        // The glyph picture loads on the memory device.
        lk::graphics::CD3D9Device::Destroy();
        // Any earlier device goes first, so that this one starts on the null backend and textures
        // need no real graphics device.
        lk::graphics::CD3D9Device::Instance().UseNullBackend(true);
        ASSERT_TRUE(lk::graphics::CD3D9Device::Instance().CreateOrReset(nullptr, 64, 48, false));
        const std::string geometry =
            lk::test::GeometryXml(R"(Version="2" PixHeight="10" Baseline="8" Space="4")", lk::test::MonospaceGlyphs());
        // Every id a test expects to exist must be listed here. "missing", "nothere" and "nowhere"
        // are left out on purpose and serve as unknown ids.
        const char* ids[] = {"font_tex", "big", "ref",   "extra1", "extra2",  "cyc_a",  "cyc_b",  "stored",
                             "notex",    "bad", "noref", "badref", "damaged", "vf_ttf", "vf_cfg", "vf_badcfg"};
        std::string collection = "<collection id=\"main\">";
        for (const char* id : ids)
            collection += std::string("<res id=\"") + id + "\"/>";
        Write("assets/main.col/collection.xml", Xml(collection + "</collection>"));
        Write("assets/main.col/big_geometry.xml", geometry);
        // 260 x 20 fits the synthetic glyphs exactly: 26 cells of 10 pixels across and two rows of
        // 10.
        const lk::test::Bytes png =
            lk::test::EncodePng(260, 20, PNG_COLOR_TYPE_RGBA, 8, lk::test::Bytes(260 * 20 * 4, 255));
        Write("assets/main.col/font_tex.png", std::string(png.begin(), png.end()));
        Write("assets/main.col/font_tex.xml",
              Xml(R"(<Image id="font_tex"><profile id="en" file="font_tex.png"/></Image>)"));
        Write("assets/main.col/big.xml",
              FontAsset("big", R"(file="big_geometry.xml" image_asset_id="font_tex" color="#255 255 0 0" )"
                               R"(scale="0 2" tex_width="260" extra_fonts="extra1  extra2")"));
        // Has no geometry or image of its own; both come from "big".
        Write("assets/main.col/ref.xml", FontAsset("ref", R"(marking_asset_id="big" extra_fonts="extra2")"));
        Write("assets/main.col/extra1.xml",
              FontAsset("extra1", R"(file="big_geometry.xml" image_asset_id="font_tex")"));
        Write("assets/main.col/extra2.xml",
              FontAsset("extra2", R"(file="big_geometry.xml" image_asset_id="font_tex")"));
        // This font and the next name each other, which makes the cycle.
        Write("assets/main.col/cyc_a.xml",
              FontAsset("cyc_a", R"(file="big_geometry.xml" image_asset_id="font_tex" extra_fonts="cyc_b")"));
        Write("assets/main.col/cyc_b.xml",
              FontAsset("cyc_b", R"(file="big_geometry.xml" image_asset_id="font_tex" extra_fonts="cyc_a")"));
        Write("assets/main.col/notex.xml", FontAsset("notex", R"(file="big_geometry.xml" image_asset_id="missing")"));
        Write("assets/main.col/bad.xml", FontAsset("bad", R"(file="bad_geometry.xml" image_asset_id="font_tex")"));
        Write("assets/main.col/bad_geometry.xml", "<Font");
        // Names neither a geometry file nor a reference font, so there is nothing to build it
        // from.
        Write("assets/main.col/noref.xml", FontAsset("noref", R"(color="#1 2 3 4")"));
        Write("assets/main.col/badref.xml", FontAsset("badref", R"(marking_asset_id="nothere")"));

        // A stored block, as packaging leaves it.
        lk::test::FontFixture fx;
        // Made from the same geometry that "big" uses, and kept so that a test can compare the
        // loaded font byte for byte.
        ASSERT_TRUE(fx.Load(geometry));
        lk::fonts::WriteGeometryBlock(*fx.font.GetGeometryData(), m_Block);
        // Packaging gives its blocks the same "_b_" file name prefix.
        Write("assets/main.col/_b_stored_geometry.xml", std::string(m_Block.begin(), m_Block.end()));
        Write("assets/main.col/stored.xml",
              FontAsset("stored", R"(file="_b_stored_geometry.xml" image_asset_id="font_tex")"));
        std::vector<uint8_t> damaged = m_Block;
        // Byte 48 is the low byte of the first glyph's code. It turns 10 into 127, which is above
        // the 32 that follows, so the codes no longer ascend.
        damaged[48] = 0x7F;
        Write("assets/main.col/_b_damaged_geometry.xml", std::string(damaged.begin(), damaged.end()));
        Write("assets/main.col/damaged.xml",
              FontAsset("damaged", R"(file="_b_damaged_geometry.xml" image_asset_id="font_tex")"));

        // A vector font: the free DejaVu face and its settings as file assets.
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   m_Dir / "work/assets/main.col/DejaVuSans.ttf");
        Write("assets/main.col/vf_ttf.xml",
              Xml(R"(<File id="vf_ttf"><profile id="en" file="DejaVuSans.ttf"/></File>)"));
        Write("assets/main.col/vf_cfg.xml", Xml(R"(<File id="vf_cfg"><profile id="en" file="vf.xml"/></File>)"));
        Write("assets/main.col/vf.xml", Xml(R"(<VectorFontSettings Id="vf_main" CharHeight="24" PixHeight="24" )"
                                            R"(Baseline="6" SpaceWidth="9" TexSpacer="1" CacheSize="64"/>)"));
        Write("assets/main.col/vf_badcfg.xml",
              Xml(R"(<File id="vf_badcfg"><profile id="en" file="vf_bad.xml"/></File>)"));
        // The height is not a number, so the settings cannot be read.
        Write("assets/main.col/vf_bad.xml", Xml(R"(<VectorFontSettings CharHeight="big"/>)"));

        // The files are complete before the manager starts. The graphics factory comes before the
        // fonts factory, which needs it for the glyph pictures.
        StartManager("en");
        CGraphicsFactory::CreateInstance();
        CFontsFactory::CreateInstance();
        m_Fonts = CFontsFactory::GetInstance();
    }
    void TearDown() override
    {
        // Takes down in the opposite direction: fonts point to textures, so they go before the
        // graphics factory, and that goes before the device.
        CFontsFactory::DestroyInstance();
        lk::res::CFilesFactory::DestroyInstance();
        CGraphicsFactory::DestroyInstance();
        lk::graphics::CD3D9Device::Destroy();
        ResTest::TearDown();
    }
    // Makes a description through the factory and fills it from XML, as loading an asset does. The
    // packaging tests own the result and delete it themselves.
    CFontAssetDescV3* Describe(const std::string& id, const std::string& xml)
    {
        auto* desc = dynamic_cast<CFontAssetDescV3*>(m_Fonts->CreateAssetDesc(id.c_str(), "en", "Font"));
        const lk::fs::FileData record = lk::test::TextRecord(xml);
        lk::res::CXmlAssetLoader loader;
        EXPECT_EQ(loader.Load(&record, desc), lk::res::kOk);
        return desc;
    }

    CFontsFactory* m_Fonts = nullptr;
    std::vector<uint8_t> m_Block;
};
} // namespace

TEST_F(FontsFactoryTest, BitmapReferenceAndStoredFonts)
{
    CFont* big = m_Fonts->FindFont("big");
    ASSERT_NE(big, nullptr);
    EXPECT_STREQ(big->GetName().c_str(), "big");
    // The text form puts alpha first, so "#255 255 0 0" is opaque red, while Color takes red,
    // green, blue, alpha.
    EXPECT_EQ(big->GetColor(), lk::misc::Color(255, 0, 0, 255));
    // The file says "0 2"; a scale of 0 is replaced by 1 and the 2 is kept.
    EXPECT_FLOAT_EQ(big->GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(big->GetScaleY(), 2.0f);
    EXPECT_EQ(big->GetPixHeight(), 10);
    EXPECT_EQ(big->GetTexture(), lk::graphics::CTexture::Find("font_tex"));
    // Two spaces between the ids: both fonts, the empty word skipped.
    ASSERT_EQ(big->GetExtraFonts().size(), 2u);
    EXPECT_EQ(big->GetExtraFonts()[1], m_Fonts->FindFont("extra2"));

    // Keeps the bytes of the block of "big" to show further down that loading a font that refers
    // to it changes nothing in it.
    const std::vector<uint8_t> before = [&] {
        std::vector<uint8_t> b;
        lk::fonts::WriteGeometryBlock(*big->GetGeometryData(), b);
        return b;
    }();
    CFont* ref = m_Fonts->FindFont("ref");
    ASSERT_NE(ref, nullptr);
    // The reference font has a block of its own but shares the texture.
    EXPECT_NE(ref->GetGeometryData(), big->GetGeometryData());
    EXPECT_EQ(ref->GetTexture(), big->GetTexture());
    // The colour is not taken over: "big" is red, and this font has the default.
    EXPECT_EQ(ref->GetColor(), lk::misc::Color());
    // The reference font's extra fonts, then its own.
    EXPECT_EQ(ref->GetExtraFonts().size(), 3u);
    std::vector<uint8_t> after;
    lk::fonts::WriteGeometryBlock(*big->GetGeometryData(), after);
    EXPECT_EQ(after, before);

    CFont* stored = m_Fonts->FindFont("stored");
    ASSERT_NE(stored, nullptr);
    std::vector<uint8_t> storedBytes;
    lk::fonts::WriteGeometryBlock(*stored->GetGeometryData(), storedBytes);
    EXPECT_EQ(storedBytes, m_Block);
    EXPECT_EQ(stored->GetHeightAboveBaseline(), 8);

    std::vector<lk::String<char, 88>> ids;
    EXPECT_EQ(m_Fonts->CollectDependencies(ids, "big"), lk::res::kOk);
    // Its texture, then two ids for each of the two extra fonts.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(m_Fonts->CollectDependencies(ids, ""), lk::res::kNotAvailable);
    EXPECT_EQ(m_Fonts->CollectDependencies(ids, "nothere"), lk::res::kInvalidAsset);

    EXPECT_EQ(m_Fonts->ReleaseResource("nothere"), lk::res::kInvalidAsset);
    EXPECT_EQ(m_Fonts->ReleaseResource("extra1"), lk::res::kOk);
    // Releasing an extra font also takes it out of the fonts that use it. Otherwise "big" would
    // keep a pointer to a font that is gone.
    ASSERT_EQ(big->GetExtraFonts().size(), 1u);
    EXPECT_FALSE(m_Fonts->IsLoaded("extra1"));
    m_Fonts->ReleaseAllResources();
    EXPECT_FALSE(m_Fonts->IsLoaded("big"));
}

TEST_F(FontsFactoryTest, CycleOfExtraFontsIsCut)
{
    CFont* a = m_Fonts->FindFont("cyc_a");
    ASSERT_NE(a, nullptr);
    CFont* b = m_Fonts->FindFont("cyc_b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->GetExtraFonts().size(), 1u);
    // Loading cyc_a loads cyc_b, which asks for cyc_a while that is still being loaded. That
    // second link is dropped, so cyc_a keeps its extra font and cyc_b has none.
    EXPECT_EQ(a->GetExtraFonts()[0], b);
    EXPECT_TRUE(b->GetExtraFonts().empty());
    EXPECT_NE(LogText().find("Font 'cyc_a' leads back to itself through its extra or reference fonts"),
              std::string::npos);
    lk::fonts::GlyphRef glyph;
    // The character is in neither font; the lookup must come to an end and report that.
    EXPECT_FALSE(a->GetGlyph(glyph, u'#'));
}

TEST_F(FontsFactoryTest, FailuresLeaveNoFont)
{
    struct Case
    {
        const char* id;
        const char* message;
    };
    // Each message names the step that failed: the texture, the geometry XML, the declaration, the
    // reference font or the stored block.
    const Case cases[] = {
        {"notex", "[res][3]: Error loading texture 'missing' for font 'notex'"},
        {"bad", "[res][3]: Can not parse font geometry"},
        {"noref", "[res][3]: Font 'noref' has incomplete declaration."},
        {"badref", "[res][3]: Specified reference font 'nothere' does not exists"},
        {"damaged", "[res][3]: Can not use passed data"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Fonts->FindFont(c.id), nullptr) << c.id;
        EXPECT_FALSE(m_Fonts->IsLoaded(c.id)) << c.id;
        EXPECT_NE(LogText().find(c.message), std::string::npos) << c.message;
    }
    EXPECT_EQ(m_Fonts->FindFont(""), nullptr);
    EXPECT_EQ(m_Fonts->FindFont("nowhere"), nullptr);

    ASSERT_NE(m_Fonts->FindFont("big"), nullptr);
    auto data = std::make_unique<lk::res::AssetData>();
    // "big" is already loaded, so a second resource under the same id is turned down.
    EXPECT_EQ(m_Fonts->OnNewResource(Describe("big", FontAsset("big", "")), std::move(data)), lk::res::kAlreadyPresent);
    EXPECT_NE(m_Fonts->CloneFont("big"), nullptr);
}

// A font that failed is not read and refused again on every lookup; once its package lets go of it (a reload
// releases every asset of the package) the next lookup reads it afresh.
TEST_F(FontsFactoryTest, FailedFontIsRememberedUntilItsPackageReleasesIt)
{
    // Counts how often a text occurs in the whole log so far.
    const auto count = [&](const std::string& text) {
        const std::string log = LogText();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_Fonts->FindFont("bad"), nullptr);
        EXPECT_EQ(m_Fonts->FindFont("nowhere"), nullptr);
    }
    // Five lookups but one message each: after the first failure the factory answers from memory
    // without reading the files again.
    EXPECT_EQ(count("Can not parse font geometry"), 1u);
    EXPECT_EQ(count("Font 'bad' could not be loaded; it is not tried again until its package reloads"), 1u);
    EXPECT_EQ(count("Font 'nowhere' could not be loaded"), 1u);

    Write("assets/main.col/bad_geometry.xml",
          lk::test::GeometryXml(R"(Version="2" PixHeight="10" Baseline="8")", lk::test::MonospaceGlyphs()));
    EXPECT_EQ(m_Fonts->FindFont("bad"), nullptr) << "still remembered as failed";
    // No font of that name exists, hence the error code, but the call still clears the remembered
    // failure. The next lookup reads the mended file.
    EXPECT_EQ(m_Fonts->ReleaseResource("bad"), lk::res::kInvalidAsset);
    EXPECT_NE(m_Fonts->FindFont("bad"), nullptr);

    EXPECT_EQ(m_Fonts->FindFont("damaged"), nullptr);
    // Releasing everything clears remembered failures as well. The description itself is replaced
    // next, so the lookup must read that anew too, not just the geometry.
    m_Fonts->ReleaseAllResources();
    Write("assets/main.col/damaged.xml", FontAsset("damaged", R"(file="big_geometry.xml" image_asset_id="font_tex")"));
    EXPECT_NE(m_Fonts->FindFont("damaged"), nullptr);
}

TEST_F(FontsFactoryTest, PackagingLeavesStoredBlocksAndStandAloneDescriptions)
{
    // A reference font stands alone afterwards.
    CFontAssetDescV3* ref = Describe("ref", FontAsset("ref", R"(marking_asset_id="big" extra_fonts="own")"));
    // No file goes in, because a reference font has no geometry. Packaging fills the first slot
    // with the block taken from "big".
    lk::res::AssetData none;
    ASSERT_EQ(m_Fonts->PrepareDataForPackaginge(ref, &none, 0), lk::res::kOk);
    // With the reference gone, the description has to carry the image, file and extra fonts that
    // it used to get through "big".
    EXPECT_FALSE(ref->GetReferenceFontId());
    EXPECT_STREQ(ref->GetImageAssetId().c_str(), "font_tex");
    EXPECT_STREQ(ref->GetFile0().c_str(), "_b_ref_geometry.xml");
    // The font's own entry first, then the two of the reference font.
    EXPECT_STREQ(ref->GetExtraFonts().c_str(), "own extra1 extra2");
    ASSERT_EQ(none.count, 1u);
    lk::fonts::CGeometryBlock block;
    EXPECT_TRUE(lk::fonts::ReadGeometryBlock(none.files[0].data, none.files[0].size, block));
    // 26 small and 26 capital letters, with newline and space.
    EXPECT_EQ(block.glyphs.size(), 54u);
    (void)lk::fs::ReleaseFileData(&none.files[0]);
    delete ref;

    // Geometry XML becomes the block; the texture size is dropped.
    CFontAssetDescV3* big = Describe("big", FontAsset("big", R"(file="big_geometry.xml" image_asset_id="font_tex" )"
                                                             R"(tex_width="1" tex_height="2")"));
    // Makes sure the size was read at all; otherwise finding it gone after packaging would prove
    // nothing.
    ASSERT_TRUE(big->GetTextureSize());
    const std::string xml = lk::test::GeometryXml(R"(PixHeight="10")", R"(<Char Code="x"/>)");
    lk::res::AssetData data;
    data.count = 1;
    // Packaging replaces the contents of this slot with the block, so the buffer comes from the
    // file system's allocator and whatever the slot holds at the end goes back through
    // ReleaseFileData.
    ASSERT_TRUE(lk::fs::AllocateFileData(data.files[0], static_cast<uint32_t>(xml.size())));
    std::memcpy(const_cast<uint8_t*>(data.files[0].data), xml.data(), xml.size());
    ASSERT_EQ(m_Fonts->PrepareDataForPackaginge(big, &data, 0), lk::res::kOk);
    EXPECT_STREQ(big->GetFile0().c_str(), "_b_big_geometry.xml");
    EXPECT_FALSE(big->GetTextureSize());
    EXPECT_TRUE(lk::fonts::ReadGeometryBlock(data.files[0].data, data.files[0].size, block));
    // "x" with newline and space, which every parsed geometry has.
    EXPECT_EQ(block.glyphs.size(), 3u);
    (void)lk::fs::ReleaseFileData(&data.files[0]);
    delete big;

    CFontAssetDescV3* noref = Describe("noref", FontAsset("noref", ""));
    lk::res::AssetData empty;
    // With neither geometry nor a reference font there is nothing to store.
    EXPECT_EQ(m_Fonts->PrepareDataForPackaginge(noref, &empty, 0), lk::res::kInvalidAsset);
    delete noref;
}

TEST_F(FontsFactoryTest, PackedFontLoadsFromItsStoredRecordAndBlock)
{
    // What the package writer stores for "big": the prepared description's record and the block as its file.
    CFontAssetDescV3* desc = Describe("big", FontAsset("big", R"(file="big_geometry.xml" image_asset_id="font_tex" )"
                                                              R"(color="#255 0 0 255" scale="2 2")"));
    const std::string xml = lk::test::GeometryXml(R"(PixHeight="10" Baseline="3")", lk::test::MonospaceGlyphs());
    lk::res::AssetData data;
    data.count = 1;
    ASSERT_TRUE(lk::fs::AllocateFileData(data.files[0], static_cast<uint32_t>(xml.size())));
    std::memcpy(const_cast<uint8_t*>(data.files[0].data), xml.data(), xml.size());
    ASSERT_EQ(m_Fonts->PrepareDataForPackaginge(desc, &data, 0), lk::res::kOk);
    std::vector<uint8_t> record;
    desc->BeginImage();
    ASSERT_EQ(desc->GetBinaryImage(record), CFontAssetDescV3::kImageSize);
    desc->EndImage();
    delete desc;
    // Copies the block out, since the buffer is released on the next line and the bytes are needed
    // for the package and the last comparison.
    const std::string block(reinterpret_cast<const char*>(data.files[0].data), data.files[0].size);
    (void)lk::fs::ReleaseFileData(&data.files[0]);

    lk::test::CLkgBuilder lkg("fonts");
    // Reserves a place in the description area and returns its offset there. The real record is
    // copied over it once the package is built.
    const uint32_t at = lkg.AddDesc("big", "Font.3");
    (void)lkg.AddDesc("room", "Font.3"); // room for the longer font record, named by no table
    lkg.AddTable("", {{at, lkg.AddBlock(block), lk::test::CLkgBuilder::kNoFile}});
    std::vector<uint8_t> bytes = lkg.Build();
    // The word at byte 4 gives the start of the description area, and adding the offset leads to
    // the place reserved for "big". The record runs past that place into the one added after it.
    std::memcpy(bytes.data() + lk::misc::GetU32(bytes.data() + 4) + at, record.data(), record.size());

    lk::fs::FileData file;
    ASSERT_TRUE(lk::fs::AllocateFileData(file, static_cast<uint32_t>(bytes.size())));
    std::memcpy(const_cast<uint8_t*>(file.data), bytes.data(), bytes.size());
    std::shared_ptr<lk::res::CPackage> package = lk::res::CPackage::Create("en", lk::fs::CPath());
    ASSERT_EQ(package->Attach(file), lk::res::kOk);
    // The package hands each resource it finds to the manager's callback, and the font reaches the
    // fonts factory that way.
    ASSERT_EQ(package->Load(&lk::res::CResourceManager::CreateResource, false), lk::res::kOk);

    // Checked before the lookup, because the collection on disk also has a "big" that FindFont
    // could load. Blue instead of red then confirms which one this is.
    ASSERT_TRUE(m_Fonts->IsLoaded("big"));
    CFont* big = m_Fonts->FindFont("big");
    EXPECT_EQ(big->GetColor(), lk::misc::Color(0, 0, 255, 255));
    EXPECT_FLOAT_EQ(big->GetScaleX(), 2.0f);
    EXPECT_EQ(big->GetHeightAboveBaseline(), 3);
    std::vector<uint8_t> stored;
    lk::fonts::WriteGeometryBlock(*big->GetGeometryData(), stored);
    EXPECT_EQ(std::string(stored.begin(), stored.end()), block);
    m_Fonts->ReleaseAllResources();
}

TEST_F(FontsFactoryTest, DescriptionAttributesAndStoredRecord)
{
    struct Case
    {
        const char* color;
        lk::misc::Color expected;
    };
    // "#" introduces decimal and "$" hexadecimal parts, both alpha first, and missing parts are 0,
    // so "#7" has only alpha. A bare number is a packed signed value: -16711936 is 0xFF00FF00,
    // opaque green.
    const Case colors[] = {
        {"#128 1 2 3", {1, 2, 3, 128}},
        {"$80 ff 0 1", {255, 0, 1, 128}},
        {"-16711936", {0, 255, 0, 255}},
        {"#7", {0, 0, 0, 7}},
    };
    for (const Case& c : colors)
    {
        std::unique_ptr<CFontAssetDescV3> desc(Describe("f", FontAsset("f", std::string("color=\"") + c.color + "\"")));
        EXPECT_EQ(desc->GetColor(), c.expected) << c.color;
    }

    std::unique_ptr<CFontAssetDescV3> desc(
        Describe("f", FontAsset("f", R"(file="f_geometry.xml" image_asset_id="tex" color="#1 2 3 4" scale="0 2" )"
                                     R"(extra_fonts=")" +
                                         std::string(300, 'x') + "\"")));
    EXPECT_NE(LogText().find("[xml][3]: String length '" + std::string(300, 'x') + "' is too long, must be 248 chars"),
              std::string::npos);
    // The field holds 248 characters with the terminating zero, so 247 of the 300 remain.
    EXPECT_EQ(desc->GetExtraFonts().Length(), 247u);
    EXPECT_FLOAT_EQ(desc->GetScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(desc->GetScaleY(), 2.0f);

    std::vector<uint8_t> image;
    ASSERT_EQ(desc->GetBinaryImage(image), 888u);
    // The field starts at 504 and its text 8 bytes later, behind the length. The length of the
    // extra fonts is read the same way at 624.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[504 + 8]), 3), "tex");
    // The record stores red first and alpha last, unlike the text "#1 2 3 4", where the leading 1
    // is alpha.
    EXPECT_EQ(image[604], 2); // red
    EXPECT_EQ(image[610], 1); // alpha
    float scaleY = 0;
    // The two scale factors are floats at 612 and 616. Copying them out avoids reading a float
    // through a byte pointer.
    std::memcpy(&scaleY, &image[616], 4);
    EXPECT_FLOAT_EQ(scaleY, 2.0f);
    EXPECT_EQ(image[624], 247); // extra fonts' length

    CFontAssetDescV3 read("", "");
    ASSERT_TRUE(read.ReadBinaryImage(image.data(), image.size()));
    EXPECT_TRUE(read.IsEqual(*desc));
    EXPECT_STREQ(read.GetFile0().c_str(), "f_geometry.xml");
    // One byte short of the record's 888 is refused.
    EXPECT_FALSE(read.ReadBinaryImage(image.data(), 887));
    // A damaged record's scale cannot reach layout as 0 or NaN.
    std::memset(&image[612], 0xFF, 8);
    // Eight bytes of 0xFF make both scale floats NaN. The record is still accepted, with the scale
    // replaced by 1, and so it no longer equals the original, whose vertical scale is 2.
    ASSERT_TRUE(read.ReadBinaryImage(image.data(), image.size()));
    EXPECT_FLOAT_EQ(read.GetScaleX(), 1.0f);
    EXPECT_FALSE(read.IsEqual(*desc));
}

TEST_F(FontsFactoryTest, VectorFontsFromFileAssets)
{
    const std::shared_ptr<CFont> font = m_Fonts->CreateVectorFont("vf_ttf", "vf_cfg");
    ASSERT_NE(font, nullptr);
    // The font is registered under the Id in its settings, not under either asset's id.
    EXPECT_EQ(m_Fonts->FindFont("vf_main"), font.get());
    EXPECT_TRUE(m_Fonts->IsLoaded("vf_main"));
    EXPECT_EQ(font->GetSpaceWidth(), 9);
    // From the settings: a pixel height of 24 less the baseline of 6.
    EXPECT_EQ(font->GetHeightAboveBaseline(), 18);
    // The settings asset is released, the face's file stays.
    EXPECT_FALSE(lk::res::CFilesFactory::GetInstance()->IsLoaded("vf_cfg"));
    EXPECT_TRUE(lk::res::CFilesFactory::GetInstance()->IsLoaded("vf_ttf"));
    // Its name is taken now.
    EXPECT_EQ(m_Fonts->CreateVectorFont("vf_ttf", "vf_cfg"), nullptr);

    // Flushing empties the glyph caches; releasing every asset font keeps vector fonts.
    auto* vector = dynamic_cast<lk::fonts::CVectorFont*>(font.get());
    lk::fonts::GlyphRef ref;
    // Asking for the glyph puts it in the cache, so that finding nothing after the flush shows the
    // flush worked.
    ASSERT_TRUE(vector->GetGlyph(ref, u'Q'));
    m_Fonts->FlushVectorFontCaches();
    EXPECT_EQ(vector->FindCached(u'Q'), nullptr);
    m_Fonts->ReleaseAllResources();
    EXPECT_EQ(m_Fonts->FindFont("vf_main"), font.get());

    // A bitmap font that found it among its extra fonts forgets it when it goes.
    CFont* big = m_Fonts->FindFont("big");
    ASSERT_TRUE(big->AddExtraFont(font.get()));
    // The test's own shared pointer keeps the font alive after this, so its address can still be
    // compared with the remaining extra fonts.
    m_Fonts->RemoveVectorFont("vf_main");
    EXPECT_FALSE(m_Fonts->IsLoaded("vf_main"));
    for (const CFont* extra : big->GetExtraFonts())
        EXPECT_NE(extra, font.get());

    // Failures, each logged.
    EXPECT_EQ(m_Fonts->CreateVectorFont("nothere", "vf_cfg"), nullptr);
    EXPECT_EQ(m_Fonts->CreateVectorFont("vf_ttf", "nothere"), nullptr);
    EXPECT_EQ(m_Fonts->CreateVectorFont("vf_ttf", "vf_badcfg"), nullptr);
    EXPECT_EQ(m_Fonts->CreateVectorFont("vf_cfg", "vf_cfg"), nullptr); // settings XML is no font file
    const std::string log = LogText();
    EXPECT_NE(log.find("Error loading ttf asset 'nothere' for vector font"), std::string::npos);
    EXPECT_NE(log.find("Error loading config asset 'nothere' for vector font"), std::string::npos);
    EXPECT_NE(log.find("Error loading config from asset 'vf_badcfg' for vector font"), std::string::npos);
    EXPECT_NE(log.find("Error loading vector font from ttf asset 'vf_cfg' "), std::string::npos);
}
