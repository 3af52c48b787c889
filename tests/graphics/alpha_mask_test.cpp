// Alpha masks: the run-length encoding, the bindump layout, pixel queries, bindumps and cache files that do not
// check out, the hand-written alpha-mask list, images released only when loaded for the encoding, and the sample
// packed and read back with the same descriptions, data and masks as live.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "anim/clips_factory.h"
#include "anim/particles_factory.h"
#include "core/fs/file_manager.h"
#include "core/misc/little_endian.h"
#include "core/misc/text.h"
#include "graphics/alphamasks_factory.h"
#include "graphics/fonts_factory.h"
#include "graphics/graphics_factory.h"
#include "graphics/shaders_factory.h"
#include "gui/gui_factory.h"
#include "imagelib/encoders.h"
#include "imagelib/image_decoder.h"
#include "res/collection.h"
#include "res/common_asset_desc.h"
#include "res/files_factory.h"
#include "res/package.h"
#include "res/package_saver.h"
#include "res/res_fixture.h"
#include "res/strings_factory.h"
#include "res/xml_alphamasks.h"
#include "res/xml_package.h"
#include "sound/sounds_factory.h"

namespace
{
using lk::misc::GetU16;
using lk::misc::GetU32;
using lk::res::AlphaMaskInfo;
using lk::res::CAlphamasksFactory;
using lk::res::EncodedMask;
using Name = lk::String<char, 88>;
using Bytes = std::vector<uint8_t>;

// Alpha is the top byte of a pixel. The colour bits are zero here and all set in the clear pixel,
// so a mask that looked at colour would come out reversed.
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kClear = 0x00FFFFFF; // colour without alpha is still transparent

// The encoder gets a bare pointer with a width and a height, so the vector has to hold width *
// height pixels.
EncodedMask Encode(const char* name, const std::vector<uint32_t>& pixels, uint16_t width, uint16_t height)
{
    return lk::res::EncodeMask(name, {pixels.data(), width, height});
}

// An image of the given size whose pixels are opaque where the predicate says so.
template <class F> std::vector<uint32_t> Picture(uint16_t width, uint16_t height, F opaque)
{
    // Widened before multiplying: two 16-bit sides are multiplied as int, which large pictures
    // would overflow.
    std::vector<uint32_t> pixels(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[y * width + x] = opaque(x, y) ? kOpaque : kClear;
    return pixels;
}

// Runs each test with a resource manager of its own and takes the mask factory down afterwards, so
// masks registered in one test cannot answer in the next. The helpers go through the factory's
// single instance, which comes into being on first use.
class AlphaMaskTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        lk::res::CResourceManager::CreateInstance();
    }
    void TearDown() override
    {
        // The factory goes before the base fixture takes down what it set up, the reverse of the
        // order in which they came.
        CAlphamasksFactory::DestroyInstance();
        ResTest::TearDown();
    }
    // Registers a bindump as a package would hand it over.
    static lk::res::Result Register(const char* asset, const Bytes& bindump, const char* file = "_b_masks.xml",
                                    const char* type = "Alphamasks")
    {
        // The default file name starts with _b_, the mark of a binary dump. Without it the factory
        // refuses the asset before it looks at the bytes.
        auto* desc = new lk::res::CCommonAssetDesc(type, asset, "");
        desc->SetFile0(file);
        auto data = std::make_unique<lk::res::AssetData>();
        EXPECT_TRUE(lk::fs::AllocateFileData(data->files[0], static_cast<uint32_t>(bindump.size())));
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bindump.empty())
            std::memcpy(const_cast<uint8_t*>(data->files[0].data), bindump.data(), bindump.size());
        data->count = 1;
        return CAlphamasksFactory::GetInstance()->OnNewResource(desc, std::move(data));
    }
    // Answers 0 when no loaded bindump knows the image, 1 for a transparent pixel and 2 for an
    // opaque one.
    static int32_t Test(const char* name, int32_t x, int32_t y)
    {
        return CAlphamasksFactory::GetInstance()->TestPixelByName(name, x, y);
    }
};

// Serves pictures from memory and records which it loaded and released.
class CFakeImages : public lk::res::IMaskImageSource
{
public:
    // Tells the caller through loadedHere whether this call loaded the image, and with it who has
    // to release it. An unknown picture clears the flag. A picture without pixels leaves it set:
    // that image counts as loaded but unreadable, and it must still be released although the call
    // fails.
    lk::res::Result ReadImagePixels(const Name& name, lk::res::MaskImage& image, bool& loadedHere) override
    {
        loadedHere = !m_AlreadyLoaded.count(name.ToStdString());
        auto it = m_Pictures.find(name.ToStdString());
        if (it == m_Pictures.end())
        {
            loadedHere = false;
            return lk::res::kInvalidAsset;
        }
        if (it->second.pixels.empty())
            return lk::res::kBadData;
        image = it->second;
        return lk::res::kOk;
    }
    void ReleaseImage(const Name& name) override { m_Released.push_back(name.ToStdString()); }

    std::map<std::string, lk::res::MaskImage> m_Pictures;
    std::set<std::string> m_AlreadyLoaded;
    // Kept in the order of the calls, so a test can check the sequence as well as the names.
    std::vector<std::string> m_Released;
};

lk::res::MaskImage MaskImageOf(const char* name, std::vector<uint32_t> pixels, uint16_t width, uint16_t height)
{
    lk::res::MaskImage image;
    image.name = name;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}
} // namespace

