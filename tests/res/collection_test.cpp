// Collections: indexing (sorting, duplicates, unreadable assets), the profile chosen along the chain, loading
// descriptions and data, and names from data that would leave the collection folder.
#include <gtest/gtest.h>

#include "core/fs/file_manager.h"
#include "res/collection.h"
#include "res_fixture.h"

namespace
{
using lk::res::CCollection;
using lk::test::CTestAssetDesc;
using lk::test::TextRecord;
using lk::test::Xml;

// The tests keep the index XML in memory and write only the asset files to disk. The order is
// WriteCollection, then Index, then lookups or LoadAsset.
class CollectionTest : public lk::test::ResTest
{
protected:
    // Writes "main.col" with an index listing ids and the given asset files.
    void WriteCollection(const std::string& index, const std::vector<std::pair<std::string, std::string>>& files)
    {
        // A second call replaces the index text but deletes no asset files, so a later index can
        // still use XML written for an earlier one, as "b" does in IndexFailures.
        m_Index = Xml(index);
        for (const auto& [name, content] : files)
            Write("main.col/" + name, content);
    }
    lk::res::Result Index(CCollection& collection)
    {
        // The record is a local passed by address, so the collection can count on it only while
        // LoadIndex runs.
        const lk::fs::FileData record = TextRecord(m_Index);
        return collection.LoadIndex(&record);
    }
    static std::string Asset(const std::string& type, const std::string& id, const std::string& profiles)
    {
        // The type becomes the root element's name, which is what GetAssetType later reports: type
        // "Image" and id "a" give <Image id="a"> around the profiles. Nothing is escaped, so
        // arguments must already be valid XML.
        return Xml("<" + type + " id=\"" + id + "\">" + profiles + "</" + type + ">");
    }

    std::string m_Index;
    // This path must match the "main.col/" prefix in WriteCollection, or the collection would look
    // for its assets in another folder.
    CCollection m_Collection{lk::fs::CPath(u"main.col")};
};
} // namespace

// The ids arrive as zeta, beta, alpha, beta. Lookups must find all three names whatever their
// order in the XML.
TEST_F(CollectionTest, IndexIsSortedAndTheFirstOfTwoEntriesWins)
{
    WriteCollection(R"(<collection id="main"><res id="zeta"/><res id="beta"/><skip><res id="no"/></skip>)"
                    R"(<res id="alpha"/><res id="beta" x="second"/></collection>)",
                    {{"zeta.xml", Asset("Sound", "zeta", R"(<profile id="en"/>)")},
                     {"beta.xml", Asset("Image", "beta", R"(<profile id="en"/><profile id="de"/><profile id=""/>)")},
                     {"alpha.xml", Asset("Strings", "alpha", R"(<profile id="de"><profile id="x"/></profile>)")}});
    // Before LoadIndex the id is blank and a lookup gives kEmpty. After it, an unknown id gives
    // kInvalidAsset, so callers can tell "not indexed" from "not there".
    EXPECT_EQ(m_Collection.GetId().ToStdString(), "");
    lk::String<char, 88> type;
    EXPECT_EQ(m_Collection.GetAssetType("beta", type), lk::res::kEmpty);

    ASSERT_EQ(Index(m_Collection), lk::res::kOk);
    EXPECT_EQ(m_Collection.GetId().ToStdString(), "main");
    ASSERT_EQ(m_Collection.GetAssetType("alpha", type), lk::res::kOk);
    EXPECT_EQ(type.ToStdString(), "Strings");
    ASSERT_EQ(m_Collection.GetAssetType("zeta", type), lk::res::kOk);
    EXPECT_EQ(type.ToStdString(), "Sound");
    // "no" is a res element too, but it sits inside <skip>; only direct children of the collection
    // element count.
    EXPECT_EQ(m_Collection.GetAssetType("no", type), lk::res::kInvalidAsset);
    EXPECT_EQ(m_Collection.GetAssetType("gamma", type), lk::res::kInvalidAsset);

    lk::String<char, 88> profile;
    ASSERT_EQ(m_Collection.GetAssetInfo("beta", type, profile), lk::res::kOk);
    EXPECT_EQ(type.ToStdString(), "Image");
    EXPECT_EQ(profile.ToStdString(), "en"); // no manager: no chain, the first variant
    // Nested "profile" elements are not variants.
    ASSERT_EQ(m_Collection.GetAssetInfo("alpha", type, profile), lk::res::kOk);
    EXPECT_EQ(profile.ToStdString(), "de");
}

