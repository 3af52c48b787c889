#include "game/profile/save_paths.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/io/safe_file.h"
#include "core/misc/text.h"
#include "gamestate/state_file.h"

namespace game
{
bool IsValidUid(std::string_view uid)
{
    return uid.size() == 8 &&
           std::all_of(uid.begin(), uid.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

std::string UidOfPath(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find(u'.'));
    return lk::WideToUtf8(name);
}

namespace
{
bool WriteFile(const std::string& target, const std::string& text, lk::misc::CSafeFileWriter::Sync sync)
{
    lk::misc::CSafeFileWriter writer;
    if (writer.Open(target) && writer.Write(text.data(), text.size()) && writer.Commit(sync))
        return true;
    LK_LOG("SAVES", 3, "'%s' could not be written (error %d); the file stays as it was", target.c_str(),
           writer.GetError());
    return false;
}
} // namespace

bool WriteWithBackup(const std::u16string& path, const std::string& text, bool syncFolder)
{
    using Sync = lk::misc::CSafeFileWriter::Sync;
    const std::string target = lk::WideToUtf8(path);
    if (path.empty() || !WriteFile(target, text, Sync::kFileOnly))
        return false;
    static_cast<void>(WriteFile(target + ".bp", text, Sync::kNone));
    if (syncFolder)
        lk::misc::CSafeFileWriter::SyncFolderOf(target);
    return true;
}

bool WriteReplacing(const std::u16string& path, const std::string& text, bool syncFolder)
{
    using Sync = lk::misc::CSafeFileWriter::Sync;
    return !path.empty() && WriteFile(lk::WideToUtf8(path), text, syncFolder ? Sync::kFull : Sync::kFileOnly);
}

void SyncFolderOf(const std::u16string& path)
{
    lk::misc::CSafeFileWriter::SyncFolderOf(lk::WideToUtf8(path));
}
} // namespace game