// A run is a 16-bit word: the top bit says opaque and the low 15 bits give the length, so one run
// covers at most 32767 pixels. One opaque pixel and three clear ones become 0x8001 and 0x0003. An
// image of one kind throughout has no runs, only the uniform flag and its value; in a mixed image
// the value is that of the first pixel.
TEST(AlphaMaskEncoding, Cases)
{
    // Three rows worth tracing. In the 3 x 2 picture two clear pixels are followed by one opaque
    // at the row's end and three in the next row: 0x0002, 0x8004. 40000 opaque pixels split into
    // 32767 (0xFFFF) and 7233, both with the top bit. Exactly 32767 give a single full run, with
    // no empty one after it.
    const struct
    {
        const char* what;
        std::vector<uint32_t> pixels;
        uint16_t width, height;
        uint8_t uniform, value;
        std::vector<uint16_t> runs;
    } cases[] = {
        {"all transparent", Picture(3, 2, [](auto, auto) { return false; }), 3, 2, 1, 0, {}},
        {"all opaque, more pixels than one run",
         Picture(200, 200, [](auto, auto) { return true; }),
         200,
         200,
         1,
         1,
         {}},
        {"first pixel differs", {kOpaque, kClear, kClear, kClear}, 4, 1, 0, 1, {0x8001, 0x0003}},
        {"rows run on", Picture(3, 2, [](auto x, auto y) { return y == 1 || x == 2; }), 3, 2, 0, 0, {0x0002, 0x8004}},
        {"long run split at 32767",
         Picture(40001, 1, [](auto x, auto) { return x < 40000; }),
         40001,
         1,
         0,
         1,
         {0xFFFF, 0x8000 | 7233, 0x0001}},
        {"run ends exactly at the limit",
         Picture(32768, 1, [](auto x, auto) { return x < 32767; }),
         32768,
         1,
         0,
         1,
         {0xFFFF, 0x0001}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const EncodedMask mask = Encode("img", c.pixels, c.width, c.height);
        EXPECT_EQ(mask.info.uniform, c.uniform);
        EXPECT_EQ(mask.info.value, c.value);
        EXPECT_EQ(mask.info.scanOrder, 1);
        EXPECT_EQ(mask.info.width, c.width);
        EXPECT_EQ(mask.info.height, c.height);
        EXPECT_EQ(mask.runs, c.runs);
        // The size field counts bytes, two for each run.
        EXPECT_EQ(mask.info.size, 2 * c.runs.size());
    }
}

// Pins the file format: a header of 8 bytes, one record of 112 bytes per image, and then the runs
// of all images. The offsets below are those that readers of existing files depend on, so a change
// that breaks this test breaks those files too.
TEST(AlphaMaskEncoding, BindumpAndCacheLayout)
{
    std::vector<EncodedMask> masks;
    // Handed over in the wrong order on purpose, since the sorting is left to the writer.
    masks.push_back(Encode("zeta", {kOpaque, kClear}, 2, 1));
    masks.push_back(Encode("alpha", {kOpaque}, 1, 1));
    const Bytes bindump = lk::res::WriteAlphamasksBindump(masks);
    // 8 for the header, 224 for two records and 4 for the two runs of "zeta", 236 bytes in all.
    // "alpha" adds no runs.
    ASSERT_EQ(bindump.size(), 8u + 2 * 112 + 4);
    // The fourth byte is the revision of the format, 2.
    EXPECT_EQ(Bytes(bindump.begin(), bindump.begin() + 4), (Bytes{0x41, 0x50, 0x48, 0x02}));
    EXPECT_EQ(GetU32(bindump.data() + 4), 2u);
    // Sorted by name: "alpha" (uniform, no runs) first, then "zeta" with its runs after the records.
    const uint8_t* a = bindump.data() + 8;
    const uint8_t* z = a + 112;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 8)), "alpha");
    // The name field starts the record: length, capacity and hash in two bytes each, and the text
    // from byte 8 in a space of 88 bytes.
    EXPECT_EQ(GetU16(a), 5u);
    EXPECT_EQ(GetU16(a + 2), 88u);
    EXPECT_EQ(GetU16(a + 4), Name("alpha").GetHash());
    EXPECT_EQ(a[8 + 87], 0);
    // A uniform image has no runs, so both their offset and their size are 0.
    EXPECT_EQ(GetU32(a + 100), 0u);
    EXPECT_EQ(GetU32(a + 104), 0u);
    // Byte 108 is the uniform flag, 1 here and 0 for "zeta". The two after it hold the value and
    // the scan order, both 1 in these records.
    EXPECT_EQ((Bytes{a[108], a[109], a[110]}), (Bytes{1, 1, 1}));
    EXPECT_EQ(GetU16(z + 96), 2u);
    EXPECT_EQ(GetU16(z + 98), 1u);
    // Offsets count from the start of the bindump and not from the end of the records: 8 + 224 =
    // 232, where the first run is read below.
    EXPECT_EQ(GetU32(z + 100), 8u + 224);
    EXPECT_EQ(GetU32(z + 104), 4u);
    EXPECT_EQ((Bytes{z[108], z[109], z[110]}), (Bytes{0, 1, 1}));
    EXPECT_EQ(GetU16(bindump.data() + 232), 0x8001);
    EXPECT_EQ(GetU16(bindump.data() + 234), 0x0001);

    // A cache file is a single record with its runs right behind it at byte 112, and its offset
    // field stays 0. The first mask is still "zeta", so the sorting above did not touch the
    // caller's list.
    const Bytes cache = lk::res::WriteMaskCacheFile(masks[0]);
    ASSERT_EQ(cache.size(), 112u + 4);
    EXPECT_EQ(GetU32(cache.data() + 100), 0u);
    EXPECT_EQ(GetU16(cache.data() + 112), 0x8001);
}

