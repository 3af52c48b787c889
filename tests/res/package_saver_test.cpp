// The package writer: layout of single- and multi-profile packages, stored-once files and descriptions, profile
// aliases, dependency order, the generated alpha-mask entry, refused names and failed writes, and packages that
// read back through the package reader as they were live.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <map>

#include "core/misc/little_endian.h"
#include "lkg_builder.h"
#include "res/alphamask_builder.h"
#include "res/package.h"
#include "res/package_saver.h"
#include "res/resource_factory.h"
#include "res/xml_alphamasks.h"
#include "res_fixture.h"

namespace
{
using lk::misc::GetU16;
using lk::misc::GetU32;
using lk::res::CPackage;
using lk::res::CPackageSaver;
using lk::test::Xml;
using Name = lk::String<char, 88>;
using Strings = std::vector<std::string>;

// Serves "Thing", "Image" and "Alphamasks" with the tests' description kind; dependencies come from a table.
class CSaverFactory : public lk::res::CResourceFactory
{
public:
    CSaverFactory() : CResourceFactory(std::vector<Name>{"Thing", "Image", "Alphamasks"}) {}

    // Appends to the caller's list and does not clear it. An id missing from m_Deps gets an empty
    // entry through operator[], so it counts as having no dependencies. The failure switch is
    // tested first, so it wins over any table entry.
    lk::res::Result CollectDependencies(std::vector<Name>& out, const Name& id) override
    {
        if (m_FailDependencies)
            return lk::res::kFail;
        for (const std::string& dep : m_Deps[id.ToStdString()])
            out.emplace_back(dep);
        return lk::res::kOk;
    }
    // Takes over both the description and the file data: it turns them into one journal line,
    // "id:type:files", and then frees them. Asset c gives "c:Thing:same bytes|AAAA-a", with '|'
    // between its two files. The line must be built before the releases, because it reads from
    // both objects.
    lk::res::Result OnNewResource(lk::res::CXmlAssetDesc* desc, std::unique_ptr<lk::res::AssetData> data) override
    {
        std::string files;
        for (uint32_t i = 0; i < data->count; ++i)
            files +=
                (i ? "|" : "") + std::string(reinterpret_cast<const char*>(data->files[i].data), data->files[i].size);
        m_Created.push_back(desc->GetId().ToStdString() + ":" + desc->GetType().ToStdString() + ":" + files);
        lk::res::ReleaseAssetDesc(desc);
        (void)lk::res::CResourceManager::FreeAssetData(std::move(data), true);
        return lk::res::kOk;
    }
    // Created assets are only written to the journal and not kept, so no id ever counts as loaded.
    bool IsLoaded(const Name&) override { return false; }
    lk::res::CXmlAssetDesc* CreateAssetDesc(const Name& id, const Name& profile, const Name& type) override
    {
        return new lk::test::CTestAssetDesc(type, id, profile);
    }
    lk::res::Result ReleaseResource(const Name&) override { return lk::res::kOk; }
    void ReleaseAllResources() override {}

    std::map<std::string, Strings> m_Deps;
    bool m_FailDependencies = false;
    Strings m_Created;
};

// Stands in for the graphics library's builder: a bindump naming the listed images.
class CFakeMaskBuilder : public lk::res::IAlphamaskBuilder
{
public:
    // Fills slot 0 with a heap block holding "APH" and the listed names, then returns m_Result. A
    // test that sets a failing m_Result therefore still hands the saver a filled file, and the
    // saver has to go by the code and not by the presence of data.
    lk::res::Result BuildInformationFile(const lk::res::CXmlAlphamasks& list, lk::res::AssetData& data) override
    {
        std::string text = "APH";
        for (const Name& name : list.m_Names)
            text += " " + name.ToStdString();
        m_Lists.push_back(text);
        lk::fs::FileData file;
        // EXPECT and not ASSERT: gtest's fatal assertions return without a value, so they compile
        // only in functions returning void.
        EXPECT_TRUE(lk::fs::AllocateFileData(file, static_cast<uint32_t>(text.size())));
        std::memcpy(const_cast<uint8_t*>(file.data), text.data(), text.size());
        data.files[0] = file;
        data.count = 1;
        return m_Result;
    }
    Strings m_Lists;
    lk::res::Result m_Result = lk::res::kOk;
};

// The fields of a written package the tests look at.
struct Layout
{
    // Offset from the start of the file. The first word of each table entry counts from here, not
    // from the start of the file.
    uint32_t descArea = 0;
    uint32_t dataArea = 0;
    // Entries per table. One number serves all tables, so every profile lists the same number of
    // assets.
    uint16_t count = 0;
    uint8_t tables = 0;
    // The value 1 means that an alias list follows the last table; the tests see 0 when there is
    // none.
    uint8_t flags = 0;
    std::vector<std::string> tableNames;
    // Per table, per entry: description offset and both file words.
    std::vector<std::vector<std::array<uint32_t, 3>>> entries;
    // Alias first, then the profile whose table it uses: {"de", "en"} means that "de" reads the
    // table of "en".
    std::vector<std::pair<std::string, std::string>> aliases;
    std::string file;

