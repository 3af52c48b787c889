#pragma once
// The panel of an action search ("inventory_action_hog_widget"): one cell per object of the scene whose id holds
// "Action_hog_", showing the object's outline until it is found and its picture once taken; the found ones are used
// from the panel like items of the main panel. The look lives in the flags of the object's two child images,
// "outline" and "__inv" (hidden: not shown; disabled on both: used up), so the cells come back from the scene's saved
// state and only the scene's id is saved with the HUD.
#include <string>

#include "game/hud/inventory.h"
#include "game/hud/inventory_cell.h"

namespace lk::gui
{
class CImageWidget;
}

namespace qe
{
class CImageObject;
class CLevel;
class CScene;
} // namespace qe

namespace game
{
class CHogInventoryState;

class CInventoryActionHogCell : public CInventoryCell
{
public:
    CInventoryActionHogCell() = default;
    ~CInventoryActionHogCell() override;
    lk::gui::WidgetPtr Clone() const override { return new CInventoryActionHogCell(*this); }

    // A press of "item_button" selects the item once it has been found, and does nothing before.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    // The layout's load, then "inv_icon" and "outline_icon".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // Binds the object's "outline" and "__inv" images, shows their pictures in the two icons, then refreshes.
    void SetItem(const CInventoryItem& item) override;
    // The icon of the visible look is shown and enabled, the other hidden and disabled; the found look wins.
    void Refresh();
    void MarkNew();
    void MarkFound();
    void MarkUsed();

    bool IsOutlineVisible() const;
    bool IsFoundVisible() const;
    bool IsUsedUp() const;
    lk::gui::CImageWidget* GetIcon() const { return m_Icon; }
    lk::gui::CImageWidget* GetOutlineIcon() const { return m_OutlineIcon; }

protected:
    // A copy binds its own children at its load.
    CInventoryActionHogCell(const CInventoryActionHogCell& source) : CInventoryCell(source) {}

private:
    lk::gui::CImageWidget* m_Icon = nullptr;
    lk::gui::CImageWidget* m_OutlineIcon = nullptr;
    qe::CImageObject* m_InvObject = nullptr;
    qe::CImageObject* m_OutlineObject = nullptr;
};

class CInventoryActionHog : public CInventory
{
public:
    CInventoryActionHog() = default;
    ~CInventoryActionHog() override;
    lk::gui::WidgetPtr Clone() const override { return new CInventoryActionHog(*this); }

    // The selected item's object is used up before the item leaves.
    bool RemoveItem(const CInventoryItem& item) override;
    // A cell from the panel's "inventory_action_hog_cell_widget" of id "base_cell" (an empty one without it).
    lk::gui::WidgetPtr CreateCell(const CInventoryItem& item) override;
    // The cell of the item's object turns to its found look; an object without a cell gets a new outline cell at
    // the end. Nothing once the row is full.
    void AddItem(const CInventoryItem& item) override;

    // Empties the panel, then one cell per action object of the scene that is not used up and shows a look.
    void SetScene(qe::CScene* scene);
    qe::CScene* GetScene() const { return m_Scene; }

    void SaveState(CHogInventoryState& state) const;
    // The cells are rebuilt from the saved scene's objects; a scene the level lacks leaves the panel empty.
    bool RestoreState(const CHogInventoryState& state, qe::CLevel* level);

protected:
    CInventoryActionHog(const CInventoryActionHog& source) : CInventory(source) {}

private:
    qe::CScene* m_Scene = nullptr;
};

lk::gui::WidgetPtr CreateInventoryActionHog();
// Puts "inventory_action_hog_widget" into the widget creators.
void RegisterInventoryActionHogWidgetType();
} // namespace game
