/*
 * Runs a game from the window's setup to the way back to the main menu. Showing the window applies
 * the template, finds the quest view and the HUD in it, then restores a save or starts the first
 * level. A new level is owned by m_PendingLevel, reached through the plain pointer m_CurrentLevel,
 * and given to the quest view when its first scene opens. Updates make owed saves and count down
 * to the autosave. Completing a level queues the next one or ends the game. Saving copies the live
 * objects into the two trees this window inherits.
 */
#include "game/app/game_window.h"

#include <cmath>
#include <cstdio>

#include "app/application.h"
#include "core/diag/log.h"
#include "core/misc/text.h"
#include "core/settings/settings.h"
#include "core/system/game_description.h"
#include "core/time/time_system.h"
#include "game/app/cheat_window.h"
#include "game/app/game_application.h"
#include "game/app/game_save.h"
#include "game/app/level_events.h"
#include "game/base/background_task_thread.h"
#include "game/base/game_functions.h"
#include "game/base/signal_hub.h"
#include "game/frontend/main_menu_window.h"
#include "game/hud/hint_button.h"
#include "game/hud/hud.h"
#include "game/hud/hud_events.h"
#include "game/profile/profile_manager.h"
#include "game/scene/active_object.h"
#include "game/scene/miniscene_widget.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "graphics/fonts_factory.h"
#include "graphics/renderer.h"
#include "gui/cursor_manager.h"
#include "gui/layout_box.h"
#include "gui/widgets/clip_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/level.h"
#include "qe/level_registry.h"
#include "qe/scene.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
// The template is drawn for 16:9: on another screen shape the window takes the screen's width, and the scene and the
// HUD span it (the scene keeps its height, the HUD its own).
void SpanWidth(lk::gui::CBaseWidget* widget, float width, float height)
{
    // Setup's dynamic casts give null when the template lacks the widget or has one of another
    // type under its id.
    if (!widget)
        return;
    if (const auto& box = widget->GetLayoutBox())
    {
        box->SetMinSize(width, height);
        box->Resize(width, height);
    }
    widget->SetSize(width, height);
}

CGameWindow* g_Instance = nullptr;

const lk::String<char, 88> kSoundGroup("sound");
} // namespace

std::vector<qe::LevelText> ReadLevelList(const std::string& path)
{
    std::vector<qe::LevelText> levels;
    lk::core::CSettings settings;
    if (!settings.LoadXml(path))
        return levels;
    const lk::core::CSettingsGroup* group = settings.FindGroup(lk::core::SettingsName("GameStruct"), true);
    if (!group)
        return levels;
    const lk::core::SettingsName level("level");
    const lk::core::SettingsName id("id");
    for (const lk::core::SettingsGroupPtr& child : group->GetChildren())
    {
        // Children of other names are passed over, so a position in the list counts levels only.
        if (child->GetName() == level)
            levels.emplace_back(child->GetValue(id).c_str());
    }
    return levels;
}

CGameWindow::CGameWindow()
    : GameStateRoot(nullptr, gamestate::Id("state")), MinigamesRoot(nullptr, gamestate::Id("minigames"))
{
    g_Instance = this;
    SetGameWindowInterface(this);
    // Known by this id before its template is applied at the first show (the log of the main-window switch).
    lk::gui::CBaseWidget::SetId(lk::String<char, 88>(kTemplateName));
    m_LevelList = ReadLevelList(kLevelListFile);
}

CGameWindow::~CGameWindow()
{
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    audio->StopGroup(kSoundGroup, 0.0f);
    // A queued save writes this window's game tree: it runs now, before the tree goes.
    if (CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance())
        tasks->RunPendingNow(0);
    // Disconnected before the scenes close, so that nothing fired by their closing reaches a
    // handler of this window.
    CSignalHub::GetInstance().DisconnectAll(this);
    // Only a borrowed pointer is cleared here. The level belongs to the quest view, or to
    // m_PendingLevel while it has not been handed over.
    m_CurrentLevel = nullptr;
    if (m_QuestView)
    {
        m_QuestView->CloseAllMiniscenes(true, true);
        m_QuestView->CloseCurrentScene(true);
        // The quest view is a child widget and goes with the base class, after this body has run,
        // so it must not keep a pointer to this window.
        m_QuestView->SetGameWindow(nullptr);
    }
    m_Cursors.SetQuestView(nullptr);
    // Cleared only while it still names this window: a window constructed in the meantime has
    // already put itself there. The interface pointer below follows the same rule.
    if (g_Instance == this)
        g_Instance = nullptr;
    if (GetGameWindowInterface() == this)
        SetGameWindowInterface(nullptr);
    audio->SetGroupPaused(kSoundGroup, true);
    audio->StopGroup(kSoundGroup, 0.0f);
}

