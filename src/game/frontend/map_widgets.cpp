/*
 * Works out where the player can go from the current scene and shows it on the map. CMapWidget
 * gathers the held items and the reachable scene ids before its children load and hands pointers
 * to both to the nodes it makes; a node picks its look during its own load and then drops the
 * pointers, so the map shows the state at the time it was loaded. A preview keeps its state in its
 * switch: one press opens it, the next travels and closes the map, and a release the button does
 * not take closes the preview. The current scene is reached through the quest view, looked up
 * afresh when needed.
 */
#include "game/frontend/map_widgets.h"

#include <utility>

#include "app/application.h"
#include "core/diag/log.h"
#include "game/base/game_interfaces.h"
#include "game/hud/hint_target_finder.h"
#include "game/hud/inventory_events.h"
#include "game/scene/quest_view.h"
#include "gui/widget_types.h"
#include "qe/level.h"
#include "qe/scene.h"

namespace game
{
namespace
{
using Id = lk::String<char, 88>;

// The scripts look at the targets of their first 16 scene blocks.
constexpr int32_t kExitCapacity = 16;

qe::CScene* MainSceneOf(CQuestView* view)
{
    return view != nullptr ? view->GetMainSceneView().GetScene() : nullptr;
}

// Depth first, with two guards against rings: walked for miniscenes, the set itself for plain
// scenes. If A leads to B and B back to A, a walk from A adds B, then A, and ends when it meets B
// again. An id already in the set is not walked from, so a caller that fills the set beforehand
// cuts the walk there.
void Collect(qe::CScene* scene, SceneIdSet& set, std::set<const qe::CScene*>& walked)
{
    if (scene == nullptr)
        return;
    qe::CScene* exits[kExitCapacity] = {};
    const int32_t miniscenes = scene->GetMiniSceneExitScenes(exits, kExitCapacity);
    for (int32_t i = 0; i < miniscenes; ++i)
    {
        if (walked.insert(exits[i]).second)
            Collect(exits[i], set, walked);
    }
    // The array can be reused because the miniscene loop is done with it; each recursive call has
    // its own.
    const int32_t plain = scene->GetExitScenes(exits, kExitCapacity);
    for (int32_t i = 0; i < plain; ++i)
    {
        if (set.insert(exits[i]->GetId()).second)
            Collect(exits[i], set, walked);
    }
}
} // namespace

CQuestView* FindMapQuestView()
{
    lk::core::CApplication* app = lk::core::GetApplication();
    // Any link of the chain may be missing, and a "quest_view" of another type ends as null in the
    // cast.
    const lk::gui::WindowPtr main = app != nullptr ? app->GetMainWindow() : nullptr;
    const lk::gui::WidgetPtr found = main ? main->FindChild(Id("quest_view"), true) : nullptr;
    return dynamic_cast<CQuestView*>(found.get());
}

// The start scene is not added for being the start, only when a plain exit leads back to it.
void CollectReachableScenes(qe::CScene* scene, SceneIdSet& set)
{
    std::set<const qe::CScene*> walked;
    Collect(scene, set, walked);
}

// The button --------------------------------------------------------------------------------------------------------

CMapButton::CMapButton()
{
    const IGameWindow* window = GetGameWindowInterface();
    if (window == nullptr || !window->IsMapActivated())
        AddFlags(kHidden | kDisabled);
}

CMapButton::~CMapButton() = default;

bool CMapButton::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    return CBaseGameWindow::CButton<CUniversalButtonWidget>::LoadFromTemplate(node, context);
}

// The map layout -----------------------------------------------------------------------------------------------------

CMapWidget::~CMapWidget() = default;

bool CMapWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    // Items and scene ids are filled before the base load, since that load makes the nodes that
    // read them.
    std::vector<CInventoryItem> items;
    InventoryGatherEvent().Fire(items);
    SceneIdSet available;
    if (qe::CScene* main = MainSceneOf(FindMapQuestView()))
    {
        // The player's own scene counts as reachable, and the walk does not add its start. With no
        // main scene the set stays empty and the nodes show "not_available".
        available.insert(main->GetId());
        CollectReachableScenes(main, available);
    }
    // A global "node" type is shadowed for the load only and comes back after it.
    lk::gui::CScopedWidgetTypes local;
    // The creator refers to the two locals above; the scoped types are declared after them and so
    // are destroyed first, which keeps the creator from outliving what it refers to.
    local.Register("node", [&available, &items] {
        return lk::gui::WidgetPtr(new CMapNodeWidget(&available, &items));
    });
    return CLayout<lk::gui::CWidget>::LoadFromTemplate(node, context);
}

