#pragma once
// The window the game is played in (template "main_game_window" with the children "quest_view", "hud" and the
// clip "click"). There is at most one; commands, widgets and the HUD reach it through GetInstance. It is itself the
// root of both saved trees, holds the level list of "properties/game_struct.xml" and the current level, owns the
// scene music, the volume fader and the game cursors, saves every 15 s of idle play and at every click, opens the
// in-game menu when it is closed and leads back to the main menu. With the description's "debug" on it takes the
// developer keys, draws the developer overlay and keeps a hot area for the cheat window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/app/cursor_manager.h"
#include "game/app/game_state.h"
#include "game/app/scene_music.h"
#include "game/app/volume_fader.h"
#include "game/base/game_interfaces.h"
#include "game/widgets/base_game_window.h"
#include "qe/level_data.h"
#include "qe/savable_state.h"

namespace lk::fonts
{
class CFont;
}
namespace qe
{
class CLevel;
}

namespace game
{
class CHud;
class CQuestView;

// The ids of the "level" children of the group "GameStruct" (found at any depth) of the file, in document order;
// empty when the file or the group is missing.
std::vector<qe::LevelText> ReadLevelList(const std::string& path);

class CGameWindow : public GameStateRoot,
                    public MinigamesRoot,
                    public CBaseGameWindow,
                    public qe::CSavableState,
                    public IGameWindow
{
public:
    static constexpr const char* kTemplateName = "main_game_window";
    static constexpr const char* kLevelListFile = "properties/game_struct.xml";
    static constexpr int32_t kAutosaveMs = 15000;

    // Reads the level list; becomes the instance.
    CGameWindow();
    ~CGameWindow() override;

    // The running game's window, or null.
    static CGameWindow* GetInstance();

    CQuestView* GetQuestView() const override { return m_QuestView; }
    CHud* GetHud() const override { return m_Hud; }
    gamestate::ISavable* GetMinigameStates() override { return &GetMinigamesRoot().GetBaseState(); }
    void SetMapActivated(bool activated) override { m_MapActivated = activated; }
    bool IsMapActivated() const override { return m_MapActivated; }
    qe::CLevel* GetCurrentLevel() const { return m_CurrentLevel; }
    const std::vector<qe::LevelText>& GetLevelList() const { return m_LevelList; }
    GameStateRoot& GetGameRoot() { return *this; }
    MinigamesRoot& GetMinigamesRoot() { return *this; }
    CCursorManager& GetCursors() { return m_Cursors; }
    CSceneMusic& GetSceneMusic() { return m_SceneMusic; }
    int32_t GetAutosaveCountdown() const { return m_AutosaveCountdown; }

    // While the level's scripts run or the quest view's input is locked.
    bool IsBusy() const override;
    // The HUD's holder of the object on the cursor, or null.
    CActiveObject* GetActiveObject() const override;
    lk::gui::CBaseWidget* GetRootWidget() override { return this; }
    // The busy cursor while busy, else the cursor for what lies under the pointer in the current scene.
    void UpdateCursor() override;
    void SetFaderVolumes(float sound, float music, float voice) override;
    const CVolumeFader& GetVolumeFader() const { return m_VolumeFader; }

    // Makes the level of the id current and opens its start scene; false (logged) when the registry has no such
    // level or it has no start scene.
    bool StartLevel(const qe::LevelText& id);
    // Announces completion; the next level of the list starts on the next frame; after the last the game ends.
    void CompleteLevel() override;
    // Restores the game from the ".save" and ".mg" files of the suffix: 0 restored, 1 no saved game, 2 bad.
    int32_t LoadGameFiles(const std::u16string& suffix);
    // The main files, else their backups; on a damaged save the message over this window. 0, 1 or 2.
    int32_t LoadGame();
    // Captures, and when that succeeded saves, at once or as the worker's task; true when a save was made or queued.
    // A capture refused while the level is busy is made again at the first update that finds it idle.
    bool TrySaveGame(bool deferred);
    // Waits for the worker, saves at once when the capture succeeds, stops the sounds and makes the main menu the
    // next main window.
    void GoToMainMenu() override;
    // The level CompleteLevel chose, started by the delay it queued.
    void StartPendingLevel();
    // Quitting in play: waits for the worker, then captures and saves at once, holding the worker off meanwhile.
    void SaveOnQuit();

    bool CaptureState() override;
    // Setup with the template, then the saved game restored or the first level started.
    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;
    void OnShow() override;
    bool OnHide() override;
    // Drops the held item, then opens the in-game menu.
    int32_t Close() override;
    // A window over the play drops the held item first.
    void ShowModal(lk::gui::WindowPtr window) override;
    void OnUpdate() override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;

private:
    void Setup(const lk::String<char, 88>& templateName);
    void LoadOrStart();
    // The first level of the list; a list without a level, or a level that cannot start, returns to the main menu
    // without a save.
    void StartNewGame();
    // Ends the game after the last level: files gone, profile finished, main menu with the credits over it.
    void FinishGame();
    void ShowMainMenu(bool withCredits);
    bool DeveloperKey(int32_t key, uint32_t modifiers);
    void DrawDeveloperOverlay(lk::graphics::CRenderer& renderer);
    // The level leaves the window's hands once the quest view has taken it.
    void HandOverOnOpening(const qe::LevelText& sceneId);
    void DropLevel();

    qe::CLevel* m_CurrentLevel = nullptr;
    CSceneMusic m_SceneMusic;
    CVolumeFader m_VolumeFader;
    CCursorManager m_Cursors;
    CQuestView* m_QuestView = nullptr;
    CHud* m_Hud = nullptr;
    std::vector<qe::LevelText> m_LevelList;
    float m_CheatArea[4] = {0.0f, 320.0f, 80.0f, 400.0f};
    int32_t m_AutosaveCountdown = kAutosaveMs;
    bool m_ScriptsWereBusy = false;
    // The last capture was refused with a level in play (its scripts or the worker busy), and a save it was for is
    // still owed.
    bool m_CaptureRefused = false;
    bool m_SaveOwed = false;

    // A level made but not yet taken by the quest view.
    std::unique_ptr<qe::CLevel> m_PendingLevel;
    qe::LevelText m_NextLevelId;
    lk::misc::IntVector m_Pointer{0, 0};
    bool m_Finished = false;
    bool m_MapActivated = false;
    lk::fonts::CFont* m_OverlayFont = nullptr;
    bool m_OverlayFontLooked = false;
    int32_t m_OverlayFrames = 0;
    int32_t m_OverlayFps = 0;
    int32_t m_OverlayLastTime = 0;
};
} // namespace game