TEST_F(CollectionTest, IndexFailures)
{
    // The same object is indexed several times, so each step also shows that a failed LoadIndex
    // does not stop it from taking a new index.
    CCollection collection(lk::fs::CPath(u"main.col"));
    EXPECT_EQ(collection.LoadIndex(nullptr), lk::res::kNullArgument);

    WriteCollection(R"(<collection id="main"><other/></collection>)", {});
    EXPECT_EQ(Index(collection), lk::res::kEmpty);

    // An asset XML without variants is logged and the rest is indexed; the asset has no variant to offer.
    WriteCollection(R"(<collection id="main"><res id="b"/><res id="a"/><res id="c"/></collection>)",
                    {{"a.xml", Asset("Image", "a", "")},
                     {"b.xml", Asset("Image", "b", R"(<profile id="en"/>)")},
                     {"c.xml", Xml("<Image id=\"c\"><profile id=\"en\"")}});
    // kFail here means that some entries failed, not that the collection is unusable: "b" can
    // still be looked up.
    EXPECT_EQ(Index(collection), lk::res::kFail);
    lk::String<char, 88> type, profile;
    EXPECT_EQ(collection.GetAssetInfo("b", type, profile), lk::res::kOk);
    EXPECT_EQ(collection.GetAssetInfo("a", type, profile), lk::res::kInvalidAsset);
    // One message is for "a", which has no profile, and one for "c", whose XML breaks off inside
    // the profile tag.
    EXPECT_EQ(lk::test::CountOf(LogText(), "[res][2]: Can not index type for asset"), 2u);

    // A missing asset XML stops indexing at once; later entries stay without type.
    WriteCollection(R"(<collection id="main"><res id="m"/><res id="b"/><res id="z"/></collection>)",
                    {{"z.xml", Asset("Sound", "z", R"(<profile id="en"/>)")}});
    EXPECT_EQ(Index(collection), lk::res::kFail);
    // z.xml exists, but "z" comes after "m", whose XML was not written, so its type is not read.
    // The entry itself stays, hence kOk with a blank type instead of kInvalidAsset.
    EXPECT_EQ(collection.GetAssetType("z", type), lk::res::kOk);
    EXPECT_EQ(type.ToStdString(), "");
    EXPECT_NE(LogText().find("Can not index type for asset 'm'"), std::string::npos);
}

TEST_F(CollectionTest, ProfileIsChosenAlongTheChain)
{
    // P is current and refers to Q, so the chain is P, Q. R is used by the assets below but
    // belongs to no chain.
    Write("project/assetprofiles.xml", Xml(R"(<Profiles current_profile="P"><profile name="P" reference="Q"/>)"
                                           R"(<profile name="Q"/></Profiles>)"));
    WriteCollection(R"(<collection id="main"><res id="qr"/><res id="r"/></collection>)",
                    {{"qr.xml", Asset("Image", "qr", R"(<profile id="R"/><profile id="Q"/>)")},
                     {"r.xml", Asset("Image", "r", R"(<profile id="R"/>)")}});
    ASSERT_EQ(Index(m_Collection), lk::res::kOk);
    // The manager starts after indexing, so the profile must be chosen at lookup time and not
    // fixed by LoadIndex.
    StartManager("");
    ASSERT_EQ(lk::test::ToStd(lk::res::CResourceManager::GetInstance()->GetProfileChain()),
              (std::vector<std::string>{"P", "Q"}));

    lk::String<char, 88> type, profile;
    // "qr" lists R before Q. P is not offered, Q is next in the chain, so Q wins over the first
    // variant.
    ASSERT_EQ(m_Collection.GetAssetInfo("qr", type, profile), lk::res::kOk);
    EXPECT_EQ(profile.ToStdString(), "Q");
    // Check this before looking up "r", which writes that very message.
    EXPECT_EQ(LogText().find("Can not find suitable profile"), std::string::npos);
    // "r" offers only R, which is outside the chain. The lookup still succeeds with the first
    // variant and logs the fallback.
    ASSERT_EQ(m_Collection.GetAssetInfo("r", type, profile), lk::res::kOk);
    EXPECT_EQ(profile.ToStdString(), "R");
    EXPECT_NE(LogText().find("[res][3]: Can not find suitable profile for asset 'r'"), std::string::npos);
}

