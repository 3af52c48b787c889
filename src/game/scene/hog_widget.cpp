/*
 * Plays one search at a time as a turn on screen. SetHog begins the turn, the widget's own "shown"
 * lets clicks through to the game, and each taking comes back as an event that flags the object
 * and starts its flight. The update watches for the last object, and "hidden" ends the turn and
 * lets go of the game. Subscriptions in m_Turn last for one turn, those made at load for the
 * widget's life, so the load has to come before SetHog.
 */
#include "game/scene/hog_widget.h"

#include <memory>

#include "core/settings/settings.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/scene/hog.h"
#include "game/scene/hog_active_object_widget.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_events.h"
#include "game/widgets/fly_widget.h"
#include "gui/widget_types.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
using lk::misc::FloatVector;
using Text = lk::String<char, 88>;
} // namespace

CHogWidget::CHogWidget() : m_Turn(std::make_unique<Listener>()) {}

CHogWidget::~CHogWidget()
{
    CSignalHub::GetInstance().DisconnectAll(this);
    // Flights still under way let go of their actions as they are taken off.
    RemoveAllChildren(false);
}

bool CHogWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    // The flights are made later, when the load's context is gone: its templates are kept.
    m_FlyNode =
        node.FindGroupWithValue(lk::core::SettingsName("fly_widget"), lk::core::SettingsName("id"), "fly_widget");
    // The context is copied, but m_FlyNode points into the node given here, so those settings must
    // live as long as flights are made.
    m_FlyContext = context ? *context : lk::gui::TemplateLoadContext{};
    m_Highlight = FindChildAs<CHogActiveObjectWidget>(Text("active_object"), true);
    if (m_Highlight)
        m_Highlight->AddFlags(kHidden);
    On(WidgetEvents::Hidden().Get(GetId()), [this](const WidgetRef&) { OnHidden(); });
    On(WidgetEvents::Shown().Get(GetId()), [this](const WidgetRef&) {
        const qe::CScene* scene = m_Hog ? m_Hog->GetScene() : nullptr;
        if (scene == nullptr)
            return;
        // Made on m_Turn, so a turn that ends another way takes this subscription with it.
        m_Turn->Once(detail::Any(MinisceneClosedEvent().Get(Text(scene->GetId().c_str())), SceneClosedEvent()),
                     [this](const qe::CSceneView&) { HideAtOnce(); });
    });
    // After the last object the layer takes no input.
    On(HogCompletedEvent(), [this](CHog*) { AddFlags(kDisabled); });
    return ok;
}

void CHogWidget::SetParent(lk::gui::CBaseWidget* parent)
{
    CLayoutWidget::SetParent(parent);
    // Null under any other parent: clicks then do not reach the game and objects are flagged
    // without a flight.
    m_QuestView = dynamic_cast<CQuestView*>(parent);
    const FloatVector size = GetSize();
    SetSize(size.x, size.y);
}

void CHogWidget::SetHog(CHog* hog)
{
    m_Hog = hog;
    // Subscribed before Show: with a duration of 0 the event may come from within that call, and a
    // later subscription would miss it and leave the clicks dead.
    m_Turn->Once(WidgetEvents::Shown().Get(GetId()), [this](const WidgetRef&) { m_Active = true; });
    HogStartedEvent().Fire(hog);
    GUIEffectPtr effect = CreateDefaultShowEffect();
    // Shown again at once when it is already on screen.
    if (effect && !IsHidden())
        effect->m_Duration = 0.0f;
    Show(effect);
    m_Turn->On(SceneObjectTakenEvent(), [this](qe::CSceneObject* object) { OnObjectTaken(object); });
    CSignalHub::GetInstance().GetHogSignals().m_HogClicked.Connect(this, [this] { ClearHighlight(); });
}