// The node -----------------------------------------------------------------------------------------------------------

CMapNodeWidget::CMapNodeWidget(const SceneIdSet* availableScenes, const std::vector<CInventoryItem>* items)
    : m_AvailableScenes(availableScenes), m_Items(items)
{
}

CMapNodeWidget::~CMapNodeWidget() = default;

bool CMapNodeWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CSwitchWidget::LoadFromTemplate(node, context);
    // The look's id is put together from parts: the current scene with something to do gives
    // "available" + "_current" + "_actions", with nothing to do "available_current". A scene out
    // of reach stays "not_available" and is not searched.
    std::string state = "not_available";
    if (m_AvailableScenes != nullptr && m_AvailableScenes->count(GetId()) != 0)
    {
        state = "available";
        qe::CScene* main = MainSceneOf(FindMapQuestView());
        if (main != nullptr && main->GetId() == GetId())
            state += "_current";
        // Set before HasActions, whose finder starts from this scene. Without a level or a scene
        // of that id there is no search and no "_actions".
        m_NodeScene = main != nullptr && main->GetLevel() != nullptr ? main->GetLevel()->FindScene(GetId()) : nullptr;
        if (m_NodeScene != nullptr && HasActions(m_NodeScene))
            state += "_actions";
    }
    ShowChildById(Id(state.c_str()));
    // The pointers lead into the map widget's load, which ends after this.
    m_AvailableScenes = nullptr;
    m_Items = nullptr;
    m_NodeScene = nullptr;
    return ok;
}

// Each search begins with an empty passed set, so one does not hide scenes from the next. Outside
// the load the node's scene and items are null: the search then starts from the given scene with
// no items.
bool CMapNodeWidget::HasActions(qe::CScene* scene)
{
    std::set<const qe::CScene*> passed;
    return HasActions(scene, passed);
}

// A scene already passed answers false, which ends rings of miniscenes. Plain exits are not
// followed, so something to do in a neighbouring scene does not mark this one.
bool CMapNodeWidget::HasActions(qe::CScene* scene, std::set<const qe::CScene*>& passed)
{
    if (scene == nullptr || !passed.insert(scene).second)
        return false;
    static const std::vector<CInventoryItem> kNoItems;
    const CHintTargetFinder finder(m_NodeScene != nullptr ? m_NodeScene : scene, scene, qe::LevelText(),
                                   m_Items != nullptr ? *m_Items : kNoItems, false);
    if (finder.m_Target != nullptr)
        return true;
    qe::CScene* exits[kExitCapacity] = {};
    const int32_t miniscenes = scene->GetMiniSceneExitScenes(exits, kExitCapacity);
    for (int32_t i = 0; i < miniscenes; ++i)
    {
        if (HasActions(exits[i], passed))
            return true;
    }
    return false;
}

// The preview --------------------------------------------------------------------------------------------------------

CMapPreviewWidget::~CMapPreviewWidget() = default;

bool CMapPreviewWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                         const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CUniversalButtonWidget::LoadFromTemplate(node, context);
    // A raw pointer to a descendant, null when the template has no such switch; OnPressed then
    // returns at once, so the widget does not travel either.
    m_States = dynamic_cast<CSwitchWidget*>(FindChild(Id("states"), true).get());
    if (m_States == nullptr)
        LK_LOG("map", 3, "map preview '%s' has no switch \"states\": it opens nothing", GetId().c_str());
    else
        m_States->ShowChildById(Id("default"));
    SetPressedCallback([this] { OnPressed(); });
    return ok;
}

// The switch is the only record of the state: no switch, or no shown look, counts as a closed
// preview.
bool CMapPreviewWidget::IsPreviewShown() const
{
    const lk::gui::CBaseWidget* shown = m_States != nullptr ? m_States->GetShownChild() : nullptr;
    return shown != nullptr && shown->GetId() == Id("preview");
}

CLayoutWidget* CMapPreviewWidget::FindFade() const
{
    return dynamic_cast<CLayoutWidget*>(FindChild(Id("fade"), true).get());
}

