#pragma once
// The owner of the player profiles and of the player's "settings.xml": it loads the profiles at start-up, keeps
// the current one, applies its options (group volumes, cursors, the display mode), creates, selects and deletes
// profiles, builds every player file's path and saves profiles and settings at once or on the background task
// thread.
//
// A background save never reads a profile on the worker: the text is made on the main thread and the worker only
// writes it; what a save tells (("modified", "profile")) is posted back to the main thread. A profile file that
// cannot be read is never deleted: it is kept as "*.corrupt" and the corrupted-profile flag is set.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/events.h"
#include "game/profile/profile.h"

namespace game
{
class CProfileManager
{
public:
    using ProfilePtr = std::shared_ptr<CProfile>;

    static constexpr int32_t kMaxProfiles = 10;

    // The manager over the user data folder + "/saves", made (with its folders) on the first call.
    static CProfileManager& GetInstance();
    // Replaces the manager with one over the folder (tests); the previous one goes.
    static CProfileManager& CreateInstance(const std::u16string& savesFolder);
    static void DestroyInstance();

    // Makes the saves and bonus folders when missing, for the owner alone.
    explicit CProfileManager(const std::u16string& savesFolder);
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Start-up: at most ten profiles of the saves folder, "settings.xml", the current profile.
    void Load();
    // Takes the fullscreen flag, the current profile and the installation uid from the text of a "settings.xml";
    // false, nothing taken, when it does not parse.
    bool ReadSettings(const void* data, size_t size);
    // A profile of the name with a new uid, appended and saved; none (logged) when ten exist already.
    ProfilePtr CreateProfile(const std::u16string& name);
    // Deletes the listed profile's files and drops it; the current one's place goes to the first remaining.
    void DeleteProfile(const ProfilePtr& profile);
    // Applies the profile's volumes and cursors and fires ("selected", "profile"); none selects none.
    void SelectProfile(const ProfilePtr& profile);
    ProfilePtr GetCurrentProfile() const { return m_Current; }
    int32_t GetProfileCount() const { return static_cast<int32_t>(m_Profiles.size()); }
    std::vector<ProfilePtr> GetProfiles() const { return m_Profiles; }
    ProfilePtr FindProfileByName(const CProfile::NameText& name) const;
    // True when a profile other than the given one has the name (as the name field holds it).
    bool ProfileNameExists(const CProfile* profile, const std::u16string& name) const;

    // The current profile's options: getters answer 0 (false) and setters do nothing without one.
    uint16_t GetSoundVolume() const;
    // Clamped to 100; also the audio group "sound".
    void SetSoundVolume(int32_t volume);
    uint16_t GetMusicVolume() const;
    void SetMusicVolume(int32_t volume);
    uint16_t GetDifficulty() const;
    void SetDifficulty(uint16_t difficulty);
    bool GetCustomCursors() const;
    // Also switches the cursor manager between the system and the device cursor.
    void SetCustomCursors(bool on);
    bool GetNavigationArrows() const;
    void SetNavigationArrows(bool on);
    int32_t GetCurrentChapter() const;
    void SetCurrentChapter(int32_t chapter);

    bool IsFullscreen() const { return m_Fullscreen; }
    // A change is stored, handed to the display modes and told through the fullscreen event.
    void SetFullscreen(bool fullscreen);
    static Event<bool>& GetFullscreenEvent();

    // Set when a profile file failed to load at start-up; the main menu tells once and clears it.
    bool IsProfileCorrupted() const { return m_ProfileCorrupted; }
    void ClearProfileCorrupted() { m_ProfileCorrupted = false; }

    const Text88& GetInstallationUid() const { return m_InstallationUid; }

    // Stamps the manager's installation uid into the profile and saves it to its ".prf"; the write's result.
    bool SaveProfile(CProfile& profile);
    // Stamps the save time, then saves the current profile at once or as a task; false without one.
    bool SaveCurrentProfile(bool inBackground);
    void SaveProfileInBackground(const ProfilePtr& profile);
    // Every profile, then "settings.xml"; nothing without profiles.
    void SaveAll(bool inBackground);
    void SaveAllNow() { SaveAll(false); }
    // Selects none and empties the list.
    void ClearAll();
    // Writes "settings.xml"; false (logged) when it could not be written.
    bool SaveSettings();
    // The text SaveSettings writes.
    std::string MakeSettingsText() const;

    // Player file paths. A uid becomes part of a path only when valid (8 characters of 0-9 and a-z): the builders
    // answer empty (logged) otherwise.
    static std::u16string UidPath(const std::u16string& folder, std::string_view uid);
    static std::u16string ProfilePath(const std::u16string& folder, std::string_view uid);
    static std::u16string SavePath(const std::u16string& folder, std::string_view uid);
    static std::u16string SettingsPath(const std::u16string& folder);
    // The profile's save base path (no extension) in the bonus or the saves folder; false without a profile.
    bool SaveFilePath(const CProfile* profile, bool bonusGame, std::u16string& path) const;
    const std::u16string& GetSavesFolder() const { return m_SavesFolder; }
    const std::u16string& GetBonusFolder() const { return m_BonusFolder; }

    // The save-file kinds ("save", "save.bp", "mg", "mg.bp" and those parts of the game add), sorted.
    static std::set<std::string>& GetSaveFileKinds();
    // A kind is a name of letters, digits and dots between them: it only ever ends a file name.
    static bool AddSaveFileKind(const std::string& kind);

    // Refreshes path + ".bp" with a copy of the file; the old backup stays until the copy is whole.
    static bool MakeBackup(const std::u16string& path);
    bool BackupProfile(const CProfile& profile);
    bool RestoreCurrentFromBackup();
    // The profile file and its backup, and every kind of save in both folders, of that uid alone.
    void DeleteProfileFiles(std::string_view uid);

    // A profile from the current profile's cloud copy; none when it does not load or this installation wrote it.
    ProfilePtr LoadCloudProfile();
    // Takes over the current profile's cloud copies, each only once it loaded; the replaced files stay as ".bp".
    void ApplyCloudSaves();
    void DeleteCloudCopies();

private:
    // The profiles and the settings of the saves folder.
    void LoadFolder();
    // The current profile, else the setters' and getters' "nothing".
    CProfile* Current() const { return m_Current.get(); }
    // Stores the clamped volume in the profile and in the audio group.
    static uint16_t ApplyVolume(const char* group, int32_t volume);
    // A cloud copy of a game save replaces the save only when it reads as one.
    static void TakeOverSaveCopy(const std::u16string& save, const char* what);

    int32_t m_MaxProfiles = kMaxProfiles;
    std::u16string m_SavesFolder;
    std::u16string m_BonusFolder;
    std::vector<ProfilePtr> m_Profiles;
    ProfilePtr m_Current;
    Text88 m_InstallationUid;
    bool m_ProfileCorrupted = false;
    bool m_Fullscreen = true;
};

// True when a profile of the manager other than the given one has the name, both lower-cased in the user's locale:
// what the player may not take for a second profile.
bool ProfileNameExists(const CProfile* profile, const std::u16string& name);
} // namespace game