TEST_F(CollectionTest, LoadingDescriptionsAndData)
{
    WriteCollection(R"(<collection id="main"><res id="two"/><res id="none"/><res id="half"/></collection>)",
                    {{"two.xml", Asset("Image", "two", R"(<profile id="en" file="a.bin" file1="b.bin"/>)")},
                     {"none.xml", Asset("Image", "none", R"(<profile id="en" file1="b.bin"/>)")},
                     {"half.xml", Asset("Image", "half", R"(<profile id="en" file="a.bin" file1="gone.bin"/>)")},
                     {"a.bin", "AAAA"},
                     {"b.bin", "BB"}});
    std::unique_ptr<lk::res::AssetData> data;
    {
        CTestAssetDesc desc("Image", "two", "en");
        EXPECT_EQ(m_Collection.LoadAsset("two", data, &desc), lk::res::kEmpty);
    }
    ASSERT_EQ(Index(m_Collection), lk::res::kOk);
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    {
        CTestAssetDesc desc("Image", "two", "en");
        // The description starts with type, id and profile only; LoadAsset fills in the files and
        // the collection name from the XML.
        ASSERT_EQ(m_Collection.LoadAsset("two", data, &desc), lk::res::kOk);
        ASSERT_EQ(data->count, 2u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->files[0].data), data->files[0].size), "AAAA");
        EXPECT_EQ(data->files[1].size, 2u);
        EXPECT_EQ(data->files[0].kind, lk::fs::kFileDataMapped);
        EXPECT_EQ(desc.GetCollection().ToStdString(), "main");
        // The test gives each mapping back through the file manager before data is used for the
        // next load.
        files->UnmapFile(data->files[0]);
        files->UnmapFile(data->files[1]);

        // A complete description is not read again: its files are taken as they stand.
        desc.SetFile0("b.bin");
        desc.SetFile1("");
        // The XML still names a.bin, with 4 bytes. A single file of 2 bytes proves that b.bin came
        // from the description.
        ASSERT_EQ(m_Collection.LoadAsset("two", data, &desc), lk::res::kOk);
        ASSERT_EQ(data->count, 1u);
        EXPECT_EQ(data->files[0].size, 2u);
        files->UnmapFile(data->files[0]);
    }
    {
        // No first file: no file at all, even with a second one named.
        CTestAssetDesc desc("Image", "none", "en");
        ASSERT_EQ(m_Collection.LoadAsset("none", data, &desc), lk::res::kOk);
        EXPECT_EQ(data->count, 0u);
    }
    // Taken as a baseline, so the check below does not depend on the pool being empty.
    const size_t mappingsInUse = lk::fs::CFileManager::GetMappingPool()->GetUsedCount();
    {
        // The second file is missing: the first is released again.
        CTestAssetDesc desc("Image", "half", "en");
        // data still holds the result for "none". Once cleared, a null afterwards shows that the
        // failed load handed out nothing.
        data.reset();
        EXPECT_EQ(m_Collection.LoadAsset("half", data, &desc), lk::res::kNoSource);
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(lk::fs::CFileManager::GetMappingPool()->GetUsedCount(), mappingsInUse);
        EXPECT_NE(LogText().find("[res][3]: Can not load asset data 'half'"), std::string::npos);
    }
    {
        CTestAssetDesc desc("Image", "gone", "en");
        // An id missing from the index gives the same kNoSource as a missing data file; the log
        // text, "asset desc" against "asset data", tells the two apart.
        EXPECT_EQ(m_Collection.LoadAsset("gone", data, &desc), lk::res::kNoSource);
        EXPECT_NE(LogText().find("[res][3]: Can not load asset desc 'gone'"), std::string::npos);
        CTestAssetDesc wrongProfile("Image", "two", "fr");
        // "two" has only "en". Unlike GetAssetInfo, loading a description does not fall back to
        // another variant.
        EXPECT_EQ(m_Collection.LoadAsset("two", data, &wrongProfile), lk::res::kInvalidAsset);
    }
}

