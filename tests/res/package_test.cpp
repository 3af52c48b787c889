// Packages: profile tables and aliases, the reference-counted load and release (at once and step by step),
// asset data, profile changes of a file-backed package, malformed packed packages and XML packages in live mode.
#include <gtest/gtest.h>

#include <cstring>

#include "lkg_builder.h"
#include "res/common_asset_desc.h"
#include "res/package.h"
#include "res/resource_factory.h"
#include "res_fixture.h"

namespace
{
using lk::res::CPackage;
using lk::test::CLkgBuilder;
using State = CPackage::State;
using Strings = std::vector<std::string>;

// Serves the type "Thing" (and "Image"): keeps every description it gets and records creations and releases.
class CThingFactory : public lk::res::CResourceFactory
{
public:
    // Constructing a factory makes the manager find it under these type names, so the manager has
    // to exist first. A description of another type, such as "Unknown", finds no factory here.
    CThingFactory() : CResourceFactory(std::vector<lk::String<char, 88>>{"Thing", "Image"}) {}

    lk::res::Result CollectDependencies(std::vector<lk::String<char, 88>>&, const lk::String<char, 88>&) override
    {
        return lk::res::kOk;
    }
    // Joins the texts of all files with "|" and records them after the id: "b" with the blocks
    // "one" and "second" gives "+b:one|second", while an asset without files gives just "+c". The
    // texts are copied into the journal before the data is given back.
    lk::res::Result OnNewResource(lk::res::CXmlAssetDesc* desc, std::unique_ptr<lk::res::AssetData> data) override
    {
        std::string files;
        for (uint32_t i = 0; i < data->count; ++i)
            files +=
                (i ? "|" : "") + std::string(reinterpret_cast<const char*>(data->files[i].data), data->files[i].size);
        m_Journal.push_back("+" + desc->GetId().ToStdString() + (files.empty() ? "" : ":" + files));
        // The raw pointer becomes owned here. ReleaseResource does not touch this list, so
        // descriptions stay after their asset is released.
        m_Descs.emplace_back(desc);
        (void)lk::res::CResourceManager::FreeAssetData(std::move(data), true);
        return lk::res::kOk;
    }
    bool IsLoaded(const lk::String<char, 88>&) override { return false; }
    // The parameters come as id, profile, type, but the description's constructor takes the type
    // first.
    lk::res::CXmlAssetDesc* CreateAssetDesc(const lk::String<char, 88>& id, const lk::String<char, 88>& profile,
                                            const lk::String<char, 88>& type) override
    {
        return new lk::res::CCommonAssetDesc(type, id, profile);
    }
    lk::res::Result ReleaseResource(const lk::String<char, 88>& name) override
    {
        m_Journal.push_back("-" + name.ToStdString());
        return lk::res::kOk;
    }
    void ReleaseAllResources() override {}

    // Empties the journal as it returns it, so each check sees only what happened since the
    // previous call. Some tests call it just to drop entries they do not compare.
    Strings TakeJournal() { return std::exchange(m_Journal, {}); }

    Strings m_Journal;
    // Grows by one entry per created asset, in order of creation, and is never shortened. Index 1
    // is therefore "b" after the first load of ThreeAssets.
    std::vector<std::unique_ptr<lk::res::CXmlAssetDesc>> m_Descs;
};

class PackageTest : public lk::test::ResTest
{
protected:
    // The base class first destroys any manager left over, then a new one is created, and only
    // then the factory, which needs a manager to be found through.
    void SetUp() override
    {
        ResTest::SetUp();
        lk::res::CResourceManager::CreateInstance();
        m_Factory = std::make_unique<CThingFactory>();
    }
    // Goes backwards through the set-up: the package goes while the factory still exists, and the
    // factory goes before the base class destroys the manager.
    void TearDown() override
    {
        m_Package.reset();
        m_Factory.reset();
        ResTest::TearDown();
    }

