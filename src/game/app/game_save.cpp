/*
 * Moves the running game between its live objects and two text files per save base path, and
 * chooses between main files and backups when loading. A save runs from a capture through
 * PrepareGameSave, which fills a job, to WriteGameSave, which works from that job; TrySaveGame
 * runs the chain on the calling thread or leaves its last step to the worker. Captures only try
 * for the background task lock and give up when a task holds it, while file reads, repairs and
 * deletions wait for it.
 */
#include "game/app/game_save.h"

#include "core/diag/log.h"
#include "core/fs/user_files.h"
#include "core/misc/text.h"
#include "game/base/background_task_thread.h"
#include "game/frontend/generic_dialog.h"
#include "game/hud/hud.h"
#include "game/profile/profile_manager.h"
#include "game/profile/save_paths.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/savable_state.h"
#include "qe/scene.h"

namespace game
{
namespace
{
using lk::fs::FileExists;
using lk::fs::Narrow;

const char16_t* const kGameFiles[] = {u".save", u".save.bp", u".mg", u".mg.bp"};
// Goes after the whole name, so base + ".mg.bp" becomes base + ".mg.bp.damaged".
// RegisterDamagedSaveKinds lists the same names without their first dot; a suffix added above
// needs its entry there too, or DeleteGameFiles would leave the kept copy behind.
const char16_t* const kDamaged = u".damaged";

// Runs the callable under the background task lock, or at once when there is no worker.
void RunUnderTaskLock(const CBackgroundTaskThread::Task& task)
{
    // Callers pass lambdas that fill their own locals and read them right after this returns, so
    // the task must have finished by then and cannot be queued.
    if (CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance())
        tasks->RunLocked(task);
    else
        task();
}

// The target replaced whole by a copy of the source; false (the target as it was) when the source cannot be read.
bool CopyFileOver(const std::u16string& source, const std::u16string& target)
{
    const marshal::CDataBuffer bytes(source);
    if (!bytes.GetData())
    {
        LK_LOG("SAVES", 3, "'%s' cannot be read: '%s' stays as it was", Narrow(source).c_str(), Narrow(target).c_str());
        return false;
    }
    return gamestate::WriteTextFile(target,
                                    std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()));
}

// A save no load could restore goes aside before the new game's first save replaces it.
void MoveDamagedAside(const std::u16string& base)
{
    for (const char16_t* kind : kGameFiles)
    {
        const std::u16string path = base + kind;
        if (!FileExists(path))
            continue;
        std::string reason;
        // A failed rename is only logged and the loop goes on, so one stuck file does not keep the
        // others from being moved.
        if (!lk::fs::RenameFile(path, path + kDamaged, &reason))
            LK_LOG("SAVES", 3, "'%s' could not be kept aside: %s", Narrow(path).c_str(), reason.c_str());
        else
            LK_LOG("SAVES", 2, "the damaged save '%s' is kept as '%s'", Narrow(path).c_str(),
                   Narrow(path + kDamaged).c_str());
    }
}

// The minigames' states go into the live minigames: the file is checked whole before any of them reads.
int32_t ReadLiveMinigames(MinigamesRoot& root, const std::u16string& path)
{
    if (!FileExists(path))
        return gamestate::kReadNoFile;
    const marshal::CDataBuffer bytes(path);
    const auto* data = reinterpret_cast<const char*>(bytes.GetData());
    const int32_t checked = gamestate::CheckRootText(data, bytes.GetSize(), path, root.GetIdRef());
    // The read goes straight into the live root, with no fresh tree to throw away, so a failed
    // check returns its code before the root is touched.
    return checked == gamestate::kReadLoaded ? root.ReadStateText(data, bytes.GetSize(), path) : checked;
}

void ShowDamagedSaveMessage(lk::gui::CBaseWindow* owner)
{
    if (!owner)
        return;
    CGenericDialog* dialog = CreateGenericDialog(CGenericDialog::kOk);
    if (!dialog)
        return;
    const lk::gui::WindowPtr held(dialog);
    dialog->SetMessage(kDamagedSaveStringId);
    owner->ShowModal(held);
}
} // namespace

std::u16string GetCurrentSaveBasePath()
{
    CProfileManager& profiles = CProfileManager::GetInstance();
    const CProfileManager::ProfilePtr profile = profiles.GetCurrentProfile();
    std::u16string path;
    // An empty path is the signal for no place to save: PrepareGameSave and LoadGame stop on it.
    if (!profile || !profiles.SaveFilePath(profile.get(), false, path))
        return {};
    return path;
}