TEST_F(CollectionTest, NamesLeavingTheFolderAreRefused)
{
    // Both secret files really exist beside main.col, so a failure to load them cannot be put down
    // to a missing file.
    Write("secret.xml", Asset("Image", "secret", R"(<profile id="en" file="main.col/a.bin"/>)"));
    Write("secret.bin", "SECRET");
    WriteCollection(R"(<collection id="main"><res id="../secret"/><res id="/etc/passwd"/><res id="ok"/>)"
                    R"(<res id="abs"/><res id="up"/><res id="sub/inner"/></collection>)",
                    {{"ok.xml", Asset("Image", "ok", R"(<profile id="en" file="a.bin"/>)")},
                     {"abs.xml", Asset("Image", "abs", R"(<profile id="en" file="/etc/hostname"/>)")},
                     {"up.xml", Asset("Image", "up", R"(<profile id="en" file="sub/../../secret.bin"/>)")},
                     {"sub/inner.xml", Asset("Image", "sub/inner", R"(<profile id="en" file="sub/c.bin"/>)")},
                     {"sub/c.bin", "C"},
                     {"a.bin", "A"}});
    // The refused ids are dropped from the index; the rest is usable.
    EXPECT_EQ(Index(m_Collection), lk::res::kFail);
    lk::String<char, 88> type;
    EXPECT_EQ(m_Collection.GetAssetType("../secret", type), lk::res::kInvalidAsset);
    EXPECT_EQ(m_Collection.GetAssetType("/etc/passwd", type), lk::res::kInvalidAsset);
    // The logged name ends in .xml: the check sees the file name built from the id, not the bare
    // id.
    EXPECT_NE(LogText().find("Refused the name '../secret.xml'"), std::string::npos);

    std::unique_ptr<lk::res::AssetData> data;
    // "abs" and "up" have acceptable ids and fail only when their data file is opened. For "up",
    // sub/../../secret.bin enters sub, returns to main.col, then steps out of it. "sub/inner"
    // shows that subfolders are allowed and that file names count from the collection folder, not
    // from the XML's own.
    const struct
    {
        const char* id;
        lk::res::Result result;
    } cases[] = {{"ok", lk::res::kOk},
                 {"sub/inner", lk::res::kOk},
                 {"abs", lk::res::kNoSource},
                 {"up", lk::res::kNoSource},
                 {"../secret", lk::res::kNoSource}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        CTestAssetDesc desc("Image", c.id, "en");
        data.reset();
        // A mismatch ends the whole test, so data is not read after an unexpected failure.
        ASSERT_EQ(m_Collection.LoadAsset(c.id, data, &desc), c.result);
        if (c.result == lk::res::kOk)
        {
            ASSERT_EQ(data->count, 1u);
            lk::fs::GetFileManager()->UnmapFile(data->files[0]);
        }
    }
    // kNoSource alone could also mean an absent file; the message proves that the name itself was
    // turned down.
    EXPECT_NE(LogText().find("Refused the name '/etc/hostname'"), std::string::npos);
}