    // Three assets "a", "b" (two files) and "c" (word 1 unset but word 2 set) in one unnamed table.
    static CLkgBuilder ThreeAssets()
    {
        CLkgBuilder lkg("pkg");
        // Both "a" and "b" point to this block, so the same bytes are served to two assets.
        const uint32_t one = lkg.AddBlock("one");
        const uint32_t two = lkg.AddBlock("second");
        // Each entry holds a description, a first block and a second block. The second block
        // counts only if the first is set, which is why "c" is expected to load without files
        // although it points to "second".
        lkg.AddTable("", {{lkg.AddDesc("a", "Thing", "a.bin"), one, CLkgBuilder::kNoFile},
                          {lkg.AddDesc("b", "Thing", "b0", "b1"), one, two},
                          {lkg.AddDesc("c", "Thing"), CLkgBuilder::kNoFile, two}});
        return lkg;
    }
    // Copies the bytes into a record that the file system code allocated. The record must be
    // handed on to an owner or given to ReleaseFileData. The cast is needed because the record
    // exposes its memory as const.
    static lk::fs::FileData Heap(const std::vector<uint8_t>& bytes)
    {
        lk::fs::FileData data;
        EXPECT_TRUE(lk::fs::AllocateFileData(data, static_cast<uint32_t>(bytes.size())));
        std::memcpy(const_cast<uint8_t*>(data.data), bytes.data(), bytes.size());
        return data;
    }
    // Makes a new package for every call, so no state is carried over from an earlier one. The
    // package is kept in m_Package even when attaching fails, which lets a test check the state it
    // was left in.
    lk::res::Result Attach(const std::vector<uint8_t>& bytes, const char* profile = "en")
    {
        m_Package = CPackage::Create(profile, lk::fs::CPath());
        lk::fs::FileData data = Heap(bytes);
        const lk::res::Result result = m_Package->Attach(data);
        // A package that attached takes over the record. After a failure the record still belongs
        // to this function and has to be released here.
        if (result != lk::res::kOk)
            (void)lk::fs::ReleaseFileData(&data);
        return result;
    }
    // The creation callback handed to Load and Reload. It goes through the manager, which passes
    // the asset to the factory of its type, and so the journal fills.
    static lk::res::Result Create(lk::res::CXmlAssetDesc* desc, std::unique_ptr<lk::res::AssetData> data)
    {
        return lk::res::CResourceManager::CreateResource(desc, std::move(data));
    }

    std::unique_ptr<CThingFactory> m_Factory;
    std::shared_ptr<CPackage> m_Package;
};
} // namespace

TEST_F(PackageTest, ProfileTablesAndAliases)
{
    // Builds two tables that share one description, so only the table name tells which was chosen.
    // A negative value leaves the builder's own flags alone; any other value replaces them.
    const auto build = [](int flags) {
        CLkgBuilder lkg("pkg");
        const uint32_t desc = lkg.AddDesc("a", "Thing");
        lkg.AddTable("P", {{desc, CLkgBuilder::kNoFile, CLkgBuilder::kNoFile}});
        lkg.AddTable("Q", {{desc, CLkgBuilder::kNoFile, CLkgBuilder::kNoFile}});
        lkg.AddAlias("M", "Q");
        // The target does not exist as a table. The package must still attach, and the alias is
        // still listed among the profiles.
        lkg.AddAlias("N", "missing");
        if (flags >= 0)
            lkg.SetFlags(static_cast<uint8_t>(flags));
        return lkg.Build();
    };
    const struct
    {
        int flags;
        const char* profile;
        // "M" reaches "Q" through its alias. "N" leads to a table that does not exist and "X" is
        // unknown, so both end at the first table, "P". With flags 3 the alias is not followed,
        // and "M" also ends at "P".
        const char* table;
    } cases[] = {{-1, "P", "P"}, {-1, "Q", "Q"}, {-1, "M", "Q"}, {-1, "N", "P"}, {-1, "X", "P"}, {3, "M", "P"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.profile) + " flags " + std::to_string(c.flags));
        ASSERT_EQ(Attach(build(c.flags), c.profile), lk::res::kOk);
        EXPECT_EQ(m_Package->GetCurrentTableName().ToStdString(), c.table);
    }
    ASSERT_EQ(Attach(build(-1)), lk::res::kOk);
    lk::test::Names names;
    m_Package->GetProfiles(names);
    // Table names come first, then alias names, each in the order they were added.
    EXPECT_EQ(lk::test::ToStd(names), (Strings{"P", "Q", "M", "N"}));

    // One unnamed table serves every profile.
    ASSERT_EQ(Attach(ThreeAssets().Build(), "anything"), lk::res::kOk);
    EXPECT_EQ(m_Package->GetName().ToStdString(), "pkg");
    m_Package->GetProfiles(names);
    // The list still held four names from the call above, so a single entry also shows that
    // GetProfiles replaces the content instead of appending to it.
    EXPECT_EQ(lk::test::ToStd(names), (Strings{"__default_profile"}));
}