    // Worked out from the layout's own copy of the file at each call, so it stays right after a
    // Layout is copied or returned by value.
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(file.data()); }

    std::string DescId(uint32_t table, uint32_t i) const { return ReadName(descArea + entries[table][i][0] + 8); }
    // A stored name takes 96 bytes, 8 more than the 88 characters of its type. That is why
    // neighbouring names in tables, aliases and records lie 96 bytes apart.
    std::string ReadName(size_t at) const
    {
        Name name;
        EXPECT_TRUE(name.ReadFrom(bytes() + at, 96));
        return name.ToStdString();
    }
};

// Walks the file with one cursor: a 112 byte header, then for each table a 96 byte name and 12
// bytes per entry, then the optional aliases. One table of three entries ends at 112 + 96 + 36 =
// 244, which must be the start of the description area.
Layout ReadLayout(const std::string& file)
{
    Layout layout;
    layout.file = file;
    const uint8_t* b = layout.bytes();
    EXPECT_GE(file.size(), 112u);
    EXPECT_EQ(GetU32(b), CPackage::kMagic);
    layout.descArea = GetU32(b + 4);
    layout.dataArea = GetU32(b + 8);
    layout.count = GetU16(b + 108);
    layout.tables = b[110];
    layout.flags = b[111];
    size_t at = 112;
    for (uint32_t t = 0; t < layout.tables; ++t)
    {
        layout.tableNames.push_back(layout.ReadName(at));
        at += 96;
        layout.entries.emplace_back();
        for (uint32_t i = 0; i < layout.count; ++i, at += 12)
            layout.entries.back().push_back({GetU32(b + at), GetU32(b + at + 4), GetU32(b + at + 8)});
    }
    if (layout.flags == 1)
    {
        // The list is a 32-bit count followed by pairs of names, 2 * 96 = 192 bytes a pair.
        const uint32_t aliases = GetU32(b + at);
        at += 4;
        for (uint32_t k = 0; k < aliases; ++k, at += 192)
            layout.aliases.emplace_back(layout.ReadName(at), layout.ReadName(at + 96));
    }
    // Nothing may lie between the tables and the descriptions, so a wrong entry size or a missed
    // alias list shows up here.
    EXPECT_EQ(layout.descArea, at);
    return layout;
}