CGameWindow* CGameWindow::GetInstance()
{
    return g_Instance;
}

bool CGameWindow::IsBusy() const
{
    return (m_CurrentLevel && m_CurrentLevel->IsScriptBusy()) || (m_QuestView && m_QuestView->IsInputLocked());
}

void CGameWindow::SetFaderVolumes(float sound, float music, float voice)
{
    m_VolumeFader.SetVolumes(sound, music, voice);
}

CActiveObject* CGameWindow::GetActiveObject() const
{
    return m_Hud ? m_Hud->GetActiveObject() : nullptr;
}

void CGameWindow::UpdateCursor()
{
    if (IsBusy())
    {
        m_Cursors.SetBusy();
        return;
    }
    if (m_QuestView)
        m_Cursors.Choose(m_QuestView->AnalysePointer());
}

// Runs at each show and each template change, so it first takes down what an earlier run left:
// subscriptions, a paused actions clock, blocked input and the plain pointers into the old
// widgets. Those pointers own nothing and are cleared before the children are removed. Quest view
// and HUD are then looked up in the new template. Either may be missing, which is why the other
// methods check them for null before use.
void CGameWindow::Setup(const lk::String<char, 88>& templateName)
{
    CSignalHub::GetInstance().DisconnectAll(this);
    qe::actions::GetActionsClock()->Pause(false);
    lk::gui::CCursorManager::Instance().SetInputBlocked(false);
    if (m_QuestView)
        m_QuestView->SetGameWindow(nullptr);
    m_CurrentLevel = nullptr;
    m_QuestView = nullptr;
    m_Hud = nullptr;
    m_Cursors.SetQuestView(nullptr);
    // Applied over the children of an earlier setup (a window shown again), the template would add its widgets a
    // second time.
    if (!CBaseGameWindow::GetChildren().empty())
    {
        // The HUD got the focus at the end of the earlier setup, so the focus is dropped before
        // that widget goes.
        SetFocus(nullptr);
        RemoveAllChildren(false);
        PurgeClosedChildren();
    }
    // Called by the base's name on purpose: this class's own ApplyTemplate calls Setup and would
    // recurse without end.
    static_cast<void>(CBaseGameWindow::ApplyTemplate(templateName));
    // Moves the hot area to the right edge: it is 80 wide, so in a window 1366 wide its left side
    // lies at 1286.
    if (IsDebugOn())
        m_CheatArea[0] = GetSize().x - m_CheatArea[2];
    m_Hud = dynamic_cast<CHud*>(FindChild(lk::String<char, 88>("hud"), true).get());
    m_QuestView = dynamic_cast<CQuestView*>(FindChild(lk::String<char, 88>("quest_view"), true).get());
    const lk::misc::FloatVector size = GetSize();
    SpanWidth(m_QuestView, size.x, m_QuestView ? m_QuestView->GetSize().y : 0.0f);
    SpanWidth(m_Hud, size.x, m_Hud ? m_Hud->GetSize().y : 0.0f);
    if (m_QuestView)
        m_QuestView->SetGameWindow(this);
    else
        LK_LOG("game", 2, "game window: the template '%s' has no \"quest_view\"", templateName.c_str());
    m_Cursors.SetQuestView(m_QuestView);
    if (m_Hud)
        SetFocus(m_Hud);
}

// A missing save and a damaged one both lead to a new game. The finished flag is lowered first,
// since a flag left from an ended game would block completing and saving in this one.
void CGameWindow::LoadOrStart()
{
    DropLevel();
    m_Finished = false;
    if (LoadGame() != gamestate::kReadLoaded)
        StartNewGame();
}

// Destroys only a level that is still pending; one already handed over stays with the quest view.
// Clearing the next id also disarms a queued CNextLevelAction, because StartPendingLevel does
// nothing for an empty id.
void CGameWindow::DropLevel()
{
    m_CurrentLevel = nullptr;
    m_PendingLevel.reset();
    m_NextLevelId = qe::LevelText();
}