TEST_F(AlphaMaskTest, PixelQueries)
{
    // 4 x 3: the middle row opaque, plus (0, 0).
    const auto pixels = Picture(4, 3, [](auto x, auto y) { return y == 1 || (x == 0 && y == 0); });
    // Row by row the strip is one opaque pixel, three clear, four opaque and four clear. The other
    // two masks are uniform and are answered without any runs.
    std::vector<EncodedMask> masks;
    masks.push_back(Encode("strip", pixels, 4, 3));
    masks.push_back(Encode("clear", Picture(2, 2, [](auto, auto) { return false; }), 2, 2));
    masks.push_back(Encode("solid", Picture(2, 2, [](auto, auto) { return true; }), 2, 2));
    ASSERT_EQ(Register("masks", lk::res::WriteAlphamasksBindump(masks)), lk::res::kOk);

    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Test("strip", int32_t(x), int32_t(y)), (pixels[y * 4 + x] >> 24) ? 2 : 1) << x << "," << y;
    // The pixel is found as y * width + x with no check against the width: (4, 0) is pixel 4,
    // which is also (0, 1) and opaque. Pixel 12 lies behind the last of the 12 and counts as
    // transparent. A caller that wants an answer for the picture alone has to keep x inside it.
    EXPECT_EQ(Test("strip", 4, 0), 2) << "past the row's end reads the next row";
    EXPECT_EQ(Test("strip", 0, 3), 1) << "past the last run";
    EXPECT_EQ(Test("strip", -1, 0), 1) << "a negative index is huge as unsigned";
    EXPECT_EQ(Test("clear", 1, 1), 1);
    EXPECT_EQ(Test("solid", 1, 1), 2);
    EXPECT_EQ(Test("unknown", 0, 0), 0);
    // A picture is asked by its image description's id.
    lk::res::CGraphicsFactory::Picture picture(
        nullptr, std::make_shared<lk::res::CImageAssetDesc>("Image", "solid", ""), nullptr);
    EXPECT_EQ(CAlphamasksFactory::GetInstance()->TestPixel(&picture, 0, 0), 2);
    // No picture at all gives the same 0 as an unknown image.
    EXPECT_EQ(CAlphamasksFactory::GetInstance()->TestPixel(nullptr, 0, 0), 0);

    // Of two bindumps holding one image, the one whose asset name sorts first answers.
    std::vector<EncodedMask> other;
    other.push_back(Encode("solid", Picture(2, 2, [](auto, auto) { return false; }), 2, 2));
    // The order of registering does not matter. "zz_masks" sorts after "masks" and its clear
    // picture is not seen, while "aa_masks" sorts before and takes over at once.
    ASSERT_EQ(Register("zz_masks", lk::res::WriteAlphamasksBindump(other)), lk::res::kOk);
    EXPECT_EQ(Test("solid", 0, 0), 2);
    ASSERT_EQ(Register("aa_masks", lk::res::WriteAlphamasksBindump(other)), lk::res::kOk);
    EXPECT_EQ(Test("solid", 0, 0), 1);

    CAlphamasksFactory* factory = CAlphamasksFactory::GetInstance();
    // An asset name can be held only once: a second bindump under it is turned away even though
    // its content differs.
    EXPECT_EQ(Register("masks", lk::res::WriteAlphamasksBindump(other)), lk::res::kAlreadyPresent);
    EXPECT_EQ(factory->ReleaseResource("nothing"), lk::res::kInvalidAsset);
    EXPECT_EQ(factory->ReleaseResource("masks"), lk::res::kOk);
    EXPECT_EQ(Test("strip", 0, 0), 0);
    // Two bindumps with "solid" are still registered here, and both have to go before the image is
    // unknown.
    factory->ReleaseAllResources();
    EXPECT_EQ(Test("solid", 0, 0), 0);
}