void CollectGameState(CGameState& state, qe::CLevel& level, CQuestView& view, const CHud* hud)
{
    level.SaveState(state.m_Level);
    // The tree is reused from save to save, so old entries must go first. The main entry is
    // appended even when the view has no scene, which keeps index 0 for it: two open miniscenes
    // give entries 0 to 2.
    state.m_Scenes.Clear();
    CGameState::Scene& main = state.m_Scenes.Append();
    if (const qe::CScene* scene = view.GetMainSceneView().GetScene())
        main.m_Id = scene->GetId();
    // Each open miniscene, bottom first, with the point it was entered through.
    if (const CMinisceneWidget* miniscenes = view.GetMinisceneWidget())
    {
        for (const CMinisceneWidget::SceneWidgetPtr& widget : miniscenes->GetSceneWidgets())
        {
            CGameState::Scene& entry = state.m_Scenes.Append();
            if (const qe::CScene* scene = widget->GetScene())
                entry.m_Id = scene->GetId();
            entry.m_X = widget->m_EntryPoint.x;
            entry.m_Y = widget->m_EntryPoint.y;
        }
    }
    if (hud)
        hud->SaveState(state.m_Hud);
}

bool CaptureGameState(CGameState& state, qe::CLevel* level, CQuestView* view, const CHud* hud)
{
    // The refusals come before the tree is written, so a refused capture leaves the previous one
    // whole.
    if (!level || !view || level->IsScriptBusy() || view->IsInputLocked())
        return false;
    const CBackgroundTaskThread::Task collect = [&] { CollectGameState(state, *level, *view, hud); };
    if (CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance())
        return tasks->TryRunLocked(collect);
    collect();
    return true;
}

bool PrepareGameSave(GameStateRoot& state, MinigamesRoot& minigames, GameSaveJob& job)
{
    job.m_Base = GetCurrentSaveBasePath();
    if (job.m_Base.empty())
        return false;
    // Only the address is kept; the text is made in WriteGameSave, so a change to the tree before
    // a queued write would reach the file.
    job.m_State = &state;
    job.m_Minigames = minigames.StateText();
    return true;
}

GameSaveResult WriteGameSave(const GameSaveJob& job)
{
    GameSaveResult result;
    if (job.m_Base.empty() || !job.m_State)
        return result;
    const std::u16string save = job.m_Base + u".save";
    const std::u16string mg = job.m_Base + u".mg";
    // Each backup is refreshed from the text just written, only when its file was: the same bytes, not read back.
    result.m_State = WriteWithBackup(save, job.m_State->StateText(), false);
    result.m_Minigames = WriteWithBackup(mg, job.m_Minigames, false);
    // Both files share the base path and so the folder; one sync after the second write covers
    // them.
    SyncFolderOf(save);
    return result;
}

GameSaveResult SaveGame(GameStateRoot& state, MinigamesRoot& minigames)
{
    GameSaveJob job;
    if (!PrepareGameSave(state, minigames, job))
        return {};
    const GameSaveResult result = WriteGameSave(job);
    static_cast<void>(CProfileManager::GetInstance().SaveCurrentProfile(false));
    return result;
}

bool TrySaveGame(qe::CSavableState& holder, GameStateRoot& state, MinigamesRoot& minigames, bool deferred, bool* busy)
{
    if (busy)
        *busy = false;
    // A deferred save without a worker falls back to saving at once.
    CBackgroundTaskThread* tasks = deferred ? CBackgroundTaskThread::GetInstance() : nullptr;
    if (!tasks)
    {
        if (!holder.CaptureState())
            return false;
        SaveGame(state, minigames);
        return true;
    }
    bool queued = false;
    // The lock is recursive: the holder's capture takes it again.
    const bool ran = tasks->TryRunLocked([&] {
        GameSaveJob job;
        if (!holder.CaptureState() || !PrepareGameSave(state, minigames, job))
            return;
        // The task owns the job by move, since it runs after this function's locals are gone; of
        // the caller's objects it still refers only to the game tree.
        tasks->Push([job = std::move(job)] { static_cast<void>(WriteGameSave(job)); }, 0);
        queued = true;
    });
    // A held lock gives ran false, so busy is true and the result false. A refused capture gives
    // ran true but queued false, so the result is false with busy false.
    if (busy)
        *busy = !ran;
    if (!queued)
        return false;
    static_cast<void>(CProfileManager::GetInstance().SaveCurrentProfile(true));
    return true;
}

