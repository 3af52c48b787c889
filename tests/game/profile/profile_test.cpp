// The player profile and its file: defaults, the golden file, damaged files and their backups, uids that must not
// name files, names too long for their field, and what a save and a load tell.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "game/base/background_task_thread.h"
#include "game/base/signal_hub.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/profile/save_paths.h"
#include "gamestate/gamestate_fixture.h"

namespace
{
using game::CProfile;
using game::ProfileRoot;
namespace fs = std::filesystem;

// Eight characters of 0-9 and a-z, the form a uid must have. The test files are named after it,
// and a profile loads only if the uid inside matches its file's name.
constexpr const char* kUid = "a1b2c3d4";
const std::string kGolden = std::string(LK_TEST_DATA_DIR) + "/game/golden.prf";

// The profile of the golden file, set through its record (there is no setter of the save time).
void FillGolden(CProfile& profile)
{
    // Volumes of 40 and 55, cursors off, difficulty 3 and chapter 2 all differ from a new
    // profile's defaults, so a field lost on the way to or from the file shows. The name adds
    // letters outside ASCII.
    game::CProfileState state;
    state.m_Name = gamestate::WideText(u"Анна-7");
    state.m_Uid = gamestate::Id(kUid);
    state.m_SoundVolume = 40;
    state.m_MusicVolume = 55;
    state.m_CustomCursors = false;
    state.m_NavigationArrows = true;
    state.m_Difficulty = 3;
    state.m_CurrentChapter = 2;
    state.m_FinishMain = true;
    state.m_PlayerId = gamestate::Id("player-1");
    state.m_SaveTime = gamestate::Id("1700000000");
    state.m_InstallationUid = gamestate::Id("k9k9k9k9");
    profile.LoadFromState(state);
}

// The counterpart of FillGolden: it reads the same values back through the profile's getters, so a
// change to one needs the same change in the other.
void ExpectGolden(const CProfile& profile)
{
    EXPECT_EQ(profile.GetName(), CProfile::NameText(u"Анна-7"));
    EXPECT_STREQ(profile.GetUid(), kUid);
    EXPECT_EQ(profile.GetOptions().m_SoundVolume, 40);
    EXPECT_EQ(profile.GetOptions().m_MusicVolume, 55);
    EXPECT_FALSE(profile.GetOptions().m_CustomCursors);
    EXPECT_TRUE(profile.GetOptions().m_NavigationArrows);
    EXPECT_EQ(profile.GetOptions().m_Difficulty, 3);
    EXPECT_TRUE(profile.GetOptions().m_FinishMain);
    EXPECT_EQ(profile.GetCurrentChapter(), 2);
    EXPECT_EQ(profile.GetPlayerId(), game::Text88("player-1"));
    EXPECT_EQ(profile.GetInstallationUid(), game::Text88("k9k9k9k9"));
    EXPECT_EQ(profile.GetSaveTime(), game::Text88("1700000000"));
}

class ProfileTest : public lk::test::GameStateTest
{
protected:
    std::u16string Main() const { return Path(std::string(kUid) + ".prf"); }
    // The same path as Main(), but as a narrow string for the filesystem calls.
    std::string MainName() const { return m_Dir / (std::string(kUid) + ".prf"); }
    std::string Read(const std::string& name) const { return lk::test::ReadWholeFile(m_Dir / name); }
    bool Exists(const std::string& name) const { return fs::exists(m_Dir / name); }
    // The golden profile saved as the main file and its backup.
    void SaveGolden()
    {
        CProfile profile;
        FillGolden(profile);
        ASSERT_TRUE(profile.Save(Main()));
    }
};

TEST_F(ProfileTest, NewProfileHasTheDefaultOptionsAndANowSaveTime)
{
    // The time is taken before the profile is made, so the stamp cannot be earlier. The five
    // seconds allowed below leave room for a slow machine.
    const auto before = static_cast<long long>(std::time(nullptr));
    CProfile profile(u"Max", "0a0b0c0d");
    EXPECT_EQ(profile.GetName(), CProfile::NameText(u"Max"));
    EXPECT_STREQ(profile.GetUid(), "0a0b0c0d");
    EXPECT_EQ(profile.GetOptions(), game::ProfileOptions());
    EXPECT_EQ(profile.GetOptions().m_SoundVolume, 70);
    EXPECT_EQ(profile.GetOptions().m_MusicVolume, 70);
    EXPECT_TRUE(profile.GetOptions().m_CustomCursors && profile.GetOptions().m_NavigationArrows);
    EXPECT_EQ(profile.GetOptions().m_Difficulty, 0);
    EXPECT_EQ(profile.GetCurrentChapter(), 0);
    // The save time is kept as decimal text in seconds, so it is turned into a number before it is
    // compared.
    const long long stamped = std::atoll(profile.GetSaveTime().c_str());
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, before + 5);
    // A profile made without arguments has an empty uid. The damaged-file test relies on this to
    // see that a failed load took nothing.
    EXPECT_STREQ(CProfile().GetUid(), "");
}

