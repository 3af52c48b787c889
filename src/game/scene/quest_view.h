#pragma once
// The widget in which the player sees and plays the level ("quest_view_widget"): it owns the level, shows the main
// scene through its own scene view, opens miniscenes over it, and announces every scene change with the scene and
// miniscene events. This first form changes scenes at once (fades, the miniscene frame and its effects come with
// the scene-play widgets) and holds its open miniscenes itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "game/base/events.h"
#include "game/base/game_interfaces.h"
#include "game/base/scene_view_proxy.h"
#include "gui/base_widget.h"
#include "qe/level_data.h"
#include "qe/scene_view.h"

namespace qe
{
class CLevel;
class CScene;
} // namespace qe

namespace game
{

// While it lives it is the provider of the scene view proxy.
class CQuestView : public lk::gui::CWidget, public ISceneViewProvider
{
public:
    // An open miniscene: its own view, placed over the main scene at the view's scale.
    class CMiniscene
    {
    public:
        qe::CScene* GetScene() const { return m_View.GetScene(); }
        qe::CSceneView& GetView() { return m_View; }
        const qe::CSceneView& GetView() const { return m_View; }

        // Where, in the coordinates of the scene it lies in, the object it was entered through stands.
        lk::misc::FloatVector m_EntryPoint{0.0f, 0.0f};
        // Its top left corner in the quest view and its size there.
        lk::misc::FloatVector m_Position{0.0f, 0.0f};
        lk::misc::FloatVector m_Size{0.0f, 0.0f};

    private:
        qe::CSceneView m_View;
    };

    CQuestView();
    ~CQuestView() override;
    CQuestView(const CQuestView&) = delete;
    CQuestView& operator=(const CQuestView&) = delete;
    lk::gui::WidgetPtr Clone() const override;

    // Takes the level over, destroying the one held before (its scenes leave the views first).
    void SetLevel(std::unique_ptr<qe::CLevel> level);
    qe::CLevel* GetLevel() const { return m_Level.get(); }
    // The live quest view holding the level, or null: how the game's commands reach the view of their scene.
    static CQuestView* FindByLevel(const qe::CLevel* level);

    // A miniscene (scene flag 2) opens over the current scene; any other scene closes the miniscenes and replaces
    // the main scene (the main scene asked again stays as it is). An opening asked for while kMaxOpenDepth others
    // are under way (scene events whose scripts open scenes in turn) is refused with a log line: false.
    static constexpr int kMaxOpenDepth = 16;
    bool OpenScene(qe::CScene* scene, bool atOnce);
    // How many openings the view has taken on: one that began during another, from the scene events it fires,
    // overtakes it.
    uint64_t GetOpeningCount() const { return m_Openings; }
    // Nothing without a level or when it has no scene of the id.
    void OpenSceneByName(const qe::LevelText& id, bool atOnce);
    // The top miniscene closes, else the main scene is left.
    void CloseCurrentScene(bool atOnce);
    // Every open miniscene closes; then, when asked, the sound "gui_window_open_close" plays.
    void CloseAllMiniscenes(bool atOnce, bool withSound);
    // The scene of the top miniscene, else the main scene (or none).
    qe::CScene* GetCurrentScene() const;
    qe::CSceneView& GetMainSceneView() { return m_MainView; }
    bool IsInputLocked() const { return false; }
    // Whether a minigame it hosts, its block conditions met, lies in the scene; it hosts none yet.
    bool HasMinigameInScene(const qe::CScene* /*scene*/) const { return false; }
    // Open miniscenes, bottom first.
    const std::vector<std::unique_ptr<CMiniscene>>& GetMiniscenes() const { return m_Miniscenes; }
    // Puts the miniscene's top left corner at the place, moved (logged) as little as keeps it wholly over the view,
    // or as centred as it can be when it is larger. False when it had to move.
    bool PlaceMiniscene(CMiniscene& miniscene, lk::misc::FloatVector place);

    // The game window the view plays in (set by it); the view asks it to refresh the cursor when the pointer moves.
    void SetGameWindow(IGameWindow* window) { m_GameWindow = window; }
    IGameWindow* GetGameWindow() const { return m_GameWindow; }
    // Fired when the HOG's reward is taken (the HUD's string command reaches the view through the game window).
    Event<> m_HogRewardTakenEvent;
    // Every minigame open in the view is skipped; it hosts none yet.
    void SkipMinigames() {}
    // The HOG widget announces its taken objects again; there is no HOG widget yet.
    void RefreshHogTaken() {}
    // Runs the current scene's hit analysis (nothing held) at the last pointer position over the view; the scene,
    // or null when there is none.
    qe::CScene* AnalysePointer();

    // The smallest scale of the main camera: a scene is shown at the larger of it and the scale that covers the
    // view.
    void SetBaseScale(float scale) { m_BaseScale = scale; }
    float GetBaseScale() const { return m_BaseScale; }

    // Between the quest view's coordinates and the current scene's.
    lk::misc::FloatVector SceneToScreenF(const lk::misc::FloatVector& point) const;
    lk::misc::FloatVector ScreenToSceneF(const lk::misc::FloatVector& point) const;
    // The proxy's face of the same conversions, and a smooth scroll of the main scene to the point, which waits
    // while a miniscene is open.
    lk::misc::FloatVector SceneToScreen(const lk::misc::FloatVector& point) override { return SceneToScreenF(point); }
    lk::misc::FloatVector ScreenToScene(const lk::misc::FloatVector& point) override { return ScreenToSceneF(point); }
    void ScrollToPoint(const lk::misc::FloatVector& scenePoint) override;

    void SetSize(float width, float height) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    void Draw(lk::graphics::CRenderer& renderer) override;
    void OnUpdate() override;

private:
    void ChangeMainScene(qe::CScene* scene);
    // The main scene covers the view at one scale around its work area, cut where the view's shape differs.
    void FitMainScene();
    void OpenMiniscene(qe::CScene* scene);
    void CloseTopMiniscene();
    // The view whose scene takes input at the point (in the quest view's coordinates), with the point made local
    // to it; null when the point falls outside the top miniscene.
    qe::CSceneView* ViewAt(lk::misc::IntVector& point);

    std::unique_ptr<qe::CLevel> m_Level;
    qe::CSceneView m_MainView;
    std::vector<std::unique_ptr<CMiniscene>> m_Miniscenes;
    float m_BaseScale = 1.0f;
    IGameWindow* m_GameWindow = nullptr;
    lk::misc::IntVector m_Pointer{0, 0};
    // Openings under way, one inside the other, and all taken on.
    int m_OpenDepth = 0;
    uint64_t m_Openings = 0;
};

// Puts "quest_view_widget" into the widget creators.
void RegisterQuestViewWidgetType();
} // namespace game
