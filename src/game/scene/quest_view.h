#pragma once
// The widget in which the player sees and plays the level ("quest_view_widget"): it owns the level and advances it
// every frame, shows the main scene through its own scene view, opens miniscenes over it and announces every scene
// change with the scene and miniscene events. It turns the player's clicks, hovers, drags and zoom gestures into
// scene clicks with the item held on the cursor, pans a scene larger than the view, and passes what the player does
// around the scene (items taken and dropped, widgets shown, hidden, closed and pressed, the profile changed) to the
// level's scripts as external events. Main scenes change with a fade through the main window's "scene_fade".
#include <cstdint>
#include <memory>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "game/base/events.h"
#include "game/base/game_interfaces.h"
#include "game/base/scene_view_proxy.h"
#include "game/scene/minigame.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/layout.h"
#include "qe/actions/basic_actions.h"
#include "qe/level.h"
#include "qe/level_data.h"
#include "qe/scene_view.h"

namespace qe
{
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
class CActiveObject;
class CHogActiveObjectWidget;
class CHogWidget;
class CMinisceneWidget;
class CSlideWidget;

// While it lives it is the provider of the scene view proxy.
class CQuestView : public CLayoutWidget, public ISceneViewProvider, public IClosable
{
public:
    // The flags that freeze the view and "scene_fade" while the HOG reward or the in-game menu is up: disabled,
    // effects frozen, children not updated.
    static constexpr uint32_t kFrozenFlags = kDisabled | kEffectsFrozen | kChildrenFrozen;

    CQuestView();
    ~CQuestView() override;
    CQuestView(const CQuestView&) = delete;
    CQuestView& operator=(const CQuestView&) = delete;
    lk::gui::WidgetPtr Clone() const override;

    // The layout's keys, "base_scale", then the subscriptions through which the view follows the game.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // Takes the level over, destroying the one held before (its scenes leave the views first), and tells the new
    // level's scripts whether the profile skips their steps.
    void SetLevel(std::unique_ptr<qe::CLevel> level);
    qe::CLevel* GetLevel() const { return m_Level.get(); }
    // The live quest view holding the level, or null: how the game's commands reach the view of their scene.
    static CQuestView* FindByLevel(const qe::CLevel* level);

    // A miniscene (scene flag 2) opens over the current scene; any other scene closes the miniscenes and replaces
    // the main scene (the main scene asked again is changed to itself). An opening asked for while kMaxOpenDepth others
    // are under way (scene events whose scripts open scenes in turn) is refused with a log line: false.
    static constexpr int kMaxOpenDepth = 16;
    bool OpenScene(qe::CScene* scene, bool atOnce);
    // How many openings the view has taken on: one that began during another, from the scene events it fires,
    // overtakes it.
    uint64_t GetOpeningCount() const { return m_Openings; }
    // Nothing without a level or when it has no scene of the id; false when the opening is refused or there is
    // nothing to open.
    bool OpenSceneByName(const qe::LevelText& id, bool atOnce);
    // A miniscene of the id closes in the miniscene widget; any other scene of the id leaves the main scene.
    void CloseMinisceneByName(const qe::LevelText& id, bool atOnce);
    // The same for the scene (nothing for none).
    void CloseScene(qe::CScene* scene, bool atOnce);
    // The top miniscene closes, else the main scene is left.
    void CloseCurrentScene(bool atOnce);
    // As many times as miniscenes are open, the top one closes; then, when asked, the sound
    // "gui_window_open_close" plays.
    void CloseAllMiniscenes(bool atOnce, bool withSound);
    // The scene of the top miniscene, else the main scene (or none).
    qe::CScene* GetCurrentScene() const;
    qe::CSceneView& GetMainSceneView() { return m_MainView; }
    // The view showing the scene: the main view for the main scene or while no miniscene is open, else the miniscene
    // widget's.
    qe::CSceneView& GetSceneView(const qe::CScene* scene);
    // The camera scale of the top miniscene's view while one is open over a main scene, else of the main view.
    lk::misc::FloatVector GetViewScale();
    // Replaces the main scene (none leaves the view empty): "closing", a 500 ms fade-out on "scene_fade" that zooms
    // toward the exit clicked, "closed", the load, "opening", a 1000 ms fade-in, "opened"; at once all four in one
    // call. A change during a fade cancels that fade and starts over from the scene that is main then.
    void ChangeMainScene(qe::CScene* scene, bool immediate);
    // While a scene change fades.
    bool IsInputLocked() const { return m_FadeOut || m_FadeIn; }
    // The progress of the running fade-out, else of the running fade-in (0 to 1), else -1.
    float GetFadeProgress() const;
    // Where, in scene coordinates, the exit that started the current change lies; x < 0 when none.
    lk::misc::FloatVector GetEntryPoint() const { return m_EntryPoint; }
    // While the miniscene widget plays an effect (a miniscene's open or close effect, or its own show or hide).
    bool IsMinisceneAnimating() const;
    // Whether a minigame it tracks, its block conditions met, lies in the scene.
    bool HasMinigameOnScene(const qe::CScene* scene) const;

