// The profile manager: loading at most ten profiles, "settings.xml" and the current profile, the options applied,
// creating, selecting and deleting, saves at once and on the background task thread, the player files' paths and
// deletion, and the take-over of cloud copies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/base/background_task_thread.h"
#include "game/base/signal_hub.h"
#include "game/profile/profile_manager.h"
#include "game/profile/save_paths.h"
#include "gamestate/gamestate_fixture.h"
#include "gamestate/state_file.h"
#include "sound/audio_manager.h"

namespace
{
using game::CProfile;
using game::CProfileManager;
namespace fs = std::filesystem;

// The tests share one pattern: Fresh() builds the manager over the "saves" folder, files are
// written or damaged behind its back, and a second Fresh() followed by Load() plays the next start
// of the game. The checks then compare the manager, the files on disk and the log.
class ProfileManagerTest : public lk::test::GameStateTest
{
protected:
    // The audio manager has to be in place before a test selects a profile, because selecting one
    // passes its volumes on to the sound groups.
    void SetUp() override
    {
        GameStateTest::SetUp();
        // No output: the groups' volumes are still kept.
        lk::sound::InstallAudioManager(std::make_unique<lk::sound::CAudioManager>(nullptr));
    }
    // The profile manager goes first, while the audio manager that it hands volumes to still
    // exists.
    void TearDown() override
    {
        CProfileManager::DestroyInstance();
        lk::sound::DestroyAudioManager();
    }
    std::string Saves() const { return m_Dir / "saves"; }
    std::u16string SavesW() const { return lk::Utf8ToWide(Saves()); }
    // Calling this again over the same folder stands for a restart, so a test copies what it needs
    // from the old manager beforehand. Where the result is dropped, the call is there to have the
    // folders ready before files are put into them.
    CProfileManager& Fresh() { return CProfileManager::CreateInstance(SavesW()); }
    // A profile file of the uid written as the game writes it.
    void WriteProfile(const std::string& uid, const std::u16string& name, uint16_t soundVolume = 70)
    {
        // Save writes the ".prf" file and its ".prf.bp" backup, so a test that wants a profile
        // beyond recovery has to remove the backup as well. A failed ASSERT leaves only this
        // helper, and the calling test goes on.
        CProfile profile(name, uid);
        game::ProfileOptions options;
        options.m_SoundVolume = soundVolume;
        profile.SetOptions(options);
        ASSERT_TRUE(profile.Save(CProfileManager::ProfilePath(SavesW(), uid)));
    }
    void WriteSettings(const std::string& text) const
    {
        // Only the XML declaration is added. The element is written as given, so a case can also
        // pass one that is not closed.
        lk::test::WriteWholeFile(Saves() + "/settings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text);
    }
    // Folders are left out, so the "bonus" folder inside the saves does not count when a test
    // expects no files to be left.
    std::vector<std::string> Files(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const std::string& name : lk::test::FolderNames(folder))
            if (fs::is_regular_file(folder + "/" + name))
                names.push_back(name);
        return names;
    }
    // The volume is asked of the audio manager itself, which shows that a change reached the sound
    // group and was not merely stored in the profile.
    static float GroupVolume(const char* group)
    {
        return lk::sound::GetAudioManager()->GetGroupVolume(lk::String<char, 88>(group));
    }
};

TEST_F(ProfileManagerTest, TwelveFilesGiveTenProfilesAndLeaveTheOtherTwoUntouched)
{
    Fresh();
    // The padding keeps each uid at eight characters, the length a uid must have: 7 gives
    // "p0000007" and 11 gives "p0000011".
    for (int i = 0; i < 12; ++i)
        WriteProfile("p00000" + std::string(i < 10 ? "0" : "") + std::to_string(i),
                     u"P" + lk::Utf8ToWide(std::to_string(i)));
    // The list is taken once all twelve profiles and their backups are written. It is compared
    // after the load and again after the refused creation, so a file moved, removed or added by
    // either would show.
    const std::vector<std::string> before = Files(Saves());

    CProfileManager& manager = Fresh();
    manager.Load();
    ASSERT_EQ(manager.GetProfileCount(), 10);
    // The first and last uid show which ten were taken: those lowest in name order, with
    // "p0000010" and "p0000011" left out.
    EXPECT_STREQ(manager.GetProfiles().front()->GetUid(), "p0000000");
    EXPECT_STREQ(manager.GetProfiles().back()->GetUid(), "p0000009");
    // Being over the limit is not damage, so the flag must stay clear.
    EXPECT_FALSE(manager.IsProfileCorrupted());
    EXPECT_EQ(Files(Saves()), before);
    // No settings file: nothing is selected, and the start keeps its fullscreen default.
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
    EXPECT_TRUE(manager.IsFullscreen());
    EXPECT_EQ(manager.CreateProfile(u"Eleventh"), nullptr) << "an eleventh profile is refused, never half made";
    EXPECT_EQ(manager.GetProfileCount(), 10);
    EXPECT_EQ(Files(Saves()), before);
}

TEST_F(ProfileManagerTest, SettingsChooseTheCurrentProfileAndTheFullscreenFlag)
{
    struct Case
    {
        const char* settings;
        const char* current; // "" for none
        bool fullscreen;
    };
    // The fullscreen column holds two rules: a missing attribute gives true, while one that is
    // present must read exactly "true", so "TRUE" gives false. The two profiles on disk are
    // a1111111 and b2222222, which makes "a1111111" the fallback for a uid that matches neither.
    const Case cases[] = {
        {R"(<GameSettings installation_uid="k9k9k9k9" fullscreen="false" current_profile_uid="b2222222"/>)", "b2222222",
         false},
        // A deleted profile's uid, or one not of 8 characters, gives the first profile.
        {R"(<GameSettings fullscreen="true" current_profile_uid="c3333333"/>)", "a1111111", true},
        {R"(<GameSettings fullscreen="TRUE" current_profile_uid="b222"/>)", "a1111111", false},
        {R"(<GameSettings installation_uid=""/>)", "a1111111", true},
        // An installation uid not of the game's form is made anew.
        {R"(<GameSettings installation_uid="Not/An Id&#9;" current_profile_uid="b2222222"/>)", "b2222222", true},
        // A file that does not parse selects nothing and keeps fullscreen; the next save replaces it.
        {R"(<GameSettings fullscreen="false" current_profile_uid="b2222222")", "", true},
    };
    Fresh();
    WriteProfile("a1111111", u"Ann");
    WriteProfile("b2222222", u"Bob");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        WriteSettings(c.settings);
        // Each case gets a new manager, so nothing selected by the case before can pass for a
        // result of this settings file.
        CProfileManager& manager = Fresh();
        manager.Load();
        ASSERT_EQ(manager.GetProfileCount(), 2);
        // No current profile is turned into an empty string, so one comparison serves both the
        // selecting cases and the one that selects nothing.
        EXPECT_EQ(manager.GetCurrentProfile() ? std::string(manager.GetCurrentProfile()->GetUid()) : "", c.current);
        EXPECT_EQ(manager.IsFullscreen(), c.fullscreen);
        // A usable installation uid must be there after each of these loads, whether the file gave
        // a good one, a malformed one, an empty one or none.
        EXPECT_EQ(manager.GetInstallationUid().size(), 8u);
        EXPECT_TRUE(game::IsValidUid(manager.GetInstallationUid().c_str()));
    }
    // The settings file that does not parse must leave a line in the log, not only fall back to
    // the defaults.
    EXPECT_NE(Log().find("settings.xml' cannot be read"), std::string::npos);
}

TEST_F(ProfileManagerTest, ANewInstallationWritesItsUidAndTheAttributesInOrder)
{
    CProfileManager& manager = Fresh();
    manager.Load();
    // The uid is copied to a string of its own, as both later files are compared with this first
    // value: it must not change between saves.
    const std::string uid = manager.GetInstallationUid().c_str();
    ASSERT_TRUE(game::IsValidUid(uid));
    ASSERT_TRUE(manager.SaveSettings());
    const std::string text = lk::test::ReadWholeFile(Saves() + "/settings.xml");
    // The element is compared as exact text, so attribute order and spacing count. Without a
    // current profile the current_profile_uid attribute is left out, not written empty.
    EXPECT_NE(text.find("<GameSettings installation_uid=\"" + uid + "\" fullscreen=\"true\" />"), std::string::npos)
        << text;

    const CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    manager.SelectProfile(ann);
    manager.SetFullscreen(false);
    ASSERT_TRUE(manager.SaveSettings());
    // The same uid is expected again, now with the changed flag and with the selected profile's
    // uid as the last attribute.
    EXPECT_NE(lk::test::ReadWholeFile(Saves() + "/settings.xml")
                  .find("<GameSettings installation_uid=\"" + uid + "\" fullscreen=\"false\" current_profile_uid=\"" +
                        ann->GetUid() + "\" />"),
              std::string::npos);
    // The saved profile carries the installation's uid.
    CProfile back;
    // The file is read into a separate profile, so the check is of what was written and not of the
    // manager's own object.
    ASSERT_TRUE(back.Load(CProfileManager::ProfilePath(SavesW(), ann->GetUid())));
    EXPECT_EQ(back.GetInstallationUid(), manager.GetInstallationUid());
}

TEST_F(ProfileManagerTest, OptionsGoToTheCurrentProfileAndTheSoundGroups)
{
    CProfileManager& manager = Fresh();
    // Without a current profile the getters answer nothing and the setters change nothing.
    manager.SetMusicVolume(30);
    EXPECT_EQ(manager.GetMusicVolume(), 0);
    EXPECT_EQ(manager.GetSoundVolume(), 0);
    EXPECT_FALSE(manager.GetCustomCursors());
    // With no current profile there is nothing to write, and the save says so by returning false.
    EXPECT_FALSE(manager.SaveCurrentProfile(false));

    std::vector<CProfile*> selected;
    game::Listener listener;
    // The listener is connected before the profile is made, so the single entry expected below
    // covers creating and selecting together.
    listener.On(game::ProfileSelectedEvent(), [&](CProfile* p) { selected.push_back(p); });
    const CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    manager.SelectProfile(ann);
    ASSERT_EQ(selected, std::vector<CProfile*>{ann.get()});
    EXPECT_EQ(GroupVolume("sound"), 70.0f) << "selecting applies the profile's volumes";
    EXPECT_EQ(GroupVolume("music"), 70.0f);

    // Volumes are held to 0..100: 150 becomes 100 and -5 becomes 0. The limited value, not the one
    // passed in, must reach the getter, the profile's options and the sound group alike.
    manager.SetSoundVolume(150);
    EXPECT_EQ(manager.GetSoundVolume(), 100);
    EXPECT_EQ(ann->GetOptions().m_SoundVolume, 100);
    EXPECT_EQ(GroupVolume("sound"), 100.0f);
    manager.SetMusicVolume(-5);
    EXPECT_EQ(manager.GetMusicVolume(), 0);
    EXPECT_EQ(GroupVolume("music"), 0.0f);
    // These three have no sound group to reach, so they are checked in the profile itself.
    manager.SetDifficulty(3);
    manager.SetCurrentChapter(4);
    manager.SetNavigationArrows(false);
    EXPECT_EQ(ann->GetOptions().m_Difficulty, 3);
    EXPECT_EQ(ann->GetCurrentChapter(), 4);
    EXPECT_FALSE(ann->GetOptions().m_NavigationArrows);

    std::vector<bool> fullscreen;
    listener.On(CProfileManager::GetFullscreenEvent(), [&](bool on) { fullscreen.push_back(on); });
    // The manager starts in fullscreen, so the first call changes nothing, the second tells false
    // and the third repeats it: three calls, one event.
    manager.SetFullscreen(true);
    manager.SetFullscreen(false);
    manager.SetFullscreen(false);
    EXPECT_EQ(fullscreen, std::vector<bool>{false}) << "only a change is told";
}

TEST_F(ProfileManagerTest, DeletingTheCurrentProfileSelectsTheFirstAndTheLastSelectsNone)
{
    CProfileManager& manager = Fresh();
    const CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    const CProfileManager::ProfilePtr bob = manager.CreateProfile(u"Bob");
    const CProfileManager::ProfilePtr cid = manager.CreateProfile(u"Cid");
    // The first argument is the profile to leave out of the search. With nullptr Bob's name is
    // taken, but for Bob himself it is free, so keeping one's own name is no clash.
    EXPECT_TRUE(manager.ProfileNameExists(nullptr, u"Bob"));
    EXPECT_FALSE(manager.ProfileNameExists(bob.get(), u"Bob"));
    EXPECT_EQ(manager.FindProfileByName(CProfile::NameText(u"Cid")), cid);
    // Bob stands in the middle of the list, so the check after his deletion tells the first
    // profile, Ann, from Cid, who came after him.
    manager.SelectProfile(bob);
    manager.DeleteProfile(bob);
    EXPECT_EQ(manager.GetCurrentProfile(), ann);
    // The test still holds Bob's pointer, so his uid can be read after the manager has dropped
    // him, and he can be passed in a second time.
    EXPECT_FALSE(fs::exists(Saves() + "/" + bob->GetUid() + ".prf"));
    manager.DeleteProfile(bob);
    EXPECT_EQ(manager.GetProfileCount(), 2) << "a profile not in the list changes nothing";
    manager.DeleteProfile(cid);
    EXPECT_EQ(manager.GetCurrentProfile(), ann) << "deleting another profile keeps the current one";
    // Ann is now the only profile left, so there is no first one to fall back on and the current
    // profile becomes null.
    manager.DeleteProfile(ann);
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager.GetProfileCount(), 0);
    // Backups must be gone as well as the profile files, since a ".prf.bp" left behind would bring
    // its player back at the next load.
    EXPECT_TRUE(Files(Saves()).empty());
}