bool CGameWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    Setup(templateName);
    LoadOrStart();
    return true;
}

void CGameWindow::OnShow()
{
    Setup(lk::String<char, 88>(kTemplateName));
    CBaseGameWindow::OnShow();
    LoadOrStart();
    if (CGameApplication* app = GetGameApplication())
        app->SetSystemGestures(true);
}

bool CGameWindow::OnHide()
{
    const bool result = CBaseGameWindow::OnHide();
    Unregister(true);
    return result;
}

void CGameWindow::ShowModal(lk::gui::WindowPtr window)
{
    if (CActiveObject* held = GetActiveObject())
        held->Deselect();
    CBaseGameWindow::ShowModal(std::move(window));
}

int32_t CGameWindow::Close()
{
    if (CActiveObject* held = GetActiveObject())
        held->Deselect();
    m_Cursors.SetPointer();
    lk::core::CApplication* app = lk::core::GetApplication();
    ShowIngameMenu(app ? app->GetTopWindow().get() : this);
    return 1;
}

// Must be called before OpenScene: the subscription waits for that scene's opening event and would
// miss one fired earlier, leaving the level pending. Moving the unique_ptr changes the owner but
// not the level's address, so m_CurrentLevel stays valid. If the pending level was dropped in the
// meantime, the handler does nothing.
void CGameWindow::HandOverOnOpening(const qe::LevelText& sceneId)
{
    Once(SceneOpeningEvent().Get(EventName(sceneId.c_str())), [this](const qe::CSceneView&) {
        if (m_PendingLevel && m_QuestView)
            m_QuestView->SetLevel(std::move(m_PendingLevel));
    });
}

void CGameWindow::StartNewGame()
{
    if (m_LevelList.empty())
    {
        LK_LOG("game", 3, "'%s' lists no level: back to the main menu", kLevelListFile);
        ShowMainMenu(false);
        return;
    }
    if (!StartLevel(m_LevelList.front()))
        ShowMainMenu(false);
}

// Every check comes before the first member is changed, so a false return leaves the window's
// current level as it was. From there the order matters: the level is made pending and the
// hand-over subscribed before the scene opens, and the started event is fired last, with the scene
// open and the scripts started.
bool CGameWindow::StartLevel(const qe::LevelText& id)
{
    qe::CLevelRegistry* registry = qe::CLevelRegistry::GetInstance();
    std::unique_ptr<qe::CLevel> level = registry ? registry->LoadLevel(id, ContextOfGameWindow(this), this) : nullptr;
    if (!level)
    {
        LK_LOG("game", 3, "game window: there is no level '%s' to start", id.c_str());
        return false;
    }
    qe::CScene* start = level->GetStartScene();
    if (!start)
    {
        LK_LOG("game", 3, "game window: the level '%s' has no start scene", id.c_str());
        return false;
    }
    // Taken before the move below empties the unique_ptr.
    qe::CLevel* live = level.get();
    m_PendingLevel = std::move(level);
    m_CurrentLevel = live;
    HandOverOnOpening(start->GetId());
    // The level's first scene opens at once (no fade-in keeps the window busy past the start's save), with the
    // music's choices there before the opening announces it.
    m_SceneMusic.Load(live, start);
    if (m_QuestView)
        m_QuestView->OpenScene(start, true);
    live->StartScripts();
    // If the scripts just started are busy, the capture is refused and the save stays owed until
    // an update finds the level idle.
    static_cast<void>(TrySaveGame(true));
    Center();
    FireLevelEvent(LevelStartedEvent(), live);
    return true;
}

namespace
{
// Finished at its first update, the next frame: the next level starts from its finish, since the list would run a
// callback only at the update after.
class CNextLevelAction : public qe::actions::CDelayAction
{
public:
    explicit CNextLevelAction(CGameWindow& window) : CDelayAction(qe::actions::kFinishAtOnce), m_Window(&window) {}
    void OnFinish() override { m_Window->StartPendingLevel(); }

private:
    CGameWindow* m_Window;
};
} // namespace

void CGameWindow::StartPendingLevel()
{
    // Copied and cleared before the start, so that a second call finds an empty id and does not
    // start the level again.
    const qe::LevelText id = m_NextLevelId;
    m_NextLevelId = qe::LevelText();
    if (!id.empty() && !StartLevel(id))
        ShowMainMenu(false);
}