// Every test starts from the same six assets in one collection with the profiles "en" and "de". A
// test writes a package list with Package, runs the writer with Save, then checks the bytes with
// ReadLayout or the loaded assets with LoadBack.
class PackageSaverTest : public lk::test::ResTest
{
protected:
    void SetUp() override
    {
        ResTest::SetUp();
        Write(
            "project/assetprofiles.xml",
            Xml(R"(<Profiles current_profile="en"><profile name="en"/><profile name="de" reference="en"/></Profiles>)"));
        // "shared" and "copy" hold the same bytes under different names.
        Asset("a", "Thing", R"(file="a.bin")");
        Asset("b", "Thing", R"(file="shared.bin")");
        Asset("c", "Thing", R"(file="copy.bin" file1="a.bin")");
        Asset("pic", "Image", R"(file="pic.png")");
        Asset("masks", "Alphamasks", R"(file="mask_list.xml")");
        // Different files in the two profiles.
        Asset("v", "Thing", R"(file="a.bin")", R"(file="shared.bin")");
        Write("assets/main.col/a.bin", "AAAA-a");
        Write("assets/main.col/shared.bin", "same bytes");
        Write("assets/main.col/copy.bin", "same bytes");
        Write("assets/main.col/pic.png", "PIC");
        Write("assets/main.col/mask_list.xml", Xml(R"(<Alphamasks><res id="pic"/></Alphamasks>)"));
        std::filesystem::create_directories(m_Dir / "work/out");
        // The writer works on a resource system started live, as the packing tool starts it.
        StartManager("en");
        // Made after the manager has started, and destroyed in TearDown before the base class
        // takes the resource system down.
        m_Factory = std::make_unique<CSaverFactory>();
        lk::res::SetAlphamaskBuilder(&m_Masks);
    }
    void TearDown() override
    {
        // The builder was set by address and m_Masks belongs to the fixture, so it is withdrawn
        // before the fixture goes. One test has already cleared it by then, so this can be a
        // second call.
        lk::res::ClearAlphamaskBuilder(&m_Masks);
        m_Factory.reset();
        ResTest::TearDown();
    }
    // An asset of the collection "main" with the same attributes in the profiles "en" and "de", unless a
    // "de" variant is given.
    void Asset(const std::string& id, const std::string& type, const std::string& en, std::string de = "")
    {
        if (de.empty())
            de = en;
        // Each call rewrites collection.xml with all ids so far, so after the last call in SetUp
        // it lists all six assets.
        m_Ids.push_back(id);
        std::string collection = R"(<collection id="main">)";
        for (const std::string& each : m_Ids)
            collection += R"(<res id=")" + each + R"("/>)";
        Write("assets/main.col/collection.xml", Xml(collection + "</collection>"));
        Write("assets/main.col/" + id + ".xml", Xml("<" + type + R"( id=")" + id + R"("><profile id="en" )" + en +
                                                    R"(/><profile id="de" )" + de + "/></" + type + ">"));
    }
    // The order of ids is kept in the XML. The tests rely on it, since without dependencies the
    // written entries follow it.
    void Package(const std::string& name, const Strings& ids)
    {
        std::string text = R"(<package id=")" + name + R"(">)";
        for (const std::string& id : ids)
            text += R"(<res id=")" + id + R"(" collection="main"/>)";
        Write("packages/" + name + ".xml", Xml(text + "</package>"));
    }
    lk::res::Result Save(const std::string& name, const std::vector<Name>& profiles, bool keep = false,
                         const std::string& out = "out")
    {
        CPackageSaver saver;
        return saver.Save(lk::fs::CPath::FromNarrow("packages/" + name + ".xml"), lk::fs::CPath::FromNarrow(out),
                          profiles, false, keep);
    }
    std::string Output(const std::string& name) { return lk::test::ReadWholeFile(m_Dir / ("work/out/" + name)); }
    bool OutputExists(const std::string& name) { return std::filesystem::exists(m_Dir / ("work/out/" + name)); }

    // Attaches the written package and creates every asset of the profile's table.
    Strings LoadBack(const std::string& file, const char* profile)
    {
        const std::string bytes = Output(file);
        lk::fs::FileData data;
        EXPECT_TRUE(lk::fs::AllocateFileData(data, static_cast<uint32_t>(bytes.size())));
        std::memcpy(const_cast<uint8_t*>(data.data), bytes.data(), bytes.size());
        std::shared_ptr<CPackage> package = CPackage::Create(profile, lk::fs::CPath());
        // A refused Attach leaves the data with this function, which must then free it. After
        // success the package holds it, so there is no release on that path.
        if (package->Attach(data) != lk::res::kOk)
        {
            (void)lk::fs::ReleaseFileData(&data);
            ADD_FAILURE() << "the written package is refused";
            return {};
        }
        // Drops whatever was journalled earlier, so that the result holds just the assets created
        // by this load, in their order of creation.
        m_Factory->m_Created.clear();
        EXPECT_EQ(package->Load(&lk::res::CResourceManager::CreateResource, false), lk::res::kOk);
        return std::exchange(m_Factory->m_Created, {});
    }

    std::unique_ptr<CSaverFactory> m_Factory;
    CFakeMaskBuilder m_Masks;
    Strings m_Ids;
};
} // namespace

