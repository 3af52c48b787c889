// Asset descriptions: choosing the requested variant of an asset XML, the loader's checks, ownership, the
// stored base record and binary-dump names.
#include <gtest/gtest.h>

#include "res/common_asset_desc.h"
#include "res/xml_asset_desc.h"
#include "res_fixture.h"

namespace
{
using lk::res::CXmlAssetLoader;
using lk::test::CTestAssetDesc;
using lk::test::TextRecord;
using lk::test::Xml;

using AssetDescTest = lk::test::ResTest;

// Parses body with a new loader each time, so no loader state passes from one case to the next.
// What the parse stored is read from desc, also after a failure.
lk::res::Result LoadDesc(const std::string& body, CTestAssetDesc& desc)
{
    const std::string text = Xml(body);
    const lk::fs::FileData record = TextRecord(text);
    CXmlAssetLoader loader;
    return loader.Load(&record, &desc);
}
} // namespace

TEST_F(AssetDescTest, VariantOfTheRequestedProfileIsTaken)
{
    struct Case
    {
        const char* name;
        const char* body;
        const char* requested;
        const char* file0;
        const char* file1;
        const char* extra;
    };
    const Case cases[] = {
        // P's attributes after its "id" are ignored; Q's are applied; the parse stops at the end of Q.
        {"second variant",
         R"(<Image id="a"><profile id="P" file="p.png" extra="p"/>)"
         R"(<profile id="Q" file="q.png" file1="q1.png"/><profile id="Q" file="late.png"/></Image>)",
         "Q", "q.png", "q1.png", ""},
        // "file" before "id" reaches the kind even in P's element; a match of Q empties the files first.
        {"attribute before id",
         R"(<Image id="a"><profile file="p.png" file1="p1.png" id="P"/>)"
         R"(<profile id="Q" file="q.png"/></Image>)",
         "Q", "q.png", "", ""},
        // Attributes before "id" of the requested variant stay, as ResetFiles runs at the "id".
        {"kind attribute before id", R"(<Image id="a"><profile extra="x" id="Q" file="q.png"/></Image>)", "Q", "q.png",
         "", "x"},
        {"first variant", R"(<Image id="a"><profile id="Q" file="q.png"/><profile id="R" file="r.png"/></Image>)", "Q",
         "q.png", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestAssetDesc desc("Image", "a", c.requested);
        ASSERT_EQ(LoadDesc(c.body, desc), lk::res::kOk);
        EXPECT_TRUE(desc.IsComplete());
        // Compares the whole flag value, so any other flag left set by the load fails the test
        // too.
        EXPECT_EQ(desc.GetFlags(), CTestAssetDesc::kFlagComplete);
        // A completed load drops the requested profile. After a failed one it is still there, as
        // FailuresOfTheLoader checks.
        EXPECT_EQ(desc.GetRequestedProfile(), nullptr);
        EXPECT_EQ(desc.GetFile0().ToStdString(), c.file0);
        EXPECT_EQ(desc.GetFile1().ToStdString(), c.file1);
        EXPECT_EQ(desc.m_Extra, c.extra);
        EXPECT_EQ(desc.m_Loaded, 1);
    }
}

TEST_F(AssetDescTest, KindChildrenOnlyOfTheRequestedVariant)
{
    // The root is matched against the type without its ".3". Of the three part elements only the
    // one inside Q is counted.
    CTestAssetDesc desc("AnimatedImage.3", "a", "Q");
    ASSERT_EQ(LoadDesc(R"(<AnimatedImage id="a"><profile id="P"><part/><part/></profile>)"
                       R"(<profile id="Q"><part/></profile></AnimatedImage>)",
                       desc),
              lk::res::kOk);
    EXPECT_EQ(desc.m_Parts, 1);
}

TEST_F(AssetDescTest, FailuresOfTheLoader)
{
    {
        // The root must be named after the type's base.
        CTestAssetDesc desc("Image", "logo", "Q");
        // Id and profile both match here, so the root name alone causes the refusal, and "q.png"
        // must not reach the description.
        EXPECT_EQ(LoadDesc(R"(<Sound id="logo"><profile id="Q" file="q.png"/></Sound>)", desc), lk::res::kInvalidAsset);
        EXPECT_FALSE(desc.IsComplete());
        EXPECT_EQ(desc.GetFile0().ToStdString(), "");
        EXPECT_NE(LogText().find("[res][3]: Error loading \"logo\""), std::string::npos);
    }
    {
        CTestAssetDesc desc("Image", "a", "Q");
        EXPECT_EQ(LoadDesc(R"(<Image id="a"><profile id="P" file="p.png"/></Image>)", desc), lk::res::kInvalidAsset);
        EXPECT_FALSE(desc.IsComplete());
        // The first "id" may have reached the kind, the parse goes on and ends without the variant.
        EXPECT_EQ(desc.GetRequestedProfile()->ToStdString(), "Q");
    }
    {
        // A description without requested profile stops at the first variant.
        CTestAssetDesc desc("Image", "a", "Q");
        desc.FreeRequestedProfile();
        // The variant has the id that was asked for at first, but with the request freed there is
        // nothing left to match, so the load fails.
        EXPECT_EQ(LoadDesc(R"(<Image id="a"><profile id="Q"/></Image>)", desc), lk::res::kInvalidAsset);
    }
    {
        CTestAssetDesc desc("Image", "a", "Q");
        // A document without a root element counts as an invalid asset, while missing arguments
        // have a result of their own.
        EXPECT_EQ(LoadDesc("", desc), lk::res::kInvalidAsset);
        CXmlAssetLoader loader;
        EXPECT_EQ(loader.Load(nullptr, nullptr), lk::res::kNullArgument);
    }
}

TEST_F(AssetDescTest, ReferenceAndRootIdsReplaceTheIdAndUnknownChildrenAreSkipped)
{
    // The id changes twice during the parse: "asked" becomes "root_id" at the root and "other" at
    // the reference. The profile inside junk also asks for Q, but the whole subtree is skipped, so
    // its "no.xml" is not taken.
    CTestAssetDesc desc("Strings.2", "asked", "Q");
    ASSERT_EQ(LoadDesc(R"(<Strings id="root_id"><junk><profile id="Q" file="no.xml"/></junk>)"
                       R"(<reference id="other"/><profile id="Q" file="s.xml"/></Strings>)",
                       desc),
              lk::res::kOk);
    EXPECT_EQ(desc.GetId().ToStdString(), "other");
    EXPECT_EQ(desc.GetFile0().ToStdString(), "s.xml");
    // The message carries the id held when junk was met, after the root's id and before the
    // reference. It is logged although the load succeeds.
    EXPECT_NE(LogText().find("Error loading \"root_id\""), std::string::npos);
}

TEST_F(AssetDescTest, OwnershipAndCopies)
{
    // Allocated with new because ReleaseAssetDesc deletes an owned description; the pointer must
    // not be used after that call.
    auto* owned = new CTestAssetDesc("Image", "a", "Q");
    EXPECT_TRUE(owned->IsOwned());
    EXPECT_EQ(owned->GetTypeBase().ToStdString(), "Image");

    CTestAssetDesc copy(*owned);
    ASSERT_NE(copy.GetRequestedProfile(), nullptr);
    // The copy has its own profile string. With a shared one, releasing the original below would
    // leave the copy with a dangling pointer.
    EXPECT_NE(copy.GetRequestedProfile(), owned->GetRequestedProfile());
    EXPECT_EQ(copy.GetRequestedProfile()->ToStdString(), "Q");
    EXPECT_FALSE(copy.Differs(*owned));
    copy.m_Extra = "other";
    EXPECT_TRUE(copy.Differs(*owned));
    EXPECT_TRUE(lk::res::ReleaseAssetDesc(owned));

    // A description inside a package is never deleted through the release rule.
    CTestAssetDesc packaged("Font.3", "f", "Q");
    EXPECT_EQ(packaged.GetTypeBase().ToStdString(), "Font");
    // BeginImage puts the object in the state it has inside a package: the requested profile is
    // dropped and ownership is cleared. That is why the release below returns false, which matters
    // here as the object is on the stack and must not be deleted.
    packaged.BeginImage();
    EXPECT_EQ(packaged.GetRequestedProfile(), nullptr);
    EXPECT_FALSE(packaged.IsOwned());
    EXPECT_FALSE(lk::res::ReleaseAssetDesc(&packaged));
    EXPECT_FALSE(lk::res::ReleaseAssetDesc(nullptr));
    // A copy of a packaged description is owned again. The two then differ although no setter was
    // called on either.
    CTestAssetDesc other(packaged);
    EXPECT_TRUE(other.IsOwned());
    EXPECT_TRUE(packaged.Differs(other));
    packaged.EndImage();
    EXPECT_TRUE(packaged.IsOwned());
}

TEST_F(AssetDescTest, BaseRecordFollowsTheStoredLayout)
{
    CTestAssetDesc desc("Image", "logo", "en");
    desc.SetFile0("logo.png");
    desc.SetFile1("logo_alpha.png");
    desc.SetCollection("main");
    desc.BeginImage();
    std::vector<uint8_t> image;
    ASSERT_EQ(desc.GetBinaryImage(image), CTestAssetDesc::kBaseImageSize);
    desc.EndImage();
    // Two 32-bit values come first, then five strings of 96 bytes each (8 of header and 88 of
    // characters) at 8, 104, 200, 296 and 392, and four more 32-bit values from 488: 8 + 5 * 96 +
    // 16 = 504.
    ASSERT_EQ(image.size(), 504u);

    // Puts the value together byte by byte, lowest first, so the check depends neither on the byte
    // order of the machine nor on alignment.
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24);
    };
    // Reads one stored string: a 16-bit length, a 16-bit capacity, four bytes that are not checked
    // here, then the characters at offset 8.
    const auto text = [&](size_t at) {
        const size_t length = static_cast<size_t>(image[at] | image[at + 1] << 8);
        EXPECT_EQ(image[at + 2] | image[at + 3] << 8, 88); // capacity
        return std::string(reinterpret_cast<const char*>(&image[at + 8]), length);
    };
    EXPECT_EQ(u32(0), 0u);
    EXPECT_EQ(u32(4), 0u);
    EXPECT_EQ(text(8), "logo");
    EXPECT_EQ(text(104), "Image");
    EXPECT_EQ(text(200), "logo.png");
    EXPECT_EQ(text(296), "logo_alpha.png");
    EXPECT_EQ(text(392), "main");
    EXPECT_EQ(u32(488), 0u);
    EXPECT_EQ(u32(492), 0u);
    EXPECT_EQ(u32(496), 0u);
    EXPECT_EQ(u32(500), 0u); // written between BeginImage and EndImage: belongs to the package

    CTestAssetDesc read;
    ASSERT_TRUE(read.ReadBinaryImage(image.data(), image.size()));
    EXPECT_EQ(read.GetId().ToStdString(), "logo");
    EXPECT_EQ(read.GetType().ToStdString(), "Image");
    EXPECT_EQ(read.GetFile0().ToStdString(), "logo.png");
    EXPECT_EQ(read.GetFile1().ToStdString(), "logo_alpha.png");
    EXPECT_EQ(read.GetCollection().ToStdString(), "main");
    EXPECT_EQ(read.GetRequestedProfile(), nullptr);
    EXPECT_FALSE(read.IsOwned());
    // Reading leaves the object in the packaged state, as BeginImage does, so the state is ended
    // before the local goes out of scope.
    read.EndImage();

    // Short records and Strings claiming more than their capacity are refused.
    CTestAssetDesc bad;
    EXPECT_FALSE(bad.ReadBinaryImage(image.data(), image.size() - 1));
    // Offset 104 is the low byte of the type's length. It held 5 for "Image"; 200 is above the
    // capacity of 88, so the record must be refused before that many characters are copied.
    image[104] = 200;
    EXPECT_FALSE(bad.ReadBinaryImage(image.data(), image.size()));
}