TEST_F(ProfileManagerTest, AnUnreadableProfileIsKeptAsideAndFlagged)
{
    Fresh();
    WriteProfile("a1111111", u"Ann");
    WriteProfile("b2222222", u"Bob");
    // The text breaks off in the middle of the document, so it cannot be parsed.
    lk::test::WriteWholeFile(Saves() + "/b2222222.prf", "{ \"state\" : ");
    // The backup has to go too, otherwise the load would restore Bob from it and nothing would be
    // flagged.
    fs::remove(Saves() + "/b2222222.prf.bp");
    CProfileManager& manager = Fresh();
    manager.Load();
    // One bad file must not stop the others: Ann still loads.
    EXPECT_EQ(manager.GetProfileCount(), 1);
    EXPECT_TRUE(manager.IsProfileCorrupted());
    EXPECT_TRUE(fs::exists(Saves() + "/b2222222.prf.corrupt")) << "nothing of the player is deleted";
    manager.ClearProfileCorrupted();
    EXPECT_FALSE(manager.IsProfileCorrupted());
}

// The player's profile file gone, replaced by a folder or grown past a state file's bound, beside a sound backup:
// the scan loads the player from the backup, puts the file back from it and says so; what stood there is kept.
// A backup of a name that is no profile's is left alone.
TEST_F(ProfileManagerTest, AProfileFileMissingOrUnreadableBesideItsBackupIsRestoredFromIt)
{
    struct Case
    {
        const char* name;
        // Each damage function gets the full path of the ".prf" file and leaves the backup beside
        // it alone.
        std::function<void(const std::string& main)> damage;
        const char* keptAs; // what stood at the name, moved aside; nullptr when nothing stood there
        const char* log;
    };
    // The oversized file is one byte past kMaxSize, so it meets the bound itself. Growing the file
    // keeps its old text at the front, which makes the size the first thing wrong with it.
    const std::vector<Case> cases = {
        {"missing", [](const std::string& main) { fs::remove(main); }, nullptr, "is missing or no file"},
        {"a folder",
         [](const std::string& main) {
             fs::remove(main);
             fs::create_directory(main);
         },
         ".corrupt", "is missing or no file"},
        {"larger than the bound",
         [](const std::string& main) { fs::resize_file(main, marshal::CDataBuffer::kMaxSize + 1); }, ".corrupt",
         "more than a state file's"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, because a ".corrupt" file left by the folder case
        // would spoil a later check.
        fs::remove_all(Saves());
        Fresh();
        WriteProfile("a1111111", u"Ann", 30);
        const std::string main = Saves() + "/a1111111.prf";
        // The text is read before the damage is done and later serves as the measure for the
        // restored file.
        const std::string backup = lk::test::ReadWholeFile(main + ".bp");
        // This backup holds a perfectly readable profile, but "notes" is not a uid. The scan must
        // neither load it as a second player nor create "notes.prf" from it.
        lk::test::WriteWholeFile(Saves() + "/notes.prf.bp", backup);
        c.damage(main);
        // Two cases expect the same log text. Noting the length here lets the check below look
        // only at what this case added, so a line from the earlier one cannot satisfy it.
        const size_t logBefore = Log().size();

        CProfileManager& manager = Fresh();
        manager.Load();
        ASSERT_EQ(manager.GetProfileCount(), 1) << "the player, and no other";
        const CProfileManager::ProfilePtr profile = manager.GetProfiles().front();
        EXPECT_STREQ(profile->GetUid(), "a1111111");
        EXPECT_EQ(profile->GetName(), CProfile::NameText(u"Ann"));
        EXPECT_EQ(profile->GetOptions().m_SoundVolume, 30);
        EXPECT_FALSE(manager.IsProfileCorrupted());
        // The restored file must equal the backup byte for byte, so the backup is copied and not
        // written anew from the loaded profile.
        EXPECT_EQ(lk::test::ReadWholeFile(main), backup) << "the file is put back from its backup";
        EXPECT_EQ(fs::exists(main + ".corrupt"), c.keptAs != nullptr) << "nothing that stood there is lost";
        EXPECT_EQ(lk::test::ReadWholeFile(Saves() + "/notes.prf.bp"), backup);
        EXPECT_FALSE(fs::exists(Saves() + "/notes.prf"));
        const std::string log = Log().substr(logBefore);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
    }
}

TEST_F(ProfileManagerTest, SaveAllKeepsProfilesCurrentAndVolumesForTheNextStart)
{
    // Both ways of saving must leave the same files for the next start; they differ only in when
    // the modified event is told.
    for (const bool background : {false, true})
    {
        SCOPED_TRACE(background);
        fs::remove_all(Saves());
        // The thread is optional so that it exists only in the background round and can be ended
        // at a chosen point, before the files are read again.
        std::optional<game::CBackgroundTaskThread> tasks;
        if (background)
            tasks.emplace();
        CProfileManager& manager = Fresh();
        manager.Load();
        manager.CreateProfile(u"Ann");
        const CProfileManager::ProfilePtr bob = manager.CreateProfile(u"Bob");
        manager.SelectProfile(bob);
        manager.SetSoundVolume(20);
        manager.SetMusicVolume(90);
        // Counting starts after both profiles were created, so the saves made by CreateProfile are
        // not in the number.
        int modified = 0;
        game::Listener listener;
        listener.On(game::kProfileModifiedPath.Get(), [&](CProfile*) { ++modified; });
        manager.SaveAll(background);
        if (background)
        {
            tasks.reset(); // runs what is pending, then joins
            EXPECT_EQ(modified, 0) << "a background save tells only on the main thread";
        }
        // The value is copied before Fresh() replaces the manager it comes from.
        const std::string installation = manager.GetInstallationUid().c_str();

        // The new manager has only the files to go by, so what it reports below was really saved:
        // both profiles, Bob as the current one and his two volumes.
        CProfileManager& again = Fresh();
        again.Load();
        ASSERT_EQ(again.GetProfileCount(), 2);
        ASSERT_NE(again.GetCurrentProfile(), nullptr);
        EXPECT_STREQ(again.GetCurrentProfile()->GetUid(), bob->GetUid());
        EXPECT_EQ(again.GetSoundVolume(), 20);
        EXPECT_EQ(again.GetMusicVolume(), 90);
        EXPECT_EQ(GroupVolume("music"), 90.0f);
        EXPECT_EQ(std::string(again.GetInstallationUid().c_str()), installation);
        if (!background)
        {
            // A save at once tells modified before it returns, one time for each of the two
            // profiles.
            EXPECT_EQ(modified, 2);
        }
    }
}

TEST_F(ProfileManagerTest, BackgroundSavesTellModifiedOnTheMainThreadAtThePoll)
{
    game::CBackgroundTaskThread tasks;
    CProfileManager& manager = Fresh();
    const CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    manager.SelectProfile(ann);
    std::vector<CProfile*> modified;
    int saveDone = 0;
    game::Listener listener;
    listener.On(game::kProfileModifiedPath.Get(), [&](CProfile* p) { modified.push_back(p); });
    // The connection is made under the fixture's address, which DisconnectAll(this) uses below to
    // remove it before the captured locals go out of scope.
    game::CSignalHub::GetInstance().m_ProfileSaveDone.Connect(this, [&] { ++saveDone; });
    manager.SetSoundVolume(35);
    ASSERT_TRUE(manager.SaveCurrentProfile(true));
    tasks.Wait();
    // The task may still be between its write and its report: wait for the report.
    for (int i = 0; i < 200 && saveDone == 0; ++i)
    {
        // The report is delivered inside this call on the calling thread, so the handlers can
        // change saveDone and modified without a lock.
        tasks.PollCompletion();
        if (saveDone == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    game::CSignalHub::GetInstance().DisconnectAll(this);
    EXPECT_EQ(saveDone, 1);
    // One save must give one event, naming the profile that was saved.
    EXPECT_EQ(modified, std::vector<CProfile*>{ann.get()});
    CProfile back;
    ASSERT_TRUE(back.Load(CProfileManager::ProfilePath(SavesW(), ann->GetUid())));
    EXPECT_EQ(back.GetOptions().m_SoundVolume, 35);
}

TEST_F(ProfileManagerTest, APendingSaveOfADeletedProfileWritesNothing)
{
    std::optional<game::CBackgroundTaskThread> tasks;
    tasks.emplace();
    CProfileManager& manager = Fresh();
    CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    // The path is worked out now because the test gives up its pointer to Ann further down.
    const std::string file = Saves() + "/" + ann->GetUid() + ".prf";
    // While the test holds the task lock the worker cannot run the save it took.
    CProfileManager::ProfilePtr bob;
    // Inside the lock the order is fixed: the save is queued, the profile is deleted and the last
    // pointer held here is dropped, all before the worker can write. The queued save must then
    // notice that its profile is gone, or it would bring the deleted files back.
    tasks->RunLocked([&] {
        manager.SaveProfileInBackground(ann);
        manager.DeleteProfile(ann);
        ann.reset();
        // A save at once takes the task lock again on the thread that holds it.
        bob = manager.CreateProfile(u"Bob");
    });
    // Ending the thread first runs what is still queued, so by the checks below the outdated save
    // has had its chance to write.
    tasks.reset();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".bp"));
    ASSERT_NE(bob, nullptr);
    EXPECT_TRUE(fs::exists(Saves() + "/" + bob->GetUid() + ".prf"));
}

TEST_F(ProfileManagerTest, PathsAndDeletionStayWithTheUidAndItsKinds)
{
    CProfileManager& manager = Fresh();
    struct stat info
    {
    };
    for (const std::string& folder : {Saves(), Saves() + "/bonus"})
    {
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        // The mask keeps the permission bits only; 0700 lets the owner read, write and enter the
        // folder and gives nobody else access.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    const CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    const CProfileManager::ProfilePtr bob = manager.CreateProfile(u"Bob");
    std::u16string path;
    // Without a profile there is no uid to build a path from, so the call returns false.
    EXPECT_FALSE(manager.SaveFilePath(nullptr, false, path));
    ASSERT_TRUE(manager.SaveFilePath(ann.get(), false, path));
    // The path ends with the uid and has no extension. The flag only chooses between the saves
    // folder and its "bonus" folder.
    EXPECT_EQ(path, SavesW() + u"/" + lk::Utf8ToWide(ann->GetUid()));
    ASSERT_TRUE(manager.SaveFilePath(ann.get(), true, path));
    EXPECT_EQ(path, SavesW() + u"/bonus/" + lk::Utf8ToWide(ann->GetUid()));
    EXPECT_EQ(CProfileManager::SavePath(u"/s", "a1b2c3d4"), u"/s/a1b2c3d4.save");
    EXPECT_EQ(CProfileManager::SettingsPath(u"/s"), u"/s/settings.xml");
    // A uid that holds path separators gives an empty path, not one that leads out of the folder.
    EXPECT_EQ(CProfileManager::SavePath(u"/s", "../x/y1"), u"");

    // A kind becomes the ending of file names to be deleted, so one containing a separator is
    // refused.
    EXPECT_TRUE(CProfileManager::AddSaveFileKind("chp"));
    EXPECT_FALSE(CProfileManager::AddSaveFileKind("../x"));
    EXPECT_FALSE(CProfileManager::AddSaveFileKind("a/b"));
    // The first four kinds are known without being added; "chp" is deleted only because it was
    // added above.
    const std::vector<std::string> kinds{"save", "save.bp", "mg", "mg.bp", "chp"};
    for (const CProfileManager::ProfilePtr& profile : {ann, bob})
        for (const std::string& folder : {Saves(), Saves() + "/bonus"})
        {
            for (const std::string& kind : kinds)
                lk::test::WriteWholeFile(folder + "/" + profile->GetUid() + "." + kind, "x");
            // Not a kind: stays.
            lk::test::WriteWholeFile(folder + "/" + profile->GetUid() + ".other", "x");
        }
    const std::vector<std::string> bobsBefore = Files(Saves());
    manager.DeleteProfileFiles(ann->GetUid());
    for (const std::string& folder : {Saves(), Saves() + "/bonus"})
        for (const std::string& name : Files(folder))
            EXPECT_TRUE(name.rfind(bob->GetUid(), 0) == 0 || name == std::string(ann->GetUid()) + ".other") << name;
    // Before the deletion the folder holds 16 files, 8 for each player. Ann loses her five kinds
    // plus ".prf" and ".prf.bp", so 16 - 5 - 2 = 9 remain: Bob's eight and Ann's ".other".
    EXPECT_EQ(Files(Saves()).size(), bobsBefore.size() - kinds.size() - 2);
    // A string that is no uid must be turned down with a line in the log.
    manager.DeleteProfileFiles("../../x");
    EXPECT_NE(Log().find("is no profile uid"), std::string::npos);
}

TEST_F(ProfileManagerTest, BackupsAreMadeAndRestored)
{
    CProfileManager& manager = Fresh();
    EXPECT_FALSE(manager.RestoreCurrentFromBackup());
    const CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    manager.SelectProfile(ann);
    const std::string main = Saves() + "/" + ann->GetUid() + ".prf";
    const std::string saved = lk::test::ReadWholeFile(main);
    // Creating Ann already made a backup, so it is removed here; the file found afterwards can
    // only come from BackupProfile.
    fs::remove(main + ".bp");
    EXPECT_TRUE(manager.BackupProfile(*ann));
    EXPECT_EQ(lk::test::ReadWholeFile(main + ".bp"), saved);
    lk::test::WriteWholeFile(main, "damaged");
    // Both sides are now wrong, the file by its text and the profile in memory by its volume of 5.
    // The restore must mend both: the volume returns to 70 and the file to its saved text.
    manager.SetSoundVolume(5);
    EXPECT_TRUE(manager.RestoreCurrentFromBackup());
    EXPECT_EQ(manager.GetSoundVolume(), 70);
    EXPECT_EQ(lk::test::ReadWholeFile(main), saved);
}

TEST_F(ProfileManagerTest, CloudCopiesAreTakenOnlyWhenTheyRead)
{
    CProfileManager& manager = Fresh();
    manager.Load();
    const CProfileManager::ProfilePtr ann = manager.CreateProfile(u"Ann");
    manager.SelectProfile(ann);
    const std::string uid = ann->GetUid();
    const std::string prf = Saves() + "/" + uid + ".prf";
    const std::string save = Saves() + "/" + uid + ".save";
    const std::string bonus = Saves() + "/bonus/" + uid + ".save";
    const std::string goodSave = R"({"state": {"base_state": {"level": {}}, "crc": 0}})";
    // The extra space leaves the document just as readable but makes its text differ, so the local
    // save and the cloud copy can be told apart later.
    lk::test::WriteWholeFile(save, goodSave + " ");
    lk::test::WriteWholeFile(bonus, "bonus before");

    // Nothing to take: nothing changes.
    manager.ApplyCloudSaves();
    EXPECT_EQ(manager.LoadCloudProfile(), nullptr);

    // Another installation's copy with other volumes and another name.
    {
        // The copy shares Ann's uid but has its own name, volume and installation uid, so each
        // check below can tell which side a value came from.
        CProfile other(u"Cloud", uid);
        game::ProfileOptions options;
        options.m_SoundVolume = 11;
        other.SetOptions(options);
        other.SetInstallationUid(game::Text88("zzzzzzzz"));
        ASSERT_TRUE(other.Save(lk::Utf8ToWide(prf + ".tmp")));
        // Save makes a backup beside whatever it writes; this one is removed so that the folder
        // holds the copy alone.
        fs::remove(prf + ".tmp.bp");
    }
    const CProfileManager::ProfilePtr offered = manager.LoadCloudProfile();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->GetOptions().m_SoundVolume, 11);

    // One good copy and one damaged copy are taken over in the same call, which shows that
    // refusing one does not hold back the other.
    lk::test::WriteWholeFile(save + ".tmp", goodSave);
    lk::test::WriteWholeFile(bonus + ".tmp", "{ damaged");
    std::optional<game::CBackgroundTaskThread> tasks;
    tasks.emplace();
    manager.ApplyCloudSaves();
    tasks.reset(); // the take-over's SaveAll runs on it
    // Ann's own object takes the options, so pointers to her stay good and no second profile
    // appears.
    EXPECT_EQ(ann->GetOptions().m_SoundVolume, 11);
    EXPECT_EQ(ann->GetName(), CProfile::NameText(u"Ann")) << "the local name and uid stay";
    EXPECT_STREQ(ann->GetUid(), uid.c_str());
    EXPECT_EQ(lk::test::ReadWholeFile(save), goodSave);
    EXPECT_EQ(lk::test::ReadWholeFile(save + ".bp"), goodSave + " ") << "the replaced save stays as its backup";
    EXPECT_EQ(lk::test::ReadWholeFile(bonus), "bonus before") << "a damaged copy is refused";
    // Copies are removed whether they were taken or refused, so none is met again by a later call.
    for (const std::string& copy : {prf + ".tmp", save + ".tmp", bonus + ".tmp"})
        EXPECT_FALSE(fs::exists(copy)) << copy;
    CProfile back;
    ASSERT_TRUE(back.Load(lk::Utf8ToWide(prf)));
    EXPECT_EQ(back.GetOptions().m_SoundVolume, 11);
    EXPECT_EQ(back.GetInstallationUid(), manager.GetInstallationUid()) << "written as this installation's";

    // A damaged profile copy keeps the local profile.
    lk::test::WriteWholeFile(prf + ".tmp", "not a profile");
    // The volume of 40 is saved first, so it differs from the 11 taken over earlier and a wrongly
    // applied copy would show.
    manager.SetSoundVolume(40);
    ASSERT_TRUE(manager.SaveCurrentProfile(false));
    manager.ApplyCloudSaves();
    EXPECT_EQ(manager.GetSoundVolume(), 40);
    EXPECT_FALSE(fs::exists(prf + ".tmp"));

    // This installation's own copy is not offered; DeleteCloudCopies removes every copy.
    ASSERT_TRUE(fs::copy_file(prf, prf + ".tmp"));
    EXPECT_EQ(manager.LoadCloudProfile(), nullptr);
    lk::test::WriteWholeFile(save + ".tmp", goodSave);
    manager.DeleteCloudCopies();
    EXPECT_FALSE(fs::exists(prf + ".tmp"));
    EXPECT_FALSE(fs::exists(save + ".tmp"));
}
} // namespace