    // The minigame factory's hook (set while the view lives): a hidden-object game ("hog") waits for its scene to
    // become the main scene; any other minigame is tracked and shown in the "minigame" container whenever its scene
    // is the current scene, and taken off one frame after its scene closes or it completes.
    void OnMinigameCreated(const qe::LevelText& name, qe::CMinigameBase* minigame);
    // The pending hidden-object games of the scene go to the hidden-object widget.
    void AttachPendingHogs(qe::CScene* scene);
    // Into the current container when its scene is the current scene.
    void AttachMinigame(const MinigamePtr& minigame);
    // The first tracked entry of it goes; nothing when it is not tracked.
    void ForgetMinigame(const CMinigame* minigame);
    // A hidden-object game whose block finished waits no more for its scene.
    void ForgetPendingHog(const CMinigame* hog);
    const std::vector<MinigamePtr>& GetMinigames() const { return m_Minigames; }
    const std::vector<MinigamePtr>& GetPendingHogs() const { return m_PendingHogs; }
    // Every minigame in the current container is skipped: the player's skip.
    void SkipShownMinigames();
    // The widget "minigame" of the open miniscene's widget, else of the view; null when there is none.
    lk::gui::CBaseWidget* FindMinigameWidget() const;
    // The template child "miniscenes", or null; a miniscene is open while it holds one.
    CMinisceneWidget* GetMinisceneWidget() const { return m_Miniscenes.get(); }
    bool HasOpenMiniscene() const;

    // The game window the view plays in (set by it); without one the view draws nothing.
    void SetGameWindow(IGameWindow* window) { m_GameWindow = window; }
    IGameWindow* GetGameWindow() const { return m_GameWindow; }
    // The back action: out of the scene of the hidden-object widget's game its previous scene opens, else the
    // current scene closes.
    int32_t Close() override;
    // The game of the hidden-object widget announces each of its objects as taken again.
    void RefreshHogTaken();
    // The template child "hog", or null.
    CHogWidget* GetHogWidget() const { return m_HogWidget; }
    // The template child "active_object": the highlight over the object on the cursor; null without one.
    CHogActiveObjectWidget* GetHighlight() const { return m_ActiveObject.get(); }
    // The highlight marks the object, placed over it in the view showing its scene, and shows.
    void ShowActiveObject(qe::CSceneObject* object);
    // The highlight is centred on its object in the view, moved by the top scene widget while a miniscene is open.
    void RepositionActiveObject(qe::CSceneView& view);
    // Runs the current scene's hit analysis, with the held item, at the last pointer position over the view; the
    // scene, or null when there is none.
    qe::CScene* AnalysePointer();

    // Plays the camera effect of the group "Scene" / name on the main camera: a pan by "offset", else a zoom to
    // "scale" times the smallest scale about "center", held for "duration" ms, then gliding back. The action, already
    // running in the view's list, ends when the way back starts.
    boost::intrusive_ptr<CAction<qe::actions::CDelayAction>> PlaySceneEffect(const lk::String<char, 88>& name);

    // The smallest scale of the main camera ("base_scale").
    float GetBaseScale() const { return m_BaseScale; }
    // While a glide started by MoveViewTo runs.
    bool IsCameraMoving() const { return m_CameraMoving; }

    // Between the quest view's coordinates and the current scene's; the integer forms truncate toward zero.
    lk::misc::FloatVector SceneToScreenF(const lk::misc::FloatVector& point) override;
    lk::misc::FloatVector ScreenToSceneF(const lk::misc::FloatVector& point) override;
    lk::misc::IntVector ScreenToScene(lk::misc::IntVector point);
    lk::misc::FloatVector SceneToScreen(lk::misc::IntVector point);
    // Glides the main camera so that the scene point is centred; ignored while a miniscene is open.
    void MoveViewTo(const lk::misc::FloatVector& scenePoint) override;

