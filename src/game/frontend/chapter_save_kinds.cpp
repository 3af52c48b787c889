/*
 * Hands two save-file kinds to the profile manager; "chp" is also the extension CState gives its
 * state file.
 */
#include "game/frontend/chapter_save_kinds.h"

#include "game/profile/profile_manager.h"

namespace game
{
const char* const kChapterSaveKind = "chapter";
const char* const kChpSaveKind = "chp";

void RegisterChapterSaveKinds()
{
    static_cast<void>(CProfileManager::AddSaveFileKind(kChapterSaveKind));
    static_cast<void>(CProfileManager::AddSaveFileKind(kChpSaveKind));
}
} // namespace game
