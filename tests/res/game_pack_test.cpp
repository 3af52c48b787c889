// Game packs: lookups by name (letter case, name lengths), listings, the checks that refuse malformed packs, the
// scan of the data folders, the packed packages of a pack registered and dropped, and the packs' file source.
#include <gtest/gtest.h>

#include <cstring>

#include "core/misc/little_endian.h"
#include "lkg_builder.h"
#include "lkp_builder.h"
#include "res/game_pack_manager.h"
#include "res/game_pack_writer.h"
#include "res/package.h"
#include "res_fixture.h"

namespace
{
using lk::fs::CGamePack;
using lk::fs::CGamePackManager;
using lk::fs::PackEntryName;
using lk::test::CLkpBuilder;

// The iterator range copies zero bytes too, so binary packs and packages survive the trip through
// std::string. A constructor taking a C string would stop at the first zero.
std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The order of the entries is kept, so a comparison with an expected list checks the order of the
// listing as well as its contents.
std::vector<std::string> Paths(const std::vector<lk::fs::FileEntry>& entries)
{
    std::vector<std::string> paths;
    for (const lk::fs::FileEntry& entry : entries)
        paths.push_back(entry.path.GetNarrow());
    return paths;
}

// A packed package of one asset of a type no factory serves.
std::string Package(const std::string& name)
{
    // The name goes into the package itself, independent of the file or pack entry it is later
    // stored under. Two entries holding Package("one") therefore clash when registered, whatever
    // the entries are called.
    lk::test::CLkgBuilder lkg(name);
    lkg.AddTable("", {{lkg.AddDesc(name + "_asset", "Nothing"), lkg.AddBlock("x"), lk::test::CLkgBuilder::kNoFile}});
    return Bytes(lkg.Build());
}

// Fixture for tests that use CGamePack alone or the CGamePackManager singleton. Files are written
// through the base class, and the relative paths given to Open() and AddPack() refer to them.
class GamePackTest : public lk::test::ResTest
{
protected:
    void TearDown() override
    {
        // The manager is a singleton, so packs left in it would be seen by the next test. It goes
        // first, before the base class takes down its own part.
        CGamePackManager::DestroyInstance();
        ResTest::TearDown();
    }
    void WritePack(const std::string& relative, const std::vector<uint8_t>& bytes) { Write(relative, Bytes(bytes)); }
    // The file name is the same on each call, so a second call replaces the file of the first. The
    // expected id and the log texts that name "test.pack" depend on it. Tests read from the pack
    // right after this call, without a Map() of their own.
    bool Open(CGamePack& pack, const std::vector<uint8_t>& bytes)
    {
        WritePack("test.pack", bytes);
        return pack.Open(lk::fs::CPath(u"test.pack"), true);
    }
};
} // namespace

