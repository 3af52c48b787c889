/*
 * Keeps one inventory item on screen and turns its button's raw events into events that name the
 * item's kind. LoadFromTemplate binds the child widgets, and SetItem and RefreshCount then write
 * the stored m_Item into them, so an item given before the load is kept but not drawn. OnEvent
 * reads the same m_Item when an event arrives, so the event's name follows the item as it stands
 * then.
 */
#include "game/hud/inventory_cell.h"

#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/group_object.h"
#include "qe/image_object.h"

namespace game
{
using lk::gui::CBaseWidget;

namespace
{
constexpr uint32_t kHiddenAndDisabled = CBaseWidget::kHidden | CBaseWidget::kDisabled;

void ShowWidget(CBaseWidget& widget, bool show)
{
    if (show)
        widget.SetFlags(widget.GetFlags() & ~kHiddenAndDisabled);
    else
        widget.SetFlags(kHiddenAndDisabled);
}

// The event of the item's kind for what the button raised; empty for anything else.
std::string ItemEventName(const std::string& name, const CInventoryItem& item)
{
    if (name != "pressed" && name != "overed" && name != "lost_over")
        return std::string();
    const char* kind = item.IsInteractive()   ? "on_interactive_item_"
                       : item.IsUnassembled() ? "on_unassembled_item_"
                                              : "on_item_";
    // "pressed" on an item with no close-up and 2 of 5 parts gives "on_unassembled_item_clicked";
    // "lost_over" on a plain item gives "on_item_lost_over".
    return std::string(kind) + (name == "pressed" ? "clicked" : name);
}
} // namespace

CInventoryCell::~CInventoryCell() = default;

// Only the base part is copied. The three widget pointers start as null, because the source's
// pointers name the source's own children.
CInventoryStandardCell::CInventoryStandardCell(const CInventoryStandardCell& source) : CInventoryCell(source) {}

CInventoryStandardCell::~CInventoryStandardCell() = default;

void CInventoryStandardCell::OnEvent(const std::string& name, CBaseWidget* sender)
{
    if (sender != nullptr && sender->GetId() == lk::String<char, 88>("item_button"))
    {
        const std::string event = ItemEventName(name, m_Item);
        if (!event.empty())
        {
            // The cell takes the button's place as sender, so a handler can ask it for the item.
            CInventoryCell::OnEvent(event, this);
            return;
        }
    }
    CInventoryCell::OnEvent(name, sender);
}

bool CInventoryStandardCell::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                              const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CInventoryCell::LoadFromTemplate(node, context);
    using Id = lk::String<char, 88>;
    m_Icon = FindChildAs<lk::gui::CImageWidget>(Id("inv_icon"), true).get();
    m_InteractiveIcon = FindChildAs<lk::gui::CImageWidget>(Id("interactive_icon"), true).get();
    m_CountLabel = FindChildAs<lk::gui::CLabelWidget>(Id("composite"), true).get();
    UpdateLayoutEx(true);
    ArrangeLayout(true);
    return ok;
}

void CInventoryStandardCell::SetItem(const CInventoryItem& item)
{
    CInventoryCell::SetItem(item);
    qe::CSceneObject* object = m_Item.m_Object;
    if (m_Icon == nullptr || object == nullptr)
        return;
    qe::CImageObject* image = nullptr;
    // An image object is its own picture, while a group supplies its member "__inv". Any other
    // type leaves image null and the icon as it was.
    if (object->GetType() == qe::CSceneObject::kTypeImage)
        image = static_cast<qe::CImageObject*>(object);
    else if (object->GetType() == qe::CSceneObject::kTypeGroup)
        image = static_cast<qe::CGroupObject*>(object)->FindImage(qe::LevelText("__inv"));
    if (image != nullptr)
    {
        static_cast<void>(image->LoadAssets());
        m_Icon->SetImage(image->GetImageId());
    }
    if (m_InteractiveIcon != nullptr)
        ShowWidget(*m_InteractiveIcon, m_Item.IsInteractive());
    RefreshCount();
}

void CInventoryStandardCell::RefreshCount()
{
    if (m_CountLabel == nullptr)
        return;
    // The default counts, 1 of 1, are equal and hide the label; 2 of 5 shows "2/5".
    if (m_Item.m_CompositeCount == m_Item.m_CompositeTotalCount)
    {
        m_CountLabel->SetFlags(kHiddenAndDisabled);
        return;
    }
    // Room for any two counts: a fixed short buffer would cut "100/1000" to "100/10".
    const std::string text =
        std::to_string(m_Item.m_CompositeCount) + "/" + std::to_string(m_Item.m_CompositeTotalCount);
    // Digits, a sign and the slash are ASCII, so widening char by char gives valid UTF-16.
    m_CountLabel->SetText(std::u16string(text.begin(), text.end()));
    ShowWidget(*m_CountLabel, true);
}
} // namespace game
