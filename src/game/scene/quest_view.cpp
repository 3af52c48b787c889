#include "game/scene/quest_view.h"

#include <algorithm>
#include <cmath>

#include "core/diag/log.h"
#include "core/misc/float_to_int.h"
#include "game/scene/scene_events.h"
#include "graphics/renderer.h"
#include "gui/widget_types.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
// Behind an open miniscene the main scene is dimmed.
const lk::misc::Color kDim(0, 0, 0, 150);

// The camera shows the scene at the one scale, around the centre of the type's area.
void FitCamera(lk::misc::CViewController& camera, float scale, int32_t type = lk::misc::CViewController::SCALE_FILL)
{
    camera.m_MinScaleX = camera.m_MinScaleY = scale;
    camera.m_MaxScaleX = camera.m_MaxScaleY = scale;
    camera.m_ScaleType = type;
    camera.ApplyScaleType(true);
}
} // namespace

namespace
{
std::vector<CQuestView*>& LiveViews()
{
    static std::vector<CQuestView*> views;
    return views;
}
} // namespace

CQuestView::CQuestView() : CWidget(lk::String<char, 88>(), 0, lk::gui::kEventMouseMove | lk::gui::kEventMouseUp)
{
    LiveViews().push_back(this);
    SceneViewProxy::GetInstance().SetProvider(this);
}

CQuestView* CQuestView::FindByLevel(const qe::CLevel* level)
{
    for (CQuestView* view : LiveViews())
    {
        if (level != nullptr && view->GetLevel() == level)
            return view;
    }
    return nullptr;
}

CQuestView::~CQuestView()
{
    std::erase(LiveViews(), this);
    if (SceneViewProxy::GetInstance().GetProvider() == this)
        SceneViewProxy::GetInstance().SetProvider(nullptr);
    // The views close their scenes before the level that owns them goes.
    m_Miniscenes.clear();
    m_MainView.SetScene(nullptr);
    m_Level.reset();
}

lk::gui::WidgetPtr CQuestView::Clone() const
{
    // A level belongs to one view: a copy starts empty.
    auto* copy = new CQuestView();
    copy->SetSize(GetSize().x, GetSize().y);
    copy->m_BaseScale = m_BaseScale;
    return copy;
}

void CQuestView::SetLevel(std::unique_ptr<qe::CLevel> level)
{
    if (level.get() == m_Level.get())
        return;
    // Views still showing scenes of the old level let them go first.
    const auto ofOld = [this](const qe::CScene* scene) { return scene && scene->GetLevel() == m_Level.get(); };
    while (!m_Miniscenes.empty() && ofOld(m_Miniscenes.back()->GetScene()))
        CloseTopMiniscene();
    if (m_Level && ofOld(m_MainView.GetScene()))
        m_MainView.SetScene(nullptr);
    m_Level = std::move(level);
}

bool CQuestView::OpenScene(qe::CScene* scene, bool atOnce)
{
    if (!scene)
        return true;
    // Scripts whose scene events open each other's scenes would nest without end.
    if (m_OpenDepth >= kMaxOpenDepth)
    {
        LK_LOG("game", 1,
               "open scene '%s': openings nest %d deep, the scene events' scripts open scenes in a ring; this one "
               "is refused",
               scene->GetId().c_str(), m_OpenDepth);
        return false;
    }
    ++m_OpenDepth;
    ++m_Openings;
    struct DepthGuard
    {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_OpenDepth};
    if (scene->HasFlag(qe::kSceneMiniscene))
    {
        OpenMiniscene(scene);
        return true;
    }
    // The miniscenes lay over the main scene that is left; the main scene itself stays open when asked again.
    CloseAllMiniscenes(atOnce, false);
    if (scene != m_MainView.GetScene())
        ChangeMainScene(scene);
    return true;
}

void CQuestView::OpenSceneByName(const qe::LevelText& id, bool atOnce)
{
    if (m_Level)
        OpenScene(m_Level->FindScene(id), atOnce);
}

void CQuestView::CloseCurrentScene(bool /*atOnce*/)
{
    if (!m_Miniscenes.empty())
        CloseTopMiniscene();
    else if (m_MainView.GetScene())
        ChangeMainScene(nullptr);
}

void CQuestView::CloseAllMiniscenes(bool /*atOnce*/, bool withSound)
{
    for (size_t n = m_Miniscenes.size(); n > 0; --n)
        CloseTopMiniscene();
    if (withSound)
        lk::sound::GetAudioManager()->PlaySound(lk::String<char, 88>("gui_window_open_close"), -2.0f, -2.0f, -2, -2, 0);
}

qe::CScene* CQuestView::GetCurrentScene() const
{
    return m_Miniscenes.empty() ? m_MainView.GetScene() : m_Miniscenes.back()->GetScene();
}

