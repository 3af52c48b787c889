/*
 * Points and drawing use the camera's transform by two routes. The conversions, and the input
 * calls that go through them, build a matrix from the camera on the spot. Render uses the stored
 * m_ViewMatrix instead, which Update rebuilds when the camera reports a change, so the picture
 * follows the last such Update. SetScene closes one scene, opens the next and hands its geometry
 * to the camera.
 */
#include "qe/scene_view.h"

#include "core/misc/float_to_int.h"
#include "graphics/render_pipeline_control.h"
#include "graphics/render_state_stack.h"
#include "graphics/renderer.h"
#include "qe/scene.h"

namespace qe
{
namespace
{
lk::misc::IntVector Truncate(const lk::misc::FloatVector& p)
{
    // Toward zero, so -0.5 and 0.5 both become 0.
    return lk::misc::TruncateToInt(p);
}

lk::misc::FloatVector ToFloat(const lk::misc::IntVector& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

lk::misc::Matrix3x3 ToMatrix(const lk::misc::CViewController::Transform& t)
{
    lk::misc::Matrix3x3 m = lk::misc::Matrix3x3::MakeScale(t.scaleX, t.scaleY);
    // The third row holds the translation: with a scale of 2 and an offset of 10, scene x 5 lands
    // at view x 20.
    m.m31 = t.offsetX;
    m.m32 = t.offsetY;
    return m;
}
} // namespace

CSceneView::CSceneView() = default;

CSceneView::~CSceneView()
{
    // The scene is closed but not deleted, so it must still exist when the view is destroyed.
    if (m_Scene)
        m_Scene->Unload(true);
}

lk::misc::Matrix3x3 CSceneView::GetCameraMatrix() const
{
    return ToMatrix(m_Camera.GetTransform(false));
}

bool CSceneView::HitTest(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    return m_Scene && m_Scene->HitTestScript(ScreenToScene(point), heldItem);
}

bool CSceneView::OnClick(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    return m_Scene && m_Scene->OnClick(ScreenToScene(point), heldItem);
}

bool CSceneView::OnMouseMove(const lk::misc::IntVector& point, const LevelText& heldItem)
{
    return m_Scene && m_Scene->OnMouseMove(ScreenToScene(point), heldItem);
}

bool CSceneView::HitTestCheat(const lk::misc::IntVector& point)
{
    return m_Scene && m_Scene->HitTestCheat(ScreenToScene(point));
}

void CSceneView::Render(lk::graphics::CRenderer& renderer)
{
    if (!m_Scene)
        return;
    // The return above comes before the push, so the push and the pop stay paired.
    renderer.PushTransform();
    renderer.MultiplyTransform(m_ViewMatrix);
    if (m_RenderEffect)
    {
        m_RenderEffect->Begin(renderer);
        m_Scene->Render(renderer);
        m_RenderEffect->End(renderer);
    }
    else
    {
        m_Scene->Render(renderer);
    }
    renderer.PopTransform();
}

void CSceneView::Update()
{
    m_Camera.Update();
    if (m_Camera.m_Changed)
        m_ViewMatrix = ToMatrix(m_Camera.GetTransform(true));
    if (m_Scene)
        m_Scene->ApplyObjectChanges();
}

lk::misc::IntVector CSceneView::SceneToScreen(const lk::misc::IntVector& point) const
{
    return Truncate(SceneToScreenF(ToFloat(point)));
}

lk::misc::FloatVector CSceneView::SceneToScreenF(const lk::misc::FloatVector& point) const
{
    return lk::graphics::TransformPoint(GetCameraMatrix(), point);
}

lk::misc::IntVector CSceneView::ScreenToScene(const lk::misc::IntVector& point) const
{
    return Truncate(ScreenToSceneF(ToFloat(point)));
}

lk::misc::FloatVector CSceneView::ScreenToSceneF(const lk::misc::FloatVector& point) const
{
    // Undoes the scale and the offset, which needs both scales to be nonzero.
    return lk::graphics::TransformPoint(lk::graphics::InverseAffine(GetCameraMatrix()), point);
}

void CSceneView::SetScene(CScene* scene)
{
    // The old scene is closed before the new one loads, so setting the same scene again reloads
    // it. A null scene counts as no miniscene and passes true.
    if (m_Scene)
        m_Scene->Unload(!(scene && scene->HasFlag(kSceneMiniscene)));
    m_Scene = scene;
    // Without a new scene the camera keeps the geometry of the last one.
    if (!m_Scene)
        return;
    m_Scene->Load();
    RefreshSceneGeometry();
}

void CSceneView::RefreshSceneGeometry()
{
    if (!m_Scene)
        return;
    m_Camera.m_ContentWidth = static_cast<float>(m_Scene->GetSize().x);
    m_Camera.m_ContentHeight = static_cast<float>(m_Scene->GetSize().y);
    // Four values in the order x, y, width, height.
    const int32_t* area = m_Scene->GetWorkArea();
    m_Camera.m_WorkAreaX = static_cast<float>(area[0]);
    m_Camera.m_WorkAreaY = static_cast<float>(area[1]);
    m_Camera.m_WorkAreaWidth = static_cast<float>(area[2]);
    m_Camera.m_WorkAreaHeight = static_cast<float>(area[3]);
}

void CSceneView::SetRenderEffect(std::unique_ptr<lk::graphics::CRenderPipelineControl> effect)
{
    m_RenderEffect = std::move(effect);
}
} // namespace qe