TEST_F(PackageTest, LoadAndReleaseCountReferences)
{
    ASSERT_EQ(Attach(ThreeAssets().Build()), lk::res::kOk);
    EXPECT_EQ(m_Package->GetState(), State::Unloaded);
    // An attached package that is not loaded answers kNotAvailable, unlike one that was never
    // opened, which answers kEmpty.
    EXPECT_EQ(m_Package->Release(false, false), lk::res::kNotAvailable);
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+a:one", "+b:one|second", "+c"}));
    // The second load only raises the count: nothing is created again, and two releases are now
    // needed.
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_TRUE(m_Factory->TakeJournal().empty());
    EXPECT_EQ(m_Package->Release(false, false), lk::res::kStillReferenced);
    EXPECT_TRUE(m_Factory->TakeJournal().empty());
    EXPECT_EQ(m_Package->Release(false, false), lk::res::kOk);
    // A release at once goes through the assets in table order, whereas the step-by-step release
    // goes backwards.
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"-a", "-b", "-c"}));
    EXPECT_EQ(m_Package->GetState(), State::Unloaded);

    // Release with "all" ends every reference at once.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    m_Factory->TakeJournal();
    EXPECT_EQ(m_Package->Release(true, false), lk::res::kOk);
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"-a", "-b", "-c"}));
    EXPECT_EQ(m_Package->GetLoadCount(), 0u);
    // A missing callback is refused before anything is counted or created.
    EXPECT_EQ(m_Package->Load(nullptr, false), lk::res::kNotAvailable);

    // A reload creates the assets again and keeps both holders' references: one release leaves them loaded.
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    m_Factory->TakeJournal();
    ASSERT_EQ(m_Package->Reload(Create), lk::res::kOk);
    // All assets are released before the first is created again, so old and new ones never exist
    // side by side.
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"-a", "-b", "-c", "+a:one", "+b:one|second", "+c"}));
    EXPECT_EQ(m_Package->GetLoadCount(), 2u);
    EXPECT_EQ(m_Package->Release(false, false), lk::res::kStillReferenced);
    EXPECT_TRUE(m_Factory->TakeJournal().empty());
    EXPECT_EQ(m_Package->GetState(), State::Loaded);
    EXPECT_EQ(m_Package->Release(false, false), lk::res::kOk);
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"-a", "-b", "-c"}));
}