TEST_F(GamePackTest, LookupsByNameCaseAndLength)
{
    // 111 units is the longest name an entry may have: the malformed pack with a length of 112 is
    // refused as "longer than 111 units".
    const std::u16string longest(111, u'n');
    CGamePack pack;
    ASSERT_TRUE(Open(pack, CLkpBuilder()
                               .Add(u"a.txt", "alpha")
                               .Add(u"dir/b.txt", "beta")
                               .Add(u"dir/deeper/c.pkg", "gamma")
                               .Add(u"top.pkg", "")
                               .Add(u"Upper.txt", "never")
                               .Add(longest, "long")
                               .Build()));
    EXPECT_EQ(pack.GetId().ToStdString(), "test.pack");
    lk::fs::FileData data;
    ASSERT_TRUE(pack.ReadFile(u"dir/b.txt", data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.size), "beta");
    // The data is a view into the pack and not a copy, so it must not be used once the pack is
    // unmapped.
    EXPECT_EQ(data.kind, lk::fs::kFileDataPackView);
    EXPECT_TRUE(pack.Contains(u"A.TXT")) << "capitals are looked up in lower case";
    EXPECT_FALSE(pack.Contains(u"Upper.txt")) << "an entry stored with capitals is never found";
    // A stored name must match in full: the beginning of "a.txt" is not enough, and a folder such
    // as "dir" is no entry of its own.
    EXPECT_FALSE(pack.Contains(u"a.tx"));
    EXPECT_FALSE(pack.Contains(u"dir"));
    EXPECT_TRUE(pack.Contains(PackEntryName(longest)));
    // A fresh record is needed here, as the one above still points at "beta" and could not show
    // that a failed read leaves the record empty.
    lk::fs::FileData untouched;
    EXPECT_FALSE(pack.ReadFile(u"missing", untouched));
    EXPECT_EQ(untouched.data, nullptr);

    // The pattern is matched against the whole path, and "*" runs across slashes, so "*.txt" also
    // takes "dir/b.txt". The capital "U" (0x55) sorts before "a" (0x61). "Upper.txt" is listed
    // here although Contains() cannot find it.
    EXPECT_EQ(Paths(pack.FindFiles(u"*.txt")), (std::vector<std::string>{"Upper.txt", "a.txt", "dir/b.txt"}));
    // "?" stands for exactly one character, so neither "Upper.txt" nor "dir/b.txt" fits.
    EXPECT_EQ(Paths(pack.FindFiles(u"?.txt")), (std::vector<std::string>{"a.txt"}));
    // A backslash in the pattern matches the slash stored in the names.
    EXPECT_EQ(Paths(pack.FindFiles(u"dir\\*")), (std::vector<std::string>{"dir/b.txt", "dir/deeper/c.pkg"}));

    // Through the manager: 111 characters are found, 112 never; the pack must be mapped.
    CGamePackManager& packs = CGamePackManager::GetInstance();
    // AddPack() fills in the id, which the calls on a single pack below use in place of the path.
    lk::String<char, 88> id;
    ASSERT_TRUE(packs.AddPack(lk::fs::CPath(u"test.pack"), true, id));
    EXPECT_FALSE(packs.AddPack(lk::fs::CPath(u"test.pack"), true, id)) << "the same path twice";
    EXPECT_TRUE(packs.Exists(lk::fs::CPath(longest)));
    EXPECT_FALSE(packs.Exists(lk::fs::CPath(longest + u"n")));
    EXPECT_TRUE(packs.Exists(lk::fs::CPath(u"dir\\b.txt")));
    // With false only the folder itself is listed, so "dir/deeper/c.pkg" is left out. With true,
    // in the next check, it appears. An empty path and "." both mean the root of the pack.
    EXPECT_EQ(Paths(packs.FindFiles(lk::fs::CPath(), u"*.pkg", false)), (std::vector<std::string>{"top.pkg"}));
    EXPECT_EQ(Paths(packs.FindFiles(lk::fs::CPath(u"."), u"*.pkg", true)),
              (std::vector<std::string>{"dir/deeper/c.pkg", "top.pkg"}));
    // The slash at the end of the folder makes no difference, and "*" without recursion still
    // stops before "dir/deeper".
    EXPECT_EQ(Paths(packs.FindFiles(lk::fs::CPath(u"dir/"), u"*", false)), (std::vector<std::string>{"dir/b.txt"}));
    // Results carry the path from the root of the pack, not from the folder that was searched.
    EXPECT_EQ(Paths(packs.FindFilesInPack(id, lk::fs::CPath(u"dir"), u"*.pkg", true)),
              (std::vector<std::string>{"dir/deeper/c.pkg"}));
    // Unmapping alone hides the contents from Exists() and FindFilesInPack(). Giving up the id
    // takes RemovePack() as well.
    packs.UnmapAll();
    EXPECT_FALSE(packs.Exists(lk::fs::CPath(u"a.txt")));
    EXPECT_TRUE(packs.FindFilesInPack(id, lk::fs::CPath(), u"*", true).empty());
    packs.RemovePack(lk::fs::CPath(u"test.pack"));
    EXPECT_FALSE(packs.HasPack(id));
}

