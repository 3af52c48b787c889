/*
 * Keeps a stack of open miniscenes, the newest at the back, and shows the top one inside the frame
 * that suits it. Opening a scene wraps it in a scene widget with its own view and camera, pushes
 * that, switches the frame and fires the opening event, then the opened event once an optional
 * effect ends. Closing runs the other way: closing event, optional effect, removal from the stack,
 * then the frame for what remains. The closed event comes from the scene widget as it leaves the
 * tree, or from the stack when it was out of the tree already.
 */
#include "game/scene/miniscene_widget.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/time/time_system.h"
#include "game/base/game_interfaces.h"
#include "game/scene/scene_events.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/universal_button_widget.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/template_values.h"
#include "gui/widget_types.h"
#include "gui/widgets/image_widget.h"
#include "qe/level_data.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
using Text = lk::String<char, 88>;

// A miniscene whose whole screen is its own: no frame, no HUD.
constexpr uint32_t kSceneNoGui = 4;

// The result is the id of the child that SetMode shows in the switch "states"; null tells it to
// leave the shown child alone.
const char* StateName(int mode)
{
    switch (mode)
    {
    case CMinisceneWidget::kModeNoGui:
        return "no_gui";
    case CMinisceneWidget::kModeFrame:
        return "frame";
    case CMinisceneWidget::kModeFullscreen:
        return "fullscreen";
    default:
        return nullptr;
    }
}

} // namespace

// --- CSceneWidget

CMinisceneWidget::CSceneWidget::CSceneWidget(float scale, qe::CScene* scene, qe::CSceneObject* entry)
    : CLayoutWidget(Text(), 0, 0u)
{
    static_cast<void>(CLayoutWidget::LoadFromTemplate(lk::core::CSettingsGroup(), nullptr));
    // The load must not move the clocks of what runs meanwhile.
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    if (time)
        time->PauseAll(true);
    m_View.SetScene(scene);
    if (time)
        time->PauseAll(false);
    const lk::misc::IntVector size = scene ? scene->GetSize() : lk::misc::IntVector{0, 0};
    const lk::misc::FloatVector scaled{static_cast<float>(size.x) * scale, static_cast<float>(size.y) * scale};
    lk::misc::CViewController& camera = m_View.GetCamera();
    // The viewport is the scene's size times the scale, and equal minimum and maximum pin the
    // camera to that scale: a scene of 800 x 600 at 0.5 gets a viewport of 400 x 300.
    camera.m_ViewportWidth = scaled.x;
    camera.m_ViewportHeight = scaled.y;
    camera.m_MinScaleX = camera.m_MinScaleY = scale;
    camera.m_MaxScaleX = camera.m_MaxScaleY = scale;
    camera.ApplyScaleType(true);
    if (entry)
        m_EntryPoint = entry->GetPosition();
    lk::misc::FloatVector own = scaled;
    if (IsStretch() && GetParent())
        own = GetParent()->GetSize();
    SetSize(own.x, own.y);
    AddFlags(kClip);
}

CMinisceneWidget::CSceneWidget::~CSceneWidget()
{
    m_View.SetScene(nullptr);
}

// Whether there was a parent is read first, since the base call drops it. A widget merely covered
// by another scene also leaves the tree, but without m_Removed, so it keeps its scene and fires
// nothing. The event goes out before the view is emptied, because subscribers read the scene from
// it.
void CMinisceneWidget::CSceneWidget::ClearParent()
{
    const bool attached = GetParent() != nullptr;
    CLayoutWidget::ClearParent();
    GetActions().StopAll();
    if (attached && m_Removed && GetScene())
    {
        FireSceneEvent(MinisceneClosedEvent(), m_View);
        // Closed, it lets the scene go: a holder may keep the widget past the level.
        m_View.SetScene(nullptr);
    }
}

// The scene goes first so that the widget's own content lands on top of it.
void CMinisceneWidget::CSceneWidget::Draw(lk::graphics::CRenderer& renderer)
{
    m_View.Render(renderer);
    CLayoutWidget::Draw(renderer);
}

void CMinisceneWidget::CSceneWidget::OnUpdate()
{
    m_View.Update();
    CLayoutWidget::OnUpdate();
}

// --- CMinisceneWidget

CMinisceneWidget::CMinisceneWidget()
    : CLayoutWidget(Text(), 0, 0u), m_OpenEffect("miniscene_open"), m_CloseEffect("miniscene_close")
{
}

CMinisceneWidget::~CMinisceneWidget() = default;

lk::gui::WidgetPtr CMinisceneWidget::Clone() const
{
    // Open miniscenes belong to one widget: a copy starts with none.
    auto* copy = new CMinisceneWidget();
    copy->m_OpenEffect = m_OpenEffect;
    copy->m_CloseEffect = m_CloseEffect;
    copy->m_BaseScale = m_BaseScale;
    return copy;
}

