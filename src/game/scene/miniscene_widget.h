#pragma once
// The miniscenes of the quest view ("miniscene_widget", the view's child "miniscenes"): a stack of scene widgets, one
// per open close-up, the top one shown inside the frame of its shape (the states "no_gui", "frame" and
// "fullscreen" of the child switch "states", each showing it in its own switch "scene"). The first framed miniscene
// opens and the last closes with named effects; every step is told with the miniscene events.
#include <cstdint>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "game/widgets/layout.h"
#include "qe/scene_view.h"

namespace qe
{
class CScene;
class CSceneObject;
} // namespace qe

namespace game
{
class CMinisceneWidget : public CLayoutWidget
{
public:
    // One open miniscene: its own scene view fixed at one scale, clipped to its rectangle.
    class CSceneWidget : public CLayoutWidget
    {
    public:
        CSceneWidget(float scale, qe::CScene* scene, qe::CSceneObject* entry);
        ~CSceneWidget() override;
        CSceneWidget(const CSceneWidget&) = delete;
        CSceneWidget& operator=(const CSceneWidget&) = delete;
        lk::gui::WidgetPtr Clone() const override { return nullptr; }

        // Detached: its actions stop and "closed" / "miniscene" is told.
        void ClearParent() override;
        void Draw(lk::graphics::CRenderer& renderer) override;
        void OnUpdate() override;

        qe::CSceneView& GetView() { return m_View; }
        const qe::CSceneView& GetView() const { return m_View; }
        qe::CScene* GetScene() const { return m_View.GetScene(); }

        // Where, in the coordinates of the scene it lies in, the object it was entered through stands.
        lk::misc::FloatVector m_EntryPoint{0.0f, 0.0f};
        // Off the stack: its leaving the tree is its "closed" (a widget covered by another leaves it too).
        bool m_Removed = false;

    private:
        qe::CSceneView m_View;
    };
    using SceneWidgetPtr = boost::intrusive_ptr<CSceneWidget>;

    // The modes; 0 while nothing is open.
    static constexpr int kModeNoGui = 1;
    static constexpr int kModeFrame = 2;
    static constexpr int kModeFullscreen = 3;
    // A scene at least this wide fills the screen.
    static constexpr int32_t kFullscreenWidth = 1024;

    CMinisceneWidget();
    ~CMinisceneWidget() override;
    lk::gui::WidgetPtr Clone() const override;

    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    // The layout's keys, "base_scale", "open_scene_effect", "close_scene_effect"; "close_all" closes them all.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // Nothing for none or a scene already open. The first framed one opens with the open effect ("opened" at its
    // end), any other at once.
    void OpenMiniscene(qe::CScene* scene, bool immediate, qe::CSceneObject* entry);
    // "closing", then the close effect for the last framed one, else at once.
    void CloseMiniscene(qe::CScene* scene, bool immediate);
    // The scene's widgets leave the stack; the next one down is shown, or the widget hides.
    void FinishClosing(qe::CScene* scene);
    // Every open one, top first; only the last may animate.
    void CloseAll();
    // Shows the mode's state with the top scene in it; a mode without a state keeps the state shown (logged).
    void SetMode(int mode);
    int GetMode() const { return m_Mode; }

    // The top scene widget's view for none, else the view of the first showing the scene, else an empty view.
    qe::CSceneView& GetSceneView(const qe::CScene* scene);
    qe::CScene* GetTopScene() const;
    size_t GetSceneCount() const { return m_Scenes.size(); }
    const std::vector<SceneWidgetPtr>& GetSceneWidgets() const { return m_Scenes; }
    float GetBaseScale() const { return m_BaseScale; }
    const lk::String<char, 88>& GetOpenEffectName() const { return m_OpenEffect; }
    const lk::String<char, 88>& GetCloseEffectName() const { return m_CloseEffect; }

private:
    void FinishOpening(qe::CSceneView& view);
    // The named effect played on the widget with the completion at its end; false when there is none to play.
    bool PlayNamedEffect(const lk::String<char, 88>& name, std::function<void()> completion);

    lk::String<char, 88> m_OpenEffect;
    lk::String<char, 88> m_CloseEffect;
    int m_Mode = 0;
    std::vector<SceneWidgetPtr> m_Scenes;
    float m_BaseScale = 1.0f;
};

lk::gui::WidgetPtr CreateMinisceneWidget();
// Puts "miniscene_widget" into the widget creators.
void RegisterMinisceneWidgetType();
} // namespace game