bool CHogWidget::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // Fired on each pass, before a child can swallow the click.
    m_MouseUpEvent.Fire(point);
    if (lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass))
        return true;
    // Only the hit-test pass goes on to the game, so one click is not offered to it once per pass.
    if (pass != kHitTestPass)
        return false;
    if (m_Clickable)
        return true;
    if (!m_Active || !m_Hog || !m_QuestView)
        return false;
    const lk::misc::IntVector scene = m_QuestView->ScreenToScene(point);
    return m_Hog->OnClick({static_cast<float>(scene.x), static_cast<float>(scene.y)});
}

void CHogWidget::OnUpdate()
{
    CLayoutWidget::OnUpdate();
    if (!m_Hog || !m_Active)
        return;
    // The game is held: its update may end the turn.
    const boost::intrusive_ptr<CHog> hog = m_Hog;
    hog->UpdateTree();
    // m_Active is asked again because the update above may have ended the turn. It is cleared
    // before the event, so completion is announced once a turn. An empty list counts as all taken
    // and completes at the first active update.
    if (m_Active && hog->AreAllTaken())
    {
        m_Active = false;
        HogCompletedEvent().Fire(hog.get());
        static_cast<void>(PlayGameSound(Text("inventory_add")));
    }
}

void CHogWidget::OnObjectTaken(qe::CSceneObject* object)
{
    boost::intrusive_ptr<CFlyWidget> fly(new CFlyWidget());
    // Without the group the flight has the fly widget's defaults.
    static const lk::core::CSettingsGroup kNoTemplate;
    static_cast<void>(fly->LoadFromTemplate(m_FlyNode ? *m_FlyNode : kNoTemplate, &m_FlyContext));
    AddChild(fly);
    const FloatVector position = GetPosition();
    const FloatVector size = GetSize();
    const FloatVector target{position.x + size.x / 2.0f, position.y + size.y};
    if (object == nullptr)
        return;
    // This flag moves the search on: clicks and hints now skip the object and AreAllTaken counts
    // it. It is set before the view is tested, so the object counts even when no flight can be
    // shown.
    object->SetFlags(object->GetFlags() | CHog::kTaken);
    if (!m_QuestView)
        return;
    const FloatVector centre = object->GetPosition();
    const FloatVector extent = object->GetSize();
    // An object's position is its centre, while the flight starts from a corner: centre (300, 200)
    // and size 80 by 40 give (260, 180) in the scene. The widget's own origin is then taken off
    // the screen point.
    const FloatVector corner = m_QuestView->SceneToScreenF({centre.x - extent.x / 2.0f, centre.y - extent.y / 2.0f});
    const FloatVector origin = GetAbsolutePosition(true);
    fly->Fly(GetInventoryName(*object), {corner.x - origin.x, corner.y - origin.y}, target, nullptr);
}

void CHogWidget::ClearHighlight()
{
    if (!m_Highlight)
        return;
    m_Highlight->AddFlags(kHidden);
    m_Highlight->SetObject(nullptr);
}

void CHogWidget::OnHidden()
{
    if (!m_Hog)
        return;
    // Keeps the game alive to the end of this method, whatever the subscribers let go of.
    const boost::intrusive_ptr<CHog> hog = m_Hog;
    HogClosedEvent().Fire(hog.get());
    m_Active = false;
    // An unfinished search leaves its block open, so the game can be given again.
    if (hog->AreAllTaken())
    {
        hog->NotifyFinished();
        ClearHighlight();
        // Finished once: a later visit of its scene neither finishes the block nor announces completion again.
        if (m_QuestView)
            m_QuestView->ForgetPendingHog(hog.get());
    }
    CSignalHub::GetInstance().DisconnectAll(this);
    // A new listener ends all subscriptions of this turn; those made at load stay for the next.
    m_Turn = std::make_unique<Listener>();
    m_Hog.reset();
}

void CHogWidget::HideAtOnce()
{
    GUIEffectPtr effect = CreateDefaultCloseEffect();
    if (effect)
        effect->m_Duration = 0.0f;
    Hide(effect);
}

lk::gui::WidgetPtr CreateHogWidget()
{
    return new CHogWidget();
}

void RegisterHogWidgetType()
{
    lk::gui::GetWidgetCreators()["hog_widget"] = CreateHogWidget;
}
} // namespace game