bool CMinisceneWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context)
{
    m_Scenes.clear();
    bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    // Absent keys leave the current value in place. The read stands before "&& ok" so that it
    // still runs when the base load has failed.
    if (node.HasValue(lk::core::SettingsName("base_scale")))
        ok = lk::gui::ReadNumberKey(node, "base_scale", m_BaseScale, GetId().c_str()) && ok;
    for (const auto& [key, name] :
         {std::pair{"open_scene_effect", &m_OpenEffect}, std::pair{"close_scene_effect", &m_CloseEffect}})
    {
        const lk::core::SettingsName settingsKey(key);
        if (node.HasValue(settingsKey))
            *name = Text(node.GetValue(settingsKey).c_str());
    }
    if (const auto closeAll = FindChildAs<CUniversalButtonWidget>(Text("close_all"), true))
        closeAll->SetPressedCallback([this] { CloseAll(); });
    return ok;
}

bool CMinisceneWidget::OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass)
{
    if (IGameWindow* window = GetGameWindowInterface())
        window->UpdateCursor();
    return CLayoutWidget::OnMouseMove(point, modifiers, pass);
}

qe::CScene* CMinisceneWidget::GetTopScene() const
{
    return m_Scenes.empty() ? nullptr : m_Scenes.back()->GetScene();
}

// Null asks for the top scene's view. A scene that is not open, or null with an empty stack, gets
// one static view shared by all callers, so compare its scene before relying on the result.
qe::CSceneView& CMinisceneWidget::GetSceneView(const qe::CScene* scene)
{
    if (!scene && !m_Scenes.empty())
        return m_Scenes.back()->GetView();
    for (const SceneWidgetPtr& widget : m_Scenes)
    {
        if (widget->GetScene() == scene)
            return widget->GetView();
    }
    static qe::CSceneView empty;
    return empty;
}

// On false the completion has been dropped without being called, and the caller must finish the
// step itself. That covers both a name that makes no effect and an effect that is no
// CBaseGUIEffect.
bool CMinisceneWidget::PlayNamedEffect(const Text& name, std::function<void()> completion)
{
    const lk::gui::EffectPtr made = CreateNamedEffect(name);
    const GUIEffectPtr effect(dynamic_cast<CBaseGUIEffect*>(made.get()));
    if (!effect)
    {
        LK_LOG("game", 2, "miniscene widget '%s': no GUI effect '%s'; the step ends at once", GetId().c_str(),
               name.c_str());
        return false;
    }
    effect->m_FinishCallback = std::move(completion);
    PlayWidgetEffect(*this, effect);
    return true;
}

void CMinisceneWidget::OpenMiniscene(qe::CScene* scene, bool immediate, qe::CSceneObject* entry)
{
    if (!scene)
        return;
    // A scene already open is left where it is in the stack: it is neither opened twice nor raised
    // to the top.
    for (const SceneWidgetPtr& open : m_Scenes)
    {
        if (open->GetScene() == scene)
            return;
    }
    if (m_Scenes.empty())
    {
        GUIEffectPtr show = CreateDefaultShowEffect();
        if (!IsHidden())
            show->m_Duration = 0.0f;
        Show(show);
    }
    const lk::misc::FloatVector own = GetSize();
    const lk::misc::IntVector size = scene->GetSize();
    // At least 1, as both are divisors below.
    const float width = static_cast<float>(std::max(size.x, 1));
    const float height = static_cast<float>(std::max(size.y, 1));
    float scale = m_BaseScale;
    int mode = kModeFrame;
    if (scene->HasFlag(kSceneNoGui))
    {
        scale = own.y / height;
        mode = kModeNoGui;
    }
    else if (size.x >= kFullscreenWidth)
    {
        // The larger ratio makes the scene cover the widget on both axes. With a widget of 1000 x
        // 800 and a scene of 2000 x 1000 the ratios are 0.8 and 0.5; 0.8 gives 1600 x 800, while
        // 0.5 would leave 300 of the height bare.
        scale = std::max(own.y / height, own.x / width);
        mode = kModeFullscreen;
    }
    const SceneWidgetPtr widget(new CSceneWidget(scale, scene, entry));
    // The push precedes SetMode, which shows the back of the stack. The opening event comes after
    // both, because the quest view answers it by looking for the container "minigame" in the tree
    // as it then stands.
    m_Scenes.push_back(widget);
    SetMode(mode);
    FireSceneEvent(MinisceneOpeningEvent(), widget->GetView());
    // Size 1 after the push means this is the first miniscene; one opened over another appears
    // without the effect. When the effect cannot be made, control falls through and the opening
    // finishes at once.
    if (m_Scenes.size() == 1 && mode == kModeFrame && !immediate)
    {
        // The widget holds the scene widget as long as the effect may run.
        if (PlayNamedEffect(m_OpenEffect, [this, widget] { FinishOpening(widget->GetView()); }))
            return;
    }
    FinishOpening(widget->GetView());
}