// In a list of three levels, completing the second finds index 1; 1 + 1 is below 3, so the third
// level's id is stored and its start queued. Completing the third finds index 2, 2 + 1 is not
// below 3, and the game ends. The finished flag keeps a further call from announcing completion or
// ending the game a second time. Without a level the event is still fired, with null.
void CGameWindow::CompleteLevel()
{
    if (m_Finished)
        return;
    qe::CLevel* level = m_CurrentLevel;
    FireLevelEvent(LevelCompletedEvent(), level);
    if (!level)
        return;
    // The ids in the list have to be distinct, as the first match counts: in a list A, B, A, C,
    // completing the second A would lead to B again.
    size_t index = 0;
    while (index < m_LevelList.size() && m_LevelList[index] != level->GetId())
        ++index;
    if (index == m_LevelList.size())
    {
        // A save of another level list: there is no next level, and ending the game would delete the save.
        LK_LOG("game", 2, "game window: the completed level '%s' is not in the level list", level->GetId().c_str());
        return;
    }
    if (index + 1 < m_LevelList.size())
    {
        m_NextLevelId = m_LevelList[index + 1];
        GetActions().Add(new CNextLevelAction(*this));
        return;
    }
    FinishGame();
}

void CGameWindow::FinishGame()
{
    // Raised before the files are deleted: from here on TrySaveGame and SaveOnQuit write nothing,
    // so the deleted save does not come back while the window is being left.
    m_Finished = true;
    CProfileManager& profiles = CProfileManager::GetInstance();
    if (const CProfileManager::ProfilePtr profile = profiles.GetCurrentProfile())
    {
        // The save queued at this level's start must not write the files again after they are gone.
        if (CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance())
            tasks->RunPendingNow(0);
        const std::u16string base = GetCurrentSaveBasePath();
        if (!base.empty())
            DeleteGameFiles(base);
        // Changed on a copy and set as a whole, so the profile's other options keep their values.
        ProfileOptions options = profile->GetOptions();
        options.m_FinishMain = true;
        options.m_Difficulty = 0;
        profile->SetOptions(options);
        static_cast<void>(profiles.SaveCurrentProfile(false));
    }
    lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
    audio->StopAll(0.0f);
    audio->Update();
    ShowMainMenu(true);
}

void CGameWindow::ShowMainMenu(bool withCredits)
{
    lk::core::CApplication* app = lk::core::GetApplication();
    if (!app)
        return;
    boost::intrusive_ptr<CMainMenuWindow> menu(new CMainMenuWindow());
    if (withCredits)
    {
        lk::gui::WindowPtr credits(MakeCreditsWindow());
        // The menu holds the subscription: this window is gone by the time the menu has been shown.
        CMainMenuWindow* raw = menu.get();
        // The lambda holds the menu by a plain pointer, as an owning one inside the menu's own
        // subscription would make the menu keep itself alive. The credits are held by an owning
        // pointer and so last until the menu has been shown.
        raw->Once(raw->m_ShownEvent, [raw, credits] {
            raw->ShowModal(credits);
            auto* layout = static_cast<CBaseGameWindow*>(credits.get());
            GUIEffectPtr effect = layout->CreateDefaultShowEffect();
            effect->m_Duration = 0.0f;
            layout->Show(effect);
        });
        // A duration of 0 here and for the credits above, so that neither the leaving window nor
        // the credits spend time on a transition.
        GUIEffectPtr effect = CreateDefaultCloseEffect();
        effect->m_Duration = 0.0f;
        Hide(effect);
    }
    app->SetMainWindow(menu);
}

void CGameWindow::GoToMainMenu()
{
    // Saved first, while the level, the quest view and the HUD are still there to be captured.
    SaveOnQuit();
    lk::sound::GetAudioManager()->StopAll(0.0f);
    ShowMainMenu(false);
}

void CGameWindow::SaveOnQuit()
{
    const CBackgroundTaskThread::Task save = [this] {
        // A deferred save still pending would otherwise land after this one with an older game.
        if (CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance())
            tasks->RunPendingNow(0);
        // After a refused capture nothing is written: the trees would not hold the present game,
        // and the files stay as the last save left them.
        if (!m_Finished && CaptureState())
            static_cast<void>(SaveGame(GetGameRoot(), GetMinigamesRoot()));
    };
    // The task lock is held from the wait to the written files: a task the worker took up in between would refuse
    // the capture, and the game would be left as the last save had it.
    if (CBackgroundTaskThread* tasks = CBackgroundTaskThread::GetInstance())
        tasks->RunLocked(save);
    else
        save();
}

