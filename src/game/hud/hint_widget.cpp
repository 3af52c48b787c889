/*
 * Turns a hint request into one or two markers placed over points of the scene. Apply builds a
 * request around the target finder, and ShowHint runs either at once or after the miniscenes have
 * gone. ShowHint first records the second marker's point, then shows the first marker, which
 * places both. The two points are kept in scene coordinates and turned into screen positions by
 * Reposition, so that has to run again after the view scrolls. The hint widget serves as the first
 * marker itself, while the second is a separate widget found through the parent on first need.
 */
#include "game/hud/hint_widget.h"

#include <vector>

#include "game/base/game_interfaces.h"
#include "game/base/scene_view_proxy.h"
#include "game/hud/hud_events.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_item.h"
#include "game/scene/active_object.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/skin_widget.h"
#include "game/widgets/timed_clip_widget.h"
#include "gui/widget_types.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scene_view.h"

namespace game
{
namespace
{
using Id = lk::String<char, 88>;

// A marker already hidden hides at once; one already shown is not faded in again.
void HideMarker(CLayoutWidget& marker)
{
    GUIEffectPtr effect = marker.CreateDefaultCloseEffect();
    // Hide still runs for a hidden marker, with an effect of no length instead of a fade nobody
    // would see. Without a default effect it gets a null one.
    if (effect && marker.IsHidden())
        effect->m_Duration = 0.0f;
    marker.Hide(effect);
}

void ShowMarker(CLayoutWidget& marker)
{
    GUIEffectPtr effect = marker.CreateDefaultShowEffect();
    if (effect && !marker.IsHidden())
        effect->m_Duration = 0.0f;
    marker.Show(effect);
}

// Looks the clip up afresh for each use instead of keeping a pointer, because a skin change can
// replace it. The result is null when there is no such child or it is of another type, and the
// callers check for that.
CTimedClipWidget* ClipOf(const CLayoutWidget& marker)
{
    return dynamic_cast<CTimedClipWidget*>(marker.FindChild(Id("hint_clip"), true).get());
}

// The clip's end hides its marker, whatever the kind of end; a new skin brings a new clip.
void BindClip(CLayoutWidget& marker)
{
    // The callback holds the marker by reference, which fits because the clip was found under that
    // same marker.
    if (CTimedClipWidget* clip = ClipOf(marker))
        clip->SetFinishCallback([&marker](CTimedClipWidget*, bool) { HideMarker(marker); });
}

// Turns a scene point into a position relative to the parent that puts the marker's middle on it.
// With a screen point of (400, 300), a marker of 64 by 64 and a parent at (100, 50), the marker
// goes to (268, 218).
void CentreOver(lk::gui::CBaseWidget& marker, const lk::misc::FloatVector& scenePoint)
{
    const lk::misc::FloatVector screen = SceneViewProxy::GetInstance().SceneToScreenF(scenePoint);
    const lk::misc::FloatVector size = marker.GetSize();
    const lk::gui::CBaseWidget* parent = marker.GetParent();
    // Without a parent the origin is zero, so the screen position is used as it is.
    const lk::misc::FloatVector origin =
        parent != nullptr ? parent->GetAbsolutePosition(false) : lk::misc::FloatVector{};
    const lk::misc::FloatVector at{screen.x - size.x / 2.0f - origin.x, screen.y - size.y / 2.0f - origin.y};
    // The layout keeps the base position; the position is where it stands until the next arrangement.
    marker.SetBasePosition(at);
    marker.SetPosition(at);
}
} // namespace

CHintWidget::CHintWidget()
{
    // Covers this marker alone; EnsureSecondary makes the same connection for the second one.
    On(detail::Any(MinisceneOpeningEvent(), MinisceneClosingEvent(), SceneClosingEvent()),
       [this](const qe::CSceneView&) { HideMarker(*this); });
    On(HintApplyEvent(), [this] { Apply(); });
}

CHintWidget::~CHintWidget() = default;

bool CHintWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    // The result is kept and returned at the end, so the marker is hidden and its clip bound even
    // when the load reports a fault. Binding has to follow the load, as the clip is looked up
    // among the children.
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    HideMarker(*this);
    BindClip(*this);
    if (const auto skin = FindChildAs<CSkinWidget>(Id("hint_skin"), true))
        On(skin->SkinChanged, [this](const Id&, const Id&) { BindClip(*this); });
    return ok;
}

