#pragma once
// Where player files live and how their backups are refreshed. A player file is named by its profile's uid, and a
// uid becomes part of a path only when it is one the game makes: 8 characters of 0-9 and a-z. A uid read from a
// file that anyone can edit could otherwise name files outside the saves folder.
#include <string>
#include <string_view>

namespace game
{
bool IsValidUid(std::string_view uid);
// The uid a player file's name gives: its name up to the first ".".
std::string UidOfPath(const std::u16string& path);

// Replaces the file with the text and then its backup with the same text; the backup is left as it was when the
// file's write fails. The file is on the disk when this returns; the backup, a spare beside it, is not synced on
// its own (the folder's entries are), which keeps a save at about the cost of one synced write. Without
// `syncFolder` the caller syncs the folder's entries once after several writes (a save of every profile).
bool WriteWithBackup(const std::u16string& path, const std::string& text, bool syncFolder = true);
// Replaces the file with the text (no backup); the file stays as it was when this fails (logged).
bool WriteReplacing(const std::u16string& path, const std::string& text, bool syncFolder = true);
// Syncs the entries of the folder that holds the path.
void SyncFolderOf(const std::u16string& path);
} // namespace game
