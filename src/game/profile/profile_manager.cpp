/*
 * Keeps the loaded profiles and the selected one, and ties them to files named by uid in the saves
 * folder and its "bonus" subfolder. Load reads the profiles first and settings.xml after them,
 * because the settings name which loaded profile becomes current; selecting one applies its
 * volumes and cursor option. A save turns profiles and settings into text on the calling thread,
 * then writes that text either at once under the task lock or on the background worker, which
 * posts the "modified" events back to the main thread. Cloud copies lie beside the local files
 * with the suffix ".tmp" and replace them only after a check. An empty path stands for "no file"
 * throughout.
 */
#include "game/profile/profile_manager.h"

#include <algorithm>
#include <cstdlib>

#include "core/diag/log.h"
#include "core/fs/file_manager.h"
#include "core/fs/user_files.h"
#include "core/io/xml_writer.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "game/base/background_task_thread.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/profile/save_paths.h"
#include "gamestate/state_file.h"
#include "gui/cursor_manager.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
// Made by the first GetInstance or by CreateInstance; a reference taken earlier dangles once this
// is reset.
std::unique_ptr<CProfileManager> g_Instance;

constexpr uint16_t kFullVolume = 100;

using lk::fs::FileExists;
using lk::fs::Narrow;

// Deletions are not looked at: a file that is not there is gone already.
void RemoveFile(const std::u16string& path)
{
    static_cast<void>(lk::fs::RemoveFile(path));
}

// The buffer holds the 8 characters of a uid and its terminator; the result is returned by value
// because the buffer ends with the call.
Text88 NewUid()
{
    char buffer[9];
    return Text88(MakeRandomUid(buffer));
}

// The profile's text and path, made here on the main thread, and what tells its save on the main thread.
struct PreparedSave
{
    ProfileSaveJob m_Job;
    // Weak, so that a waiting save does not keep a deleted profile alive. SaveProfile leaves it
    // empty, which is harmless there: WriteNow does not look at it and SaveProfile fires the event
    // itself.
    std::weak_ptr<CProfile> m_Profile;
};

// Every profile's text, then the settings' when there is one, with one sync of the folder's entries at the end:
// a save of every profile costs about one synced write per file. With `onlyHeld`, a profile deleted (and let go)
// while its save waited is not written back. True when every file was written.
bool WriteEverything(const std::vector<PreparedSave>& saves, const std::u16string& settingsPath,
                     const std::string& settingsText, bool onlyHeld)
{
    bool written = true;
    for (const PreparedSave& save : saves)
    {
        // The write stands left of the && so that it runs even after a failure: if the first of
        // three files fails, the other two are still written and the result is false.
        if (!onlyHeld || !save.m_Profile.expired())
            written = CProfile::WriteSave(save.m_Job, false) && written;
    }
    // No path (no saves folder) or no text (the writer failed) skips the settings without counting
    // as a failed write.
    if (!settingsPath.empty() && !settingsText.empty())
        written = WriteReplacing(settingsPath, settingsText, false) && written;
    // The profiles and settings.xml lie in the same folder, so the path of one file is enough to
    // sync the entries of them all.
    const std::u16string& any = saves.empty() ? settingsPath : saves.front().m_Job.m_Path;
    if (!any.empty())
        SyncFolderOf(any);
    return written;
}

// The same on the calling thread, under the task lock, so that a background save of the same files never
// interleaves with it (a file and its backup could otherwise end up from two different saves). The worker holds
// the lock already.
bool WriteNow(const std::vector<PreparedSave>& saves, const std::u16string& settingsPath = std::u16string(),
              const std::string& settingsText = {})
{
    bool written = false;
    // Holds references to this call's locals, so it has to run before the function returns.
    const auto write = [&] { written = WriteEverything(saves, settingsPath, settingsText, false); };
    CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance();
    if (tasks && !tasks->IsWorker())
        tasks->RunLocked(write);
    else
        write();
    return written;
}

// Each profile is locked for the length of its event, so a listener that drops the last other
// reference does not destroy it midway. A profile already gone is passed over.
void TellModified(const std::vector<PreparedSave>& saves)
{
    for (const PreparedSave& save : saves)
    {
        if (const std::shared_ptr<CProfile> profile = save.m_Profile.lock())
            kProfileModifiedPath.Get().Fire(profile.get());
    }
}