TEST_F(PackageSaverTest, OneProfileGivesOneUnnamedTableAndStoresEqualFilesOnce)
{
    Package("pkg", {"a", "b", "c"});
    ASSERT_EQ(Save("pkg", {"en"}), lk::res::kOk) << LogText();
    const std::string file = Output("pkg.pkg");
    const Layout layout = ReadLayout(file);
    EXPECT_EQ(layout.count, 3);
    EXPECT_EQ(layout.tables, 1);
    EXPECT_EQ(layout.flags, 0);
    EXPECT_EQ(layout.tableNames, Strings{""});
    EXPECT_EQ(layout.ReadName(12), "pkg");
    const auto& e = layout.entries[0];
    // "shared.bin" and "copy.bin" are one block; c's second file is a's first.
    EXPECT_EQ(e[1][1], e[2][1]);
    EXPECT_EQ(e[0][1], e[2][2]);
    EXPECT_EQ(e[0][2], CPackage::kNoFile);
    EXPECT_EQ(e[1][2], CPackage::kNoFile);
    // Two distinct blocks: "AAAA-a" (4 + 6, padded to 12) and "same bytes" (4 + 10, padded to 16).
    EXPECT_EQ(file.size(), layout.dataArea + 12u + 16u);
    // Three records of 504 bytes. Descriptions b and c stay separate although their first files
    // share a block, because their ids and file names differ.
    EXPECT_EQ(layout.dataArea - layout.descArea, 3 * 504u);
    // The stored records: no interface slot, hashes computed, package name as collection, not owned.
    for (uint32_t i = 0; i < 3; ++i)
    {
        const size_t at = layout.descArea + e[i][0];
        EXPECT_EQ(GetU32(layout.bytes() + at), 0u);
        EXPECT_EQ(layout.ReadName(at + 392), "pkg");
        EXPECT_NE(GetU16(layout.bytes() + at + 8 + 4), 0u) << "id hash";
        EXPECT_EQ(GetU32(layout.bytes() + at + 500), 0u) << "owned word";
    }
    EXPECT_NE(LogText().find("Files 'copy.bin' and 'shared.bin' are identical"), std::string::npos);

    // The single table has no name, so it serves any profile asked for, even one the project does
    // not define.
    EXPECT_EQ(LoadBack("pkg.pkg", "anything"),
              (Strings{"a:Thing:AAAA-a", "b:Thing:same bytes", "c:Thing:same bytes|AAAA-a"}));
}

// The fourth argument of Save decides what becomes of equal profiles. With true the first one
// keeps its named table and the second becomes an alias; with false both names vanish into one
// unnamed table.
TEST_F(PackageSaverTest, EqualProfilesBecomeAliasesOrOneUnnamedTable)
{
    Package("pkg", {"a", "b"});
    ASSERT_EQ(Save("pkg", {"en", "de"}, true), lk::res::kOk);
    Layout layout = ReadLayout(Output("pkg.pkg"));
    EXPECT_EQ(layout.tableNames, Strings{"en"});
    EXPECT_EQ(layout.flags, 1);
    EXPECT_EQ(layout.aliases, (std::vector<std::pair<std::string, std::string>>{{"de", "en"}}));
    EXPECT_NE(LogText().find("Profiles 'en' and 'de' contains the same data, 2nd one will be excluded."),
              std::string::npos);
    EXPECT_EQ(LoadBack("pkg.pkg", "de").size(), 2u);

    ASSERT_EQ(Save("pkg", {"en", "de"}, false), lk::res::kOk);
    layout = ReadLayout(Output("pkg.pkg"));
    EXPECT_EQ(layout.tableNames, Strings{""});
    EXPECT_EQ(layout.flags, 0);
    EXPECT_TRUE(layout.aliases.empty());
}

TEST_F(PackageSaverTest, DifferentProfilesKeepTheirTablesAndShareWhatIsEqual)
{
    Package("pkg", {"a", "v"});
    ASSERT_EQ(Save("pkg", {"en", "de"}), lk::res::kOk);
    const Layout layout = ReadLayout(Output("pkg.pkg"));
    EXPECT_EQ(layout.tableNames, (Strings{"en", "de"}));
    EXPECT_EQ(layout.flags, 0);
    // "a" is one description record for both profiles; "v" is two.
    EXPECT_EQ(layout.entries[0][0][0], layout.entries[1][0][0]);
    EXPECT_NE(layout.entries[0][1][0], layout.entries[1][1][0]);
    EXPECT_EQ(LoadBack("pkg.pkg", "de"), (Strings{"a:Thing:AAAA-a", "v:Thing:same bytes"}));
    EXPECT_EQ(LoadBack("pkg.pkg", "en"), (Strings{"a:Thing:AAAA-a", "v:Thing:AAAA-a"}));
}