TEST_F(PackageTest, StepByStepSequences)
{
    ASSERT_EQ(Attach(ThreeAssets().Build()), lk::res::kOk);
    // Two steps, then a load at once: the rest is created now and two loads are counted.
    ASSERT_EQ(m_Package->Load(Create, true), lk::res::kOk);
    EXPECT_EQ(m_Package->GetState(), State::LoadingStepByStep);
    // Each call handles one asset: the first creates "a", the second "b", and "c" is left for the
    // load that follows.
    m_Package->Update();
    m_Package->Update();
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+a:one", "+b:one|second"}));
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+c"}));
    // The unfinished step-by-step load counts as one reference and the load at once as the second.
    EXPECT_EQ(m_Package->GetLoadCount(), 2u);
    EXPECT_TRUE(m_Package->IsLoaded());
    // Drops both references but releases no asset yet; that is left to the steps, which
    // FinishPendingOperation runs to the end.
    EXPECT_EQ(m_Package->Release(true, true), lk::res::kOk);
    EXPECT_EQ(m_Package->GetState(), State::ReleasingStepByStep);
    m_Package->FinishPendingOperation();
    // The steps undo the load from its last asset back to its first. An interrupted load can thus
    // be undone from the point it had reached.
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"-c", "-b", "-a"}));
    EXPECT_EQ(m_Package->GetState(), State::Unloaded);

    // One step, then a step-by-step release: the next step releases the one asset and ends.
    ASSERT_EQ(m_Package->Load(Create, true), lk::res::kOk);
    m_Package->Update();
    EXPECT_EQ(m_Package->Release(false, true), lk::res::kOk);
    // Only "a" had been created, so this one step releases it and reaches Unloaded. "b" and "c"
    // appear nowhere in the journal.
    m_Package->Update();
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+a:one", "-a"}));
    EXPECT_EQ(m_Package->GetState(), State::Unloaded);

    // Released before any step: nothing to release.
    ASSERT_EQ(m_Package->Load(Create, true), lk::res::kOk);
    EXPECT_EQ(m_Package->Release(false, true), lk::res::kOk);
    m_Package->Update();
    EXPECT_TRUE(m_Factory->TakeJournal().empty());
    EXPECT_EQ(m_Package->GetState(), State::Unloaded);

    // A load during a step-by-step release creates again what was released so far.
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_EQ(m_Package->Release(false, true), lk::res::kOk);
    // Releases "c", the last asset, and the entry is then dropped from the journal. "a" and "b"
    // are still there, so the load below has to create only "c".
    m_Package->Update();
    m_Factory->TakeJournal();
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+c"}));
    EXPECT_TRUE(m_Package->IsLoaded());
}

TEST_F(PackageTest, AssetDataAndOwnedDescriptions)
{
    ASSERT_EQ(Attach(ThreeAssets().Build()), lk::res::kOk);
    std::unique_ptr<lk::res::AssetData> data;
    // Data is served only while the package is loaded, even for an id it contains.
    EXPECT_EQ(m_Package->GetAssetData("b", data), lk::res::kNotAvailable);
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    ASSERT_EQ(m_Package->GetAssetData("b", data), lk::res::kOk);
    ASSERT_EQ(data->count, 2u);
    // "second" has 6 characters. The kind shows that the record is a view into the package, not a
    // copy of its own.
    EXPECT_EQ(data->files[1].size, 6u);
    EXPECT_EQ(data->files[1].kind, lk::fs::kFileDataPackView);
    ASSERT_EQ(m_Package->GetAssetData("c", data), lk::res::kOk);
    // An asset without files is a success with a count of 0, in contrast to an unknown id, which
    // is an error.
    EXPECT_EQ(data->count, 0u);
    EXPECT_EQ(m_Package->GetAssetData("zz", data), lk::res::kInvalidAsset);

    // Descriptions are objects of their own that the factory may keep beyond the package's life.
    m_Package.reset();
    ASSERT_EQ(m_Factory->m_Descs.size(), 3u);
    const lk::res::CXmlAssetDesc& b = *m_Factory->m_Descs[1];
    EXPECT_TRUE(b.IsOwned());
    EXPECT_EQ(b.GetRequestedProfile(), nullptr);
    EXPECT_EQ(b.GetFile1().ToStdString(), "b1");
    EXPECT_EQ(b.GetCollection().ToStdString(), "pkg");
    EXPECT_EQ(b.GetType().ToStdString(), "Thing");
}