void CMapPreviewWidget::SwitchState(const lk::String<char, 88>& name)
{
    if (m_States == nullptr)
        return;
    m_States->ShowChildById(name);
    // The look just left would count in the layout until the next update detaches it; the switch laid itself out
    // with it, so both sizes start from nothing only now.
    m_States->PurgeClosedChildren();
    SetSize(0.0f, 0.0f);
    m_States->SetSize(0.0f, 0.0f);
    // Goes from the widget up to the root, so each parent is laid out after the child whose size
    // it may depend on.
    for (lk::gui::CBaseWidget* widget = this; widget != nullptr; widget = widget->GetParent())
        widget->UpdateLayout();
}

void CMapPreviewWidget::OnPressed()
{
    if (m_States == nullptr)
        return;
    if (!IsPreviewShown())
    {
        SwitchState(Id("preview"));
        CLayoutWidget* fade = FindFade();
        if (fade == nullptr)
            return;
        // Raising the widget alone would leave it under the siblings of its ancestors, so each
        // CWidget up the tree is raised. The old layer is read before the change and put back when
        // the fade begins to hide; without a fade nothing is raised.
        for (lk::gui::CBaseWidget* up = this; up != nullptr; up = up->GetParent())
        {
            auto* widget = dynamic_cast<lk::gui::CWidget*>(up);
            if (widget == nullptr)
                continue;
            const int32_t layer = widget->GetLayer();
            // The tree holds the widget while the fade, a descendant of it, can fire.
            Once(fade->m_HidingEvent, [widget, layer] { widget->SetLayer(layer); });
            widget->SetLayer(kTopLayer);
        }
        // A fade already visible has nothing to fade in, so its effect gets no duration.
        GUIEffectPtr effect = fade->CreateDefaultShowEffect();
        if (effect && !fade->IsHidden())
            effect->m_Duration = 0.0f;
        fade->Show(effect);
        return;
    }
    // The second press travels.
    const lk::gui::WidgetPtr keep(this);
    CQuestView* view = FindMapQuestView();
    qe::CScene* main = MainSceneOf(view);
    // When the widget's scene is already the main one, only the map closes. Otherwise the
    // miniscenes are closed before the scene changes, and the map closes whatever OpenSceneByName
    // returns.
    if (view != nullptr && (main == nullptr || main->GetId() != GetId()))
    {
        view->CloseAllMiniscenes(false, true);
        static_cast<void>(view->OpenSceneByName(GetId(), false));
    }
    lk::core::CApplication* app = lk::core::GetApplication();
    const lk::gui::WindowPtr mainWindow = app != nullptr ? app->GetMainWindow() : nullptr;
    const lk::gui::WindowPtr map = mainWindow ? mainWindow->GetModalWindow() : nullptr;
    if (!map)
        return;
    // A closable window goes through its own Close; another kind is just flagged as closed.
    if (auto* closable = dynamic_cast<IClosable*>(map.get()))
        static_cast<void>(closable->Close());
    else
        map->AddFlags(kClosed);
}

bool CMapPreviewWidget::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    const lk::gui::WidgetPtr keep(this);
    // A release the button takes ends here, so it does not close the preview that its press may
    // have just opened.
    if (CUniversalButtonWidget::OnMouseUp(point, button, modifiers, pass))
        return true;
    if (!IsPreviewShown())
        return false;
    CLayoutWidget* fade = FindFade();
    if (fade == nullptr)
    {
        SwitchState(Id("default"));
        return true;
    }
    // The preview look stays until the fade is gone. The handler is set before Hide, so a hide
    // that ends at once, as it may with the zero duration below, is not missed.
    Once(fade->m_HiddenEvent, [this] { SwitchState(Id("default")); });
    GUIEffectPtr effect = fade->CreateDefaultCloseEffect();
    if (effect && fade->IsHidden())
        effect->m_Duration = 0.0f;
    fade->Hide(effect);
    return true;
}

void RegisterMapButtonType()
{
    lk::gui::GetWidgetCreators()["map_button"] = [] { return lk::gui::WidgetPtr(new CMapButton()); };
}

// The "node" type is left out here, because CMapWidget registers it for the time of its own load.
void RegisterMapWidgetType()
{
    lk::gui::GetWidgetCreators()["map_widget"] = [] { return lk::gui::WidgetPtr(new CMapWidget()); };
}

void RegisterMapPreviewWidgetType()
{
    lk::gui::GetWidgetCreators()["map_preview_widget"] = [] { return lk::gui::WidgetPtr(new CMapPreviewWidget()); };
}
} // namespace game