// Runs on the worker: writes, then tells the main thread.
void WriteInBackground(CBackgroundTaskThread& tasks, const std::vector<PreparedSave>& saves,
                       const std::u16string& settingsPath = std::u16string(), const std::string& settingsText = {})
{
    static_cast<void>(WriteEverything(saves, settingsPath, settingsText, true));
    // The list is copied into the posted task, since the job that owns it may be finished before
    // the main thread gets there. The copies are weak too, so a profile deleted in between gets no
    // event.
    tasks.PostToMain([saves] { TellModified(saves); });
}

// The path with the suffix; empty for no path.
std::u16string WithSuffix(const std::u16string& path, const char16_t* suffix)
{
    // Without this check an empty path plus u".tmp" would name a file called ".tmp" in the working
    // folder.
    return path.empty() ? path : path + suffix;
}

// A cloud copy of a profile is outside data: it is taken only whole and checked, and it has no backup of its own.
bool ReadCloudProfile(const std::u16string& copy, CProfile& profile)
{
    // Read into a tree of its own: the caller's profile, which may be the current one, is touched
    // only after the copy was accepted.
    ProfileRoot fresh(nullptr, gamestate::Id("state"));
    if (!FileExists(copy) || ReadProfileFile(fresh, copy) != gamestate::kReadLoaded)
        return false;
    profile.LoadFromState(fresh.GetBaseState());
    CSignalHub::GetInstance().ProfileLoaded.Fire(profile);
    return true;
}

// A game save's text: a JSON object whose "state" holds a "base_state" object.
bool IsGameSaveText(const std::string& text, const std::u16string& source)
{
    // Filled in by CheckRootText; the && below evaluates the call first, so the flag is set by the
    // time it is read.
    bool hasBaseState = false;
    return gamestate::CheckRootText(text.data(), text.size(), source, gamestate::Id("state"), &hasBaseState) ==
               gamestate::kReadLoaded &&
           hasBaseState;
}
} // namespace

// Makes the manager on first use but does not load anything; Load is a separate call. With no user
// data folder the manager gets an empty folder: profiles then live in memory and the paths built
// for them come out empty.
CProfileManager& CProfileManager::GetInstance()
{
    if (!g_Instance)
    {
        const lk::fs::CPath user = lk::fs::GetFileManager()->GetUserDataFolder();
        if (user.IsEmpty())
            LK_LOG("SAVES", 3, "there is no user data folder: profiles and settings are not kept");
        g_Instance =
            std::make_unique<CProfileManager>(user.IsEmpty() ? std::u16string() : user.GetSlashed() + u"/saves");
    }
    return *g_Instance;
}

CProfileManager& CProfileManager::CreateInstance(const std::u16string& savesFolder)
{
    // The old manager goes before the new one is constructed, so its profiles are released first
    // and two managers never exist side by side.
    g_Instance.reset();
    g_Instance = std::make_unique<CProfileManager>(savesFolder);
    return *g_Instance;
}

// A later GetInstance would make a new, unloaded manager on the user's default folder, even if
// this one had been given another.
void CProfileManager::DestroyInstance()
{
    g_Instance.reset();
}

CProfileManager::CProfileManager(const std::u16string& savesFolder) : m_SavesFolder(savesFolder)
{
    // LoadFolder compares paths built here with listed ones as text, so one kind of slash is used:
    // "C:\game\saves" becomes "C:/game/saves".
    std::replace(m_SavesFolder.begin(), m_SavesFolder.end(), u'\\', u'/');
    if (m_SavesFolder.empty())
        return;
    m_BonusFolder = m_SavesFolder + u"/bonus";
    // For the owner alone: the files of every player of this account, no one else's to change.
    lk::fs::CFileManager* files = lk::fs::GetFileManager();
    // The outer folder comes first because the bonus folder lies in it. A failure is only logged,
    // and the manager still works in memory.
    for (const std::u16string& folder : {m_SavesFolder, m_BonusFolder})
    {
        if (!files->CreatePrivateFolders(lk::fs::CPath(folder)))
            LK_LOG("SAVES", 3, "the folder '%s' could not be made", Narrow(folder).c_str());
    }
}

