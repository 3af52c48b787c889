/*
 * Runs the item row of an object search, keeping the stage of each item in flags on the scene's
 * own objects, not in the cells. CreateCell loads a cell's widgets first and then hands it the
 * item, which binds the two child images and copies their state to the icons. AddItem and
 * RemoveItem change those flags, and Refresh carries visibility over to the icons, whose disabled
 * flag decides whether a press counts. SetScene can therefore rebuild the row from the flags
 * alone, and RestoreState only has to find the scene.
 */
#include "game/hud/inventory_action_hog.h"

#include "core/diag/log.h"
#include "game/base/game_functions.h"
#include "game/hud/hud.h"
#include "game/hud/hud_state.h"
#include "game/widgets/list_box_widget.h"
#include "gui/widgets/image_widget.h"
#include "qe/image_object.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
using lk::gui::CBaseWidget;
using lk::gui::WidgetPtr;
using Id = lk::String<char, 88>;

namespace
{
constexpr uint32_t kHiddenAndDisabled = CBaseWidget::kHidden | CBaseWidget::kDisabled;

// Both flags move together while the icon's other flags stay as they were. The disabled one
// matters beyond drawing: the cell's OnEvent reads it to tell whether the item may be picked up.
void ShowIcon(lk::gui::CImageWidget* icon, bool shown)
{
    if (icon == nullptr)
        return;
    icon->SetFlags(shown ? icon->GetFlags() & ~kHiddenAndDisabled : icon->GetFlags() | kHiddenAndDisabled);
}

void SetHidden(qe::CSceneObject* object, bool hidden)
{
    if (object != nullptr)
        object->SetFlags(hidden ? object->GetFlags() | qe::CSceneObject::kHidden
                                : object->GetFlags() & ~qe::CSceneObject::kHidden);
}

// Tests the object's own hidden flag only, so a missing object counts as not visible while a
// disabled one can still be visible.
bool IsVisible(const qe::CSceneObject* object)
{
    return object != nullptr && !object->HasFlag(qe::CSceneObject::kHidden);
}

// The look's image, its assets loaded, shown in the icon.
qe::CImageObject* BindLook(qe::CSceneObject* object, const char* child, lk::gui::CImageWidget* icon)
{
    qe::CImageObject* image = FindChildImage(object, Id(child));
    if (image == nullptr)
    {
        // Without the image the icon keeps the picture it had, and the null result makes this look
        // count as not visible from then on.
        LK_LOG("game", 2, "action search: the object '%s' has no image \"%s\"",
               object != nullptr ? object->GetPath().c_str() : "", child);
        return nullptr;
    }
    static_cast<void>(image->LoadAssets());
    if (icon != nullptr)
        icon->SetImage(image->GetImageId());
    return image;
}
} // namespace

// CInventoryActionHogCell ------------------------------------------------------------------------------------------

CInventoryActionHogCell::~CInventoryActionHogCell() = default;

bool CInventoryActionHogCell::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                               const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CInventoryCell::LoadFromTemplate(node, context);
    m_Icon = FindChildAs<lk::gui::CImageWidget>(Id("inv_icon"), true).get();
    m_OutlineIcon = FindChildAs<lk::gui::CImageWidget>(Id("outline_icon"), true).get();
    return ok;
}

void CInventoryActionHogCell::SetItem(const CInventoryItem& item)
{
    // Must come before the binding, which reads m_Item. The icons must already be bound by
    // LoadFromTemplate, or the pictures have nowhere to go.
    CInventoryCell::SetItem(item);
    m_OutlineObject = BindLook(m_Item.m_Object, "outline", m_OutlineIcon);
    m_InvObject = BindLook(m_Item.m_Object, "__inv", m_Icon);
    Refresh();
}

// The two tests are separate on purpose of order: with both looks visible the second block undoes
// the first, so the found icon stays. With neither visible the icons keep their last state.
void CInventoryActionHogCell::Refresh()
{
    if (IsOutlineVisible())
    {
        ShowIcon(m_OutlineIcon, true);
        ShowIcon(m_Icon, false);
    }
    if (IsFoundVisible())
    {
        ShowIcon(m_OutlineIcon, false);
        ShowIcon(m_Icon, true);
    }
}

void CInventoryActionHogCell::MarkNew()
{
    SetHidden(m_InvObject, true);
    SetHidden(m_OutlineObject, false);
    Refresh();
}

void CInventoryActionHogCell::MarkFound()
{
    SetHidden(m_OutlineObject, true);
    SetHidden(m_InvObject, false);
    Refresh();
}

// Leaves the hidden flags alone. A taken object (outline hidden, "__inv" shown) still answers true
// to IsFoundVisible afterwards, so only IsUsedUp tells that it is spent.
void CInventoryActionHogCell::MarkUsed()
{
    for (qe::CSceneObject* object :
         {static_cast<qe::CSceneObject*>(m_InvObject), static_cast<qe::CSceneObject*>(m_OutlineObject)})
    {
        if (object != nullptr)
            object->SetFlags(object->GetFlags() | qe::CSceneObject::kDisabled);
    }
}

