#pragma once
// The widgets that show one inventory item in a panel's row. The standard cell of the main panel shows the item's
// icon ("inv_icon"), a mark for an item that opens a close-up ("interactive_icon") and the count of a composite
// item still being assembled ("composite"); the presses and hovering of its "item_button" reach the panel as
// events that name the kind of item: interactive first, then unassembled, else a plain item.
#include <string>

#include "game/hud/inventory_item.h"
#include "game/widgets/layout.h"

namespace lk::gui
{
class CImageWidget;
class CLabelWidget;
} // namespace lk::gui

namespace game
{
class CInventoryCell : public CLayoutWidget
{
public:
    CInventoryCell() = default;
    ~CInventoryCell() override;

    virtual CInventoryItem& GetItem() { return m_Item; }
    const CInventoryItem& PeekItem() const { return m_Item; }
    virtual void SetItem(const CInventoryItem& item) { m_Item = item; }

protected:
    CInventoryItem m_Item;
};

class CInventoryStandardCell : public CInventoryCell
{
public:
    CInventoryStandardCell() = default;
    ~CInventoryStandardCell() override;
    lk::gui::WidgetPtr Clone() const override { return new CInventoryStandardCell(*this); }

    // The button's "pressed", "overed" and "lost_over" become the item's events; the rest goes on as it came.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    // The layout's load, then the icon, the mark and the count label, each only when of its widget kind.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;
    // Without an icon widget or an object only the item is taken; otherwise the icon, the mark and the count.
    void SetItem(const CInventoryItem& item) override;
    // The count label follows the item's counts: hidden once complete.
    void RefreshCount();

    lk::gui::CImageWidget* GetIcon() const { return m_Icon; }
    lk::gui::CImageWidget* GetInteractiveIcon() const { return m_InteractiveIcon; }
    lk::gui::CLabelWidget* GetCountLabel() const { return m_CountLabel; }

protected:
    // A copy binds its own children at its load.
    CInventoryStandardCell(const CInventoryStandardCell& source);

private:
    lk::gui::CImageWidget* m_Icon = nullptr;
    lk::gui::CImageWidget* m_InteractiveIcon = nullptr;
    lk::gui::CLabelWidget* m_CountLabel = nullptr;
};
} // namespace game
