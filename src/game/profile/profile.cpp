/*
 * Carries a player's profile between its fields, a tree of saved values and a file on disk. To
 * save, CaptureState copies the fields into the tree, PrepareSave turns the tree into text, and
 * WriteSave puts the text on disk with a backup. To load, the file is read into a tree, its uid is
 * checked against the file's name, and LoadFromState copies the values back into the fields. When
 * the main file fails, the ".bp" backup beside it is tried and, if good, written back as the main
 * file. Loading runs under the background tasks' lock when there is such a thread, and listeners
 * are told after it.
 */
#include "game/profile/profile.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstring>
#include <ctime>
#include <locale.h>

#include "core/diag/log.h"
#include "core/fs/user_files.h"
#include "core/misc/text.h"
#include "game/base/background_task_thread.h"
#include "game/base/signal_hub.h"
#include "game/profile/save_paths.h"

namespace game
{
namespace
{
using gamestate::Id;

// Moves a file that cannot be read aside, so that the player's data is never lost with it.
void KeepAsCorrupt(const std::u16string& path)
{
    // A file that is not there needs no keeping and no log line.
    if (!lk::fs::PathExists(path))
        return;
    const std::string from = lk::fs::Narrow(path);
    const std::string to = from + ".corrupt";
    std::string reason;
    // A failed move is only logged; the caller goes on as if it had worked.
    if (!lk::fs::RenameFile(path, path + u".corrupt", &reason))
        LK_LOG("SAVES", 3, "'%s' cannot be read and cannot be moved aside: %s", from.c_str(), reason.c_str());
    else
        LK_LOG("SAVES", 3, "'%s' cannot be read: kept as '%s'", from.c_str(), to.c_str());
}

// The name cut to the field, never between the halves of a surrogate pair.
CProfile::NameText CutName(const std::u16string& name)
{
    constexpr size_t kMax = CProfile::NameText::kMaxLength;
    if (name.size() <= kMax)
        return CProfile::NameText(name);
    size_t count = kMax;
    // D800 to DBFF is the first half of a pair. If the limit were 8 and a pair stood at indexes 7
    // and 8, the cut would keep only 7 units. A second half in the last place needs no care, as
    // its first half is kept with it.
    if (name[count - 1] >= 0xD800 && name[count - 1] <= 0xDBFF)
        --count;
    LK_LOG("SAVES", 2, "the name '%s' is longer than %u characters: cut to '%s'", lk::WideToUtf8(name).c_str(),
           static_cast<unsigned>(kMax), lk::WideToUtf8(name.substr(0, count)).c_str());
    return CProfile::NameText(name.substr(0, count));
}

std::u16string ToWide(const CProfile::NameText& name)
{
    return std::u16string(name.c_str(), name.Length());
}
} // namespace

// The ids are the keys of the values in the saved state, so changing one parts it from the value
// in files already written. A new value needs a line here, in CaptureState and in LoadFromState.
CProfileState::CProfileState(gamestate::ISavable* parent, const Id& id)
    : CSavableGameState(parent, id), m_Name(this, Id("name")), m_Uid(this, Id("uid")),
      m_SoundVolume(this, Id("sound_volume")), m_MusicVolume(this, Id("music_volume")),
      m_CustomCursors(this, Id("custom_cursors")), m_NavigationArrows(this, Id("navigation_arrows")),
      m_Difficulty(this, Id("difficulty")), m_CurrentChapter(this, Id("current_chapter")),
      m_FinishMain(this, Id("finish_main")), m_PlayerId(this, Id("player_id")), m_SaveTime(this, Id("save_time")),
      m_InstallationUid(this, Id("installation_uid"))
{
}

int32_t ReadProfileText(ProfileRoot& root, const char* data, size_t size, const std::u16string& source,
                        std::string_view expectedUid)
{
    const int32_t result = root.ReadStateText(data, size, source);
    // Other results go back unchanged, since callers treat a missing file and bad data
    // differently.
    if (result != gamestate::kReadLoaded)
        return result;
    const Id& uid = root.GetBaseState().m_Uid.Get();
    const std::string_view text(uid.c_str(), uid.Length());
    // Ties the contents to the file's name: a profile copied under another uid's name counts as
    // bad data. An ill-formed uid is refused even when the name holds the same text. The tree
    // keeps what was read, so callers may use it only after kReadLoaded.
    if (!IsValidUid(text) || text != expectedUid)
    {
        LK_LOG("SAVES", 3, "'%s' holds the uid '%s', not that of its name", lk::WideToUtf8(source).c_str(),
               uid.c_str());
        return gamestate::kReadBadData;
    }
    return gamestate::kReadLoaded;
}

int32_t ReadProfileFile(ProfileRoot& root, const std::u16string& path)
{
    const marshal::CDataBuffer bytes(path);
    // A missing file gets its own result because only bad data is moved aside as corrupt.
    if (bytes.IsMissing())
        return gamestate::kReadNoFile;
    return ReadProfileText(root, reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize(), path,
                           UidOfPath(path));
}

CProfile::CProfile()
{
    StampSaveTime();
}

CProfile::CProfile(const std::u16string& name, std::string_view uid) : m_Name(CutName(name))
{
    SetUid(uid);
    StampSaveTime();
}

void CProfile::SetName(const std::u16string& name)
{
    m_Name = CutName(name);
}

void CProfile::SetUid(std::string_view uid)
{
    // Stops at the first null character or one short of the array, whichever comes first. With an
    // array of 40, a uid of 50 characters keeps 39, and one of 10 is kept whole.
    uid = uid.substr(0, std::min(uid.find('\0'), m_Uid.size() - 1));
    // Clears the rest of a longer old uid and leaves a null at the end, which CaptureState relies
    // on when it reads the array as a C string. The uid passed in must not point into this array,
    // as it would be wiped before the copy.
    m_Uid.fill(0);
    std::copy(uid.begin(), uid.end(), m_Uid.begin());
}

// Keeps whole seconds since the epoch as decimal text, which FormatSaveTime parses again.
// PrepareSave does not call this, so a save carries the time of the last stamp or load.
void CProfile::StampSaveTime()
{
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    const int64_t seconds = now.time_since_epoch().count();
    const auto t = static_cast<time_t>(seconds);
    // The local time is looked up only for a log that writes detail lines: every profile made or read stamps.
    if (lk::diag::GetLog()->GetMinLevel() <= 0)
    {
        char text[32] = {};
        // ctime_r ends its text with a newline, which is cut off for the log.
        if (ctime_r(&t, text))
            text[std::strcspn(text, "\n")] = 0;
        LK_LOG("SAVES", 0, "Save time: %s", text);
    }
    m_SaveTime = Text88(std::to_string(seconds).c_str());
}

Text88 CProfile::FormatSaveTime() const
{
    int64_t seconds = 0;
    const char* first = m_SaveTime.c_str();
    // Text that is no number leaves the 0 in place, and the epoch's date is shown.
    std::from_chars(first, first + m_SaveTime.Length(), seconds);
    const auto t = static_cast<time_t>(seconds);
    std::tm tm{};
    char text[81] = {};
    if (localtime_r(&t, &tm))
    {
        // The user's date and time format without touching the process-wide locale.
        locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        // The user's locale may not be installed; "C" is the fallback. If that fails too, or the
        // time cannot be converted, the result is an empty text.
        if (!locale)
            locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        if (locale)
        {
            strftime_l(text, 80, "%x %X", &tm, locale);
            freelocale(locale);
        }
    }
    LK_LOG("SAVES", 0, "Save time: %s", text);
    return Text88(text);
}

bool CProfile::CaptureState()
{
    CProfileState& state = m_State.GetBaseState();
    state.m_Name = gamestate::WideText(ToWide(m_Name));
    state.m_Uid = Id(m_Uid.data());
    state.m_SoundVolume = m_Options.m_SoundVolume;
    state.m_MusicVolume = m_Options.m_MusicVolume;
    state.m_CustomCursors = m_Options.m_CustomCursors;
    state.m_NavigationArrows = m_Options.m_NavigationArrows;
    state.m_Difficulty = m_Options.m_Difficulty;
    state.m_CurrentChapter = m_CurrentChapter;
    state.m_FinishMain = m_Options.m_FinishMain;
    state.m_PlayerId = m_PlayerId;
    state.m_SaveTime = m_SaveTime;
    state.m_InstallationUid = m_InstallationUid;
    return true;
}

void CProfile::LoadFromState(const CProfileState& state)
{
    const gamestate::WideText& name = state.m_Name.Get();
    // Cut again here, because the text in a file may be longer than the field.
    m_Name = CutName(std::u16string(name.c_str(), name.Length()));
    const Id& uid = state.m_Uid.Get();
    SetUid(std::string_view(uid.c_str(), uid.Length()));
    m_Options.m_SoundVolume = static_cast<uint16_t>(state.m_SoundVolume.Get());
    m_Options.m_MusicVolume = static_cast<uint16_t>(state.m_MusicVolume.Get());
    m_Options.m_CustomCursors = state.m_CustomCursors.Get();
    m_Options.m_NavigationArrows = state.m_NavigationArrows.Get();
    m_Options.m_Difficulty = static_cast<uint16_t>(state.m_Difficulty.Get());
    m_Options.m_FinishMain = state.m_FinishMain.Get();
    m_CurrentChapter = state.m_CurrentChapter.Get();
    m_PlayerId = state.m_PlayerId.Get();
    m_SaveTime = state.m_SaveTime.Get();
    m_InstallationUid = state.m_InstallationUid.Get();
}

bool CProfile::Load(const std::u16string& path)
{
    bool valid = false;
    // Captures locals by reference, so RunLocked has to finish it before it returns; the code
    // below reads its result right after.
    const auto load = [&] {
        // Read into the profile's own tree: no tree is made for the read, and every save captures the tree whole
        // again, so what a failed read leaves there is never written.
        ProfileRoot& fresh = m_State;
        const int32_t result = ReadProfileFile(fresh, path);
        if (result == gamestate::kReadLoaded)
        {
            LK_LOG("SAVES", 0, "Save is correct, load state");
            LoadFromState(fresh.GetBaseState());
            valid = true;
            return;
        }
        LK_LOG("SAVES", 0, "Main save is invalid: %d, try load backup", result);
        // Passes the result on, so that the main file is not read a second time and a corrupt one
        // can be told from a missing one.
        valid = LoadBackup(path, result);
    };
    if (CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance())
        tasks->RunLocked(load);
    else
        load();
    // Outside the task lock: a listener may queue or wait for tasks.
    if (valid)
        CSignalHub::GetInstance().ProfileLoaded.Fire(*this);
    return valid;
}

// Reads the main file into a passing tree only to learn its state. The backup is loaded even when
// the main file is good, and then replaces it. The task lock and the ProfileLoaded event belong to
// Load, not to this call.
bool CProfile::LoadBackup(const std::u16string& path)
{
    ProfileRoot main(nullptr, Id("state"));
    return LoadBackup(path, ReadProfileFile(main, path));
}

bool CProfile::LoadBackup(const std::u16string& path, int32_t mainResult)
{
    const std::u16string backup = path + u".bp";
    // A tree of its own, so a backup that turns out bad leaves the profile's fields and tree as
    // they were.
    ProfileRoot fresh(nullptr, Id("state"));
    // The backup is checked against the main file's uid, not its own name's.
    int32_t result = gamestate::kReadNoFile;
    marshal::CDataBuffer bytes(backup);
    if (lk::fs::PathExists(backup))
        result = ReadProfileText(fresh, reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize(), backup,
                                 UidOfPath(path));
    // Has to come before the rebuild below, which writes to the same path and would overwrite the
    // unreadable data.
    if (mainResult == gamestate::kReadBadData)
        KeepAsCorrupt(path);
    if (result != gamestate::kReadLoaded)
    {
        LK_LOG("SAVES", 2, "the backup of '%s' is not usable either (%d): the profile does not load",
               lk::WideToUtf8(path).c_str(), result);
        if (result == gamestate::kReadBadData)
            KeepAsCorrupt(backup);
        return false;
    }
    // The backup's bytes are written back as they are, not made anew from the tree.
    const std::string text(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    // A failed rebuild is only logged: the values have been read, so the profile still loads.
    if (!gamestate::WriteTextFile(path, text))
        LK_LOG("SAVES", 3, "'%s' could not be rebuilt from its backup", lk::WideToUtf8(path).c_str());
    LK_LOG("SAVES", 0, "Save is correct, load state");
    LoadFromState(fresh.GetBaseState());
    return true;
}

// The job holds the path and the finished text, so the write needs nothing more from the profile.
// Changes made to the profile after this call are not in the job.
ProfileSaveJob CProfile::PrepareSave(const std::u16string& path)
{
    CaptureState();
    return ProfileSaveJob{path, m_State.MakeStateText()};
}

bool CProfile::WriteSave(const ProfileSaveJob& job, bool syncFolder)
{
    if (WriteWithBackup(job.m_Path, job.m_Text, syncFolder))
        return true;
    LK_LOG("SAVES", 3, "the profile '%s' was not saved; its backup stays as it was",
           lk::WideToUtf8(job.m_Path).c_str());
    return false;
}

bool CProfile::Save(const std::u16string& path)
{
    const bool written = WriteSave(PrepareSave(path));
    // Fires whether or not the write succeeded; only the return value tells which.
    kProfileModifiedPath.Get().Fire(this);
    return written;
}

CEvents<CProfile*>& ProfileEventsRoot()
{
    return EventRegistry<CProfile*>();
}

CEvents<CProfile*>& ProfileSelectedEvent()
{
    // The path is looked up once, at the first call, and the reference is kept for the later ones.
    static CEvents<CProfile*>& event = EventPath<CProfile*>{"profile", "selected"}.Get();
    return event;
}
} // namespace game