bool CGameWindow::CaptureState()
{
    const bool captured = CaptureGameState(GetGameRoot().GetBaseState(), m_CurrentLevel, m_QuestView, m_Hud);
    // A refusal counts only with a level and a quest view present. Without them waiting for an
    // idle level would be pointless, and TrySaveGame would owe a save that no update could make.
    m_CaptureRefused = !captured && m_CurrentLevel && m_QuestView;
    return captured;
}

// The call below gets this window as the object to capture, and CaptureState reports a refusal
// through m_CaptureRefused, so the flag is lowered before the call and read after it. For example,
// a click that starts a script gives a refused capture and sets m_SaveOwed; OnUpdate calls here
// again once the window is idle, and success clears the debt. Several refusals in a row leave one
// owed save, not several. A finished game drops the debt.
bool CGameWindow::TrySaveGame(bool deferred)
{
    if (m_Finished)
    {
        m_SaveOwed = false;
        return false;
    }
    m_CaptureRefused = false;
    bool busy = false;
    const bool saved =
        game::TrySaveGame(static_cast<qe::CSavableState&>(*this), GetGameRoot(), GetMinigamesRoot(), deferred, &busy);
    // A capture refused while the click's commands ran, or while a write held the task lock, is made at the first
    // update that finds the level idle.
    m_SaveOwed = !saved && (m_CaptureRefused || (busy && m_CurrentLevel && m_QuestView));
    return saved;
}

int32_t CGameWindow::LoadGame()
{
    return game::LoadGame([this](const std::u16string& suffix) { return LoadGameFiles(suffix); }, this);
}