TEST(BindumpNames, PrefixRules)
{
    EXPECT_EQ(lk::res::MakeBindumpName("ui").ToStdString(), "_b_ui");
    EXPECT_TRUE(lk::res::IsBindumpName("_b_ui"));
    EXPECT_TRUE(lk::res::IsBindumpName("_b_"));
    EXPECT_FALSE(lk::res::IsBindumpName("ui_b_"));
    EXPECT_FALSE(lk::res::IsBindumpName(""));
    EXPECT_EQ(lk::res::MakeBindumpFileName(u"ui.xml").m_Text, u"_b_ui.xml");
    EXPECT_TRUE(lk::res::IsBindumpPath(lk::fs::CPath(u"_b_ui.xml")));
    // The prefix is looked for at the start of the whole path, not of its last part, so a
    // directory in front hides it.
    EXPECT_FALSE(lk::res::IsBindumpPath(lk::fs::CPath(u"dir\\_b_ui.xml")));
    // A prefixed name that would be cut is refused rather than made to name something else.
    EXPECT_TRUE(lk::res::MakeBindumpName(std::string(86, 'x').c_str()).IsEmpty());
    // The prefix takes 3 of the 88 characters: 84 + 3 = 87 still fits, while the 86 above would
    // need 89.
    EXPECT_EQ(lk::res::MakeBindumpName(std::string(84, 'x').c_str()).Length(), 87u);
}