void CProfileManager::Load()
{
    // The selection goes before the list, so listeners let go of the old profile while it still
    // exists; m_Current would otherwise keep it alive past the clear.
    SelectProfile(nullptr);
    m_Profiles.clear();
    if (!m_SavesFolder.empty())
        LoadFolder();
    // Still empty when there were no settings or their id was refused. The new id reaches the disk
    // with the next save of a profile or of the settings.
    if (m_InstallationUid.empty())
        m_InstallationUid = NewUid();
}

void CProfileManager::LoadFolder()
{
    // The binary search and the insertion below need this list in ascending order.
    std::vector<std::u16string> paths = lk::fs::ListFiles(m_SavesFolder, u".prf");
    // A backup whose profile file is gone, or is no file, still names a player: its load puts the file back from a
    // backup that reads, where a scan of the profile files alone would orphan the player and its save.
    for (const std::u16string& backup : lk::fs::ListFiles(m_SavesFolder, u".prf.bp"))
    {
        // Cuts the three characters of ".bp": "ab12cd34.prf.bp" gives "ab12cd34.prf".
        const std::u16string path = backup.substr(0, backup.size() - 3);
        // A profile file just listed is there: only the others are looked up.
        if (std::binary_search(paths.begin(), paths.end(), path) || FileExists(path) || !IsValidUid(UidOfPath(path)) ||
            ProfilePath(m_SavesFolder, UidOfPath(path)) != path)
            continue;
        LK_LOG("SAVES", 2, "the profile '%s' is missing or no file: it is loaded from its backup",
               Narrow(path).c_str());
        // Inserted at its sorted place, which keeps the order the next search relies on.
        paths.insert(std::upper_bound(paths.begin(), paths.end(), path), path);
    }
    for (const std::u16string& path : paths)
    {
        // Only profiles that loaded count towards the limit. Files beyond it stay on disk unread.
        if (GetProfileCount() >= m_MaxProfiles)
            break;
        auto profile = std::make_shared<CProfile>();
        if (profile->Load(path))
        {
            m_Profiles.push_back(std::move(profile));
            continue;
        }
        // The profile's load kept what it could not read as "*.corrupt"; nothing is deleted.
        LK_LOG("SAVES", 3, "the profile '%s' could not be loaded", Narrow(path).c_str());
        // One bad file does not stop the others from loading; the flag records that at least one
        // was lost to this run.
        m_ProfileCorrupted = true;
    }

    // Read after the profiles, since the current one is looked up among those loaded. With no
    // settings file nothing is selected here.
    const std::u16string settingsPath = SettingsPath(m_SavesFolder);
    if (FileExists(settingsPath))
    {
        const marshal::CDataBuffer bytes(settingsPath);
        if (!bytes.GetData() || !ReadSettings(bytes.GetData(), bytes.GetSize()))
            LK_LOG("SAVES", 3, "'%s' cannot be read: it is written anew at the next save",
                   Narrow(settingsPath).c_str());
    }
}

// Returns false before changing anything when the XML does not parse or has no root group.
bool CProfileManager::ReadSettings(const void* data, size_t size)
{
    lk::core::CSettings settings;
    const lk::core::CSettingsGroup* root = settings.LoadXmlBuffer(data, size) ? settings.FindFirstGroup() : nullptr;
    if (!root)
        return false;
    // Sets the field alone, without the application call and event of SetFullscreen. A missing
    // value keeps the present mode; text other than "true" means windowed.
    if (root->HasValue(lk::core::SettingsName("fullscreen")))
        m_Fullscreen = root->GetValue(lk::core::SettingsName("fullscreen")) == "true";
    // Compared with the profiles' uids only: it never names a file.
    const std::string& current = root->GetValue(lk::core::SettingsName("current_profile_uid"));
    // The fallback when the named profile is not among those loaded, for example because its file
    // was corrupt: the first in the list is selected, or none if the list is empty.
    ProfilePtr chosen = m_Profiles.empty() ? nullptr : m_Profiles.front();
    if (current.size() == 8)
    {
        const auto found = std::find_if(m_Profiles.begin(), m_Profiles.end(),
                                        [&](const ProfilePtr& p) { return current == p->GetUid(); });
        if (found != m_Profiles.end())
            chosen = *found;
    }
    // Listeners of the selection run here, before the installation uid below is taken.
    if (chosen)
        SelectProfile(chosen);
    // Only an id of the game's own form counts; anything else (edited, cut) is made anew, so what is written reads
    // back the same.
    const std::string& installation = root->GetValue(lk::core::SettingsName("installation_uid"));
    // Left empty on purpose for a bad id: that is the sign for Load to make a new one.
    m_InstallationUid = IsValidUid(installation) ? Text88(installation.c_str()) : Text88();
    if (!installation.empty() && m_InstallationUid.empty())
        LK_LOG("SAVES", 2, "the installation uid of settings.xml is not 8 of 0-9 and a-z: a new one is made");
    return true;
}