    void SetSize(float width, float height) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool OnDoubleClick(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnGestureBit400(lk::misc::IntVector point, int pass) override;
    bool OnGestureBit2000(lk::misc::IntVector point, float factor, int32_t phase, int32_t count, int pass) override;
    bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;

    // What the view tells the level's scripts; nothing while it holds no level.
    void PostItemSelected(qe::CSceneObject* object);
    void PostItemDeselected(qe::CSceneObject* object);
    void PostHogItemTaken(qe::CSceneObject* object);
    void PostWidgetShown(WidgetRef widget);
    void PostWidgetHidden(WidgetRef widget);
    void PostWidgetClosed(WidgetRef widget);
    void PostWidgetPressed(WidgetRef widget);
    void PostSlideShown(CSlideWidget* slide);
    void PostSlideHidden(CSlideWidget* slide);
    // ("event", "skiped"), ("step", "all") unless the current profile plays on difficulty 1 (or there is none).
    void PostStepsSkipped();

private:
    using FadeAction = CAction<CCustomAction>;
    // A change in progress, carried to its completion steps.
    struct SceneChange
    {
        qe::CScene* scene = nullptr;
        bool immediate = false;
    };
    void OnFadeOutFinished(const SceneChange& change);
    void SwitchMainScene(const SceneChange& change);
    void OnFadeInFinished();
    void StopFades();
    // The main scene covers the view at one scale around its work area, cut where the view's shape differs.
    void FitMainScene();
    // The miniscene effects grow out of the top miniscene's entry point and shrink back into it.
    void RegisterMinisceneEffects();
    GUIEffectPtr CreateMinisceneOpenEffect();
    // Where the top scene widget lies in the view; (0, 0) while no miniscene is open.
    lk::misc::FloatVector TopSceneOffset() const;
    // The camera covers the view with the scene at the smallest scale not below the base scale, centred.
    void FitMainCamera(qe::CScene& scene);
    // While the input must not reach the scene: a fade or a miniscene's effect runs.
    bool IsInputGuarded() const { return IsInputLocked() || IsMinisceneAnimating(); }
    bool IsGameBusy() const { return m_GameWindow && m_GameWindow->IsBusy(); }
    CActiveObject* GetActiveObject() const;
    lk::String<char, 88> GetHeldName() const;
    // The view the camera of the current scene belongs to.
    qe::CSceneView& GetCurrentView();
    void Post(const qe::scripts::ScriptEvent& event);
    void PostWidgetEvent(const char* event, const WidgetRef& widget);
    void PostSlideEvent(const char* event, const char* id);
    void PostObjectEvent(const char* event, qe::CSceneObject* object);
    void SetFrozen(bool frozen);
    void FireSceneScrolled(qe::CSceneView& view);
    // The factory's hook goes to this view; going, the view hands it to the successor (or to none).
    void HookMinigames();
    void UnhookMinigames(CQuestView* successor);
    // Flagged closed now, out of its parent at the next update of the view's actions.
    void DetachMinigame(CMinigame& minigame);
    // Both lists lose the minigames of every level but the one kept (all of them for none); when asked, those on
    // screen also leave it.
    void ClearMinigames(const qe::CLevel* keep, bool detach);

    IGameWindow* m_GameWindow = nullptr;
    std::unique_ptr<qe::CLevel> m_Level;
    qe::CSceneView m_MainView;
    boost::intrusive_ptr<CMinisceneWidget> m_Miniscenes;
    CHogWidget* m_HogWidget = nullptr;
    boost::intrusive_ptr<CHogActiveObjectWidget> m_ActiveObject;
    float m_BaseScale = 1.0f;
    float m_ExtraZoom = 0.0f;
    // How far the scene grows toward the exit while it fades out.
    float m_FadeZoom = 0.5f;
    lk::misc::FloatVector m_EntryPoint{-1.0f, -1.0f};
    // The running fades, held by the view's action list too.
    boost::intrusive_ptr<FadeAction> m_FadeOut;
    boost::intrusive_ptr<FadeAction> m_FadeIn;
    bool m_DragConsumedClick = false;
    bool m_GestureConsumedClick = false;
    lk::misc::IntVector m_LastDragPoint{-1, -1};
    bool m_CameraMoving = false;
    lk::misc::IntVector m_Pointer{0, 0};
    // Openings under way, one inside the other, and all taken on.
    int m_OpenDepth = 0;
    uint64_t m_Openings = 0;
    // In the order of creation, held by counted reference.
    std::vector<MinigamePtr> m_Minigames;
    std::vector<MinigamePtr> m_PendingHogs;
    // Let go when the view starts going: the minigames' subscriptions, which may outlive the view's own part while
    // its bases go, then leave it alone.
    std::shared_ptr<int> m_HostToken = std::make_shared<int>(0);
};

// The full-screen overlay "scene_fade" of the application's main window, or null.
lk::gui::CBaseWidget* GetSceneFadeWidget();

// A new "quest_view_widget".
lk::gui::WidgetPtr CreateQuestView();
// Puts "quest_view_widget" into the widget creators.
void RegisterQuestViewWidgetType();
} // namespace game
