#pragma once
// The quest engine's window onto one scene: it converts points between view coordinates (the hosting widget's,
// in design units) and scene coordinates through a camera, draws the scene through the camera's transform,
// advances it once per frame and passes input on to it. The owner moves the camera; the view never does.
#include <cstdint>
#include <memory>

#include "core/misc/float_vector.h"
#include "core/misc/int_vector.h"
#include "core/misc/matrix3x3.h"
#include "core/time/pid_view_controller.h"
#include "qe/level_data.h"

namespace lk::graphics
{
class CRenderer;
class CRenderPipelineControl;
} // namespace lk::graphics

namespace qe
{
class CScene;

class CSceneView
{
public:
    CSceneView();
    // Closes the current scene, releasing its videos.
    virtual ~CSceneView();
    CSceneView(const CSceneView&) = delete;
    CSceneView& operator=(const CSceneView&) = delete;

    // Input in view coordinates; false without a scene.
    virtual bool HitTest(const lk::misc::IntVector& point, const LevelText& heldItem);
    virtual bool OnClick(const lk::misc::IntVector& point, const LevelText& heldItem);
    virtual bool OnMouseMove(const lk::misc::IntVector& point, const LevelText& heldItem);
    virtual bool HitTestCheat(const lk::misc::IntVector& point);
    virtual void Render(lk::graphics::CRenderer& renderer);
    // The camera's step, then the scene's queued changes and updates.
    virtual void Update();
    // Through the camera's current transform; the integer forms truncate toward zero.
    virtual lk::misc::IntVector SceneToScreen(const lk::misc::IntVector& point) const;
    virtual lk::misc::FloatVector SceneToScreenF(const lk::misc::FloatVector& point) const;
    virtual lk::misc::IntVector ScreenToScene(const lk::misc::IntVector& point) const;
    virtual lk::misc::FloatVector ScreenToSceneF(const lk::misc::FloatVector& point) const;
    // Closes the current scene (its videos stay loaded when the new scene is a miniscene) and opens the new one
    // (none is allowed), giving the camera its size and work area.
    virtual void SetScene(CScene* scene);

    CScene* GetScene() const { return m_Scene; }
    // Copies the scene's size and work area into the camera again.
    void RefreshSceneGeometry();
    // Wrapped around the scene's drawing; the view owns it.
    void SetRenderEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> effect);
    lk::graphics::CRenderPipelineControl* GetRenderEffect() const { return m_RenderEffect.get(); }
    lk::misc::CViewController& GetCamera() { return m_Camera; }
    const lk::misc::Matrix3x3& GetViewMatrix() const { return m_ViewMatrix; }

private:
    lk::misc::Matrix3x3 GetCameraMatrix() const;

    CScene* m_Scene = nullptr;
    std::unique_ptr<lk::graphics::CRenderPipelineControl> m_RenderEffect;
    // Mutable: reading its transform for a conversion changes nothing of it.
    mutable lk::misc::CViewController m_Camera;
    lk::misc::Matrix3x3 m_ViewMatrix;
};
} // namespace qe