TEST_F(PackageSaverTest, AssetsFollowTheirDependencies)
{
    // a needs c (listed after it) and an asset outside the package, which does not order anything.
    m_Factory->m_Deps["a"] = {"c", "elsewhere", "c"};
    m_Factory->m_Deps["b"] = {"a"};
    Package("pkg", {"b", "a", "c"});
    ASSERT_EQ(Save("pkg", {"en"}), lk::res::kOk);
    const Layout layout = ReadLayout(Output("pkg.pkg"));
    // b needs a and a needs c, so the listed order b, a, c is turned round completely. Naming c
    // twice changes nothing.
    EXPECT_EQ((Strings{layout.DescId(0, 0), layout.DescId(0, 1), layout.DescId(0, 2)}), (Strings{"c", "a", "b"}));

    // Closes the ring c, b, a, c, for which no order exists.
    m_Factory->m_Deps["c"] = {"b"};
    // The earlier save left a good file here. Without removing it, the check that no output exists
    // would fail whatever this save did.
    std::filesystem::remove(m_Dir / "work/out/pkg.pkg");
    EXPECT_EQ(Save("pkg", {"en"}), lk::res::kFail);
    EXPECT_FALSE(OutputExists("pkg.pkg"));
    EXPECT_NE(LogText().find("Can not sort assets by dependencies"), std::string::npos);

    // The ring is still in the table, but the query for dependencies fails before any sorting. The
    // log names 'b' because it is listed first.
    m_Factory->m_FailDependencies = true;
    EXPECT_EQ(Save("pkg", {"en"}), lk::res::kFail);
    EXPECT_NE(LogText().find("Can not get dependencies for 'b'"), std::string::npos);
}

TEST_F(PackageSaverTest, PicturesGetAGeneratedAlphamaskEntryUnlessThePackageHasItsOwn)
{
    Package("pkg", {"pic", "a"});
    ASSERT_EQ(Save("pkg", {"en"}), lk::res::kOk);
    Layout layout = ReadLayout(Output("pkg.pkg"));
    ASSERT_EQ(layout.count, 3);
    EXPECT_EQ(layout.DescId(0, 2), "__lk_auto_amf_pkg");
    // The offsets within a record follow from the name size: the id at 8, the type at 8 + 96 =
    // 104, the first file name at 104 + 96 = 200.
    const size_t record = layout.descArea + layout.entries[0][2][0];
    EXPECT_EQ(layout.ReadName(record + 104), "Alphamasks");
    EXPECT_EQ(layout.ReadName(record + 200), "_b___lk_auto_amf_pkg.xml");
    // Only the Image asset is listed; "a" is a Thing and stays out.
    EXPECT_EQ(m_Masks.m_Lists, Strings{"APH pic"});
    EXPECT_EQ(LoadBack("pkg.pkg", "en").back(), "__lk_auto_amf_pkg:Alphamasks:APH pic");

    Package("own", {"pic", "masks"});
    ASSERT_EQ(Save("own", {"en"}), lk::res::kOk);
    layout = ReadLayout(Output("own.pkg"));
    EXPECT_EQ(layout.count, 2);

    // The generated id and file name are made from the package name: one too long for them fails.
    const std::string longName(70, 'n');
    // The id still fits: "__lk_auto_amf_" has 14 characters, and 14 + 70 = 84. The file name adds
    // "_b_" and ".xml", which makes 91, more than a name of 88 can hold.
    Package(longName, {"pic"});
    EXPECT_EQ(Save(longName, {"en"}), lk::res::kFail);
    EXPECT_FALSE(OutputExists(longName + ".pkg"));
    EXPECT_NE(LogText().find("Can not create asset desc for alphamasks."), std::string::npos);

    // A builder that could not encode every image fails the package.
    m_Masks.m_Result = lk::res::kInvalidAsset;
    std::filesystem::remove(m_Dir / "work/out/pkg.pkg");
    EXPECT_EQ(Save("pkg", {"en"}), lk::res::kFail);
    EXPECT_FALSE(OutputExists("pkg.pkg"));
    // With no builder set at all, a package that has pictures fails as well; it is not written
    // without its masks.
    lk::res::ClearAlphamaskBuilder(&m_Masks);
    EXPECT_EQ(Save("pkg", {"en"}), lk::res::kFail);
    const std::string log = LogText();
    EXPECT_NE(log.find("Can not create binary file for alphamasks."), std::string::npos);
    EXPECT_NE(log.find("Can not generate alphamasks"), std::string::npos);
}