TEST_F(PackageTest, FileBackedPackageChangesProfileAfterRelease)
{
    CLkgBuilder lkg("pkg");
    // Both tables use the same id but different blocks, so the text in the journal tells which
    // table a load read.
    lkg.AddTable("en", {{lkg.AddDesc("a", "Thing"), lkg.AddBlock("english"), CLkgBuilder::kNoFile}});
    lkg.AddTable("de", {{lkg.AddDesc("a", "Thing"), lkg.AddBlock("deutsch"), CLkgBuilder::kNoFile}});
    const std::vector<uint8_t> bytes = lkg.Build();
    Write("packages/p.pkg", std::string(bytes.begin(), bytes.end()));

    m_Package = CPackage::Create("en", lk::fs::CPath(u"packages/p.pkg"));
    // A failed open leaves the package usable: the same object opens the right file two lines
    // below.
    EXPECT_EQ(m_Package->Open(lk::fs::CPath(u"packages/missing.pkg")), lk::res::kFileNotFound);
    EXPECT_NE(LogText().find("CPackage: can not map package: packages/missing.pkg"), std::string::npos);
    ASSERT_EQ(m_Package->Open(lk::fs::CPath(u"packages/p.pkg")), lk::res::kOk);
    EXPECT_EQ(m_Package->GetCurrentTableName().ToStdString(), ""); // unmapped until loaded
    // The name stays known although the file is not mapped, because it does not depend on a
    // current table.
    EXPECT_EQ(m_Package->GetName().ToStdString(), "pkg");
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_EQ(m_Package->GetCurrentTableName().ToStdString(), "en");
    // Accepted while the package is loaded, but the current table stays "en" until the package is
    // released and loaded again.
    ASSERT_EQ(m_Package->ChangeProfile("de"), lk::res::kOk);
    EXPECT_EQ(m_Package->GetCurrentTableName().ToStdString(), "en");
    EXPECT_EQ(m_Package->Release(false, false), lk::res::kOk);
    EXPECT_EQ(m_Package->GetCurrentTableName().ToStdString(), "");
    // This load maps the file again and only now picks the table for "de".
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_EQ(m_Package->GetCurrentTableName().ToStdString(), "de");
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+a:english", "-a", "+a:deutsch"}));

    // The file changed under the package: the load is refused rather than read from a missing header.
    EXPECT_EQ(m_Package->Release(false, false), lk::res::kOk);
    // Three bytes are fewer than a header needs. The release above has ended the mapping, so the
    // next load meets the new content and must check its size first.
    Write("packages/p.pkg", "LKG");
    EXPECT_EQ(m_Package->Load(Create, false), lk::res::kBadData);
    EXPECT_FALSE(m_Package->IsLoaded());
}