// Does what can fail first, on a level that only this function owns: read the tree, make the
// level, check the main scene, then apply the saved state to the level and the HUD. A return up to
// that point destroys the new level before its scripts have started. After it the scripts start
// and the scenes open, so a failure in the minigames file has to undo that by hand. m_CurrentLevel
// is set last, once nothing can fail any more.
int32_t CGameWindow::LoadGameFiles(const std::u16string& suffix)
{
    const std::u16string base = GetCurrentSaveBasePath();
    if (base.empty())
        return gamestate::kReadNoFile;
    // The suffix follows the extension, and the same suffix is used for the minigames file below,
    // so both trees come from one set of files.
    const int32_t read = ReadGameStateFile(GetGameRoot(), base + u".save" + suffix);
    if (read != gamestate::kReadLoaded)
        return read;
    CGameState& state = GetGameRoot().GetBaseState();
    const qe::LevelText levelId = state.m_Level.m_LevelId.Get();
    qe::CLevelRegistry* registry = qe::CLevelRegistry::GetInstance();
    std::unique_ptr<qe::CLevel> level = registry ? registry->LoadLevel(levelId, ContextOfGameWindow(this), this) : nullptr;
    if (!level || state.m_Scenes.Size() == 0)
    {
        LK_LOG("SAVE", 3, "the saved level '%s' cannot be made, or no scene was open", levelId.c_str());
        return gamestate::kReadBadData;
    }
    const qe::LevelText mainId = state.m_Scenes[0].m_Id.Get();
    qe::CScene* main = level->FindScene(mainId);
    if (!main)
    {
        LK_LOG("SAVE", 3, "the saved level '%s' has no scene '%s'", levelId.c_str(), mainId.c_str());
        return gamestate::kReadBadData;
    }
    // Opened as the main scene, a miniscene would lie over nothing.
    if (main->HasFlag(qe::kSceneMiniscene))
    {
        LK_LOG("SAVE", 3, "the saved main scene '%s' of the level '%s' is no main scene", mainId.c_str(),
               levelId.c_str());
        return gamestate::kReadBadData;
    }
    if (!level->LoadState(state.m_Level))
    {
        LK_LOG("SAVE", 3, "the level '%s' refused its saved state", levelId.c_str());
        return gamestate::kReadBadData;
    }
    // The HUD before the scripts: a refusal leaves nothing running.
    if (m_Hud && !m_Hud->RestoreState(state.m_Hud, level.get()))
    {
        LK_LOG("SAVE", 3, "the HUD refused its saved state");
        return gamestate::kReadBadData;
    }
    // Only after LoadState, so that the scripts begin on the restored state and not on that of a
    // fresh level.
    level->StartScripts();
    qe::CLevel* live = level.get();
    m_PendingLevel = std::move(level);
    HandOverOnOpening(mainId);
    m_SceneMusic.Load(live, main);
    if (m_QuestView)
    {
        m_QuestView->OpenScene(main, true);
        // Entry 0 is the main scene opened above. The rest are stored from the bottom up, so
        // opening them in this order rebuilds the same stack.
        for (size_t i = 1; i < state.m_Scenes.Size(); ++i)
        {
            const qe::LevelText id = state.m_Scenes[i].m_Id.Get();
            qe::CScene* scene = live->FindScene(id);
            // Opening another main scene would close the miniscenes and replace the saved main scene.
            if (scene && !scene->HasFlag(qe::kSceneMiniscene))
            {
                LK_LOG("SAVE", 2, "the saved scene '%s' over the main scene is no miniscene: it is not opened",
                       id.c_str());
                continue;
            }
            m_QuestView->OpenScene(scene, true);
        }
        // Each reopened miniscene gets its saved entry point back.
        if (CMinisceneWidget* miniscenes = m_QuestView->GetMinisceneWidget())
        {
            for (const CMinisceneWidget::SceneWidgetPtr& widget : miniscenes->GetSceneWidgets())
            {
                // Matched by id and not by position, because a scene skipped above shifts the
                // widgets against the saved list: with main, a and b saved and a skipped, the only
                // widget, b, is found at i = 2.
                for (size_t i = 1; i < state.m_Scenes.Size(); ++i)
                {
                    const CGameState::Scene& saved = state.m_Scenes[i];
                    if (widget->GetScene() && saved.m_Id.Get() == widget->GetScene()->GetId())
                    {
                        // A position that is not a finite number is ignored, and the widget keeps
                        // the entry point it got on opening.
                        if (std::isfinite(saved.m_X.Get()) && std::isfinite(saved.m_Y.Get()))
                            widget->m_EntryPoint = {saved.m_X.Get(), saved.m_Y.Get()};
                        break;
                    }
                }
            }
        }
    }
    // Only bad data fails the restore; with another result the game restored so far stands. The
    // scenes are open by now, so they are closed again. The reset of the pending level matters
    // when the quest view has not taken it; after the hand-over the pointer is already empty.
    if (ReadMinigamesFile(GetMinigamesRoot(), base, suffix) == gamestate::kReadBadData)
    {
        if (m_QuestView)
        {
            m_QuestView->CloseAllMiniscenes(true, true);
            m_QuestView->CloseCurrentScene(true);
        }
        m_PendingLevel.reset();
        return gamestate::kReadBadData;
    }
    m_CurrentLevel = live;
    return gamestate::kReadLoaded;
}

void CGameWindow::OnUpdate()
{
    const int32_t elapsed = lk::core::GetTimeSystem()->GetRoot()->m_Delta;
    // The quest view advances the level it holds.
    CBaseGameWindow::OnUpdate();
    // Asked after the base's update, in which the level advances, so it tells the state at the end
    // of this frame. Comparing it with the last frame's state makes the cursor change at the
    // moments the scripts start and stop, not at each update.
    const bool busy = m_CurrentLevel && m_CurrentLevel->IsScriptBusy();
    if (busy && !m_ScriptsWereBusy)
    {
        m_Cursors.SetBusy();
        m_AutosaveCountdown = kAutosaveMs;
    }
    else if (!busy && m_ScriptsWereBusy && !(m_QuestView && m_QuestView->IsInputLocked()))
        UpdateCursor();
    m_ScriptsWereBusy = busy;
    // Placed before the check for a modal window, so an owed save is also made under an open menu.
    // IsBusy is stricter than the flag above, as it includes the quest view's input lock.
    if (m_SaveOwed && !IsBusy())
        static_cast<void>(TrySaveGame(true));
    if (GetModalWindow())
        return;
    // A negative step is passed as 0, since the cast would turn -5 into 4294967291.
    m_VolumeFader.Update(static_cast<uint32_t>(elapsed > 0 ? elapsed : 0));
    // Stands still under a modal window, because of the return above. At 16 ms a frame the count
    // falls from 15000 to -8 at the 938th update, which saves. If it runs out while scripts are
    // busy it keeps falling, and the first idle update saves. It restarts whether or not the save
    // succeeded, since a refused one is owed and made separately.
    m_AutosaveCountdown -= elapsed;
    if (!busy && m_AutosaveCountdown <= 0)
    {
        static_cast<void>(TrySaveGame(true));
        m_AutosaveCountdown = kAutosaveMs;
    }
}