int32_t ReadGameStateFile(GameStateRoot& root, const std::u16string& path)
{
    if (!FileExists(path))
        return gamestate::kReadNoFile;
    int32_t result = gamestate::kReadNoFile;
    // The worker replaces these files under the same lock, so the read cannot fall in the middle
    // of its write.
    RunUnderTaskLock([&] {
        const marshal::CDataBuffer bytes(path);
        result = ReadGameStateText(root, reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize(), path);
    });
    return result;
}

int32_t ReadGameStateText(GameStateRoot& root, const char* data, size_t size, const std::u16string& source)
{
    GameStateRoot fresh(nullptr, root.GetId());
    const int32_t result = fresh.ReadStateText(data, size, source);
    if (result != gamestate::kReadLoaded)
        return result;
    // Every member of the fresh tree is written, so nothing of an earlier load stays in the root.
    gamestate::CopyState(fresh, root);
    return result;
}

int32_t ReadMinigamesFile(MinigamesRoot& root, const std::u16string& base, const std::u16string& suffix)
{
    const std::u16string main = base + u".mg";
    const std::u16string path = main + suffix;
    int32_t result = gamestate::kReadNoFile;
    RunUnderTaskLock([&] {
        result = ReadLiveMinigames(root, path);
        // Only a missing main file is replaced by its backup here. Bad data is returned as it is,
        // for LoadGame to choose, and the suffix ".bp" already names the backup, so it has nothing
        // further to fall back on.
        if (result != gamestate::kReadNoFile || !suffix.empty() || !FileExists(main + u".bp"))
            return;
        LK_LOG("SAVES", 2, "'%s' is missing: the minigames load from its backup", Narrow(main).c_str());
        result = ReadLiveMinigames(root, main + u".bp");
        if (result == gamestate::kReadLoaded)
            static_cast<void>(CopyFileOver(main + u".bp", main));
    });
    return result;
}

int32_t LoadGame(const RestoreGameFiles& restore, lk::gui::CBaseWindow* owner)
{
    const std::u16string base = GetCurrentSaveBasePath();
    if (base.empty())
        return gamestate::kReadNoFile;
    const int32_t main = restore(u"");
    if (main == gamestate::kReadLoaded)
        return main;
    const int32_t backup = restore(u".bp");
    if (backup == gamestate::kReadLoaded)
    {
        LK_LOG("SAVES", 2, "the game loaded from the backups of '%s': the main files are put back from them",
               Narrow(base).c_str());
        RunUnderTaskLock([&] {
            for (const char16_t* file : {u".save", u".mg"})
            {
                // Each backup is tested by itself: where one does not exist, its main file stays
                // as it is.
                if (FileExists(base + file + u".bp"))
                    static_cast<void>(CopyFileOver(base + file + u".bp", base + file));
            }
        });
        return backup;
    }
    // Without a backup the main result stands; a backup that exists but fails makes the whole load
    // bad. Main 1 and backup 1 give 1, a new game without a message; main 2 and backup 1, or main
    // 1 and backup 2, give 2.
    const int32_t result = backup == gamestate::kReadNoFile ? main : gamestate::kReadBadData;
    if (result != gamestate::kReadBadData)
        return result;
    LK_LOG("SAVES", 3, "the saved game '%s' cannot be loaded: a new game starts", Narrow(base).c_str());
    RunUnderTaskLock([&] { MoveDamagedAside(base); });
    CProfileManager::GetInstance().ClearProfileCorrupted();
    // Shown after the task lock is released, so the dialog does not hold up the worker.
    ShowDamagedSaveMessage(owner);
    return result;
}

void RegisterDamagedSaveKinds()
{
    for (const char* kind : {"save.damaged", "save.bp.damaged", "mg.damaged", "mg.bp.damaged"})
        static_cast<void>(CProfileManager::AddSaveFileKind(kind));
}

void DeleteGameFiles(const std::u16string& base)
{
    // An empty base would turn the names below into bare ones such as ".save", outside any
    // profile's files.
    if (base.empty())
        return;
    RunUnderTaskLock([&] {
        for (const std::string& kind : CProfileManager::GetSaveFileKinds())
            lk::fs::RemoveFile(base + u"." + lk::Utf8ToWide(kind));
    });
}
} // namespace game