void CQuestView::ChangeMainScene(qe::CScene* scene)
{
    if (m_MainView.GetScene())
    {
        FireSceneEvent(SceneClosingEvent(), m_MainView);
        FireSceneEvent(SceneClosedEvent(), m_MainView);
    }
    if (!scene)
    {
        m_MainView.SetScene(nullptr);
        return;
    }
    m_MainView.SetScene(scene);
    // Loading it ran its scene events, whose scripts may have opened another scene since: that one is announced.
    if (m_MainView.GetScene() != scene)
        return;
    FitMainScene();
    FireSceneEvent(SceneOpeningEvent(), m_MainView);
    FireSceneEvent(SceneOpenedEvent(), m_MainView);
}

void CQuestView::FitMainScene()
{
    const qe::CScene* scene = m_MainView.GetScene();
    if (!scene)
        return;
    const auto size = scene->GetSize();
    const lk::misc::FloatVector view = GetSize();
    float fit = m_BaseScale;
    if (size.x > 0 && size.y > 0)
        fit = std::max({m_BaseScale, view.x / static_cast<float>(size.x), view.y / static_cast<float>(size.y)});
    // Until the view pans, a scene wider than the screen shows the part around its work area; a scene without one
    // shows its middle.
    const int32_t* area = scene->GetWorkArea();
    const bool hasArea = area[2] > 0 && area[3] > 0;
    FitCamera(m_MainView.GetCamera(), fit,
              hasArea ? lk::misc::CViewController::SCALE_WORK_AREA : lk::misc::CViewController::SCALE_FILL);
    m_MainView.Update();
}

void CQuestView::OpenMiniscene(qe::CScene* scene)
{
    for (const std::unique_ptr<CMiniscene>& open : m_Miniscenes)
    {
        if (open->GetScene() == scene)
            return;
    }
    auto miniscene = std::make_unique<CMiniscene>();
    // The exit the player clicked in the main scene, when the hit analysis names one.
    if (qe::CScene* main = m_MainView.GetScene())
    {
        qe::CSceneObject* exit = nullptr;
        main->GetHitResult(exit);
        if (exit)
            miniscene->m_EntryPoint = exit->GetPosition();
    }
    qe::CSceneView& view = miniscene->GetView();
    view.SetScene(scene);
    // At the main scene's scale, centred over the view.
    const float scale = m_MainView.GetScene() ? m_MainView.GetCamera().m_Scale.m_X : 1.0f;
    const auto size = scene->GetSize();
    miniscene->m_Size = {static_cast<float>(size.x) * scale, static_cast<float>(size.y) * scale};
    miniscene->m_Position = {std::floor((GetSize().x - miniscene->m_Size.x) / 2.0f),
                             std::floor((GetSize().y - miniscene->m_Size.y) / 2.0f)};
    lk::misc::CViewController& camera = view.GetCamera();
    camera.m_ViewportWidth = miniscene->m_Size.x;
    camera.m_ViewportHeight = miniscene->m_Size.y;
    FitCamera(camera, scale);
    view.Update();
    m_Miniscenes.push_back(std::move(miniscene));
    FireSceneEvent(MinisceneOpeningEvent(), view);
    FireSceneEvent(MinisceneOpenedEvent(), view);
}

bool CQuestView::PlaceMiniscene(CMiniscene& miniscene, lk::misc::FloatVector place)
{
    const lk::misc::FloatVector view = GetSize();
    const auto keep = [](float at, float size, float room) {
        const float last = room - size;
        if (last < 0.0f)
            return std::floor(last / 2.0f);
        // Not a number lands on the first place.
        return at >= 0.0f ? std::min(at, last) : 0.0f;
    };
    const lk::misc::FloatVector kept{keep(place.x, miniscene.m_Size.x, view.x),
                                     keep(place.y, miniscene.m_Size.y, view.y)};
    miniscene.m_Position = kept;
    if (kept.x == place.x && kept.y == place.y)
        return true;
    const qe::CScene* scene = miniscene.GetScene();
    LK_LOG("game", 2, "the miniscene '%s' is placed outside the view at (%g, %g): it is kept at (%g, %g)",
           scene ? scene->GetId().c_str() : "", static_cast<double>(place.x), static_cast<double>(place.y),
           static_cast<double>(kept.x), static_cast<double>(kept.y));
    return false;
}

void CQuestView::CloseTopMiniscene()
{
    if (m_Miniscenes.empty())
        return;
    std::unique_ptr<CMiniscene> top = std::move(m_Miniscenes.back());
    m_Miniscenes.pop_back();
    FireSceneEvent(MinisceneClosingEvent(), top->GetView());
    FireSceneEvent(MinisceneClosedEvent(), top->GetView());
    // Destroying the view closes the scene with its videos.
}