void CGameWindow::Draw(lk::graphics::CRenderer& renderer)
{
    CBaseGameWindow::Draw(renderer);
    if (IsDebugOn())
        DrawDeveloperOverlay(renderer);
}

void CGameWindow::DrawDeveloperOverlay(lk::graphics::CRenderer& renderer)
{
    const float x = m_CheatArea[0];
    const float y = m_CheatArea[1];
    const float w = m_CheatArea[2];
    const float h = m_CheatArea[3];
    const lk::misc::FloatVector area[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    renderer.FillQuad(area, lk::misc::Color(150, 50, 50, 255));
    // Looked up once, found or not, so that a missing font is not searched for at each draw. The
    // time mark is set here too; otherwise the first count would be measured from 0.
    if (!m_OverlayFontLooked)
    {
        m_OverlayFontLooked = true;
        if (lk::res::CFontsFactory* fonts = lk::res::CFontsFactory::GetInstance())
            m_OverlayFont = fonts->FindFont(lk::String<char, 88>("font_hog"));
        m_OverlayLastTime = lk::core::GetTimeSystem()->GetTime();
    }
    ++m_OverlayFrames;
    const int32_t now = lk::core::GetTimeSystem()->GetTime();
    // The figure is the plain number of draws between two marks, not divided by the time passed:
    // 60 draws in 1010 ms show as 60. Until the first mark is passed it shows 0.
    if (now - m_OverlayLastTime > 1000)
    {
        m_OverlayFps = m_OverlayFrames;
        m_OverlayFrames = 0;
        m_OverlayLastTime = now;
    }
    const lk::misc::FloatVector back[4] = {{0.0f, 0.0f}, {250.0f, 0.0f}, {250.0f, 70.0f}, {0.0f, 70.0f}};
    renderer.FillQuad(back, lk::misc::Color(0, 0, 0, 105));
    if (!m_OverlayFont)
        return;
    const qe::CScene* main = m_QuestView ? m_QuestView->GetMainSceneView().GetScene() : nullptr;
    const qe::CScene* current = m_QuestView ? m_QuestView->GetCurrentScene() : nullptr;
    char text[400];
    // Long scene ids are cut: snprintf writes at most 399 characters and the closing zero.
    std::snprintf(text, sizeof(text), "fps:%d t:%u main_scene: %s  \n cur_scene: %s", m_OverlayFps,
                  static_cast<unsigned>(lk::core::GetTimeSystem()->m_Timers.size()), main ? main->GetId().c_str() : "",
                  current ? current->GetId().c_str() : "");
    renderer.DrawStringAt(m_OverlayFont, lk::Utf8ToWide(text), 10.0f, 3.0f, -1, -1, lk::misc::Color(255, 255, 255, 255),
                          lk::misc::Color(0, 0, 0, 0));
}

bool CGameWindow::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    if (CBaseGameWindow::OnKeyDown(key, modifiers, raw, pass))
        return true;
    if (!IsDebugOn())
        return false;
    return DeveloperKey(key, modifiers);
}