// Damages a valid bindump in one place at a time and expects it to be refused, logged and not
// registered. A wrong or incomplete magic or revision makes it an invalid asset; with those in
// order, any other damage is bad data.
TEST_F(AlphaMaskTest, MalformedBindumpsAreRefused)
{
    std::vector<EncodedMask> masks;
    masks.push_back(Encode("a", {kOpaque, kClear, kClear}, 3, 1));
    masks.push_back(Encode("b", {kClear, kOpaque}, 2, 1));
    const Bytes good = lk::res::WriteAlphamasksBindump(masks);
    // The record of "a" comes first, right after the 8 bytes of the header, and its offset field
    // points to its runs.
    const uint32_t runsOfA = GetU32(good.data() + 8 + 100);
    // Copies the valid bindump and overwrites the given number of bytes in little-endian order.
    // With a width of 1 at byte 3 only the revision changes and the rest of the magic stays.
    auto patched = [&good](size_t at, uint32_t value, int width = 4) {
        Bytes bytes = good;
        for (int i = 0; i < width; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
        return bytes;
    };
    // Two rows aim at 32-bit arithmetic. 0x10000000 records of 112 bytes come to exactly 7 * 2^32,
    // which wraps to 0, and an offset of 232 plus a size of 0xFFFFFFFE wraps to 230, inside the
    // 240 bytes. Sums or products cut to 32 bits would let both through. Widening "a" from 3 to 4
    // leaves its runs one pixel short, and turning "b" into "A" puts it before "a".
    const struct
    {
        const char* what;
        Bytes bytes;
        lk::res::Result result;
    } cases[] = {
        {"shorter than the magic", Bytes{0x41, 0x50}, lk::res::kInvalidAsset},
        {"three bytes", Bytes{0x41, 0x50, 0x48}, lk::res::kInvalidAsset},
        {"another revision", patched(3, 3, 1), lk::res::kInvalidAsset},
        {"another magic", patched(0, 0x12345678), lk::res::kInvalidAsset},
        {"no record count", Bytes(good.begin(), good.begin() + 6), lk::res::kBadData},
        {"more records than bytes", patched(4, 0x10000000), lk::res::kBadData},
        {"records cut short", Bytes(good.begin(), good.begin() + 8 + 112 + 50), lk::res::kBadData},
        {"runs beyond the block", patched(8 + 100, uint32_t(good.size()) - 2), lk::res::kBadData},
        {"runs inside the records", patched(8 + 100, 8), lk::res::kBadData},
        {"offset and size overflow", patched(8 + 104, 0xFFFFFFFE), lk::res::kBadData},
        {"runs that do not cover the image", patched(8 + 96, 4, 2), lk::res::kBadData},
        {"a run of length 0", patched(runsOfA, 0x8000, 2), lk::res::kBadData},
        {"names out of order", patched(8 + 112 + 8, 'A', 1), lk::res::kBadData},
        {"a name longer than its capacity", patched(8, 200, 2), lk::res::kBadData},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The search below starts at the log's length before this case, so a line from an earlier
        // case cannot stand in for a missing one.
        const size_t logged = LogText().size();
        EXPECT_EQ(Register("masks", c.bytes), c.result);
        // A refused bindump leaves the name free, which is why every case and the valid bindump at
        // the end can use the same one.
        EXPECT_FALSE(CAlphamasksFactory::GetInstance()->IsLoaded("masks"));
        EXPECT_NE(LogText().find("[res][3]: ", logged), std::string::npos) << "every refusal is logged";
    }
    EXPECT_NE(LogText().find("Textures alpha bindump 'masks' is too short to hold its header (3 bytes)"),
              std::string::npos);
    EXPECT_NE(LogText().find("Current revision: 2, bindump's revision3"), std::string::npos);
    // From here the bytes are good and the description is wrong: first a file name without the
    // binary mark, then a type that does not belong to this factory.
    EXPECT_EQ(Register("masks", good, "masks.xml"), lk::res::kInvalidAsset) << "not a binary dump name";
    EXPECT_NE(LogText().find("Alpha masks 'masks' have no bindump to load"), std::string::npos);
    EXPECT_EQ(Register("masks", good, "_b_masks.xml", "File"), lk::res::kInvalidAsset);
    EXPECT_NE(LogText().find("CAlphamasksFactory::OnNewResource called with invalid asset: masks"), std::string::npos);
    EXPECT_EQ(Register("masks", good), lk::res::kOk);
    EXPECT_EQ(Test("b", 1, 0), 2);
}

// Turns a hand-written list into a bindump and looks at three things: which entries get a record,
// which images are released, and what happens to the description and the data when there is
// nothing to build.
TEST_F(AlphaMaskTest, ListsBecomeBindumpsAndOnlyImagesLoadedForThemAreReleased)
{
    CFakeImages images;
    images.m_Pictures["b"] = MaskImageOf("b", {kClear, kOpaque}, 2, 1);
    images.m_Pictures["a"] = MaskImageOf("a", {kOpaque}, 1, 1);
    // Without pixels the fake source reports this one as loaded but unreadable.
    images.m_Pictures["broken"] = MaskImageOf("broken", {}, 1, 1);
    images.m_AlreadyLoaded = {"a"};
    CAlphamasksFactory* factory = CAlphamasksFactory::GetInstance();
    // The builder gets a pointer to a local object, which has to live for as long as lists are
    // built through it.
    factory->GetMaskBuilder().SetImageSource(&images);

    // Of the five entries one is no "res", one has no id and one cannot be read, which leaves "b"
    // and "a" for the bindump.
    const std::string list = lk::test::Xml(
        R"(<Alphamasks id="x"><res id="b"/><other id="skipped"/><res id="a"/><res id="broken"/><res/></Alphamasks>)");
    lk::res::CCommonAssetDesc desc("Alphamasks", "list", "");
    desc.SetFile0("list.xml");
    lk::res::AssetData data;
    data.count = 1;
    ASSERT_TRUE(lk::fs::AllocateFileData(data.files[0], static_cast<uint32_t>(list.size())));
    std::memcpy(const_cast<uint8_t*>(data.files[0].data), list.data(), list.size());
    // Replaces the list in the data with the bindump built from it and gives the description the
    // file name of a binary dump, the form in which OnNewResource accepts it.
    ASSERT_EQ(factory->PrepareDataForPackaginge(&desc, &data, 0), lk::res::kOk);
    EXPECT_EQ(desc.GetFile0().ToStdString(), "_b_list.xml");
    ASSERT_EQ(data.count, 1u);
    // Copied out because the buffer is released on the next line.
    const Bytes bindump(data.files[0].data, data.files[0].data + data.files[0].size);
    (void)lk::fs::ReleaseFileData(&data.files[0]);
    ASSERT_EQ(lk::res::CheckAlphamasksBindump(bindump.data(), bindump.size(), "list"), lk::res::kOk);
    EXPECT_EQ(GetU32(bindump.data() + 4), 2u) << "the broken and the unnamed image are left out";
    // "a" was loaded before: it stays loaded. "b" and the broken one were loaded for the encoding.
    EXPECT_EQ(images.m_Released, (std::vector<std::string>{"b", "broken"}));
    const std::string log = LogText();
    EXPECT_NE(log.find("CTexturesAlphaMask::BuildInformationFile failed to load image broken"), std::string::npos);
    EXPECT_NE(log.find("Can not create alphamask bindump for asset ''"), std::string::npos);

    // A list without "res" entries changes nothing.
    const std::string empty = lk::test::Xml(R"(<Alphamasks id="x"/>)");
    lk::fs::FileData text = lk::test::TextRecord(empty);
    lk::res::AssetData emptyData;
    emptyData.count = 1;
    emptyData.files[0] = text;
    // The same description is used again, so it already has its binary name. The failed call must
    // leave both that name and the data pointer as they were.
    EXPECT_EQ(factory->PrepareDataForPackaginge(&desc, &emptyData, 0), lk::res::kInvalidAsset);
    EXPECT_EQ(emptyData.files[0].data, text.data);
    EXPECT_EQ(desc.GetFile0().ToStdString(), "_b_list.xml");
}

// A cache file beside the image spares the encoding when it checks out. The test first writes a
// proper one, then replaces it with a valid one for other pixels to see that it is really used,
// and then with damaged ones to see that they are not.
TEST_F(AlphaMaskTest, CacheFilesAreUsedWhenTheyCheckOut)
{
    Write("assets/main.col/collection.xml", lk::test::Xml(R"(<collection id="main"><res id="pic"/></collection>)"));
    Write("assets/main.col/pic.xml", lk::test::Xml(R"(<Image id="pic"><profile id="en" file="pic.png"/></Image>)"));
    std::filesystem::copy_file(std::string(LK_SOURCE_DIR) + "/data/sample/assets/main.col/logo.png",
                               m_Dir / "work/assets/main.col/pic.png");
    ASSERT_EQ(lk::res::CResourceManager::GetInstance()->InitForProfile("en", true), lk::res::kOk);
    lk::res::CGraphicsFactory::CreateInstance();
    lk::res::CTexturesAlphaMask& masks = CAlphamasksFactory::GetInstance()->GetMaskBuilder();
    // The name is made of the asset's id and the profile, so each profile has its own cache. The
    // factory gives the path relative to the working folder, which here is the folder "work".
    const std::string cachePath = m_Dir / "work/assets/main.col/pic_en.alphabindump";
    EXPECT_EQ(CAlphamasksFactory::GetBindumpPath("pic").GetNarrow(), "assets/main.col/pic_en.alphabindump");
    // An id that is in no collection has no folder to keep a cache in, and the path is empty.
    EXPECT_TRUE(CAlphamasksFactory::GetBindumpPath("elsewhere").IsEmpty());

    // The image decoded from its collection file.
    lk::misc::imagelib::CImageData logo;
    ASSERT_TRUE(
        lk::misc::imagelib::DecodeFile(lk::fs::CPath::FromNarrow(m_Dir / "work/assets/main.col/pic.png"), logo));
    EncodedMask encoded;
    ASSERT_EQ(masks.EncodeImageMask("pic", encoded), lk::res::kOk);
    EXPECT_EQ(encoded.info.width, logo.m_Width);
    // Needed by the damaged files below: cutting off two bytes or bending the size only makes
    // sense when the record has runs.
    ASSERT_EQ(encoded.info.uniform, 0) << "the fixture needs a picture with transparent and opaque pixels";
    ASSERT_EQ(masks.WriteImageBindump("pic"), lk::res::kOk);
    const Bytes good = lk::res::WriteMaskCacheFile(encoded);
    EXPECT_EQ(lk::test::ReadWholeFile(cachePath), std::string(good.begin(), good.end()));

    // Builds a bindump for the one image and returns a copy of its bytes, giving the buffer back,
    // so that results can be compared after any change to the cache file.
    auto build = [&masks]() {
        lk::res::CXmlAlphamasks list;
        list.m_Names.emplace_back("pic");
        lk::res::AssetData data;
        EXPECT_EQ(masks.BuildInformationFile(list, data), lk::res::kOk);
        const Bytes bindump(data.files[0].data, data.files[0].data + data.files[0].size);
        (void)lk::fs::ReleaseFileData(&data.files[0]);
        return bindump;
    };
    // The result for the real picture, which every damaged cache file has to lead back to.
    const Bytes fresh = build();
    // A cache file that checks out is taken as it stands, even when the image has changed since.
    const auto width = uint16_t(logo.m_Width);
    const auto height = uint16_t(logo.m_Height);
    // Of the same size but opaque throughout, so its mask is uniform and cannot be mistaken for
    // that of the real picture.
    const EncodedMask stale = Encode("pic", Picture(width, height, [](auto, auto) { return true; }), width, height);
    const Bytes staleFile = lk::res::WriteMaskCacheFile(stale);
    lk::test::WriteWholeFile(cachePath, std::string(staleFile.begin(), staleFile.end()));
    // Equal to the bindump of the replaced mask, which shows the image was not looked at again.
    EXPECT_EQ(build(), lk::res::WriteAlphamasksBindump({stale}));

    // Cache files that do not check out are encoded again.
    auto bent = [&good](size_t at, uint8_t value) {
        // Changes one byte of the good file. Bytes 8, 96 and 104 are the first letter of the name,
        // the low byte of the width and the low byte of the size of the runs.
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const Bytes malformed[] = {
        Bytes(good.begin(), good.begin() + 100), // shorter than a record
        Bytes(good.begin(), good.end() - 2),     // shorter than its size field says
        bent(104, uint8_t(good[104] + 2)),       // size field beyond the file
        bent(96, uint8_t(good[96] + 1)),         // runs that do not cover the image
        bent(8, 'q'),                            // another image's record
    };
    for (const Bytes& bytes : malformed)
    {
        lk::test::WriteWholeFile(cachePath, std::string(bytes.begin(), bytes.end()));
        // The damaged file costs a new encoding and nothing more: the build succeeds and the
        // result is that of the picture.
        EXPECT_EQ(build(), fresh);
    }
    EXPECT_NE(LogText().find("is malformed; the image is encoded again"), std::string::npos);
    EXPECT_TRUE(CAlphamasksFactory::GetBindumpPath("../pic").IsEmpty());
    // The image was loaded for each encoding and released after it.
    EXPECT_FALSE(lk::res::CGraphicsFactory::GetInstance()->IsLoaded("pic"));
    lk::res::CGraphicsFactory::DestroyInstance();
}

// The masks read the loaded textures, whatever the picture's file: PVR containers of every type the device takes as
// it is, converts or decodes, a picture cut from a compressed PVR atlas, and a package holding them packs.
TEST_F(AlphaMaskTest, PvrPicturesGetMasksFromTheirTextures)
{
    // 2 x 2 pictures whose opaque pixels form a diagonal; the ETC1 and RGB 565 ones are opaque throughout.
    std::string index = "<collection id=\"main\">";
    // The package and the collection index grow with each picture added below and get their
    // closing tags only when both files are written.
    std::string package = "<package id=\"pvr_package\">";
    // Writes the image's description and lists it in both the collection and the package, so a
    // picture cannot be left out of one of them.
    auto add = [&](const std::string& id, const std::string& profile, const std::string& body = "") {
        Write("assets/main.col/" + id + ".xml", lk::test::Xml("<Image id=\"" + id + "\"><profile id=\"en\" " + profile +
                                                              ">" + body + "</profile></Image>"));
        index += "<res id=\"" + id + "\"/>";
        package += "<res id=\"" + id + "\" collection=\"main\"/>";
    };
    // Writes the container file and adds the image that uses it; the last argument is for further
    // attributes of the profile.
    auto pvr = [&](const std::string& id, uint32_t type, uint32_t w, uint32_t h, const Bytes& data,
                   const std::string& declared = "") {
        const Bytes file = lk::test::MakePvr(type, w, h, data);
        Write("assets/main.col/" + id + ".pvr", std::string(file.begin(), file.end()));
        add(id, "file=\"" + id + ".pvr\"" + declared);
    };
    // Four bytes a pixel with alpha last: the 255s belong to the first and the fourth pixel, (0,
    // 0) and (1, 1). The same diagonal is used for the other formats with alpha.
    pvr("argb8888", 5, 2, 2, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255});
    // Two bytes a pixel, low byte first. Here alpha is the lowest four bits (0x000F) and in the
    // next line the lowest bit (0x0001); the two argb types after them have it at the top, 0xF000
    // and 0x8000.
    pvr("rgba4444", 16, 2, 2, {0x0F, 0, 0, 0, 0, 0, 0x0F, 0}, " internal_format=\"RGBA4\"");
    pvr("rgba5551", 17, 2, 2, {1, 0, 0, 0, 0, 0, 1, 0});
    pvr("argb4444", 0, 2, 2, {0, 0xF0, 0, 0, 0, 0, 0, 0xF0});
    pvr("argb1555", 1, 2, 2, {0, 0x80, 0, 0, 0, 0, 0, 0x80});
    pvr("a8", 64, 2, 2, {0xFF, 0, 0, 0xFF});
    // DXT1 in its three-colour mode (first colour not above the second): index 3 is transparent.
    pvr("dxt1", 32, 2, 2, {0, 0, 0xFF, 0xFF, 0x0C, 0x03, 0, 0});
    // All zero and still opaque: the format has no alpha, and zero means black here.
    pvr("rgb565", 2, 2, 2, Bytes(8, 0));
    Bytes grey(16 * 3, 128);
    pvr("etc1", 54, 2, 2, lk::test::EncodeEtc1(4, 4, grey));
    // A 4 x 2 atlas whose right half holds the diagonal.
    Bytes sheet(4 * 2 * 4, 0);
    // Pixel 2 is (2, 0) and pixel 7 is (3, 1) in the sheet of width 4. The cut begins at x = 2, so
    // in the picture they become (0, 0) and (1, 1).
    sheet[2 * 4 + 3] = 255;
    sheet[7 * 4 + 3] = 255;
    const Bytes lzo = lk::test::CompressLzo(lk::test::MakePvr(5, 4, 2, sheet));
    Write("assets/main.col/sheet.pvrlzo", std::string(lzo.begin(), lzo.end()));
    Write("assets/main.col/sheet.xml",
          lk::test::Xml(R"(<Atlas id="sheet"><profile id="en" file="sheet.pvrlzo"/></Atlas>)"));
    index += "<res id=\"sheet\"/>";
    package += "<res id=\"sheet\" collection=\"main\"/>";
    add("cut", "atlas=\"sheet\"", R"(<logical_size width="2" height="2"/><logical_pos x="2" y="0"/>)");
    // Collection and package are written after the last picture and before the manager is
    // initialised for the profile, so it finds them complete.
    Write("assets/main.col/collection.xml", lk::test::Xml(index + "</collection>"));
    Write("packages/pvr_package.xml", lk::test::Xml(package + "</package>"));

    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    ASSERT_EQ(manager->InitForProfile("en", true), lk::res::kOk);
    lk::res::CGraphicsFactory::CreateInstance();
    // Called only to bring the mask factory into being before the package is saved.
    CAlphamasksFactory::GetInstance();
    std::filesystem::create_directories(m_Dir / "work/out");
    lk::res::CPackageSaver saver;
    ASSERT_EQ(saver.Save(u"packages/pvr_package.xml", u"out", {"en"}, false, false), lk::res::kOk) << LogText();
    // An image that cannot be encoded is left out of the bindump with this line while the bindump
    // is still built, so a successful save alone does not show that all pictures have masks.
    EXPECT_EQ(LogText().find("Can not create alphamask bindump"), std::string::npos) << LogText();

    std::shared_ptr<lk::res::CPackage> packed = lk::res::CPackage::Create("en", lk::fs::CPath());
    ASSERT_EQ(packed->Open(u"out/pvr_package.pkg"), lk::res::kOk);
    // Hands each asset to its factory as a game would, so the masks queried below come from the
    // package and not from the saver.
    ASSERT_EQ(packed->Load(&lk::res::CResourceManager::CreateResource, false), lk::res::kOk) << LogText();
    for (const char* id : {"argb8888", "rgba4444", "rgba5551", "argb4444", "argb1555", "a8", "dxt1", "cut"})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(Test(id, 0, 0), 2);
        EXPECT_EQ(Test(id, 1, 0), 1);
        EXPECT_EQ(Test(id, 0, 1), 1);
        EXPECT_EQ(Test(id, 1, 1), 2);
    }
    // No diagonal here: pictures without alpha have to be opaque at any pixel.
    EXPECT_EQ(Test("etc1", 1, 1), 2);
    EXPECT_EQ(Test("rgb565", 1, 0), 2);
    // The package gives back its resources while the factories that hold them still exist.
    EXPECT_EQ(packed->Release(true, false), lk::res::kOk);
    packed.reset();
    lk::res::CGraphicsFactory::DestroyInstance();
}