// Returns null at the limit. The new profile is not selected, and it stays in the list even if its
// first write fails.
CProfileManager::ProfilePtr CProfileManager::CreateProfile(const std::u16string& name)
{
    if (GetProfileCount() >= m_MaxProfiles)
    {
        LK_LOG("SAVES", 2, "there are %i profiles already: no new one is made", m_MaxProfiles);
        return nullptr;
    }
    auto profile = std::make_shared<CProfile>(name, NewUid().c_str());
    // Listed before it is saved, so a listener of the "modified" event already finds it in the
    // manager.
    m_Profiles.push_back(profile);
    static_cast<void>(SaveProfile(*profile));
    return profile;
}

void CProfileManager::DeleteProfile(const ProfilePtr& profile)
{
    // A null profile or one that is not in the list is ignored, so files are removed only for a
    // profile this manager holds.
    const auto found = std::find(m_Profiles.begin(), m_Profiles.end(), profile);
    if (!profile || found == m_Profiles.end())
        return;
    DeleteProfileFiles(profile->GetUid());
    // Once this reference and the selection are gone, and nobody else holds the profile, a
    // background save still waiting finds it expired and does not write the files back.
    m_Profiles.erase(found);
    if (m_Current == profile)
        SelectProfile(m_Profiles.empty() ? nullptr : m_Profiles.front());
}

void CProfileManager::SelectProfile(const ProfilePtr& profile)
{
    // Set before the event, so a listener that asks the manager sees the new selection. Null is
    // allowed and means no profile; the event fires in that case as well.
    m_Current = profile;
    if (CProfile* current = Current())
    {
        // The clamped volumes go back into the profile: one loaded with 250 is played, shown and
        // later saved as 100.
        ProfileOptions options = current->GetOptions();
        options.m_SoundVolume = ApplyVolume("sound", options.m_SoundVolume);
        options.m_MusicVolume = ApplyVolume("music", options.m_MusicVolume);
        current->SetOptions(options);
        lk::gui::CCursorManager::Instance().SetDeviceCursor(options.m_CustomCursors);
    }
    ProfileSelectedEvent().Fire(m_Current.get());
}

// Compares exactly, including case, and returns the first match when names repeat; null when there
// is none.
CProfileManager::ProfilePtr CProfileManager::FindProfileByName(const CProfile::NameText& name) const
{
    for (const ProfilePtr& profile : m_Profiles)
    {
        if (profile->GetName() == name)
            return profile;
    }
    return nullptr;
}

// Leaves `profile` itself out, so a player may keep the present name when renaming; null leaves
// nobody out. The probe cuts a long name as SetName does, so two names differing only beyond the
// cut count as the same. Case matters here, unlike in the free function below.
bool CProfileManager::ProfileNameExists(const CProfile* profile, const std::u16string& name) const
{
    // As the name field would hold it.
    CProfile probe;
    probe.SetName(name);
    return std::any_of(m_Profiles.begin(), m_Profiles.end(), [&](const ProfilePtr& other) {
        return other.get() != profile && other->GetName() == probe.GetName();
    });
}

// Ignores case: with a player "Anna" present, "ANNA" is taken.
bool ProfileNameExists(const CProfile* profile, const std::u16string& name)
{
    const std::u16string lower = ToLower(name);
    const std::vector<CProfileManager::ProfilePtr> profiles = CProfileManager::GetInstance().GetProfiles();
    return std::any_of(profiles.begin(), profiles.end(), [&](const CProfileManager::ProfilePtr& other) {
        const CProfile::NameText& otherName = other->GetName();
        return other.get() != profile && ToLower(std::u16string(otherName.c_str(), otherName.size())) == lower;
    });
}

