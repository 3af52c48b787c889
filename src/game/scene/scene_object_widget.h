#pragma once
// A widget bound to scene objects of one scene: it stands over its checked objects on the screen and grows to cover
// them; moving, turning or hiding it moves, turns or hides every bound object; its default show and close effects
// fade the objects with it; with "use_alpha" only the checked objects' own pixels hit. Puzzles build their pieces
// from it under local widget types of their templates. The binding waits until the scene is shown: before that the
// widget binds nothing and keeps its loaded position.
#include <memory>
#include <string>
#include <vector>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "game/widgets/layout.h"
#include "game/widgets/universal_button_widget.h"

namespace qe
{
class CScene;
class CSceneObject;
class CSceneView;
} // namespace qe

namespace game
{
class CQuestView;

// The quest view of the running game window, or null: the screen a scene-object widget converts to.
CQuestView* GetGameQuestView();

// What a scene-object widget is, whatever its widget class: the scene, the view that shows it and the bound objects.
class CSceneObjectBinding
{
public:
    struct BoundObject
    {
        qe::CSceneObject* m_Object = nullptr;
        bool m_Checked = true;
        // Where the object stood when it was bound.
        lk::misc::FloatVector m_Home;
    };

    explicit CSceneObjectBinding(qe::CScene* scene) : m_Scene(scene) {}
    virtual ~CSceneObjectBinding() = default;
    CSceneObjectBinding(const CSceneObjectBinding&) = delete;
    CSceneObjectBinding& operator=(const CSceneObjectBinding&) = delete;

    qe::CScene* GetScene() const { return m_Scene; }
    const qe::CSceneView* GetSceneView() const { return m_SceneView; }
    const std::vector<BoundObject>& GetBoundObjects() const { return m_Objects; }
    // The first object bound, or null: the one a puzzle asks for by the widget's id.
    qe::CSceneObject* GetFirstObject() const { return m_Objects.empty() ? nullptr : m_Objects.front().m_Object; }
    bool IsCentered() const { return m_Center; }
    bool UsesAlpha() const { return m_UseAlpha; }
    void SetCentered(bool center) { m_Center = center; }
    void SetUseAlpha(bool useAlpha) { m_UseAlpha = useAlpha; }
    const lk::misc::FloatVector& GetReferencePoint() const { return m_ReferencePoint; }

    void SetObjectsAlpha(float alpha) const;
    void SetObjectsHidden(bool hidden) const;
    // Expires with the widget: its effects may outlive it.
    std::weak_ptr<void> GetAliveToken() const { return m_Alive; }

protected:
    qe::CScene* m_Scene;
    const qe::CSceneView* m_SceneView = nullptr;
    std::vector<BoundObject> m_Objects;
    lk::misc::FloatVector m_ReferencePoint;
    bool m_Center = true;
    bool m_UseAlpha = true;
    // The template's lists, kept for a binding that waits for the scene's view.
    std::string m_PendingObjects;
    std::string m_PendingUnchecked;
    bool m_BindOwnId = false;

private:
    std::shared_ptr<char> m_Alive = std::make_shared<char>(0);
};

template <class T> class CSceneObjectWidget : public T, public CSceneObjectBinding
{
public:
    // Follows the scene's views from now on and takes the view at once when the scene is shown.
    explicit CSceneObjectWidget(qe::CScene* scene);
    ~CSceneObjectWidget() override;

    void SetPosition(const lk::misc::FloatVector& point) override;
    void SetPositionXY(float x, float y) override { CSceneObjectWidget::SetPosition({x, y}); }
    void SetTransform(const lk::misc::Matrix3x3& transform) override;
    void OnHiddenChanged(bool hidden) override;
    // T's keys, "use_alpha", "center", then the objects of "objects" and "unchecked" (else the own id), at once when
    // the scene is shown, else at its first opening.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
    void SetParent(lk::gui::CBaseWidget* parent) override;
    void OnParentResized(float oldWidth, float oldHeight) override;
    // T's effects, fading the bound objects with the widget.
    GUIEffectPtr CreateDefaultShowEffect() override;
    GUIEffectPtr CreateDefaultCloseEffect() override;
    // After each binding; nothing here.
    virtual void OnObjectBound(const BoundObject& /*entry*/) {}

    // An id "group.object" names the group's child (split at the last dot). Nothing for no object.
    void BindObject(const lk::String<char, 88>& id, bool checked);
    void AddObject(qe::CSceneObject* object, bool checked);
    // Every word of the first list checked, of the second not.
    void BindObjects(const std::string& objects, const std::string& unchecked);
    // The position in the parent that puts the widget over its checked objects; its own outside the game window.
    lk::misc::FloatVector ComputePosition();

protected:
    // Whether the root of the game window is one of its ancestors.
    bool IsInGameWindow() const;

private:
    void TrackSceneViews();
    void BindFromTemplate();
};

template <> CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>::CSceneObjectWidget(qe::CScene* scene);

extern template class CSceneObjectWidget<CLayout<lk::gui::CWidget>>;
extern template class CSceneObjectWidget<CLayoutWidget>;
extern template class CSceneObjectWidget<CLayout<lk::gui::CButtonWidget>>;
extern template class CSceneObjectWidget<CLayoutButtonWidget>;
extern template class CSceneObjectWidget<CUniversalButtonWidget>;
} // namespace game