namespace
{
// What the packed package hands over, captured for comparison.
std::map<std::string, std::pair<Bytes, std::vector<std::string>>> g_Packed;

// Stands in for the manager's own function when a package is loaded. It copies the description and
// the files first, since both are passed on in the last line, and then lets the resource be made
// as usual, so the masks of the package really get loaded. The function is handed over as a plain
// pointer, so its results go to a global.
lk::res::Result Capture(lk::res::CXmlAssetDesc* desc, std::unique_ptr<lk::res::AssetData> data)
{
    Bytes image;
    desc->GetBinaryImage(image);
    std::vector<std::string> files;
    for (uint32_t i = 0; i < data->count; ++i)
        files.emplace_back(reinterpret_cast<const char*>(data->files[i].data), data->files[i].size);
    g_Packed[desc->GetId().ToStdString()] = {image, files};
    return lk::res::CResourceManager::CreateResource(desc, std::move(data));
}
} // namespace

namespace
{
// Writes the XML package of the working folder into "out" and checks that the packed package hands over, asset by
// asset, what the package writer prepares live, and that the alpha masks generated for it are loaded with it.
void PackAndReadBack(const std::string& name, const std::function<void()>& checkMasks)
{
    // Needs the manager initialised for the profile "cp", the factories of the listed types and
    // the folder "out". A failed ASSERT leaves only this function, and the calling test goes on.
    SCOPED_TRACE(name);
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    lk::res::CPackageSaver saver;
    const std::u16string xmlPath = u"packages/" + lk::Utf8ToWide(name) + u".xml";
    ASSERT_EQ(saver.Save(xmlPath, u"out", {"cp"}, false, false), lk::res::kOk);

    // Live: each asset of the package as the writer prepares it.
    std::map<std::string, std::pair<Bytes, std::vector<std::string>>> live;
    // Every asset the package lists, as the sample grows.
    lk::fs::FileData text;
    ASSERT_TRUE(lk::fs::GetFileManager()->MapFile(xmlPath, text));
    const lk::res::CXmlPackage xml("package", &text);
    // The text is unmapped before the entries are used: the parsed package does not need it any
    // more.
    lk::fs::GetFileManager()->UnmapFile(text);
    for (const auto& entry : xml.m_Entries)
    {
        const std::string id = entry->GetId()->ToStdString();
        Name type, profile;
        // Repeats by hand what the saver does for one asset: find it in its collection, load it,
        // and let its factory prepare the data for packaging.
        const std::shared_ptr<lk::res::CCollection> collection = manager->FindCollection(*entry->GetCollection());
        ASSERT_TRUE(collection) << id;
        ASSERT_EQ(collection->GetAssetInfo(id.c_str(), type, profile), lk::res::kOk);
        lk::res::CXmlAssetDesc* desc = manager->CreateAssetDesc(id.c_str(), type, "cp");
        std::unique_ptr<lk::res::AssetData> data;
        ASSERT_EQ(collection->LoadAsset(id.c_str(), data, desc), lk::res::kOk);
        // An asset read from a package names that package as its collection, so the live
        // description has to be changed the same way before the two are compared.
        desc->SetCollection(name.c_str());
        ASSERT_EQ(manager->FindFactory(type)->PrepareDataForPackaginge(desc, data.get(), 0), lk::res::kOk);
        // Stored names carry their hashes.
        for (const Name* stored :
             {&desc->GetId(), &desc->GetType(), &desc->GetFile0(), &desc->GetFile1(), &desc->GetCollection()})
            stored->UpdateHash();
        Bytes image;
        desc->GetBinaryImage(image);
        std::vector<std::string> files;
        for (uint32_t i = 0; i < data->count; ++i)
            files.emplace_back(reinterpret_cast<const char*>(data->files[i].data), data->files[i].size);
        live[id] = {image, files};
        // Description and data are given back only now, after their bytes have been copied into
        // the map.
        lk::res::ReleaseAssetDesc(desc);
        (void)lk::res::CResourceManager::FreeAssetData(std::move(data), true);
    }

    std::shared_ptr<lk::res::CPackage> package = lk::res::CPackage::Create("cp", lk::fs::CPath());
    ASSERT_EQ(package->Open(u"out/" + lk::Utf8ToWide(name) + u".pkg"), lk::res::kOk);
    // The map is global and still holds the assets of the package checked before.
    g_Packed.clear();
    ASSERT_EQ(package->Load(&Capture, false), lk::res::kOk);
    // One more than the package lists: the alpha masks generated while saving are an asset of
    // their own.
    ASSERT_EQ(g_Packed.size(), live.size() + 1);
    for (const auto& [id, asset] : live)
    {
        SCOPED_TRACE(id);
        // An id missing from the package would get an empty entry from operator[] and fail this
        // comparison.
        EXPECT_EQ(g_Packed[id].first, asset.first);
        EXPECT_EQ(g_Packed[id].second, asset.second);
    }
    const std::string masks = "__lk_auto_amf_" + name;
    ASSERT_TRUE(g_Packed.count(masks));
    ASSERT_TRUE(CAlphamasksFactory::GetInstance()->IsLoaded(masks.c_str()));
    // Called while the package is loaded, because its masks go when it is released, which the last
    // line checks.
    checkMasks();
    EXPECT_EQ(package->Release(true, false), lk::res::kOk);
    EXPECT_FALSE(CAlphamasksFactory::GetInstance()->IsLoaded(masks.c_str()));
}
} // namespace