// Clamps while the value is still signed: -5 becomes 0 and 130 becomes 100, where a direct cast
// would turn -5 into 65531. Callers store the result, so the option agrees with what is heard;
// without an audio manager the value is clamped all the same.
uint16_t CProfileManager::ApplyVolume(const char* group, int32_t volume)
{
    const auto clamped = static_cast<uint16_t>(std::clamp<int32_t>(volume, 0, kFullVolume));
    if (lk::sound::HasAudioManager())
        lk::sound::GetAudioManager()->SetGroupVolume(lk::String<char, 88>(group), clamped);
    return clamped;
}

// With no profile selected the getters answer 0 or false, which a caller cannot tell from a real
// value of 0 or false.
uint16_t CProfileManager::GetSoundVolume() const
{
    return Current() ? Current()->GetOptions().m_SoundVolume : 0;
}

// Like the other option setters, does nothing without a current profile. The options are copied,
// changed and put back whole, since the profile hands them out as const; the disk is not touched
// until a save.
void CProfileManager::SetSoundVolume(int32_t volume)
{
    if (!Current())
        return;
    ProfileOptions options = Current()->GetOptions();
    options.m_SoundVolume = ApplyVolume("sound", volume);
    Current()->SetOptions(options);
}

uint16_t CProfileManager::GetMusicVolume() const
{
    return Current() ? Current()->GetOptions().m_MusicVolume : 0;
}

void CProfileManager::SetMusicVolume(int32_t volume)
{
    if (!Current())
        return;
    ProfileOptions options = Current()->GetOptions();
    options.m_MusicVolume = ApplyVolume("music", volume);
    Current()->SetOptions(options);
}

uint16_t CProfileManager::GetDifficulty() const
{
    return Current() ? Current()->GetOptions().m_Difficulty : 0;
}

void CProfileManager::SetDifficulty(uint16_t difficulty)
{
    if (!Current())
        return;
    ProfileOptions options = Current()->GetOptions();
    options.m_Difficulty = difficulty;
    Current()->SetOptions(options);
}

bool CProfileManager::GetCustomCursors() const
{
    return Current() && Current()->GetOptions().m_CustomCursors;
}

void CProfileManager::SetCustomCursors(bool on)
{
    if (!Current())
        return;
    ProfileOptions options = Current()->GetOptions();
    options.m_CustomCursors = on;
    Current()->SetOptions(options);
    // Applied at once as well as stored; SelectProfile does the same for a newly selected profile.
    lk::gui::CCursorManager::Instance().SetDeviceCursor(on);
}

bool CProfileManager::GetNavigationArrows() const
{
    return Current() && Current()->GetOptions().m_NavigationArrows;
}

void CProfileManager::SetNavigationArrows(bool on)
{
    if (!Current())
        return;
    ProfileOptions options = Current()->GetOptions();
    options.m_NavigationArrows = on;
    Current()->SetOptions(options);
}

int32_t CProfileManager::GetCurrentChapter() const
{
    return Current() ? Current()->GetCurrentChapter() : 0;
}

void CProfileManager::SetCurrentChapter(int32_t chapter)
{
    if (Current())
        Current()->SetCurrentChapter(chapter);
}

void CProfileManager::SetFullscreen(bool fullscreen)
{
    // Together with setting the field first, this ends the loop when the application or a listener
    // calls back with the same mode.
    if (fullscreen == m_Fullscreen)
        return;
    m_Fullscreen = fullscreen;
    if (IGameApplication* app = GetGameApplicationInterface())
        app->SetDisplayFullscreen(fullscreen);
    GetFullscreenEvent().Fire(fullscreen);
}

Event<bool>& CProfileManager::GetFullscreenEvent()
{
    // Belongs to the function and not to the instance, so subscriptions outlive a CreateInstance
    // or DestroyInstance.
    static Event<bool> event;
    return event;
}

bool CProfileManager::SaveProfile(CProfile& profile)
{
    // Has to come before PrepareSave, which captures the fields into the text; set later, the id
    // would be missing from the file.
    profile.SetInstallationUid(m_InstallationUid);
    const bool written = WriteNow({{profile.PrepareSave(ProfilePath(m_SavesFolder, profile.GetUid())), {}}});
    kProfileModifiedPath.Get().Fire(&profile);
    return written;
}