// Has three outcomes: a target leads to ShowHint, a hint that goes through an interactive item
// only fires the applied event with no marker, and otherwise nothing happens. Without a window or
// a quest view it stops before the finder is built.
void CHintWidget::Apply()
{
    std::vector<CInventoryItem> items;
    // The listeners fill the list through the reference, so it has to be gathered before the
    // finder is made.
    InventoryGatherEvent().Fire(items);
    IGameWindow* window = GetGameWindowInterface();
    CQuestView* view = window != nullptr ? window->GetQuestView() : nullptr;
    if (view == nullptr)
        return;
    const CActiveObject* held = window->GetActiveObject();
    const Id heldName = held != nullptr ? held->GetSelectedName() : Id();
    qe::CScene* main = view->GetMainSceneView().GetScene();
    HintRequest request{
        {}, Id(), nullptr, this, CHintTargetFinder(main, view->GetCurrentScene(), heldName, items, true)};
    const CHintTargetFinder& finder = request.finder;
    if (finder.m_Target != nullptr)
    {
        request.point = finder.m_Target->GetPosition();
        // The attribute is optional. Without it the name stays empty and ShowHint leaves the
        // second marker out.
        if (const qe::LevelText* secondary = finder.m_Target->FindAttribute(qe::LevelText("secondary_hint")))
            request.secondary = *secondary;
        request.scene = finder.m_Target->GetScene();
        if (finder.m_OutsideCurrentScene)
        {
            // The marker waits for the close-ups to be gone.
            Once(WidgetEvents::Hidden().Get(EventName("miniscenes")),
                 [this, request](const WidgetRef&) { ShowHint(request); });
            view->CloseAllMiniscenes(false, true);
        }
        else
        {
            ShowHint(request);
        }
    }
    else if (finder.m_ViaInteractiveItem)
    {
        kHintAppliedPath.Get().Fire(finder);
    }
}

// The order matters: ShowSecondary stores its point without placing the marker, and the Reposition
// inside ShowPrimary then places both. Swapped round, the second marker would appear at its former
// place.
void CHintWidget::ShowHint(const HintRequest& request)
{
    if (!request.secondary.IsEmpty() && request.scene != nullptr)
    {
        // The name is searched for in the target's own scene. If no object has it, the first
        // marker is still shown.
        if (const qe::CSceneObject* secondary = request.scene->FindObject(request.secondary))
            ShowSecondary(secondary->GetPosition());
    }
    ShowPrimary(request);
    kHintAppliedPath.Get().Fire(request.finder);
}

void CHintWidget::ShowPrimary(const HintRequest& request)
{
    m_Point = request.point;
    Reposition();
    SceneViewProxy::GetInstance().MoveViewTo(m_Point);
    // A clip left over from an earlier hint is ended before the marker is shown. Its finish
    // callback hides the marker, so ending it later could hide the new hint.
    if (CTimedClipWidget* clip = ClipOf(*this))
        clip->Finish();
    ShowMarker(*this);
}

void CHintWidget::ShowSecondary(const lk::misc::FloatVector& point)
{
    EnsureSecondary();
    if (!m_Secondary)
        return;
    m_SecondaryPoint = point;
    if (CTimedClipWidget* clip = ClipOf(*m_Secondary))
        clip->Finish();
    ShowMarker(*m_Secondary);
}

// Finds the second marker once and connects it; the early return keeps the connections from being
// made twice. When the lookup fails the pointer stays null, and the next request tries again.
void CHintWidget::EnsureSecondary()
{
    if (m_Secondary)
        return;
    lk::gui::CBaseWidget* parent = GetParent();
    m_Secondary = parent != nullptr ? parent->FindChildAs<CLayoutWidget>(Id("secondary_hint"), true) : nullptr;
    if (!m_Secondary)
        return;
    CLayoutWidget& secondary = *m_Secondary;
    // The connections belong to this widget but refer to the other one. The owning pointer
    // m_Secondary keeps that widget alive for them.
    On(detail::Any(MinisceneOpeningEvent(), MinisceneClosingEvent(), SceneClosingEvent()),
       [&secondary](const qe::CSceneView&) { HideMarker(secondary); });
    BindClip(secondary);
    if (const auto skin = secondary.FindChildAs<CSkinWidget>(Id("hint_skin"), true))
        On(skin->SkinChanged, [&secondary](const Id&, const Id&) { BindClip(secondary); });
}

// Works from the stored scene points, so it can be called repeatedly without drift. CHud calls it
// when the scene scrolls.
void CHintWidget::Reposition()
{
    CentreOver(*this, m_Point);
    if (m_Secondary)
        CentreOver(*m_Secondary, m_SecondaryPoint);
}

void CHintWidget::MoveTo(const lk::misc::FloatVector& point)
{
    m_Point = point;
    Reposition();
    SceneViewProxy::GetInstance().MoveViewTo(m_Point);
}

lk::gui::WidgetPtr CreateHintWidget()
{
    return new CHintWidget();
}

void RegisterHintWidgetType()
{
    lk::gui::GetWidgetCreators()["hint_widget"] = CreateHintWidget;
}
} // namespace game