bool CInventoryActionHogCell::IsOutlineVisible() const
{
    return IsVisible(m_OutlineObject);
}

bool CInventoryActionHogCell::IsFoundVisible() const
{
    return IsVisible(m_InvObject);
}

// Needs both images: an object lacking either one never counts as used up, even after MarkUsed.
bool CInventoryActionHogCell::IsUsedUp() const
{
    return m_InvObject != nullptr && m_OutlineObject != nullptr && m_InvObject->HasFlag(qe::CSceneObject::kDisabled) &&
           m_OutlineObject->HasFlag(qe::CSceneObject::kDisabled);
}

void CInventoryActionHogCell::OnEvent(const std::string& name, CBaseWidget* sender)
{
    if (name == "pressed" && sender != nullptr && sender->GetId() == Id("item_button"))
    {
        // Only a found object can be picked up.
        if (m_Icon != nullptr && !m_Icon->IsDisabled())
            CInventoryCell::OnEvent("on_item_clicked", this);
        // A press on the button ends here even when the object is not found yet, so the base class
        // never sees it.
        return;
    }
    CInventoryCell::OnEvent(name, sender);
}

// CInventoryActionHog ----------------------------------------------------------------------------------------------

CInventoryActionHog::~CInventoryActionHog() = default;

WidgetPtr CInventoryActionHog::CreateCell(const CInventoryItem& item)
{
    boost::intrusive_ptr<CInventoryActionHogCell> cell(new CInventoryActionHogCell());
    // Only among the panel's own children.
    LoadCell(*cell, "inventory_action_hog_cell_widget", false);
    cell->SetItem(item);
    return cell;
}

void CInventoryActionHog::SetScene(qe::CScene* scene)
{
    Clear();
    m_Scene = scene;
    if (m_Scene == nullptr || GetCells() == nullptr)
        return;
    for (const auto& object : m_Scene->GetObjects())
    {
        // The text may stand anywhere in the id, not just at its start.
        if (std::string_view(object->GetId().c_str()).find("Action_hog_") == std::string_view::npos)
            continue;
        const WidgetPtr created = CreateCell(CInventoryItem(object.get(), nullptr, 1, 1));
        const auto& cell = static_cast<const CInventoryActionHogCell&>(*created);
        // Visibility alone is not enough, since a used object keeps its visible look; an object
        // with both looks hidden gets no cell either.
        if (!cell.IsUsedUp() && (cell.IsOutlineVisible() || cell.IsFoundVisible()))
            GetCells()->AddItem(created);
    }
    UpdateLayoutEx(true);
    ArrangeLayout(true);
}

void CInventoryActionHog::AddItem(const CInventoryItem& item)
{
    CListBoxWidget* cells = GetCells();
    if (cells == nullptr || cells->GetItems().size() >= kMaxCells)
        return;
    for (const WidgetPtr& widget : cells->GetItems())
    {
        auto* cell = dynamic_cast<CInventoryActionHogCell*>(widget.get());
        if (cell != nullptr && cell->GetItem().IsSameItem(item))
        {
            // Binds the images again before MarkFound, which changes the flags through those
            // pointers.
            cell->SetItem(item);
            cell->MarkFound();
            return;
        }
    }
    const WidgetPtr created = CreateCell(item);
    // Overrides whatever flags the object had, so a new cell starts as an outline even if "__inv"
    // was visible.
    static_cast<CInventoryActionHogCell&>(*created).MarkNew();
    cells->AddItem(created);
    UpdateLayoutEx(true);
    ArrangeLayout(true);
}

bool CInventoryActionHog::RemoveItem(const CInventoryItem& item)
{
    // Only the selected cell can be marked; an item removed while another or none is selected
    // keeps its flags, and a later SetScene could show it again.
    if (auto* selected = dynamic_cast<CInventoryActionHogCell*>(GetSelected()))
    {
        if (selected->GetItem().IsSameItem(item))
            selected->MarkUsed();
    }
    return CInventory::RemoveItem(item);
}

void CInventoryActionHog::SaveState(CHogInventoryState& state) const
{
    state.m_Scene = m_Scene != nullptr ? Id(m_Scene->GetId().c_str()) : Id();
}

bool CInventoryActionHog::RestoreState(const CHogInventoryState& state, qe::CLevel* level)
{
    const Id scene = state.m_Scene.Get();
    // An empty id skips SetScene, leaving the current cells in place, whereas a null level passes
    // a null scene and clears them.
    if (!scene.IsEmpty())
        SetScene(level != nullptr ? level->FindScene(qe::LevelText(scene.c_str())) : nullptr);
    return true;
}

WidgetPtr CreateInventoryActionHog()
{
    return WidgetPtr(new CInventoryActionHog());
}

void RegisterInventoryActionHogWidgetType()
{
    RegisterWidgetCreator("inventory_action_hog_widget", CreateInventoryActionHog);
}
} // namespace game