TEST_F(ProfileTest, GoldenFileIsWrittenAndReadBackWhole)
{
    SaveGolden();
    // With LK_WRITE_REFERENCE set, the golden file is replaced by this run's output, so the
    // comparison below cannot fail in such a run. The variable is meant for a wanted change of the
    // format only.
    if (std::getenv("LK_WRITE_REFERENCE"))
        lk::test::WriteWholeFile(kGolden, Read(std::string(kUid) + ".prf"));
    const std::string golden = lk::test::ReadWholeFile(kGolden);
    // The text must match byte for byte, member order and spacing included, and the backup must be
    // the same as the main file.
    EXPECT_EQ(Read(std::string(kUid) + ".prf"), golden);
    EXPECT_EQ(Read(std::string(kUid) + ".prf.bp"), golden);
    EXPECT_EQ(lk::test::FolderNames(m_Dir.Path()),
              (std::vector<std::string>{"a1b2c3d4.prf", "a1b2c3d4.prf.bp", "log.lklog"}))
        << "no temporary is left";

    CProfile loaded;
    int loadedSignals = 0;
    // The signal passes the profile that was loaded, by reference; it must come exactly once for a
    // load.
    game::CSignalHub::GetInstance().ProfileLoaded.Connect(this, [&](CProfile& p) {
        EXPECT_EQ(&p, &loaded);
        ++loadedSignals;
    });
    ASSERT_TRUE(loaded.Load(Main()));
    game::CSignalHub::GetInstance().DisconnectAll(this);
    ExpectGolden(loaded);
    EXPECT_EQ(loadedSignals, 1);
}

TEST_F(ProfileTest, SaveTellsModifiedAndReportsAFailedWriteLeavingTheBackup)
{
    SaveGolden();
    std::vector<CProfile*> modified;
    game::Listener listener;
    listener.On(game::kProfileModifiedPath.Get(), [&](CProfile* p) { modified.push_back(p); });

    // A folder where the file should be: the write fails and the backup stays as it was.
    const std::string backup = Read(std::string(kUid) + ".prf.bp");
    fs::remove(MainName());
    // A folder at the file's own path makes the write fail without relying on permissions.
    fs::create_directory(MainName());
    // The uid is the same but the name and options differ, so a backup wrongly refreshed from this
    // profile would not match the text read before.
    CProfile profile(u"Other", kUid);
    EXPECT_FALSE(profile.Save(Main()));
    EXPECT_EQ(Read(std::string(kUid) + ".prf.bp"), backup);
    // The event is told although the write failed. It is checked before the next save so that only
    // the first one counts.
    EXPECT_EQ(modified, (std::vector<CProfile*>{&profile}));
    EXPECT_FALSE(profile.Save(std::u16string())) << "no path: nothing written";
}

