#pragma once
// The chapter progress's save files: beside a player's game save it keeps files of the kinds "chapter" and "chp",
// which go with the player's other files when a game or a player is deleted.
namespace game
{
extern const char* const kChapterSaveKind;
extern const char* const kChpSaveKind;

// Adds both kinds to the game's save-file kinds.
void RegisterChapterSaveKinds();
} // namespace game
