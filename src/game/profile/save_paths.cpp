/*
 * Checks and extracts profile uids and writes player files through gamestate::WriteTextFile. The
 * writers differ in what they sync: the file alone, the file with its folder, or, for a backup,
 * nothing of its own.
 */
#include "game/profile/save_paths.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/io/safe_file.h"
#include "core/misc/text.h"
#include "gamestate/state_file.h"

namespace game
{
// Upper case is refused: "ab12cd34" passes, "AB12CD34" does not.
bool IsValidUid(std::string_view uid)
{
    return uid.size() == 8 &&
           std::all_of(uid.begin(), uid.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Takes either kind of slash: "saves/ab12cd34.prf.bp" gives "ab12cd34". The result is not checked
// here; that is up to IsValidUid.
std::string UidOfPath(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find(u'.'));
    return lk::WideToUtf8(name);
}

bool WriteWithBackup(const std::u16string& path, const std::string& text, bool syncFolder)
{
    using Sync = lk::misc::CSafeFileWriter::Sync;
    if (!gamestate::WriteTextFile(path, text, Sync::kFileOnly))
        return false;
    // A failed backup does not change the result, because the file itself is already written.
    static_cast<void>(gamestate::WriteTextFile(path + u".bp", text, Sync::kNone));
    if (syncFolder)
        SyncFolderOf(path);
    return true;
}

bool WriteReplacing(const std::u16string& path, const std::string& text, bool syncFolder)
{
    using Sync = lk::misc::CSafeFileWriter::Sync;
    return gamestate::WriteTextFile(path, text, syncFolder ? Sync::kFull : Sync::kFileOnly);
}

void SyncFolderOf(const std::u16string& path)
{
    lk::misc::CSafeFileWriter::SyncFolderOf(lk::WideToUtf8(path));
}
} // namespace game