// For a background save true means only that it was handed on, not that the file was written.
bool CProfileManager::SaveCurrentProfile(bool inBackground)
{
    if (!Current())
        return false;
    // Stamped before either branch captures the profile, so the new time is part of the saved
    // text.
    Current()->StampSaveTime();
    if (!inBackground)
        return SaveProfile(*Current());
    SaveProfileInBackground(m_Current);
    return true;
}

// The text is made now, so changes to the profile after this call wait for the next save. Without
// a task thread the save happens at once on this thread.
void CProfileManager::SaveProfileInBackground(const ProfilePtr& profile)
{
    if (!profile)
        return;
    CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance();
    if (!tasks)
    {
        static_cast<void>(SaveProfile(*profile));
        return;
    }
    profile->SetInstallationUid(m_InstallationUid);
    std::vector<PreparedSave> saves{{profile->PrepareSave(ProfilePath(m_SavesFolder, profile->GetUid())), profile}};
    tasks->Push([tasks, saves = std::move(saves)] { WriteInBackground(*tasks, saves); }, 2);
}

// With no profiles nothing is written, not even the settings.
void CProfileManager::SaveAll(bool inBackground)
{
    if (m_Profiles.empty())
        return;
    std::vector<PreparedSave> saves;
    for (const ProfilePtr& profile : m_Profiles)
    {
        profile->SetInstallationUid(m_InstallationUid);
        saves.push_back({profile->PrepareSave(ProfilePath(m_SavesFolder, profile->GetUid())), profile});
    }
    // Null both when the caller wants to wait and when there is no task thread; either way the
    // files are written before returning.
    CBackgroundTaskThread* tasks = inBackground ? CBackgroundTaskThread::GetInstance() : nullptr;
    if (!tasks)
    {
        static_cast<void>(WriteNow(saves, SettingsPath(m_SavesFolder), MakeSettingsText()));
        TellModified(saves);
        return;
    }
    // The settings text is built while the capture is made, on this thread, so the worker reads
    // nothing from the manager.
    tasks->Push([tasks, saves = std::move(saves), path = SettingsPath(m_SavesFolder),
                 text = MakeSettingsText()] { WriteInBackground(*tasks, saves, path, text); },
                1);
}

// Empties the memory only: the files stay and a later Load finds them again.
void CProfileManager::ClearAll()
{
    SelectProfile(nullptr);
    m_Profiles.clear();
}

std::string CProfileManager::MakeSettingsText() const
{
    lk::misc::CXmlWriter writer(true);
    {
        // The inner scope ends the root element before the buffer is copied; taken earlier, the
        // text would lack its end.
        lk::misc::CXmlWriterElement root(&writer, "GameSettings");
        root.WriteAttribute("installation_uid", m_InstallationUid.c_str());
        root.WriteAttribute("fullscreen", m_Fullscreen ? "true" : "false");
        // Left out when nobody is selected; ReadSettings then falls back to the first profile.
        if (Current())
            root.WriteAttribute("current_profile_uid", Current()->GetUid());
    }
    void* data = nullptr;
    uint32_t size = 0;
    // An empty result tells the callers to write nothing, so the existing settings file stays.
    if (!writer.CopyToBuffer(&data, &size))
        return {};
    std::string text(static_cast<const char*>(data), size);
    // The buffer is this function's to release, and only after the string has copied it.
    std::free(data);
    return text;
}

bool CProfileManager::SaveSettings()
{
    const std::u16string path = SettingsPath(m_SavesFolder);
    const std::string text = MakeSettingsText();
    // Through a whole-file replace: a cut write never leaves half a settings file.
    return !path.empty() && !text.empty() && WriteNow({}, path, text);
}

// The gate for file names made from a uid: the profile and save paths here go through it. A uid
// such as "../x" gives an empty path instead of a file outside the folder, so callers have to
// check for empty before adding to the result.
std::u16string CProfileManager::UidPath(const std::u16string& folder, std::string_view uid)
{
    if (!IsValidUid(uid))
    {
        // The view need not end in a terminator, hence the explicit length, held to 64 characters
        // for the log.
        LK_LOG("SAVES", 3, "'%.*s' is no profile uid: it names no file",
               static_cast<int>(std::min<size_t>(uid.size(), 64)), uid.data());
        return std::u16string();
    }
    if (folder.empty())
        return std::u16string();
    return folder + u"/" + lk::Utf8ToWide(std::string(uid));
}