lk::misc::FloatVector CQuestView::SceneToScreenF(const lk::misc::FloatVector& point) const
{
    if (m_Miniscenes.empty())
        return m_MainView.SceneToScreenF(point);
    const CMiniscene& top = *m_Miniscenes.back();
    const lk::misc::FloatVector p = top.GetView().SceneToScreenF(point);
    return {p.x + top.m_Position.x, p.y + top.m_Position.y};
}

void CQuestView::ScrollToPoint(const lk::misc::FloatVector& scenePoint)
{
    if (m_Miniscenes.empty())
        m_MainView.GetCamera().CenterOn({scenePoint.x, scenePoint.y}, false);
}

lk::misc::FloatVector CQuestView::ScreenToSceneF(const lk::misc::FloatVector& point) const
{
    if (m_Miniscenes.empty())
        return m_MainView.ScreenToSceneF(point);
    const CMiniscene& top = *m_Miniscenes.back();
    return top.GetView().ScreenToSceneF({point.x - top.m_Position.x, point.y - top.m_Position.y});
}

void CQuestView::SetSize(float width, float height)
{
    const lk::misc::FloatVector before = GetSize();
    CWidget::SetSize(width, height);
    lk::misc::CViewController& camera = m_MainView.GetCamera();
    camera.m_ViewportWidth = width;
    camera.m_ViewportHeight = height;
    camera.m_Changed = true;
    // Another display mode: the scene is fitted to the new shape.
    if (before.x != width || before.y != height)
        FitMainScene();
}

qe::CSceneView* CQuestView::ViewAt(lk::misc::IntVector& point)
{
    if (m_Miniscenes.empty())
        return &m_MainView;
    CMiniscene& top = *m_Miniscenes.back();
    const float x = static_cast<float>(point.x) - top.m_Position.x;
    const float y = static_cast<float>(point.y) - top.m_Position.y;
    if (x < 0.0f || y < 0.0f || x >= top.m_Size.x || y >= top.m_Size.y)
        return nullptr;
    point = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    return &top.GetView();
}

bool CQuestView::OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass)
{
    if (pass == kHitTestPass && HitTest(point))
    {
        m_Pointer = point;
        lk::misc::IntVector local = point;
        qe::CSceneView* view = ViewAt(local);
        const bool taken = view && view->OnMouseMove(local, qe::LevelText());
        if (m_GameWindow)
            m_GameWindow->UpdateCursor();
        if (taken)
            return true;
    }
    return CWidget::OnMouseMove(point, modifiers, pass);
}

qe::CScene* CQuestView::AnalysePointer()
{
    qe::CScene* scene = GetCurrentScene();
    if (!scene)
        return nullptr;
    const lk::misc::FloatVector at = ScreenToSceneF({static_cast<float>(m_Pointer.x), static_cast<float>(m_Pointer.y)});
    static_cast<void>(scene->HitTestScript(lk::misc::TruncateToInt(at), qe::LevelText()));
    return scene;
}

bool CQuestView::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    if (pass == kHitTestPass && button == 0 && !IsInputLocked() && HitTest(point))
    {
        lk::misc::IntVector local = point;
        if (qe::CSceneView* view = ViewAt(local); view && view->OnClick(local, qe::LevelText()))
            return true;
    }
    return CWidget::OnMouseUp(point, button, modifiers, pass);
}

void CQuestView::OnUpdate()
{
    m_MainView.Update();
    for (const std::unique_ptr<CMiniscene>& miniscene : m_Miniscenes)
        miniscene->GetView().Update();
    CWidget::OnUpdate();
}

void CQuestView::Draw(lk::graphics::CRenderer& renderer)
{
    m_MainView.Render(renderer);
    if (!m_Miniscenes.empty())
    {
        const lk::misc::FloatVector size = GetSize();
        const lk::misc::FloatVector whole[4] = {{0.0f, 0.0f}, {size.x, 0.0f}, {size.x, size.y}, {0.0f, size.y}};
        renderer.FillQuad(whole, kDim);
        CMiniscene& top = *m_Miniscenes.back();
        renderer.PushTransform();
        renderer.MultiplyTransform(lk::misc::Matrix3x3::MakeTranslation(top.m_Position.x, top.m_Position.y));
        top.GetView().Render(renderer);
        renderer.PopTransform();
    }
    CWidget::Draw(renderer);
}

void RegisterQuestViewWidgetType()
{
    lk::gui::GetWidgetCreators()["quest_view_widget"] = [] { return lk::gui::WidgetPtr(new CQuestView()); };
}
} // namespace game