void CMinisceneWidget::FinishOpening(qe::CSceneView& view)
{
    // The scene may have been closed while the effect ran, which empties the view; then no opened
    // event follows.
    if (view.GetScene())
        FireSceneEvent(MinisceneOpenedEvent(), view);
}

void CMinisceneWidget::CloseMiniscene(qe::CScene* scene, bool immediate)
{
    qe::CSceneView& view = GetSceneView(scene);
    if (scene)
        FireSceneEvent(MinisceneClosingEvent(), view);
    // A scene not on the stack: the open ones stay as they are.
    if (!scene || view.GetScene() != scene)
        return;
    // The effect is for the last framed scene. Until it ends the scene stays on the stack, and
    // FinishClosing looks it up again by pointer, so one removed meanwhile simply matches nothing.
    if (m_Scenes.size() == 1 && m_Mode == kModeFrame && !immediate &&
        PlayNamedEffect(m_CloseEffect, [this, scene] { FinishClosing(scene); }))
        return;
    FinishClosing(scene);
}

void CMinisceneWidget::FinishClosing(qe::CScene* scene)
{
    std::erase_if(m_Scenes, [scene](const SceneWidgetPtr& widget) {
        if (widget->GetScene() != scene)
            return false;
        // Set before the switch below changes its child, since ClearParent fires the closed event
        // for marked widgets alone. The switch may still hold the widget after the stack has let
        // it go.
        widget->m_Removed = true;
        // One covered by another is out of the tree already.
        if (!widget->GetParent())
        {
            FireSceneEvent(MinisceneClosedEvent(), widget->GetView());
            widget->GetView().SetScene(nullptr);
        }
        return true;
    });
    // The frame's placeholder (its first child) takes the place of the scene widget, which leaves the tree.
    const auto sceneSwitch = FindChildAs<CSwitchWidget>(Text("scene"), true);
    if (sceneSwitch && !sceneSwitch->GetChildren().empty())
        sceneSwitch->ShowChild(sceneSwitch->GetChildren().begin()->second);
    else if (sceneSwitch && sceneSwitch->GetShownChild())
        sceneSwitch->GetShownChild()->AddFlags(kHidden | kClosed);
    if (m_Scenes.empty())
    {
        m_Mode = 0;
        GUIEffectPtr hide = CreateDefaultCloseEffect();
        if (IsHidden())
            hide->m_Duration = 0.0f;
        Hide(hide);
    }
    else
    {
        // The bottom scene picks the frame, while SetMode puts the top one in it. For a stack A,
        // B, C, closing C takes the mode from A and shows B.
        const qe::CScene* bottom = m_Scenes.front()->GetScene();
        SetMode(bottom && bottom->HasFlag(kSceneNoGui) ? kModeNoGui : kModeFrame);
    }
    if (sceneSwitch)
        sceneSwitch->PurgeClosedChildren();
}

void CMinisceneWidget::CloseAll()
{
    // The count is taken up front because a close with an effect leaves its scene on the stack for
    // now. With three framed scenes the first two go at once, the third starts its effect and the
    // loop ends; waiting for an empty stack here would never finish.
    for (size_t n = m_Scenes.size(); n > 0 && !m_Scenes.empty(); --n)
        CloseMiniscene(GetTopScene(), false);
}

// Also run when a scene closes, to bring the one below it back into view. A mode without a state
// keeps the old m_Mode, yet the top scene is still placed in the frame.
void CMinisceneWidget::SetMode(int mode)
{
    const char* state = StateName(mode);
    if (!state)
    {
        // No state of its own: the frame shown stays, with the top scene in it.
        LK_LOG("game", 2, "miniscene widget '%s': mode %d has no state; the state shown stays", GetId().c_str(), mode);
    }
    else
    {
        m_Mode = mode;
    }
    const auto states = FindChildAs<CSwitchWidget>(Text("states"), true);
    if (!states)
        return;
    if (state)
        states->ShowChildById(Text(state));
    if (const auto sceneSwitch = states->FindChildAs<CSwitchWidget>(Text("scene"), true);
        sceneSwitch && !m_Scenes.empty())
    {
        // A scene widget covered before was closed by its switch: shown again, it stays.
        m_Scenes.back()->SetFlags(m_Scenes.back()->GetFlags() & ~kClosed);
        sceneSwitch->ShowChild(m_Scenes.back());
    }
    if (const auto frame = FindChildAs<lk::gui::CImageWidget>(Text("frame_image"), true))
        frame->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart;
    // Closed children go before the layout is computed, so that it works on the tree that remains.
    states->PurgeClosedChildren();
    UpdateLayoutEx(true);
    states->UpdateLayoutEx(true);
}

lk::gui::WidgetPtr CreateMinisceneWidget()
{
    return new CMinisceneWidget();
}

// Templates can name this type once this has run; a creator already registered under the name is
// replaced.
void RegisterMinisceneWidgetType()
{
    lk::gui::GetWidgetCreators()["miniscene_widget"] = CreateMinisceneWidget;
}
} // namespace game