// "ab12cd34" in "C:/saves" gives "C:/saves/ab12cd34.prf"; empty stays empty, so no file is named
// just ".prf".
std::u16string CProfileManager::ProfilePath(const std::u16string& folder, std::string_view uid)
{
    std::u16string path = UidPath(folder, uid);
    return path.empty() ? path : path + u".prf";
}

std::u16string CProfileManager::SavePath(const std::u16string& folder, std::string_view uid)
{
    std::u16string path = UidPath(folder, uid);
    return path.empty() ? path : path + u".save";
}

std::u16string CProfileManager::SettingsPath(const std::u16string& folder)
{
    return folder.empty() ? folder : folder + u"/settings.xml";
}

// Gives the path without an ending, for the caller to add "." and a save-file kind. On a bad uid
// or a missing folder `path` is emptied and the result is false; for a null profile it is left as
// it was.
bool CProfileManager::SaveFilePath(const CProfile* profile, bool bonusGame, std::u16string& path) const
{
    if (!profile)
        return false;
    path = UidPath(bonusGame ? m_BonusFolder : m_SavesFolder, profile->GetUid());
    return !path.empty();
}

// The endings DeleteProfileFiles removes for a player. A kind that is not in the set stays on disk
// when the profile is deleted.
std::set<std::string>& CProfileManager::GetSaveFileKinds()
{
    static std::set<std::string> kinds{"save", "save.bp", "mg", "mg.bp"};
    return kinds;
}

bool CProfileManager::AddSaveFileKind(const std::string& kind)
{
    // A kind becomes part of the name of a file to delete, so path separators and ".." are
    // refused: "mg.bp" passes, while ".bp", "a..b" and "a/b" do not. The empty check comes first
    // because front and back need a character.
    const bool plain =
        !kind.empty() && kind.front() != '.' && kind.back() != '.' && kind.find("..") == std::string::npos &&
        std::all_of(kind.begin(), kind.end(), [](char c) {
            return c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        });
    if (!plain)
    {
        LK_LOG("SAVES", 3, "'%s' is no save-file kind", kind.c_str());
        return false;
    }
    // Adding a kind twice changes nothing and still returns true.
    GetSaveFileKinds().insert(kind);
    return true;
}