TEST_F(GamePackTest, TheWriterStoresWhatThePackFindsAndRefusesNamesItCouldNot)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // The files are handed over unsorted and one has no data. A pack must be sorted to open, so
    // the writer has to do the sorting: "z.pkg" goes in before "a.pkg" and is listed after it.
    ASSERT_TRUE(lk::fs::WriteGamePack({{u"packages/z.pkg", {'z'}}, {u"packages/a.pkg", {'a', 'a'}}, {u"b", {}}},
                                      bytes, error));
    CGamePack pack;
    ASSERT_TRUE(Open(pack, bytes));
    lk::fs::FileData data;
    ASSERT_TRUE(pack.ReadFile(u"packages/a.pkg", data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data), data.size), "aa");
    EXPECT_EQ(Paths(pack.FindFiles(u"*.pkg")), (std::vector<std::string>{"packages/a.pkg", "packages/z.pkg"}));

    const std::u16string tooLong(112, u'n');
    // Each set breaks one rule: a capital, a backslash, an empty name, 112 units, and the same
    // name twice. Lookups turn capitals into lower case and accept a backslash for a slash, so
    // entries stored with either would be out of reach.
    const std::vector<std::vector<lk::fs::GamePackFile>> refused = {
        {{u"Capital.pkg", {}}}, {{u"dir\\a", {}}}, {{u"", {}}}, {{tooLong, {}}}, {{u"a", {}}, {u"a", {}}}};
    for (const auto& files : refused)
    {
        // Clearing the text makes each case supply its own error. In the first round bytes still
        // holds the pack written above, which shows that a refusal also empties the output.
        error.clear();
        EXPECT_FALSE(lk::fs::WriteGamePack(files, bytes, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(bytes.empty());
    }
}

TEST_F(GamePackTest, EmptyPackOpensAndFindsNothing)
{
    CGamePack pack;
    // A pack without entries is valid: lookups in it fail and listings are empty, but opening it
    // is no error.
    ASSERT_TRUE(Open(pack, CLkpBuilder().Build()));
    EXPECT_FALSE(pack.Contains(u"a"));
    EXPECT_TRUE(pack.FindFiles(u"*").empty());
}

// Every pack that fails a check is refused with a log line and never read past its end.
TEST_F(GamePackTest, MalformedPacksAreRefused)
{
    using lk::misc::PutU16;
    using lk::misc::PutU32;
    // The names are in sorted order, so "b" is entry 1 with a neighbour on both sides. The cases
    // that break the order need both.
    const std::vector<uint8_t> good = CLkpBuilder().Add(u"a", "1").Add(u"b", "22").Add(u"c", "333").Build();
    // An entry takes 240 bytes: the name's length at 0, its hash at 4, the name from 8, the data
    // offset at 232 and the data size at 236. The cases below add these numbers to e.
    const size_t e1 = CLkpBuilder::EntryAt(1);
    // Each case bends a copy of the good pack in one place and names a piece of the log line that
    // the matching check writes. The second argument of bend is the offset of entry 1; cases that
    // change the header or the length ignore it.
    const struct
    {
        const char* name;
        void (*bend)(std::vector<uint8_t>&, size_t);
        const char* logged;
    } cases[] = {
        {"shorter than the header", [](std::vector<uint8_t>& b, size_t) { b.resize(15); }, "fewer than its header"},
        {"wrong magic", [](std::vector<uint8_t>& b, size_t) { PutU32(b.data(), 0x03504B4C); },
         "magic: 0x03504B4C, expect: 0x02504B4C"},
        {"pack size one byte off", [](std::vector<uint8_t>& b, size_t) { b.push_back(0); }, "pack_size: 0x"},
        {"four-byte characters", [](std::vector<uint8_t>& b, size_t) { PutU32(b.data() + 12, 4); },
         "char_size: 0x00000004, expect: 0x00000002"},
        {"table past the end", [](std::vector<uint8_t>& b, size_t) { PutU32(b.data() + 4, 0x01000000); },
         "entries reaches beyond the pack"},
        {"name of 112 units", [](std::vector<uint8_t>& b, size_t e) { PutU16(b.data() + e, 112); },
         "longer than 111 units"},
        {"hash zero", [](std::vector<uint8_t>& b, size_t e) { PutU16(b.data() + e + 4, 0); }, "name hash is wrong"},
        {"stale hash", [](std::vector<uint8_t>& b, size_t e) { b[e + 8] = 'x'; }, "name hash is wrong"},
        {"data past the end", [](std::vector<uint8_t>& b, size_t e) { PutU32(b.data() + e + 232, 1000); },
         "data reaches beyond the pack"},
        {"offset and size overflow",
         [](std::vector<uint8_t>& b, size_t e) {
             // 0x20 + 0xFFFFFFF0 is 0x100000010, which wraps to 0x10 in 32 bits. That small sum
             // would seem to lie inside the pack, so the check must not add the two in 32 bits.
             PutU32(b.data() + e + 232, 0x20);
             PutU32(b.data() + e + 236, 0xFFFFFFF0);
         },
         "data reaches beyond the pack"},
        {"unsorted",
         [](std::vector<uint8_t>& b, size_t e) {
             // Only the first 232 bytes of entries 1 and 2 change places, that is length, hash and
             // name. Each hash still fits its name and the data ranges stay valid, so the order is
             // the only thing wrong.
             std::swap_ranges(b.begin() + static_cast<std::ptrdiff_t>(e),
                              b.begin() + static_cast<std::ptrdiff_t>(e + 232),
                              b.begin() + static_cast<std::ptrdiff_t>(e + 240));
         },
         "not sorted"},
        {"duplicate name",
         [](std::vector<uint8_t>& b, size_t e) {
             // Entry 1 gets the length, hash and name of entry 0, so the hash check passes and two
             // entries are called "a". The order must be strictly rising, which is why equal
             // neighbours are reported as unsorted.
             std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(e - 240), 232,
                         b.begin() + static_cast<std::ptrdiff_t>(e));
         },
         "not sorted"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a new copy, so the damage of one does not carry over into the
        // next.
        std::vector<uint8_t> bytes = good;
        c.bend(bytes, e1);
        CGamePack pack;
        EXPECT_FALSE(Open(pack, bytes));
        // A pack that fails its checks must not keep the file mapped.
        EXPECT_FALSE(pack.IsMapped());
        const std::string log = LogText();
        EXPECT_NE(log.find("test.pack is invalid"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

// The all-users layer is listed before the working folder: its pack of a name wins, the later one is logged.
// Packs lie at the top of a layer: subfolders are not walked, and a layer without packs logs no error.
TEST_F(GamePackTest, ScanFindsPacksInTheDataLayers)
{
    m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "common");
    Reset();
    // The two packs called "game.pack" hold different entries, so the entry that can be found
    // later tells which of them was kept.
    const std::vector<uint8_t> first = CLkpBuilder().Add(u"from_common", "1").Build();
    lk::test::WriteWholeFile(m_Dir / "common/game.pack", Bytes(first));
    lk::test::WriteWholeFile(m_Dir / "common/sub/deep.pack", Bytes(first));
    WritePack("game.pack", CLkpBuilder().Add(u"from_work", "2").Build());
    // The extension is recognised in capitals too, and the id keeps the letters of the file name.
    WritePack("OTHER.PACK", CLkpBuilder().Build());
    WritePack("deep/nested.pack", CLkpBuilder().Build());
    WritePack("saves/notes.txt", {});
    std::vector<uint8_t> broken = CLkpBuilder().Build();
    // One byte more than the pack size stored in the header is enough to have the pack refused.
    broken.push_back(0);
    WritePack("broken.pack", broken);

    CGamePackManager& packs = CGamePackManager::GetInstance();
    packs.ScanPacks();
    EXPECT_TRUE(packs.HasPack("game.pack"));
    EXPECT_TRUE(packs.HasPack("OTHER.PACK"));
    EXPECT_FALSE(packs.HasPack("nested.pack"));
    EXPECT_FALSE(packs.HasPack("deep.pack"));
    EXPECT_FALSE(packs.HasPack("broken.pack"));
    // Exists() looks into mapped packs only, so the pack is mapped explicitly before its contents
    // are checked.
    ASSERT_TRUE(packs.GetPack("game.pack")->Map());
    EXPECT_TRUE(packs.Exists(lk::fs::CPath(u"from_common")));
    EXPECT_FALSE(packs.Exists(lk::fs::CPath(u"from_work")));
    const std::string log = LogText();
    // Exactly one line: the second "game.pack" is reported once, and the packs in subfolders add
    // nothing.
    EXPECT_EQ(lk::test::CountOf(log, "Gamepack 'game.pack' has non unique id"), 1u) << log;
    EXPECT_NE(log.find("can't init gamepack ./broken.pack"), std::string::npos) << log;
    EXPECT_EQ(lk::test::CountOf(log, "pack_size: 0x"), 1u);
    EXPECT_EQ(log.find("FindFirstFileW"), std::string::npos) << log;
}

// A game without packs starts without an error line about them.
TEST_F(GamePackTest, ScanOfLayersWithoutPacksIsQuiet)
{
    m_Env.Set("LK_COMMON_DATA_DIR", m_Dir / "common");
    Reset();
    // The common folder exists and holds a file, but no pack, so the scan has a layer to list and
    // finds nothing in it.
    lk::test::WriteWholeFile(m_Dir / "common/game.xml", "<game/>");
    WritePack("assets/a.col/readme.txt", {});
    WritePack("packages/empty/readme.txt", {});
    CGamePackManager& packs = CGamePackManager::GetInstance();
    packs.ScanPacks();
    EXPECT_FALSE(packs.HasPack("game.pack"));
    // The test takes "][3]: " as the mark of an error line in the log.
    EXPECT_EQ(LogText().find("][3]: "), std::string::npos) << LogText();
}

// The packages of "game.pack" are registered straight from the mapping and dropped in registration order; a
// holder that still refers to one of them reports the dead link.
TEST_F(GamePackTest, PackagesOfAPackAreRegisteredAndDropped)
{
    // Two entries are good packages. "three.pkg" repeats the package name "one", "bad.pkg" is no
    // package at all, and "readme.txt" is there to be read as a single file.
    WritePack("game.pack", CLkpBuilder()
                               .Add(u"packages/one.pkg", Package("one"))
                               .Add(u"two.pkg", Package("two"))
                               .Add(u"three.pkg", Package("one"))
                               .Add(u"bad.pkg", "not a package")
                               .Add(u"readme.txt", "text")
                               .Build());
    lk::res::CResourceManager::CreateInstance();
    lk::res::CResourceManager* manager = lk::res::CResourceManager::GetInstance();
    ASSERT_EQ(manager->InitForProfile("en", false), lk::res::kOk);
    CGamePackManager& packs = CGamePackManager::GetInstance();
    packs.ScanPacks();
    EXPECT_FALSE(packs.AddPackagesFromPack("none.pack"));
    // The call succeeds although two of the entries cannot be registered: those are logged and
    // skipped, and the others stay. It also maps the pack, which the scan alone does not promise.
    ASSERT_TRUE(packs.AddPackagesFromPack("game.pack"));
    EXPECT_TRUE(packs.GetPack("game.pack")->IsMapped());
    EXPECT_EQ(lk::test::ToStd(lk::res::GetPackageNames()), (std::vector<std::string>{"one", "two"}));
    const std::string log = LogText();
    EXPECT_NE(log.find("Can not register package"), std::string::npos);
    EXPECT_NE(log.find("Package 'one' has non unique id"), std::string::npos);

    // The pack's file source serves single files out of the mapping.
    lk::fs::InstallGamePackSource();
    // The source has to be installed before it is made a default. After that, a read that names no
    // source reaches the pack.
    lk::fs::GetFileAccess()->AddDefaultSource(lk::fs::kSourceGamePacks);
    lk::fs::FileData text;
    ASSERT_TRUE(lk::fs::GetFileAccess()->ReadFile(lk::fs::CPath(u"readme.txt"), text));
    EXPECT_EQ(text.kind, lk::fs::kFileDataPackView);
    // Only "packages/one.pkg" lies in that folder; the other packages are at the top of the pack.
    EXPECT_EQ(lk::fs::GetFileAccess()->FindFiles(lk::fs::CPath(u"packages"), u"*.pkg", false, 2).size(), 1u);

    // A package still held by two lists reads the mapping in place: the pack stays mapped while it is in use.
    auto list = std::make_shared<lk::res::CPackagePrefetchCtx>();
    // Both loads go through the same list object, and they keep the package in use when the pack's
    // packages are dropped below.
    ASSERT_EQ(manager->LoadPackage("two", list), lk::res::kOk);
    ASSERT_EQ(manager->LoadPackage("two", list), lk::res::kOk);
    manager->Update();
    EXPECT_GE(manager->FindPackage("two", true), 0);
    // "two" cannot be dropped yet, so the pack keeps its mapping and the log names the package
    // that holds it.
    packs.RemovePackagesOfPack("game.pack");
    EXPECT_TRUE(packs.GetPack("game.pack")->IsMapped());
    EXPECT_NE(LogText().find("gamepack game.pack stays mapped: package 'two' is still in use"), std::string::npos);
    // Neither removing nor replacing the pack takes the mapping from under the package.
    packs.RemovePack(lk::fs::CPath(u"./game.pack"));
    ASSERT_TRUE(packs.HasPack("game.pack"));
    // The id is the file name without its folder, so this pack collides with the registered
    // "game.pack". Replacing that one would unmap memory that "two" still reads, hence the
    // refusal.
    WritePack("sub/game.pack", CLkpBuilder().Build());
    lk::String<char, 88> id;
    EXPECT_FALSE(packs.AddPack(lk::fs::CPath(u"sub/game.pack"), false, id));
    EXPECT_TRUE(packs.GetPack("game.pack")->IsMapped());
    // The package is still referenced after this release. Only the next RemovePackagesOfPack()
    // gets rid of it, and with the last package gone the pack can be unmapped.
    EXPECT_EQ(manager->ReleasePackage("two", false, false), lk::res::kStillReferenced);
    packs.RemovePackagesOfPack("game.pack");
    EXPECT_TRUE(lk::res::GetPackageNames().empty());
    EXPECT_FALSE(packs.GetPack("game.pack")->IsMapped());
    // The list holds weak links, so it does not keep the package alive and can tell that it is
    // gone.
    EXPECT_TRUE(list->front().expired());
    EXPECT_EQ(lk::res::ReloadPackages(list), lk::res::kNotAvailable) << "packed mode";
    list.reset();
}

// The fuzzer's seeds must be packs that open, or the fuzzer never gets past the checks.
TEST_F(GamePackTest, FuzzSeedsAreValidPacks)
{
    for (const char* name : {"three_files.pack", "one_empty_file.pack"})
    {
        SCOPED_TRACE(name);
        CGamePack pack;
        const std::string text =
            lk::test::ReadWholeFile(std::string(LK_SOURCE_DIR "/tests/fuzz/game_pack_seeds/") + name);
        ASSERT_TRUE(Open(pack, std::vector<uint8_t>(text.begin(), text.end())));
        // A pack without entries would open as well, so each seed must also list at least one
        // file. An entry with empty data is enough.
        EXPECT_FALSE(pack.FindFiles(u"*").empty());
    }
}