TEST_F(PackageTest, MalformedPackagesAreRefused)
{
    const std::vector<uint8_t> good = ThreeAssets().Build();
    // The header's words at bytes 4 and 8 tell where the descriptions and the data blocks begin.
    // They are read from the valid package, so the cases below follow its real layout.
    const uint32_t descArea = lk::misc::GetU32(good.data() + 4);
    const uint32_t dataArea = lk::misc::GetU32(good.data() + 8);
    // Works on a copy, so each case differs from the valid package in one word only and its result
    // can be traced to that change.
    const auto patch32 = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bad = good;
        lk::misc::PutU32(bad.data() + at, value);
        return bad;
    };
    const auto patch8 = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bad = good;
        bad[at] = value;
        return bad;
    };
    // The header takes 112 bytes and the table's own head 96, so the entries begin at byte 208. An
    // entry has three words, 12 bytes: the second file of entry 1 is at 208 + 12 + 8 = 228.
    const size_t entries = 112 + 96; // entry 0 of the only table
    // The offsets near the top of the 32-bit range catch checks that add before comparing:
    // 0xFFFFFFF0 + 16 wraps round to 0 and would seem to fit. A block size of 0xFFFFFFFC does the
    // same once the 4 bytes of the size word are added.
    const struct
    {
        const char* name;
        // Bytes 108 and 109 hold the asset count, low byte first: 0xFF in the second turns 3 into
        // 0xFF03, or 65283 entries. The description moved to 500 bytes before the end of its area
        // starts inside it, but does not fit as a whole.
        std::vector<uint8_t> bytes;
        lk::res::Result result;
    } cases[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100), lk::res::kBadData},
        {"wrong magic", patch32(0, 0x02474B4C), lk::res::kBadData},
        {"no asset", patch8(108, 0), lk::res::kEmpty},
        {"no table", patch8(110, 0), lk::res::kBadData},
        {"tables past the end", patch8(110, 200), lk::res::kBadData},
        {"asset count past the end", patch8(109, 0xFF), lk::res::kBadData},
        {"alias table past the end", patch8(111, 1), lk::res::kBadData},
        {"name longer than its capacity", patch8(12, 200), lk::res::kBadData},
        {"description area past the data area", patch32(4, dataArea + 4), lk::res::kBadData},
        {"data area past the end", patch32(8, static_cast<uint32_t>(good.size()) + 1), lk::res::kBadData},
        {"description past its area", patch32(entries, dataArea - descArea - 500), lk::res::kBadData},
        {"description offset overflowing", patch32(entries, 0xFFFFFFF0), lk::res::kBadData},
        {"data block past the end", patch32(entries + 4, static_cast<uint32_t>(good.size())), lk::res::kBadData},
        {"data block size overflowing", patch32(dataArea, 0xFFFFFFFC), lk::res::kBadData},
        {"second file past the end", patch32(entries + 12 + 8, 0xFFFFFFF0), lk::res::kBadData},
        {"bad type in a description", patch8(descArea + 104, 90), lk::res::kBadData},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Attach(c.bytes), c.result);
        // A refused package looks as if it had never been opened, so a later load answers kEmpty
        // whatever the reason for the refusal was.
        EXPECT_EQ(m_Package->GetState(), State::NotOpened);
        EXPECT_EQ(m_Package->Load(Create, false), lk::res::kEmpty);
    }
    EXPECT_NE(LogText().find("[res][3]: Package has wrong magic"), std::string::npos);
    EXPECT_NE(LogText().find("[res][2]: Package 'pkg' is empty"), std::string::npos);
    EXPECT_NE(LogText().find("[res][3]: Package 'pkg' is malformed: data block past the end"), std::string::npos);
    // A record without data, passed directly because the Attach helper would allocate one.
    lk::fs::FileData none;
    m_Package = CPackage::Create("en", lk::fs::CPath());
    EXPECT_EQ(m_Package->Attach(none), lk::res::kNullArgument);

    // A description whose type no factory serves is logged and skipped; the package still loads.
    CLkgBuilder lkg("pkg");
    // The unknown type comes first, so "+a" in the journal proves that the load carries on after a
    // skipped entry.
    lkg.AddTable("", {{lkg.AddDesc("x", "Unknown"), CLkgBuilder::kNoFile, CLkgBuilder::kNoFile},
                      {lkg.AddDesc("a", "Thing"), CLkgBuilder::kNoFile, CLkgBuilder::kNoFile}});
    ASSERT_EQ(Attach(lkg.Build()), lk::res::kOk);
    ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+a"}));
    EXPECT_NE(LogText().find("Can not create description for asset 'x' of type 'Unknown'"), std::string::npos);
}