bool CProfileManager::MakeBackup(const std::u16string& path)
{
    // The source is read whole before the backup is opened for writing, so an unreadable file
    // cannot cost the player the last backup. The content itself is not checked.
    const marshal::CDataBuffer bytes(path);
    if (!bytes.GetData())
    {
        LK_LOG("SAVES", 2, "'%s' cannot be read: its backup stays as it was", Narrow(path).c_str());
        return false;
    }
    const std::string copy(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    return gamestate::WriteTextFile(path + u".bp", copy);
}

bool CProfileManager::BackupProfile(const CProfile& profile)
{
    // Copies the file on disk, not the profile in memory: changes not yet saved are not in the
    // backup.
    const std::u16string path = ProfilePath(m_SavesFolder, profile.GetUid());
    return !path.empty() && MakeBackup(path);
}

bool CProfileManager::RestoreCurrentFromBackup()
{
    // On success the main file is rebuilt from the backup too, as LoadBackup does both.
    return Current() && Current()->LoadBackup(ProfilePath(m_SavesFolder, Current()->GetUid()));
}

void CProfileManager::DeleteProfileFiles(std::string_view uid)
{
    const std::u16string profile = ProfilePath(m_SavesFolder, uid);
    // A path here proves that the uid is valid and the saves folder is set, and the bonus folder
    // with it. UidPath below therefore cannot come back empty, which would leave bare names such
    // as ".save" to delete.
    if (profile.empty())
        return;
    RemoveFile(profile);
    RemoveFile(profile + u".bp");
    for (const std::u16string& folder : {m_SavesFolder, m_BonusFolder})
    {
        const std::u16string base = UidPath(folder, uid);
        for (const std::string& kind : GetSaveFileKinds())
            RemoveFile(base + u"." + lk::Utf8ToWide(kind));
    }
}

// Returns a profile outside the list, for comparing with the current one. Null means there is no
// usable copy, or that the copy was saved by this same installation and brings nothing from
// elsewhere.
CProfileManager::ProfilePtr CProfileManager::LoadCloudProfile()
{
    if (!Current())
        return nullptr;
    auto profile = std::make_shared<CProfile>();
    if (!ReadCloudProfile(WithSuffix(ProfilePath(m_SavesFolder, Current()->GetUid()), u".tmp"), *profile) ||
        profile->GetInstallationUid() == m_InstallationUid)
        return nullptr;
    return profile;
}

void CProfileManager::TakeOverSaveCopy(const std::u16string& save, const char* what)
{
    const std::u16string copy = WithSuffix(save, u".tmp");
    if (!FileExists(copy))
        return;
    const marshal::CDataBuffer bytes(copy);
    // A copy that cannot be read becomes empty text, which is no JSON object and so is refused
    // below.
    const std::string text(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetData() ? bytes.GetSize() : 0);
    // Outside data: it replaces the player's save only when it reads as a save, and the old save stays as ".bp".
    if (!IsGameSaveText(text, copy))
    {
        LK_LOG("SAVE", 3, "the cloud copy '%s' is no game save: the local save is kept", Narrow(copy).c_str());
        RemoveFile(copy);
        return;
    }
    // Done before the rename, which replaces the old save. A failed backup does not stop the
    // takeover.
    if (FileExists(save))
        static_cast<void>(MakeBackup(save));
    std::string reason;
    // The copy already lies beside the save, so a rename swaps it in whole. If that fails, both
    // files stay where they are.
    if (!lk::fs::RenameFile(copy, save, &reason))
    {
        LK_LOG("SAVE", 3, "the cloud copy '%s' could not replace the save: %s", Narrow(copy).c_str(), reason.c_str());
        return;
    }
    LK_LOG("SAVE", 2, "New %s game saves files have been copied", what);
}

void CProfileManager::ApplyCloudSaves()
{
    LK_LOG("SAVE", 2, "Apply cloud saves");
    if (!Current())
        return;
    // Copied, as is the name below: loading the cloud state overwrites the profile's own fields,
    // and a pointer into them would then show the cloud's uid.
    const std::string uid = Current()->GetUid();
    const std::u16string path = ProfilePath(m_SavesFolder, uid);
    const std::u16string copy = WithSuffix(path, u".tmp");
    // The profile copy decides: without it the cloud copies of the game saves are left alone too.
    if (!FileExists(copy))
        return;
    const CProfile::NameText name = Current()->GetName();
    if (ReadCloudProfile(copy, *Current()))
    {
        LK_LOG("SAVE", 2, "Cloud profile is loaded");
        // The player keeps the local uid and name and takes the rest from the cloud. Both are put
        // back before SaveAll, which derives the file's path from the uid.
        Current()->SetUid(uid);
        Current()->SetName(std::u16string(name.c_str(), name.size()));
        TakeOverSaveCopy(SavePath(m_SavesFolder, uid), "main");
        TakeOverSaveCopy(SavePath(m_BonusFolder, uid), "bonus");
        SaveAll(true);
    }
    else
    {
        LK_LOG("SAVE", 2, "Cloud profile is couldn't be loaded, use previous one");
        // The rejected copy has not changed the profile; this reads the local file again, so
        // changes not yet saved are replaced by what it holds.
        static_cast<void>(Current()->Load(path));
    }
    // Removed whether it was taken or not, so the next call does not apply the same copy again.
    RemoveFile(copy);
}

// Turns the cloud version down: removes the three copies that ApplyCloudSaves would take, leaving
// the local files alone.
void CProfileManager::DeleteCloudCopies()
{
    if (!Current())
        return;
    const std::string uid = Current()->GetUid();
    RemoveFile(WithSuffix(ProfilePath(m_SavesFolder, uid), u".tmp"));
    RemoveFile(WithSuffix(SavePath(m_SavesFolder, uid), u".tmp"));
    RemoveFile(WithSuffix(SavePath(m_BonusFolder, uid), u".tmp"));
}
} // namespace game