// Damaged files: what loads, what the folder holds afterwards, and that nothing the player had is lost.
TEST_F(ProfileTest, DamagedFilesLoadFromTheirBackupOrNotAtAll)
{
    const std::string golden = lk::test::ReadWholeFile(kGolden);
    const std::string prf = std::string(kUid) + ".prf";
    std::string edited = golden;
    // The 19 characters replaced are the quoted member name (14), the " : " (3) and the number
    // (2). The text still parses, so only the checksum gives the edit away.
    edited.replace(edited.find("\"sound_volume\" : 40"), 19, "\"sound_volume\" : 41");
    // Members in another order and other white space: the checksum is of the state, not of the text.
    const std::string reordered =
        "{\"state\":{\"crc\":747796724,\n\t\"base_state\":{\"uid\":\"a1b2c3d4\",\"sound_volume\":40,"
        "\"save_time\":\"1700000000\",\"player_id\":\"player-1\",\"navigation_arrows\":true,"
        "\"name\":\"\u0410\u043d\u043d\u0430-7\",\"music_volume\":55,\"installation_uid\":\"k9k9k9k9\","
        "\"finish_main\":true,\"difficulty\":3,\"custom_cursors\":false,\"current_chapter\":2}}}";

    struct Case
    {
        const char* name;
        const char* main; // null: no file
        const char* backup;
        bool loads;
        std::vector<const char*> after; // the files left, each with its text
    };
    // Half of the document cannot be parsed at all, unlike the edited text, which parses but fails
    // its checksum.
    const std::string cut = golden.substr(0, golden.size() / 2);
    const std::string noState = R"({"other": {}})";
    const std::vector<std::pair<const char*, const std::string*>> texts{
        {"golden", &golden}, {"edited", &edited}, {"reordered", &reordered}, {"cut", &cut}, {"no_state", &noState}};
    // The table names its texts by key. A mistyped key fails the test, and golden is returned only
    // because a reference is needed.
    const auto text = [&](const char* key) -> const std::string& {
        for (const auto& [name, value] : texts)
            if (std::string(name) == key)
                return *value;
        ADD_FAILURE() << key;
        return golden;
    };
    // An unreadable main file is moved to ".corrupt" and put back from a good backup; a missing
    // one is put back with nothing to keep aside. If the backup is bad too, both are moved aside
    // and the load fails. Reading a good main file makes no backup, as the reordered case shows.
    const std::vector<Case> cases{
        {"edited value", "edited", "golden", true, {"prf=golden", "prf.bp=golden", "prf.corrupt=edited"}},
        {"reordered members", "reordered", nullptr, true, {"prf=reordered"}},
        {"cut main", "cut", "golden", true, {"prf=golden", "prf.bp=golden", "prf.corrupt=cut"}},
        {"foreign document", "no_state", "golden", true, {"prf=golden", "prf.bp=golden", "prf.corrupt=no_state"}},
        {"missing main", nullptr, "golden", true, {"prf=golden", "prf.bp=golden"}},
        {"both bad", "edited", "cut", false, {"prf.corrupt=edited", "prf.bp.corrupt=cut"}},
        {"edited without backup", "edited", nullptr, false, {"prf.corrupt=edited"}},
        {"nothing", nullptr, nullptr, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All four names are cleared, so a file left by the case before cannot be taken for a
        // result of this one.
        for (const char* suffix : {"", ".bp", ".corrupt", ".bp.corrupt"})
            fs::remove(m_Dir / (prf + suffix));
        if (c.main)
            WriteText(prf, text(c.main));
        if (c.backup)
            WriteText(prf + ".bp", text(c.backup));

        CProfile profile;
        EXPECT_EQ(profile.Load(Main()), c.loads);
        if (c.loads)
            ExpectGolden(profile);
        else
            EXPECT_STREQ(profile.GetUid(), "") << "a failed load takes nothing";
        std::vector<std::string> left;
        // The suffixes are walked in the order used by the table's lists, because the two vectors
        // are compared element by element.
        for (const char* suffix : {"", ".bp", ".corrupt", ".bp.corrupt"})
        {
            if (!Exists(prf + suffix))
                continue;
            const std::string content = Read(prf + suffix);
            // A text that matches none of the known ones stays "?" and so fails the comparison.
            std::string which = "?";
            for (const auto& [name, value] : texts)
                if (*value == content)
                    which = name;
            left.push_back(std::string("prf") + suffix + "=" + which);
        }
        EXPECT_EQ(left, std::vector<std::string>(c.after.begin(), c.after.end()));
    }
}

// A uid that is not 8 characters of 0-9 and a-z, or not the file's own, makes the file unreadable, whatever its
// checksum; no path is built from it.
TEST_F(ProfileTest, UidsThatCouldNameOtherFilesAreRefused)
{
    // Five of these break the form: a path, one character short, one too many, capitals and
    // nothing. "b1b2c3d4" is well formed but is not the uid in the file's name.
    for (const char* uid : {"../../x", "a1b2c3d", "a1b2c3d4e", "A1B2C3D4", "b1b2c3d4", ""})
    {
        SCOPED_TRACE(uid);
        ProfileRoot root(nullptr, gamestate::Id("state"));
        ASSERT_EQ(root.ReadStateFile(lk::Utf8ToWide(kGolden)), 0);
        root.GetBaseState().m_Uid = gamestate::Id(uid);
        // The text is made anew from the changed record and so has a matching checksum, which
        // leaves the uid as the only reason to refuse it.
        WriteText(std::string(kUid) + ".prf", root.MakeStateText());
        // No backup may stand in for the refused file.
        fs::remove(m_Dir / (std::string(kUid) + ".prf.bp"));
        CProfile profile;
        EXPECT_FALSE(profile.Load(Main()));
        EXPECT_TRUE(Exists(std::string(kUid) + ".prf.corrupt"));
        if (std::string(uid) != "b1b2c3d4")
        {
            EXPECT_EQ(game::CProfileManager::UidPath(u"/saves", uid), u"");
            EXPECT_EQ(game::CProfileManager::ProfilePath(u"/saves", uid), u"");
        }
    }
    // A good uid gives a path, which shows that the empty results above come from the uid and not
    // from the folder.
    EXPECT_EQ(game::CProfileManager::UidPath(u"/saves", kUid), u"/saves/a1b2c3d4");
    EXPECT_EQ(game::CProfileManager::ProfilePath(u"/saves", kUid), u"/saves/a1b2c3d4.prf");
}

TEST_F(ProfileTest, NamesLongerThanTheFieldAreCutAtACharacterBoundary)
{
    CProfile profile;
    // The field holds ten units, so the twelve letters lose their last two.
    profile.SetName(u"Maximilianus");
    EXPECT_EQ(profile.GetName(), CProfile::NameText(u"Maximilian"));
    // A character outside the basic plane takes two units: it is not split.
    profile.SetName(u"Ab12345678\U0001F600");
    EXPECT_EQ(profile.GetName(), CProfile::NameText(u"Ab12345678"));
    // Nine letters and a two-unit character make 11 units. Cutting at ten would keep half of that
    // character, so the whole of it goes and nine letters remain.
    profile.SetName(u"Ab1234567\U0001F600");
    EXPECT_EQ(profile.GetName(), CProfile::NameText(u"Ab1234567"));

    // A saved name longer than the field loads cut.
    ProfileRoot root(nullptr, gamestate::Id("state"));
    ASSERT_EQ(root.ReadStateFile(lk::Utf8ToWide(kGolden)), 0);
    // The file's record has room for more than the profile's name field, so the cut has to be made
    // on loading as well.
    root.GetBaseState().m_Name = gamestate::WideText(u"Bartholomew the Third");
    WriteText(std::string(kUid) + ".prf", root.MakeStateText());
    ASSERT_TRUE(profile.Load(Main()));
    EXPECT_EQ(profile.GetName(), CProfile::NameText(u"Bartholome"));
}

TEST_F(ProfileTest, BackupsAreRefreshedOnlyFromAReadableFile)
{
    WriteText("x.save", "new");
    WriteText("x.save.bp", "old");
    EXPECT_TRUE(game::CProfileManager::MakeBackup(Path("x.save")));
    EXPECT_EQ(Read("x.save.bp"), "new");
    // With no source file there is nothing to copy, and the call returns false.
    EXPECT_FALSE(game::CProfileManager::MakeBackup(Path("missing.save")));
    // A failed refresh must not cost the last good copy, so the old backup has to survive it.
    WriteText("missing.save.bp", "kept");
    EXPECT_FALSE(game::CProfileManager::MakeBackup(Path("missing.save")));
    EXPECT_EQ(Read("missing.save.bp"), "kept");
}

TEST_F(ProfileTest, SaveTimeIsShownAsLocalDateAndTime)
{
    const char* tz = std::getenv("TZ");
    // The value is copied because setenv may change the storage that getenv pointed to. Afterwards
    // tz only tells whether the variable was set at all.
    const std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    // The C library takes up a changed TZ for local times only when tzset runs, hence the call
    // here and again after the variable is put back.
    tzset();
    CProfile profile;
    ProfileRoot root(nullptr, gamestate::Id("state"));
    ASSERT_EQ(root.ReadStateFile(lk::Utf8ToWide(kGolden)), 0);
    profile.LoadFromState(root.GetBaseState());
    const std::string shown = profile.FormatSaveTime().c_str();
    // The zone is put back before the checks. If it was not set it is removed again, since an
    // empty TZ does not mean the same as none.
    if (tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // 1700000000 is 2023-11-14 22:13:20 UTC; the date's form is the user's.
    EXPECT_NE(shown.find("22:13:20"), std::string::npos) << shown;
    // Only the day is looked for, because it appears in the date whichever order the user's form
    // has.
    EXPECT_NE(shown.find("14"), std::string::npos) << shown;
    EXPECT_NE(Log().find("Save time: " + shown), std::string::npos);
}
} // namespace

// A background save writes the snapshot made on the main thread, whatever changes afterwards; a load waits for
// a running task.
TEST_F(ProfileTest, BackgroundSaveWritesTheSnapshotAndLoadWaitsForTheTask)
{
    game::CBackgroundTaskThread tasks;
    CProfile profile;
    FillGolden(profile);
    // The job is made before the rename, so the file must carry the golden name and not "Later".
    const game::ProfileSaveJob job = profile.PrepareSave(Main());
    profile.SetName(u"Later");
    std::promise<void> started;
    std::atomic<bool> finished{false};
    tasks.Push(
        [&] {
            started.set_value();
            // The delay keeps the task busy while the load starts; a load that did not wait would
            // find no file and fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_TRUE(CProfile::WriteSave(job));
            finished = true;
        },
        2);
    // The load must not begin until the task is running, otherwise it could come before the task
    // and there would be nothing to wait for.
    started.get_future().wait();
    CProfile loaded;
    ASSERT_TRUE(loaded.Load(Main()));
    // The flag is set as the last step of the task, so seeing it here proves that the load
    // returned only after the write was done.
    EXPECT_TRUE(finished);
    ExpectGolden(loaded);
    EXPECT_EQ(Read(std::string(kUid) + ".prf"), lk::test::ReadWholeFile(kGolden));
    EXPECT_EQ(Read(std::string(kUid) + ".prf.bp"), lk::test::ReadWholeFile(kGolden));
}