// The game's package and the showcase's, in the showcase's folder (the game's data with the showcase's over it).
TEST_F(AlphaMaskTest, TheSamplePacksAndReadsBackAsItIsLive)
{
    // The order matters: the showcase is copied second and overwrites files of the same name.
    for (const char* data : {"/data/sample", "/data/showcase"})
        std::filesystem::copy(std::string(LK_SOURCE_DIR) + data, m_Dir / "work",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    // The showcase's translucent video is drawn by the build, beside its record: it has no files here.
    const std::string showcase = lk::test::ReadWholeFile(m_Dir / "work/packages/showcase_package.xml");
    const size_t video = showcase.find("\t<res id=\"sample_video_translucent\"");
    // Without this check a renamed record would go unnoticed, and the cut below would work with a
    // position that does not exist.
    ASSERT_NE(video, std::string::npos);
    // Drops the one line of that record, from its leading tab up to and including its newline.
    lk::test::WriteWholeFile(m_Dir / "work/packages/showcase_package.xml",
                             showcase.substr(0, video) + showcase.substr(showcase.find('\n', video) + 1));
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    ASSERT_EQ(manager->InitForProfile("cp", true), lk::res::kOk);
    // Packing and loading look up the factory by the type of each asset, so the factories exist
    // before the first package is saved.
    lk::res::CStringsFactory::CreateInstance();
    lk::res::CSoundsFactory::CreateInstance();
    lk::res::CGraphicsFactory::CreateInstance();
    lk::res::CGuiFactory::CreateInstance();
    lk::res::CFontsFactory::CreateInstance();
    lk::res::CClipsFactory::CreateInstance();
    lk::res::CParticlesFactory::CreateInstance();
    lk::res::CShadersFactory::CreateInstance();
    CAlphamasksFactory::GetInstance();
    std::filesystem::create_directories(m_Dir / "work/out");

    PackAndReadBack("main_package", [] {
        // The generated masks answer for every pixel of the logo as its alpha says.
        lk::misc::imagelib::CImageData logo;
        ASSERT_TRUE(lk::misc::imagelib::DecodeFile(u"assets/main.col/logo.png", logo));
        // Mismatches are counted, so a wrong mask gives one failure with a number and not one for
        // every pixel.
        int wrong = 0;
        for (uint32_t y = 0; y < logo.m_Height; ++y)
            for (uint32_t x = 0; x < logo.m_Width; ++x)
                wrong += Test("logo", int32_t(x), int32_t(y)) != ((logo.m_Pixels[y * logo.m_Width + x] >> 24) ? 2 : 1);
        EXPECT_EQ(wrong, 0);
        // A picture cut from an atlas gets the mask of its rectangle (gem_red: 32 x 32 at the atlas's corner).
        lk::misc::imagelib::CImageData gems;
        ASSERT_TRUE(lk::misc::imagelib::DecodeFile(u"assets/main.col/gems.png", gems));
        // The gem lies at the corner of the atlas, so its own coordinates are also those in the
        // sheet. Rows are stepped by the width of the atlas, not by 32.
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x)
                wrong +=
                    Test("gem_red", int32_t(x), int32_t(y)) != ((gems.m_Pixels[y * gems.m_Width + x] >> 24) ? 2 : 1);
        EXPECT_EQ(wrong, 0);
    });
    PackAndReadBack("showcase_package", [] {
        // The PVR pictures: the glass's clear corner and coloured middle, the key's hole and ring, the opaque mosaic.
        EXPECT_EQ(Test("glass_pvr", 0, 0), 1);
        EXPECT_EQ(Test("glass_pvr", 44, 44), 2);
        EXPECT_EQ(Test("key_pvr", 16, 32), 1);
        EXPECT_EQ(Test("key_pvr", 16, 23), 2);
        EXPECT_EQ(Test("mosaic_pvr", 63, 63), 2);
    });
    // Both packages have been released by now. The factories go in the reverse order of their
    // creation, except that the gui factory goes first; the mask factory is left to TearDown.
    lk::res::CGuiFactory::DestroyInstance();
    lk::res::CShadersFactory::DestroyInstance();
    lk::res::CParticlesFactory::DestroyInstance();
    lk::res::CClipsFactory::DestroyInstance();
    lk::res::CFontsFactory::DestroyInstance();
    lk::res::CGraphicsFactory::DestroyInstance();
    lk::res::CSoundsFactory::DestroyInstance();
    lk::res::CStringsFactory::DestroyInstance();
}