// The common and GUI kinds: which attribute names which file (exact names only); their record is the base record.
TEST_F(AssetDescTest, CommonAndGuiKinds)
{
    // Builds the root from the type of desc and puts the requested id "en" first in the profile,
    // so the attributes under test come after the match and are applied.
    const auto load = [](lk::res::CXmlAssetDesc& desc, const std::string& attributes) {
        const std::string text = Xml("<" + desc.GetTypeBase().ToStdString() + " id=\"a\"><profile id=\"en\" " +
                                     attributes + "/></" + desc.GetTypeBase().ToStdString() + ">");
        const lk::fs::FileData record = TextRecord(text);
        CXmlAssetLoader loader;
        return loader.Load(&record, &desc);
    };
    // In the common kind "file" and "file1" both fill file 0 and "file2" fills file 1. In the GUI
    // kind "file" and "templates_file" fill them, and "file1" and "file2" mean nothing. Case
    // counts: "File" and "Templates_file" are ignored.
    const struct
    {
        bool gui;
        const char* attributes;
        const char* file0;
        const char* file1;
    } cases[] = {
        {false, R"(file="f" file2="g")", "f", "g"},
        {false, R"(file1="f" templates_file="t" File="x")", "f", ""},
        {true, R"(file="f" templates_file="t" file2="x")", "f", "t"},
        {true, R"(file1="x" Templates_file="y")", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        lk::res::CCommonAssetDesc common("File", "a", "en");
        lk::res::CGuiAssetDesc gui("Gui", "a", "en");
        // The cast gives both arms the shared base as their type, so desc refers to the chosen
        // object itself and no copy is made.
        lk::res::CXmlAssetDesc& desc = c.gui ? static_cast<lk::res::CXmlAssetDesc&>(gui) : common;
        ASSERT_EQ(load(desc, c.attributes), lk::res::kOk);
        EXPECT_EQ(desc.GetFile0().ToStdString(), c.file0);
        EXPECT_EQ(desc.GetFile1().ToStdString(), c.file1);
        std::vector<uint8_t> image;
        EXPECT_EQ(desc.GetBinaryImage(image), 504u);
        lk::res::CGuiAssetDesc other("Gui", "a", "en");
        // other has loaded nothing and may even be of the other kind, so IsEqual of these kinds
        // weighs neither file names nor type.
        EXPECT_TRUE(desc.IsEqual(other));
    }
}
