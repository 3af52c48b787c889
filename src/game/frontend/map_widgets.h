#pragma once
// The map: a button that opens the map window (hidden and disabled until a script activates the map), the map
// layout that works out, while it loads, which scenes of the level the player can reach and what the player holds,
// its nodes (one per scene, each showing one of five looks: "not_available", "available", "available_current",
// "available_actions", "available_current_actions") and the previews that open on a first press and travel on a
// second.
#include <set>
#include <vector>

#include "core/misc/fixed_string.h"
#include "game/hud/inventory_item.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/switch_widget.h"
#include "game/widgets/universal_button_widget.h"

namespace qe
{
class CScene;
}

namespace game
{
class CQuestView;

using SceneIdSet = std::set<lk::String<char, 88>>;

// The scene view host: the main window's descendant "quest_view"; null without one.
CQuestView* FindMapQuestView();

// Adds the ids of the plain scenes reachable from the scene: through its plain exits and through its miniscenes,
// which are walked but not added. Each miniscene is walked once, so rings of them end.
void CollectReachableScenes(qe::CScene* scene, SceneIdSet& set);

// "map_button": a universal button that opens the window of the template its "window_id" names at every press.
class CMapButton : public CBaseGameWindow::CButton<CUniversalButtonWidget>
{
public:
    // Hidden and disabled while the running game window has not activated the map (or there is none).
    CMapButton();
    ~CMapButton() override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
};

// "map_widget": the map layout; its "node" children are made as map nodes while it loads.
class CMapWidget : public CLayoutWidget
{
public:
    ~CMapWidget() override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
};

// "node" inside a map layout: a switch whose look follows the state of the level's scene of the node's id.
class CMapNodeWidget : public CSwitchWidget
{
public:
    // Both point into the map widget's load and are good only during it.
    CMapNodeWidget(const SceneIdSet* availableScenes, const std::vector<CInventoryItem>* items);
    ~CMapNodeWidget() override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // The hint search finds something to do in the scene or in a miniscene it opens (each miniscene looked at
    // once), started from the node's scene with the items held.
    bool HasActions(qe::CScene* scene);

private:
    bool HasActions(qe::CScene* scene, std::set<const qe::CScene*>& passed);

    const SceneIdSet* m_AvailableScenes = nullptr;
    const std::vector<CInventoryItem>* m_Items = nullptr;
    qe::CScene* m_NodeScene = nullptr;
};

// "map_preview_widget": a universal button with the switch "states" ("default", "preview") and an optional layer
// "fade". The first press opens the preview (the fade shown, the widget and its ancestors lifted over their
// siblings), the second travels to the scene of the widget's id and closes the map; a release elsewhere closes the
// preview again.
class CMapPreviewWidget : public CUniversalButtonWidget
{
public:
    // The layer that puts a widget over all its siblings.
    static constexpr int32_t kTopLayer = INT32_MAX;

    ~CMapPreviewWidget() override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // Shows the look of the name, and lays the widget and its ancestors out again for its size.
    void SwitchState(const lk::String<char, 88>& name);
    void OnPressed();
    bool IsPreviewShown() const;
    CSwitchWidget* GetStates() const { return m_States; }

private:
    CLayoutWidget* FindFade() const;

    CSwitchWidget* m_States = nullptr;
};

void RegisterMapButtonType();
void RegisterMapWidgetType();
void RegisterMapPreviewWidgetType();
} // namespace game