// Keeps the fuzzers' starting files valid. A seed refused at the header would no longer lead into
// the code behind it, so a change to the format has to bring these files along.
TEST_F(AlphaMaskTest, FuzzSeedsAreValid)
{
    const std::string seeds = std::string(LK_SOURCE_DIR) + "/tests/fuzz/alphamasks_seeds/";
    for (const char* name : {"two_images.aph", "long_runs.aph"})
    {
        const std::string bytes = lk::test::ReadWholeFile(seeds + name);
        EXPECT_EQ(Register(name, Bytes(bytes.begin(), bytes.end())), lk::res::kOk) << name;
    }
    EXPECT_EQ(Test("pic", 1, 0), 1);
    // The opaque stretch covers pixels 0 to 39999, more than the 32767 one run can hold, so the
    // answer at its end depends on adding up several runs.
    EXPECT_EQ(Test("wide", 40000, 0), 1);
    EXPECT_EQ(Test("wide", 39999, 0), 2);
    const std::string cache = lk::test::ReadWholeFile(seeds + "pic_en.alphabindump");
    EncodedMask mask;
    // The expected name is passed in as well, because a cache file that holds another image's
    // record does not check out.
    EXPECT_TRUE(lk::res::ReadMaskCacheFile(reinterpret_cast<const uint8_t*>(cache.data()), cache.size(), "pic", mask));
}