TEST_F(PackageTest, XmlPackagesLoadFromTheCollectionsInLiveMode)
{
    Write("assets/main.col/collection.xml", lk::test::Xml(R"(<collection id="main"><res id="logo"/></collection>)"));
    Write("assets/main.col/logo.xml", lk::test::Xml(R"(<Image id="logo"><profile id="en" file="logo.png"/></Image>)"));
    Write("assets/main.col/logo.png", "PNG");
    // Uses the id "main" a second time, in another folder, to provoke the message about ids that
    // are not unique.
    Write("assets/other.col/collection.xml", lk::test::Xml(R"(<collection id="main"><res id="x"/></collection>)"));
    Write("assets/other.col/x.xml", lk::test::Xml(R"(<Image id="x"><profile id="en"/></Image>)"));
    // Only "logo" can be loaded. The others fail in three ways: no collection is given, the
    // collection does not exist, or the collection has no such asset. Each is logged and skipped.
    Write("packages/main_package.xml",
          lk::test::Xml(R"(<package id="main_package"><res id="logo" collection="main"/><res id="nocoll"/>)"
                        R"(<res id="y" collection="elsewhere"/><res id="gone" collection="main"/></package>)"));
    Write("packages/twice.xml", lk::test::Xml(R"(<package id="main_package"><res id="logo"/></package>)"));
    Write("packages/empty.xml", lk::test::Xml(R"(<package id="empty"/>)"));
    // SetUp has already created the manager, so only the initialisation is left. It reads
    // collections and packages at once, which is why their messages are checked before any package
    // is loaded.
    ASSERT_EQ(lk::res::CResourceManager::GetInstance()->InitForProfile("en", true), lk::res::kOk);
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    const std::string log = LogText();
    EXPECT_NE(log.find("Collection 'main' has non unique id"), std::string::npos);
    EXPECT_NE(log.find("Can not load package from 'packages/empty.xml'"), std::string::npos);
    EXPECT_NE(log.find("Package 'main_package' has non unique id"), std::string::npos);
    ASSERT_NE(manager->FindCollection("main"), nullptr);

    // LoadPackage refuses a null list with kNotAvailable, so one is needed even though the test
    // does not read it.
    const lk::res::PackageList holder = std::make_shared<lk::res::CPackagePrefetchCtx>();
    ASSERT_EQ(manager->LoadPackage("main_package", holder), lk::res::kOk);
    std::shared_ptr<CPackage> package = manager->GetPackages().front();
    package->FinishPendingOperation();
    EXPECT_TRUE(package->IsLoaded());
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"+logo:PNG"}));
    const std::string after = LogText();
    EXPECT_NE(after.find("Collection field for asset 'nocoll' does not set"), std::string::npos);
    EXPECT_NE(after.find("Can not find collection for asset 'y'"), std::string::npos);
    EXPECT_NE(after.find("Can not get type for asset 'gone'"), std::string::npos);
    EXPECT_EQ(m_Factory->m_Descs.front()->GetFile0().ToStdString(), "logo.png");
    // A single release is enough, so the load through the manager counted exactly one reference.
    EXPECT_EQ(package->Release(false, false), lk::res::kOk);
    EXPECT_EQ(m_Factory->TakeJournal(), (Strings{"-logo"}));
}

// The fuzzer's seeds must be packages that attach and load, or the fuzzer never gets past the checks.
TEST_F(PackageTest, FuzzSeedsAreValidPackages)
{
    for (const char* name : {"two_tables_alias.pkg", "one_table.pkg"})
    {
        SCOPED_TRACE(name);
        // The seeds are binary; the string is used only to carry their bytes.
        const std::string text =
            lk::test::ReadWholeFile(std::string(LK_SOURCE_DIR "/tests/fuzz/package_seeds/") + name);
        // "M" suits both seeds: a package without such a table or alias falls back on its first
        // table.
        ASSERT_EQ(Attach(std::vector<uint8_t>(text.begin(), text.end()), "M"), lk::res::kOk);
        ASSERT_EQ(m_Package->Load(Create, false), lk::res::kOk);
        // Loading alone proves little, as entries of unknown type are skipped. At least one asset
        // must have reached the factory.
        EXPECT_FALSE(m_Factory->TakeJournal().empty());
    }
}
