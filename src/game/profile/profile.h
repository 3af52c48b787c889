#pragma once
// A player profile: a named player with its options and progress, kept in memory as CProfile and on disk as the
// checksummed JSON file "<uid>.prf" with a ".bp" backup beside it.
//
// Saving is split so that a worker never touches a profile: PrepareSave captures and serialises on the main
// thread, WriteSave only writes the text and refreshes the backup. A load reads into a fresh tree and takes it
// only when it is whole and checked; a file that cannot be read is never deleted but kept as "*.corrupt", and the
// main file is rebuilt only from a backup that loaded.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/misc/fixed_string.h"
#include "game/base/events.h"
#include "gamestate/savable.h"
#include "gamestate/state_file.h"
#include "qe/savable_state.h"

namespace game
{
using Text88 = lk::String<char, 88>;

struct ProfileOptions
{
    uint16_t m_SoundVolume = 70;
    uint16_t m_MusicVolume = 70;
    bool m_CustomCursors = true;
    bool m_NavigationArrows = true;
    bool m_FinishMain = false;
    // The game compares it with 0, 1 and 3.
    uint16_t m_Difficulty = 0;

    bool operator==(const ProfileOptions&) const = default;
};

// The savable record of a profile; the children in this order.
class CProfileState : public gamestate::CSavableGameState
{
public:
    explicit CProfileState(gamestate::ISavable* parent = nullptr, const gamestate::Id& id = gamestate::Id());

    gamestate::CSavable<gamestate::WideText> m_Name;
    gamestate::CSavable<gamestate::Id> m_Uid;
    gamestate::CSavable<int32_t> m_SoundVolume;
    gamestate::CSavable<int32_t> m_MusicVolume;
    gamestate::CSavable<bool> m_CustomCursors;
    gamestate::CSavable<bool> m_NavigationArrows;
    gamestate::CSavable<int32_t> m_Difficulty;
    gamestate::CSavable<int32_t> m_CurrentChapter;
    gamestate::CSavable<bool> m_FinishMain;
    gamestate::CSavable<gamestate::Id> m_PlayerId;
    gamestate::CSavable<gamestate::Id> m_SaveTime;
    gamestate::CSavable<gamestate::Id> m_InstallationUid;
};

using ProfileRoot = gamestate::CCrcProtectedState<CProfileState>;

// Reads a profile file's bytes into the root: kReadLoaded only when the text parses, the checksum matches and the
// uid is valid and equal to `expectedUid` (the file's stem); kReadBadData otherwise (logged).
int32_t ReadProfileText(ProfileRoot& root, const char* data, size_t size, const std::u16string& source,
                        std::string_view expectedUid);
// The same for a file: kReadNoFile when there is none.
int32_t ReadProfileFile(ProfileRoot& root, const std::u16string& path);

// What a save writes: the file's text, made on the main thread, and its path.
struct ProfileSaveJob
{
    std::u16string m_Path;
    std::string m_Text;
};

class CProfile : public qe::CSavableState
{
public:
    using NameText = lk::String<char16_t, 11>;

    CProfile();
    // The manager makes the uid.
    CProfile(const std::u16string& name, std::string_view uid);
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    const NameText& GetName() const { return m_Name; }
    // A name longer than the field is cut at a character boundary (logged).
    void SetName(const std::u16string& name);
    const char* GetUid() const { return m_Uid.data(); }
    // Copies up to the terminator, at most the field's 9 characters.
    void SetUid(std::string_view uid);
    const ProfileOptions& GetOptions() const { return m_Options; }
    void SetOptions(const ProfileOptions& options) { m_Options = options; }
    const Text88& GetPlayerId() const { return m_PlayerId; }
    void SetPlayerId(const Text88& id) { m_PlayerId = id; }
    const Text88& GetInstallationUid() const { return m_InstallationUid; }
    void SetInstallationUid(const Text88& uid) { m_InstallationUid = uid; }
    int32_t GetCurrentChapter() const { return m_CurrentChapter; }
    void SetCurrentChapter(int32_t chapter) { m_CurrentChapter = chapter; }

    // Seconds since 1970-01-01 UTC as decimal text.
    const Text88& GetSaveTime() const { return m_SaveTime; }
    void StampSaveTime();
    // The save time as the user's local date and time ("%x %X").
    Text88 FormatSaveTime() const;

    // Copies every field into the savable record.
    bool CaptureState() override;
    // Copies a record's values into the fields.
    void LoadFromState(const CProfileState& state);
    ProfileRoot& GetState() { return m_State; }

    // Loads the file, falling back to its backup, under the background task lock; true when a valid state was
    // taken. Tells the hub's ProfileLoaded then.
    bool Load(const std::u16string& path);
    // Takes the state of path + ".bp" and rebuilds the main file from it; false when the backup does not load.
    // Files that cannot be read are kept as "*.corrupt", never deleted.
    bool LoadBackup(const std::u16string& path);

    // Captures and writes the file, refreshes its backup after a write that succeeded and fires ("modified",
    // "profile"); the write's result.
    bool Save(const std::u16string& path);
    // The two halves of Save, for a save on the background task thread: the first on the main thread, the second
    // anywhere (it touches no profile).
    ProfileSaveJob PrepareSave(const std::u16string& path);
    // Without `syncFolder` the caller syncs the saves folder's entries once after several saves.
    static bool WriteSave(const ProfileSaveJob& job, bool syncFolder = true);

private:
    bool LoadBackup(const std::u16string& path, int32_t mainResult);

    int32_t m_CurrentChapter = 0;
    Text88 m_InstallationUid;
    NameText m_Name;
    std::array<char, 10> m_Uid{};
    ProfileOptions m_Options;
    Text88 m_PlayerId;
    Text88 m_SaveTime;
    ProfileRoot m_State{nullptr, gamestate::Id("state")};
};

// The profile events: "profile" / "selected" (with the selected profile, or none) and "profile" / "modified" (with
// the profile, at each save).
CEvents<CProfile*>& ProfileEventsRoot();
CEvents<CProfile*>& ProfileSelectedEvent();
inline constexpr EventPath<CProfile*> kProfileModifiedPath{"profile", "modified"};
} // namespace game