TEST_F(PackageSaverTest, PackageNamesThatAreNotOneFileNameAreRefused)
{
    // Covers parent folders, absolute paths, both kinds of slash, a drive-like colon and the empty
    // name. The package name becomes the output file name, so each of these must be refused.
    for (const char* name : {"../escaped", "/tmp/abs", "sub/dir", "..", "", "a\\b", "c:d"})
    {
        SCOPED_TRACE(name);
        Write("packages/bad.xml",
              Xml(std::string(R"(<package id=")") + name + R"("><res id="a" collection="main"/></package>)"));
        CPackageSaver saver;
        // The folder "out/inner" does not exist, and a missing folder alone gives kFail. Getting
        // kInvalidAsset shows that the name is judged before any writing is tried.
        EXPECT_EQ(saver.Save(u"packages/bad.xml", u"out/inner", {"en"}, false, false), lk::res::kInvalidAsset);
    }
    // From work/out/inner, "../escaped" would land in work/out; the folder above is checked too.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "work/escaped.pkg"));
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "work/out/escaped.pkg"));
    EXPECT_TRUE(lk::test::FolderNames(m_Dir / "work/out").empty());
}

TEST_F(PackageSaverTest, FailuresAreReportedAndLeaveNoPartialFile)
{
    Package("pkg", {"a", "b", "c"});
    EXPECT_EQ(Save("pkg", {}), lk::res::kEmpty);
    EXPECT_EQ(Save("missing", {"en"}), lk::res::kFileNotFound);
    EXPECT_EQ(Save("pkg", {"en"}, false, "no/such/folder"), lk::res::kFail);
    EXPECT_NE(LogText().find("Can write binary data for package 'packages/pkg.xml'"), std::string::npos);
    // The package lists an asset that the collection does not have, which fails the whole package.
    Package("stray", {"a", "nowhere"});
    EXPECT_EQ(Save("stray", {"en"}), lk::res::kInvalidAsset);

    // A write that fails half way (the file size limit) keeps the older package as it was.
    lk::test::WriteWholeFile(m_Dir / "work/out/pkg.pkg", "older package");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the saver can report.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The full file takes 244 + 3 * 504 + 28 = 1784 bytes, so 1000 stops it part way. Only the
    // soft limit is lowered, which allows it to be raised again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and the signal handler are back in
    // place before the expectations run.
    const lk::res::Result result = Save("pkg", {"en"});
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, lk::res::kFail);
    EXPECT_EQ(Output("pkg.pkg"), "older package");
    // A leftover temporary file in the folder would show up here.
    EXPECT_EQ(lk::test::FolderNames(m_Dir / "work/out"), Strings{"pkg.pkg"});
}

// Builds the same package by a second route and compares every byte, which catches layout changes
// that the writer and the reader might share.
TEST_F(PackageSaverTest, AgreesWithTheTestSideBuilder)
{
    Package("pkg", {"a", "b", "c"});
    ASSERT_EQ(Save("pkg", {"en"}), lk::res::kOk);
    std::string written = Output("pkg.pkg");

    lk::test::CLkgBuilder lkg("pkg");
    // Blocks must be added in the order in which the writer stores them, or the data offsets in
    // the two files would differ.
    const uint32_t a = lkg.AddBlock("AAAA-a");
    const uint32_t same = lkg.AddBlock("same bytes");
    lkg.AddTable("", {{lkg.AddDesc("a", "Thing", "a.bin"), a, CPackage::kNoFile},
                      {lkg.AddDesc("b", "Thing", "shared.bin"), same, CPackage::kNoFile},
                      {lkg.AddDesc("c", "Thing", "copy.bin", "a.bin"), same, a}});
    std::vector<uint8_t> built = lkg.Build();
    ASSERT_EQ(built.size(), written.size());
    // The builder leaves the descriptions' flags word at 0; the writer keeps what loading the XML set.
    const Layout layout = ReadLayout(written);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The records lie one after another in entry order, so record i starts at 504 * i. Its
        // flags word is at 496, just before the owned word at 500.
        const size_t flags = layout.descArea + 504 * i + 496;
        EXPECT_NE(GetU32(layout.bytes() + flags) & lk::res::CXmlAssetDesc::kFlagComplete, 0u);
        // Clears the flags in the copy that is compared; layout holds its own copy of the file, so
        // its reads are not affected.
        std::memset(written.data() + flags, 0, 4);
    }
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), built);
}
