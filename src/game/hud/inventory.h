#pragma once
// The panel at the screen's edge that holds the player's items ("inventory_widget"): a slide widget, slid away until
// it is shown, with a scrolled row of cells (one per item, at most 64) in its list box "cells". Taken items fly from
// the scene to the slot after the last cell; a click on a cell selects its item (the HUD puts it on the cursor) and
// locks the panel; with nothing selected the item under the pointer is named over its cell; a hint on an item
// scrolls the row to it and marks it. Scene scripts reach the panel by the "take", "remove" and "gather" requests
// under its id; the main panel's id is "inventory". A shown panel left alone slides away after 20 seconds.
#include <cstdint>
#include <string>
#include <vector>

#include "game/hud/inventory_item.h"
#include "game/widgets/slide_widget.h"
#include "qe/actions/action.h"

namespace qe
{
class CLevel;
class CSceneObject;
} // namespace qe

namespace game
{
class CInventoryCell;
class CInventoryState;
class CListBoxWidget;

class CInventory : public CSlideWidget
{
public:
    static constexpr size_t kMaxCells = 64;
    static constexpr uint32_t kIdleSlideOutMs = 20000;
    // A slide-out cancels the pending idle slide-out once it has had this long.
    static constexpr uint32_t kSlideOutSettleMs = 300;

    CInventory();
    ~CInventory() override;
    lk::gui::WidgetPtr Clone() const override { return new CInventory(*this); }

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The slide keys, the named children, the arrows and the hint hidden; then the subscriptions to the requests
    // under the panel's id, the scene changes, the deselection of objects and the completed level.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    void SlideOut(bool immediately) override;
    void SlideIn(bool immediately) override;

    // False when the item is not in the panel.
    virtual bool RemoveItem(const CInventoryItem& item);
    virtual lk::gui::WidgetPtr CreateCell(const CInventoryItem& item);
    // A cell for a new item, one more part for an unassembled item already shown; nothing once the row is full.
    virtual void AddItem(const CInventoryItem& item);

    // Added at once, or once its picture has flown from the scene into the row.
    void TakeItem(const CInventoryItem& item, bool instant);
    void Clear();
    // The items of the cells, in row order; those still flying are not among them.
    std::vector<CInventoryItem> GetItems() const;
    const std::vector<CInventoryItem>& GetPendingItems() const { return m_Pending; }
    void UpdateArrows();
    void ResetSelection();

    // The items of the cells in row order, then those still flying in; hidden when the panel is out or going out;
    // locked from the panel's own lock "lock" (without one the record keeps its value).
    void SaveState(CInventoryState& record) const;
    // Always true. The panel is emptied and takes the saved items at once, as taken items (merged, at most 64),
    // then stands as saved: slid in or out at once, its lock set to the saved value.
    bool RestoreState(const CInventoryState& record, qe::CLevel* level);

    // Marks the cell of the object's item and brings it into view; nothing without a hint clip.
    void ShowHintOnItem(qe::CSceneObject* object);
    void HideHint();
    // A hint applied to the object: marked here when the panel holds it, else the panel gets out of the way of the
    // HUD's hint marker "hint" while that overlaps it. A panel without a hint clip or a marker does nothing.
    void OnHintApplied(qe::CSceneObject* object);

    CListBoxWidget* GetCells() const { return m_Cells; }
    CInventoryCell* GetSelected() const { return m_Selected; }
    lk::gui::CBaseWidget* GetSelectionEffect() const { return m_SelectionEffect.get(); }
    lk::gui::CBaseWidget* GetOveredEffect() const { return m_OveredEffect.get(); }
    lk::gui::CBaseWidget* GetHintClip() const { return m_HintClip.get(); }
    lk::gui::CBaseWidget* GetHintSkin() const { return m_HintSkin.get(); }

protected:
    // A copy binds its own children and subscribes at its own load.
    CInventory(const CInventory& source);

    CInventoryCell* FindCell(const CInventoryItem& item) const;
    // Loads the cell from the element of the name whose id is "base_cell" (an empty element without one).
    void LoadCell(CInventoryCell& cell, const char* element, bool deep) const;

private:
    void OnItemArrived(const CInventoryItem& item);
    void OnSelectedObjectDeselected();
    void OnCellClicked(CInventoryCell& cell);
    void HideEffect(const lk::gui::WidgetPtr& effect);
    void ShowEffectOnCell(const lk::gui::WidgetPtr& effect, CInventoryCell& cell);
    void Subscribe();
    // On the selection effect's actions: a slide-out after the idle time.
    void ScheduleIdleSlideOut();
    void CancelIdleSlideOut();
    void BindHintClip();

    CListBoxWidget* m_Cells = nullptr;
    CInventoryCell* m_Selected = nullptr;
    lk::gui::WidgetPtr m_SelectionEffect;
    lk::gui::WidgetPtr m_OveredEffect;
    lk::gui::WidgetPtr m_HintClip;
    lk::gui::WidgetPtr m_HintSkin;
    std::vector<CInventoryItem> m_Pending;
    // The idle slide-out waiting on the selection effect, so that a cancel reaches it before its first update too.
    qe::actions::ActionPtr m_IdleSlideOut;
    // The template groups of the panel's load, for the cells and the flying icons made later.
    const lk::core::CSettingsGroup* m_Templates = nullptr;
    bool m_Subscribed = false;
};

// Puts "inventory_widget" into the widget creators.
void RegisterInventoryWidgetType();
} // namespace game
