#pragma once
// Saving and loading the running game over its two trees (game_state.h): capturing the live level, scenes and HUD
// into the game tree, writing ".save" and ".mg" with their ".bp" backups into the current profile's files, the
// choice between main and backup files when loading, and removing the game files. The game window runs these;
// restoring the live objects from loaded trees is its own part, handed in as a callable.
//
// Every write replaces its file whole or leaves it as it was, and a backup is refreshed only from a file just
// written. A load reads into a fresh tree taken only when the file loaded, so a failed attempt leaves nothing
// behind for the next. A save that cannot be restored is kept aside as "*.damaged" before a new game writes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "game/app/game_state.h"

namespace lk::gui
{
class CBaseWindow;
}
namespace qe
{
class CLevel;
class CSavableState;
} // namespace qe

namespace game
{
class CHud;
class CQuestView;

// The numeric id of the text shown when no saved game could be loaded.
constexpr int32_t kDamagedSaveStringId = 10082;

// The current profile's save base path (its saves folder, "/", its uid); empty without a current profile or a
// valid uid.
std::u16string GetCurrentSaveBasePath();

// Copies the live game into the tree: the level's quest state, the open scenes (the main scene at 0, 0, then each
// miniscene bottom first with its position) and, with a HUD, the HUD's parts.
void CollectGameState(CGameState& state, qe::CLevel& level, CQuestView& view, const CHud* hud);
// Capturing: false without a level, while its scripts run, while the view's input is locked, or while a background
// task holds the task lock (nothing is collected then).
bool CaptureGameState(CGameState& state, qe::CLevel* level, CQuestView* view, const CHud* hud);

// What a save writes: the base path, the game tree, whose text the write makes (the tree changes only under the task
// lock, which the worker holds while it writes), and the minigames' text, made with the capture because the live
// minigames change on the main thread. The game tree must outlive a queued write: its owner runs the pending save
// (CBackgroundTaskThread::RunPendingNow(0)) before the tree goes.
struct GameSaveJob
{
    std::u16string m_Base;
    const GameStateRoot* m_State = nullptr;
    std::string m_Minigames;
};
// What a write did, file by file.
struct GameSaveResult
{
    bool m_State = false;
    bool m_Minigames = false;
};

// False (nothing made) without a current profile or save path.
bool PrepareGameSave(GameStateRoot& state, MinigamesRoot& minigames, GameSaveJob& job);
// Writes the texts of ".save" and ".mg", then refreshes the backup of each file written; a file whose write failed
// keeps its file and its backup as they were. Reads no tree and no profile, so it may run on the worker.
GameSaveResult WriteGameSave(const GameSaveJob& job);
// Writes both trees and saves the current profile at once; nothing without a current profile or save path. The
// trees are not captured here: callers capture first.
GameSaveResult SaveGame(GameStateRoot& state, MinigamesRoot& minigames);
// Captures through the holder; when that succeeded, saves: at once, or deferred, as the worker's game-save task with
// the current profile's save after it. A deferred save costs the main thread the capture and the minigames' text:
// both are made, and the task queued, under the task lock without waiting for it (a running write refuses the
// capture), so the queued task always belongs to the newest capture and no write of an older one comes after it.
// True when a save was made or queued; `busy`, when given, tells a deferred save refused because a running write held
// the task lock (the holder was not asked to capture).
bool TrySaveGame(qe::CSavableState& holder, GameStateRoot& state, MinigamesRoot& minigames, bool deferred,
                 bool* busy = nullptr);

// Reads a ".save" file into the root through a fresh tree, under the task lock: 0 loaded, 1 no file, 2 bad data
// (the root unchanged unless it loaded).
int32_t ReadGameStateFile(GameStateRoot& root, const std::u16string& path);
// The same for a file's bytes (2 or 0), on the calling thread; the source names them in the log.
int32_t ReadGameStateText(GameStateRoot& root, const char* data, size_t size, const std::u16string& source);
// Reads base + ".mg" + suffix into the live minigames root, under the task lock: 0, 1 or 2 as above. A missing
// main ".mg" beside a present ".mg.bp" loads the backup and puts the main file back from it.
int32_t ReadMinigamesFile(MinigamesRoot& root, const std::u16string& base, const std::u16string& suffix);

// Restores the live game from the files of a suffix ("" the main files, ".bp" the backups): 0 restored, 1 no saved
// game, 2 bad saved game.
using RestoreGameFiles = std::function<int32_t(const std::u16string& suffix)>;
// The main files, else the backups (which then replace the main files): 0, 1 or 2. On 2 the four files are moved
// aside as "*.damaged", the corrupted-profile flag is cleared and, with an owner, a message dialog with the
// damaged-save text is shown over it. A result other than 0 means a new game.
int32_t LoadGame(const RestoreGameFiles& restore, lk::gui::CBaseWindow* owner);

// Adds the names a damaged save is kept under to the save-file kinds, so that deleting a profile's game files takes
// them too.
void RegisterDamagedSaveKinds();
// Deletes base + "." + kind for every registered save-file kind, waiting for a running background task.
void DeleteGameFiles(const std::u16string& base);
} // namespace game