// The result tells the caller whether the key is used up; some branches act and still return
// false. The modifiers must be exactly Ctrl for the first block. A key that block does not return
// for goes on to the switch, which ignores modifiers, so Ctrl with M acts like M alone.
bool CGameWindow::DeveloperKey(int32_t key, uint32_t modifiers)
{
    if (modifiers == developer_keys::kCtrl)
    {
        if (key == developer_keys::kL)
        {
            CompleteLevel();
            return false;
        }
        if (key == developer_keys::kS)
        {
            static_cast<void>(TrySaveGame(true));
            return false;
        }
        if (key == developer_keys::kD)
        {
            lk::core::CApplication* app = lk::core::GetApplication();
            const lk::gui::WindowPtr main = app ? app->GetMainWindow() : nullptr;
            CHud* hud = main ? dynamic_cast<CHud*>(main->FindChild(lk::String<char, 88>("hud"), true).get()) : nullptr;
            if (CHintButton* button = hud ? hud->GetHintButton() : nullptr)
                button->SetSkin(CHintButton::Id("doll_skin"), true);
            return true;
        }
        if (key >= '1' && key <= '9')
        {
            // The key '1' gives position 0 and '9' position 8; a position past the end of the list
            // does nothing.
            const auto position = static_cast<size_t>(key - '1');
            if (position >= m_LevelList.size() || m_LevelList[position].empty())
                return false;
            // Only the event is fired, not CompleteLevel, which would also queue the list's next
            // level or end the game.
            FireLevelEvent(LevelCompletedEvent(), m_CurrentLevel);
            static_cast<void>(StartLevel(m_LevelList[position]));
            return true;
        }
    }
    switch (key)
    {
    case developer_keys::kA:
        // The pair the notepad listens to.
        NoteAddEvent().Fire(lk::String<char, 88>("01"));
        return true;
    case developer_keys::kS:
        HintApplyEvent().Fire();
        return true;
    case developer_keys::kH:
        if (m_QuestView)
            m_QuestView->RefreshHogTaken();
        return true;
    case developer_keys::kM:
        if (m_QuestView)
            m_QuestView->CloseAllMiniscenes(false, true);
        return false;
    default:
        return false;
    }
}

bool CGameWindow::OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    const auto px = static_cast<float>(point.x);
    const auto py = static_cast<float>(point.y);
    // The left and top edges belong to the area, the right and bottom ones do not: in a window
    // 1366 wide it takes x from 1286 to below 1366 and y from 320 to below 720.
    if (IsDebugOn() && px >= m_CheatArea[0] && px < m_CheatArea[0] + m_CheatArea[2] && py >= m_CheatArea[1] &&
        py < m_CheatArea[1] + m_CheatArea[3])
    {
        // Each pass over the area is used up, so the widgets beneath do not get the press, but
        // only this pass opens the window; otherwise one press could open several.
        if (pass == kHitTestPass)
        {
            qe::CScene* scene = m_QuestView ? m_QuestView->GetCurrentScene() : nullptr;
            ShowModal(lk::gui::WindowPtr(new CCheatWindow(scene, this)));
        }
        return true;
    }
    return CBaseGameWindow::OnMouseDown(point, button, modifiers, pass);
}

bool CGameWindow::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    const bool result = CBaseGameWindow::OnMouseUp(point, button, modifiers, pass);
    if (pass != kHitTestPass)
        return result;
    // Made after the base has handled the release, so the save includes what the click did. If the
    // click started a script, the save becomes an owed one.
    static_cast<void>(TrySaveGame(true));
    if (auto click = FindChildAs<lk::gui::CClipWidget>(lk::String<char, 88>("click"), true))
    {
        click->GetClip().Stop();
        const lk::misc::FloatVector size = click->GetSize();
        // Half the size is taken off to centre the clip on the pointer: a clip 64 wide, released
        // at x 500, starts at 468.
        click->SetPositionXY(static_cast<float>(point.x) - size.x / 2.0f, static_cast<float>(point.y) - size.y / 2.0f);
        click->RestartClip();
        click->GetClip().Play();
    }
    return result;
}

bool CGameWindow::OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass)
{
    const bool result = CBaseGameWindow::OnMouseMove(point, modifiers, pass);
    // The cursor is chosen in one pass only, and only when the base has not used the move and no
    // modal window lies over the play.
    if (pass == kHitTestPass && m_QuestView && !GetModalWindow() && !result)
    {
        if (IsBusy())
            m_Cursors.SetBusy();
        else
            UpdateCursor();
    }
    return result;
}

// Names handled here do not reach the base class, even when there is no quest view to act on them;
// other names are passed on.
void CGameWindow::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (name == "on_hog_reward_taken")
    {
        if (m_QuestView)
            static_cast<void>(m_QuestView->Close());
    }
    else if (name == "on_skip_button_pressed")
    {
        if (m_QuestView)
            m_QuestView->SkipShownMinigames();
    }
    else if (name == "ingame_menu_go_to_main_menu")
        GoToMainMenu();
    else
        CBaseGameWindow::OnEvent(name, sender);
}
} // namespace game
