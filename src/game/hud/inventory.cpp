/*
 * Runs an inventory panel: a sliding row of cells, one per item, with effects for the hovered and
 * selected cell and a hint clip. Items arrive by an event addressed to the panel's id, fly in or
 * are added at once, and leave by a matching event or when the level completes. The effects and
 * the hint are single widgets moved into a cell and back to the panel, so they must be brought
 * home before cells go. Nested locks, idle delays and hints decide when the panel slides. Saving
 * writes cells and items in flight alike, and restoring adds them without a flight.
 */
#include "game/hud/inventory.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/scene_view_proxy.h"
#include "game/base/signal_hub.h"
#include "game/hud/hint_target_finder.h"
#include "game/hud/hud_events.h"
#include "game/hud/inventory_cell.h"
#include "game/hud/inventory_events.h"
#include "game/hud/inventory_state.h"
#include "game/scene/active_object.h"
#include "game/scene/scene_events.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/fly_widget.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/skin_widget.h"
#include "game/widgets/widget_utils.h"
#include "gui/layout_box.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/group_object.h"
#include "qe/scene_object.h"

namespace qe
{
class CLevel;
}

namespace game
{
using lk::gui::CBaseWidget;
using lk::gui::WidgetPtr;
using lk::misc::FloatVector;
using Id = lk::String<char, 88>;

namespace
{
// Used for the arrows and the hint, which must neither be drawn nor react; the cell effects are
// put away with the hidden flag alone.
constexpr uint32_t kHiddenAndDisabled = CBaseWidget::kHidden | CBaseWidget::kDisabled;
using DelayAction = CAction<qe::actions::CDelayAction>;
// The level sequence's completion; its owner sits above the HUD, the event is met by its path.
constexpr EventPath<qe::CLevel*> kLevelCompletedPath{"completed", "level"};

void ShowAndEnable(CBaseWidget& widget)
{
    widget.SetFlags(widget.GetFlags() & ~kHiddenAndDisabled);
}

void Relayout(CBaseWidget& widget)
{
    widget.UpdateLayoutEx(true);
    widget.ArrangeLayout(true);
}

// Sets the same horizontal anchor on the widget and on its parent and keeps both vertical ones: 0
// lines up the left edges, 0.5 centres, 1 lines up the right edges. A widget without a layout box
// is left alone.
void SetHorizontalAnchors(CBaseWidget& widget, float x)
{
    const auto& box = widget.GetLayoutBox();
    if (!box)
        return;
    const FloatVector self = box->GetSelfAnchor().value_or(FloatVector{});
    const FloatVector parent = box->GetParentAnchor().value_or(FloatVector{});
    SetLayoutAnchors(widget, {x, self.y}, {x, parent.y});
}

bool HasId(const CBaseWidget* sender, const char* id)
{
    return sender != nullptr && sender->GetId() == Id(id);
}
} // namespace

CInventoryState::CInventoryState(gamestate::ISavable* parent, const gamestate::Id& id)
    : CSavableGameState(parent, id), m_Items(this, gamestate::Id("items")), m_Hidden(this, gamestate::Id("hidden")),
      m_Locked(this, gamestate::Id("locked"))
{
}

CInventory::CInventory() = default;

// Only the base part is copied. The bound children, the selection and the subscriptions are not
// taken from the source; the copy gets its own in LoadFromTemplate.
CInventory::CInventory(const CInventory& source) : CSlideWidget(source) {}

CInventory::~CInventory()
{
    CSignalHub::GetInstance().DisconnectAll(this);
}

// The base load comes first because it makes the children that are then looked up by id. A child
// that is not found does not change the result; its pointer stays null and the methods test for
// it. Subscribing comes last, when the template has been read and the id is known.
bool CInventory::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CSlideWidget::LoadFromTemplate(node, context);
    // The context is the loader's and goes with the load; the templates it names stay with their resource.
    m_Templates = context != nullptr ? context->templates : nullptr;
    m_Cells = FindChildAs<CListBoxWidget>(Id("cells"), true).get();
    m_SelectionEffect = FindChild(Id("selection_effect"), true);
    m_OveredEffect = FindChild(Id("overed_effect"), true);
    m_HintClip = FindChild(Id("inv_hint_clip"), true);
    if (const boost::intrusive_ptr<CSkinWidget> skin = FindChildAs<CSkinWidget>(Id("hint_skin"), true))
    {
        m_HintSkin = skin;
        // A new skin brings its own clip.
        On(skin->SkinChanged, [this](const Id&, const Id&) { BindHintClip(); });
    }
    else
    {
        // Without a skin the clip itself is the widget that is moved and hidden, so the hint
        // methods need no second path.
        m_HintSkin = m_HintClip;
    }
    UpdateArrows();
    if (m_HintClip)
        HideHint();
    Subscribe();
    return ok;
}

// The clip found earlier belonged to the previous skin, so the search is repeated. If the new skin
// has none, m_HintClip stays null and the hint methods return early.
void CInventory::BindHintClip()
{
    m_HintClip = nullptr;
    m_HintClip = FindChild(Id("inv_hint_clip"), true);
}

// The flag keeps a second load from doubling the handlers, which would add each taken item twice.
// Take and remove events are narrowed to this panel's id, while gathering is shared: each
// subscribed panel appends its items to the caller's list.
void CInventory::Subscribe()
{
    if (m_Subscribed)
        return;
    m_Subscribed = true;
    const EventName id(GetId().c_str());
    On(detail::Any(MinisceneOpeningEvent(), MinisceneClosingEvent(), SceneClosingEvent()),
       [this](const qe::CSceneView&) { HideHint(); });
    On(kSceneObjectDeselectedPath.Get(), [this](qe::CSceneObject*) { ResetSelection(); });
    // The object has left the scene already: a panel that another HUD mode put away still keeps the item.
    On(InventoryTakeEvent().Get(id), [this](const CInventoryItem& item, bool instant) { TakeItem(item, instant); });
    // Unlike a take, a removal is ignored while the panel is disabled. An item the panel does not
    // hold is no error here, so the result is dropped.
    On(InventoryRemoveEvent().Get(id), [this](const CInventoryItem& item) {
        if (!IsDisabled())
            static_cast<void>(RemoveItem(item));
    });
    On(InventoryGatherEvent(), [this](std::vector<CInventoryItem>& items) {
        const std::vector<CInventoryItem> own = GetItems();
        items.insert(items.end(), own.begin(), own.end());
    });
    On(kLevelCompletedPath.Get(), [this](qe::CLevel*) { Clear(); });
    // The item to use on the target, or the close-up item to open.
    On(kHintAppliedPath.Get(), [this](const CHintTargetFinder& finder) { OnHintApplied(finder.m_ItemObject); });
}

// Adds the item at once when asked to, when the panel is disabled or when the template has no
// "fly_widget" node. Otherwise the item waits in m_Pending and gets its cell from OnItemArrived
// when the flight ends.
void CInventory::TakeItem(const CInventoryItem& item, bool instant)
{
    const lk::core::CSettingsGroup* flyNode = nullptr;
    // Nobody sees a flight into a panel that is put away.
    if (!instant && !IsDisabled() && GetTemplateNode() != nullptr)
        flyNode = GetTemplateNode()->FindGroupWithValue(lk::core::SettingsName("fly_widget"),
                                                        lk::core::SettingsName("id"), "fly_widget", false);
    if (flyNode == nullptr)
    {
        AddItem(item);
        return;
    }
    // Until it lands the item has no cell, so this entry is what lets SaveState write it.
    m_Pending.push_back(item);
    boost::intrusive_ptr<CFlyWidget> fly(new CFlyWidget());
    const lk::gui::TemplateLoadContext context{m_Templates};
    if (!fly->LoadFromTemplate(*flyNode, &context))
        LK_LOG("game", 2, "inventory '%s': its fly widget's template has faults", GetId().c_str());
    AddChild(fly);

    const FloatVector start = SceneViewProxy::GetInstance().SceneToScreenF(item.GetIconCenter());
    FloatVector end;
    if (m_Cells != nullptr)
    {
        end = m_Cells->GetAbsolutePosition(false);
        if (!m_Cells->GetItems().empty())
        {
            // With a list at x 100, 400 wide, and cells 80 wide, the last slot starts at 420. A
            // last cell at 260 sends the flight to 340; a last cell at 420 would give 500, so the
            // flight ends at 420. An empty list keeps its own corner as the target.
            const WidgetPtr& last = m_Cells->GetItems().back();
            // The slot after the last cell, never past the last slot that fits in the list.
            end.x = std::min(end.x + m_Cells->GetSize().x - last->GetSize().x,
                             last->GetAbsolutePosition(false).x + last->GetSize().x);
        }
    }
    // Both ends are absolute positions, but the fly widget is a child of the panel, so the panel's
    // origin is subtracted: 340 on a panel at 100 becomes 240.
    const FloatVector origin = GetAbsolutePosition(false);
    // The callback runs after this method has returned, so it holds its own copy and not the
    // caller's reference.
    const CInventoryItem arriving = item;
    fly->Fly(item.GetIconName(), {start.x - origin.x, start.y - origin.y}, {end.x - origin.x, end.y - origin.y},
             [this, arriving] { OnItemArrived(arriving); });
    PlayGameSound(Id("inventory_add"));
}

void CInventory::OnItemArrived(const CInventoryItem& item)
{
    AddItem(item);
    if (item.m_Object != nullptr)
        std::erase_if(m_Pending, [&item](const CInventoryItem& pending) { return pending.IsSameItem(item); });
}

// Searches the row in order and compares by IsSameItem, not by address. The returned pointer is
// borrowed from the list and is valid only while the cell stays there; null means no list or no
// match.
CInventoryCell* CInventory::FindCell(const CInventoryItem& item) const
{
    if (m_Cells == nullptr)
        return nullptr;
    for (const WidgetPtr& widget : m_Cells->GetItems())
    {
        auto* cell = dynamic_cast<CInventoryCell*>(widget.get());
        if (cell != nullptr && cell->GetItem().IsSameItem(item))
            return cell;
    }
    return nullptr;
}

// An item that already has a cell gets no second one. If it is unassembled, the cell's part count
// goes up, say from 2 to 3; otherwise the cell stays as it is. The added signal is fired in either
// case, but not after the two early returns.
void CInventory::AddItem(const CInventoryItem& item)
{
    if (m_Cells == nullptr)
    {
        LK_LOG("game", 2, "inventory '%s' has no \"cells\": the item is not added", GetId().c_str());
        return;
    }
    // The limit comes before the search: a full row takes no part of an item it shows either.
    if (m_Cells->GetItems().size() + 1 > kMaxCells)
        return;
    if (CInventoryCell* cell = FindCell(item))
    {
        if (item.IsUnassembled())
        {
            ++cell->GetItem().m_CompositeCount;
            if (auto* standard = dynamic_cast<CInventoryStandardCell*>(cell))
                standard->RefreshCount();
        }
    }
    else
    {
        const WidgetPtr created = CreateCell(item);
        m_Cells->AddItem(created);
        // The new cell needs its place in the row before the list can scroll to it.
        Relayout(*this);
        if (!m_Cells->GetItems().empty())
            m_Cells->ScrollToItem(m_Cells->GetItems().back(), true);
        m_Cells->AlignToItem();
    }
    UpdateArrows();
    // The signal passes a reference that listeners may change, so they get a copy and the caller's
    // item stays untouched.
    CInventoryItem added = item;
    CSignalHub::FireSignal<CInventoryItem&>(CSignalHub::GetInstance().m_InventoryItemAdded, added);
}

WidgetPtr CInventory::CreateCell(const CInventoryItem& item)
{
    boost::intrusive_ptr<CInventoryStandardCell> cell(new CInventoryStandardCell());
    LoadCell(*cell, "inventory_cell_widget", true);
    cell->SetItem(item);
    return cell;
}

// Looks in the panel's own template for the element whose id is "base_cell". Without one the cell
// is loaded from an empty group, so it still passes through its normal loading. Faults are logged
// and the cell is used all the same.
void CInventory::LoadCell(CInventoryCell& cell, const char* element, bool deep) const
{
    const lk::core::CSettingsGroup* cellNode =
        GetTemplateNode() != nullptr
            ? GetTemplateNode()->FindGroupWithValue(lk::core::SettingsName(element), lk::core::SettingsName("id"),
                                                    "base_cell", deep)
            : nullptr;
    const lk::core::CSettingsGroup empty;
    const lk::gui::TemplateLoadContext context{m_Templates};
    if (!cell.LoadFromTemplate(cellNode != nullptr ? *cellNode : empty, &context))
        LK_LOG("game", 2, "inventory '%s': its cell template has faults", GetId().c_str());
}

// Returns false, with nothing changed and no signal fired, for an item without an object or
// without a cell here.
bool CInventory::RemoveItem(const CInventoryItem& item)
{
    CInventoryCell* cell = item.m_Object != nullptr ? FindCell(item) : nullptr;
    if (cell == nullptr)
        return false;
    // These two calls must precede the removal: they move the effects and the hint out of the
    // cell, which would otherwise take them along, and they clear m_Selected, which may point at
    // this very cell.
    ResetSelection();
    HideHint();
    // The scroll position is read while the cell is still in the row, so that the shorter row can
    // be scrolled back to the same index.
    const int32_t index = m_Cells->AlignToItem();
    m_Cells->RemoveItem(WidgetPtr(cell));
    if (!m_Cells->GetItems().empty())
        m_Cells->ScrollToIndex(index, true);
    m_Cells->AlignToItem();
    UpdateArrows();
    OnEvent("on_inventory_item_removed", this);
    CInventoryItem removed = item;
    CSignalHub::FireSignal<CInventoryItem&>(CSignalHub::GetInstance().m_InventoryItemRemoved, removed);
    return true;
}

// The hint and the effects are brought back to the panel before the cells are dropped, for the
// same reason as in RemoveItem. No removed signal is fired for the items.
void CInventory::Clear()
{
    HideHint();
    ResetSelection();
    if (m_Cells != nullptr)
        m_Cells->Clear();
    m_Pending.clear();
    // Items still in the air go with the pending ones: landing later they would name objects of a level that has
    // gone.
    bool flying = false;
    for (const WidgetPtr& child : GetChildren())
    {
        if (dynamic_cast<CFlyWidget*>(child.get()) != nullptr)
        {
            child->AddFlags(kClosed);
            flying = true;
        }
    }
    // Closed flights are purged after the loop, since purging inside it would change the list of
    // children being walked.
    if (flying)
        PurgeClosedChildren();
}

std::vector<CInventoryItem> CInventory::GetItems() const
{
    std::vector<CInventoryItem> items;
    if (m_Cells == nullptr)
        return items;
    for (const WidgetPtr& widget : m_Cells->GetItems())
    {
        if (auto* cell = dynamic_cast<CInventoryCell*>(widget.get()))
            items.push_back(cell->GetItem());
    }
    return items;
}

// Cells are written in row order, then the items still in flight, so a save made during a flight
// does not lose them.
void CInventory::SaveState(CInventoryState& record) const
{
    // Each save writes every value of the record's items: those of the last save are written over, not made anew.
    size_t count = 0;
    // Gives the next record to write, reusing old ones first. With 5 old records, 3 cells and 1
    // pending item, four are reused and the Resize below drops the fifth; with 2 old records, two
    // are reused and two appended.
    const auto next = [&record, &count]() -> CInventoryItemState& {
        return count < record.m_Items.Size() ? record.m_Items[count++] : (++count, record.m_Items.Append());
    };
    if (m_Cells != nullptr)
    {
        const std::vector<WidgetPtr>& cells = m_Cells->GetItems();
        const size_t existing = record.m_Items.Size();
        for (size_t i = 0; i < cells.size(); ++i)
        {
            // The cells, their items' objects and the records lie apart: fetched ahead, their reads do not wait in
            // turn.
            if (i + 4 < cells.size())
                __builtin_prefetch(cells[i + 4].get());
            // The prefetches only warm the cache and have no effect on what is saved. The test
            // against the old record count matters, because a record that has not been appended
            // yet must not be indexed.
            if (i + 2 < cells.size())
            {
                if (const auto* ahead = dynamic_cast<CInventoryCell*>(cells[i + 2].get()))
                    __builtin_prefetch(ahead->PeekItem().m_Object);
                if (i + 2 < existing)
                {
                    const char* line = reinterpret_cast<const char*>(&record.m_Items[i + 2]);
                    for (size_t at = 0; at < sizeof(CInventoryItemState); at += 64)
                        __builtin_prefetch(line + at, 1);
                }
            }
            if (auto* cell = dynamic_cast<CInventoryCell*>(cells[i].get()))
                cell->GetItem().ToState(next());
        }
    }
    for (const CInventoryItem& item : m_Pending)
        item.ToState(next());
    record.m_Items.Resize(count);
    // Without a "lock" child the record keeps the lock value it already had.
    if (const auto lock = FindChildAs<CLock>(Id("lock"), false))
        record.m_Locked = lock->IsChecked();
    // A panel caught sliding out is saved as hidden, because restoring places it at once and knows
    // no state in between.
    record.m_Hidden = m_State == kHidden || m_State == kSlidingOut;
}

bool CInventory::RestoreState(const CInventoryState& record, qe::CLevel* level)
{
    // The flights still under way go too: landing, they would add their items to the restored ones.
    Clear();
    UpdateArrows();
    // Going through TakeItem keeps the cell limit, the merging of parts and the added signal as
    // they are in play; the instant flag prevents flights.
    for (const auto& saved : record.m_Items.GetElements())
    {
        CInventoryItem item;
        static_cast<void>(item.FromState(*saved, level));
        TakeItem(item, true);
    }
    // The lock is set to its saved value, never pressed: over a panel already locked a press would free it. Freed
    // first, it lets the panel slide to where it stood.
    const auto lock = FindChildAs<CLock>(Id("lock"), false);
    if (lock)
        lock->SetChecked(false);
    if (record.m_Hidden)
        SlideOut(true);
    else
        SlideIn(true);
    if (lock)
        lock->SetChecked(record.m_Locked);
    return true;
}

// Shows each arrow only when the row can scroll its way: at the start only the right one, at the
// end only the left one, in between both. Any other scroll state hides both. Nothing happens
// unless both arrows and the list exist.
void CInventory::UpdateArrows()
{
    const WidgetPtr left = FindChild(Id("inventory_arrow_left_on"), true);
    const WidgetPtr right = FindChild(Id("inventory_arrow_right_on"), true);
    if (!left || !right || m_Cells == nullptr)
        return;
    const int32_t state = m_Cells->GetScrollState();
    const auto set = [](CBaseWidget& arrow, bool shown) {
        if (shown)
            ShowAndEnable(arrow);
        else
            arrow.AddFlags(kHiddenAndDisabled);
    };
    set(*left, state == CListBoxWidget::kInBetween || state == CListBoxWidget::kAtEnd);
    set(*right, state == CListBoxWidget::kAtStart || state == CListBoxWidget::kInBetween);
}

// Handles the events of cells and buttons, then passes each one on to the base, including those
// handled here and those without a sender.
void CInventory::OnEvent(const std::string& name, CBaseWidget* sender)
{
    if (sender != nullptr)
    {
        auto* cell = dynamic_cast<CInventoryCell*>(sender);
        if (name == "on_item_clicked" && cell != nullptr)
        {
            OnCellClicked(*cell);
        }
        else if (name == "on_item_overed" && cell != nullptr)
        {
            // Hovering shows nothing while a cell is selected. HideEffect runs first because the
            // effect may still sit in another cell, whose layer has to be put back.
            if (m_Selected == nullptr && m_OveredEffect)
            {
                HideEffect(m_OveredEffect);
                MoveWidget(m_OveredEffect, cell);
                ShowEffectOnCell(m_OveredEffect, *cell);
            }
        }
        else if (name == "on_item_lost_over")
        {
            // The effect may already have moved to the next cell when the old one reports the
            // loss, so it is hidden only if it still sits in the sender.
            if (m_OveredEffect && m_OveredEffect->GetParent() == sender)
                HideEffect(m_OveredEffect);
        }
        else if (name == "on_interactive_item_clicked" && cell != nullptr)
        {
            CInventoryItem item = cell->GetItem();
            CSignalHub::FireSignal<CInventoryItem&>(CSignalHub::GetInstance().m_InteractiveItemClicked, item);
        }
        else if (name == "on_unassembled_item_clicked" && cell != nullptr)
        {
            // Listeners get a new item made from the cell's object and not the cell's own item
            // with its part count.
            CInventoryItem item(cell->GetItem().m_Object, nullptr, 1, 1);
            CSignalHub::FireSignal<CInventoryItem&>(CSignalHub::GetInstance().m_UnassembledItemClicked, item);
        }
        else if (name == "pressed")
        {
            // AlignToItem gives the current index, so from 3 the left arrow scrolls to 2 and the
            // right one to 4. The deselection below follows any "pressed" event with a sender, not
            // just those of the arrows.
            if (m_Cells != nullptr && HasId(sender, "inventory_arrow_left_on"))
                m_Cells->ScrollToIndex(m_Cells->AlignToItem() - 1, true);
            else if (m_Cells != nullptr && HasId(sender, "inventory_arrow_right_on"))
                m_Cells->ScrollToIndex(m_Cells->AlignToItem() + 1, true);
            // The held item goes back, reached through the game window: the quest view has an "active_object"
            // of another kind.
            if (IGameWindow* window = GetGameWindowInterface())
            {
                if (CActiveObject* held = window->GetActiveObject())
                    held->Deselect();
            }
        }
    }
    CSlideWidget::OnEvent(name, sender);
}

// A click on the selected cell only reports the deselection. The selection itself is cleared by
// ResetSelection, when the scene's deselect event arrives.
void CInventory::OnCellClicked(CInventoryCell& cell)
{
    if (m_OveredEffect)
        HideEffect(m_OveredEffect);
    if (&cell == m_Selected)
    {
        OnEvent("on_item_deselected", &cell);
        return;
    }
    OnEvent("on_item_selected", &cell);
    // Set after the event has been raised: if handling it deselects an earlier object,
    // ResetSelection runs and would wipe a selection made before.
    m_Selected = &cell;
    if (m_SelectionEffect)
    {
        MoveWidget(m_SelectionEffect, &cell);
        ShowEffectOnCell(m_SelectionEffect, cell);
    }
    // The lock holds the panel in place while its item is in use. The one-time handler below,
    // bound to this object's path, releases it.
    Lock(true);
    if (qe::CSceneObject* object = cell.GetItem().m_Object)
        Once(kSceneObjectDeselectedPath.Get().Get(EventName(object->GetPath().c_str())),
             [this](qe::CSceneObject*) { OnSelectedObjectDeselected(); });
}

// Locks nest, so the panel may still be held by another one after this release; only a free panel
// starts the idle countdown.
void CInventory::OnSelectedObjectDeselected()
{
    Lock(false);
    if (IsLocked())
        return;
    ScheduleIdleSlideOut();
}

// The delay runs among the selection effect's actions, apart from the panel's own, so cancelling
// can stop them all without touching the panel's. A panel without that effect never slides out by
// idling.
void CInventory::ScheduleIdleSlideOut()
{
    auto* effect = dynamic_cast<CLayoutWidget*>(m_SelectionEffect.get());
    if (effect == nullptr)
        return;
    boost::intrusive_ptr<DelayAction> delay(
        new DelayAction(kIdleSlideOutMs, nullptr, [this](DelayAction&) { SlideOut(false); }));
    m_IdleSlideOut = delay;
    effect->GetActions().Add(delay.get(), nullptr, nullptr, true);
}

void CInventory::CancelIdleSlideOut()
{
    if (auto* effect = dynamic_cast<CLayoutWidget*>(m_SelectionEffect.get()))
        effect->GetActions().StopAll();
    // One queued since the effect's last update is not active yet.
    if (m_IdleSlideOut)
        m_IdleSlideOut->Stop();
    m_IdleSlideOut = nullptr;
}

// An immediate slide cancels the idle delay at once. The other path is also taken from that
// delay's own callback, so there the cancelling is left to a second delay among the panel's
// actions.
void CInventory::SlideOut(bool immediately)
{
    CSlideWidget::SlideOut(immediately);
    if (immediately)
    {
        CancelIdleSlideOut();
        return;
    }
    boost::intrusive_ptr<DelayAction> settle(
        new DelayAction(kSlideOutSettleMs, nullptr, [this](DelayAction&) { CancelIdleSlideOut(); }));
    m_Actions.Add(settle.get(), nullptr, nullptr, true);
}

void CInventory::SlideIn(bool immediately)
{
    CSlideWidget::SlideIn(immediately);
    if (!IsLocked())
        ScheduleIdleSlideOut();
}

void CInventory::ResetSelection()
{
    HideEffect(m_SelectionEffect);
    HideEffect(m_OveredEffect);
    m_Selected = nullptr;
}

// Brings the effect home from whatever cell holds it and undoes the layer set by ShowEffectOnCell.
// For an effect already in the panel only the flag is set, so repeated calls do no harm.
void CInventory::HideEffect(const WidgetPtr& effect)
{
    if (!effect)
        return;
    if (effect->GetParent() != this)
    {
        if (auto* cell = dynamic_cast<lk::gui::CWidget*>(effect->GetParent()))
            cell->SetLayer(1);
        MoveWidget(effect, this);
    }
    effect->AddFlags(CBaseWidget::kHidden);
}

// The caller must have moved the effect into the cell already, since laying out the cell is what
// places the effect and its name.
void CInventory::ShowEffectOnCell(const WidgetPtr& effect, CInventoryCell& cell)
{
    effect->SetFlags(effect->GetFlags() & ~CBaseWidget::kHidden);
    cell.SetLayer(-1);
    const boost::intrusive_ptr<lk::gui::CLabelWidget> label =
        effect->FindChildAs<lk::gui::CLabelWidget>(Id("item_name"), true);
    WidgetPtr container = effect->FindChild(Id("item_name_container"), true);
    if (!container)
        container = label;
    if (label)
    {
        if (qe::CSceneObject* object = cell.GetItem().m_Object)
        {
            label->SetSize(0.0f, label->GetSize().y);
            std::u16string text = GetObjectTextRef(*object);
            // A group without a text of its own borrows that of its member "__inv". The type test
            // is what makes the static cast valid.
            if (text.empty() && object->GetType() == qe::CSceneObject::kTypeGroup)
            {
                if (qe::CSceneObject* inv = static_cast<qe::CGroupObject*>(object)->FindObject(qe::LevelText("__inv")))
                    text = GetObjectTextRef(*inv);
            }
            label->SetText(text);
            SetHorizontalAnchors(*container, 0.5f);
        }
        Relayout(cell);
        // The name stays inside the row: against its left or right edge when centred it would stick out.
        if (m_Cells != nullptr)
        {
            // These positions are right only after the layout above. In a row from 100 to 500, a
            // name 120 wide centred at x 80 goes to the left edge, and one at 430 would end at 550
            // and goes to the right edge. The last layout applies the new anchors.
            const float labelX = label->GetAbsolutePosition(false).x;
            const float rowX = m_Cells->GetAbsolutePosition(false).x;
            if (labelX < rowX)
                SetHorizontalAnchors(*container, 0.0f);
            else if (labelX + label->GetSize().x > rowX + m_Cells->GetSize().x)
                SetHorizontalAnchors(*container, 1.0f);
        }
    }
    Relayout(cell);
}

// Does nothing for an object without a cell here, which leaves the hint hidden; OnHintApplied
// relies on that to tell whether the item is in this panel.
void CInventory::ShowHintOnItem(qe::CSceneObject* object)
{
    if (!m_HintClip || object == nullptr)
        return;
    CInventoryCell* cell = FindCell(CInventoryItem(object, nullptr));
    if (cell == nullptr)
        return;
    SlideIn(false);
    const WidgetPtr cellPtr(cell);
    // Scrolls only when the cell lies beyond one end of the visible row, and then towards that
    // end.
    const int32_t visibility = m_Cells->GetItemVisibility(*cell);
    if (visibility == CListBoxWidget::kAtStart)
        m_Cells->ScrollToItem(cellPtr, false);
    else if (visibility == CListBoxWidget::kAtEnd)
        m_Cells->ScrollToItem(cellPtr, true);
    if (m_HintSkin)
    {
        ShowAndEnable(*m_HintSkin);
        MoveWidget(m_HintSkin, cell);
    }
    if (auto* clip = dynamic_cast<lk::gui::CClipWidget*>(m_HintClip.get()))
        clip->RestartClip();
    Relayout(*cell);
}

void CInventory::HideHint()
{
    if (!m_HintClip || !m_HintSkin)
        return;
    MoveWidget(m_HintSkin, this);
    m_HintSkin->AddFlags(kHiddenAndDisabled);
}

// If the hinted item is in this panel, the hint is shown on its cell. Otherwise the panel checks
// whether it covers the "hint" marker and, if so, slides away and stays locked out until the
// marker is hidden.
void CInventory::OnHintApplied(qe::CSceneObject* object)
{
    if (!m_HintClip || !m_HintSkin)
        return;
    ShowHintOnItem(object);
    if (!m_HintSkin->IsHidden())
        return;
    IGameWindow* window = GetGameWindowInterface();
    CBaseWidget* root = window != nullptr ? window->GetRootWidget() : nullptr;
    const WidgetPtr marker = root != nullptr ? root->FindChild(Id("hint"), true) : nullptr;
    if (!marker)
        return;
    const FloatVector markerAt = marker->GetAbsolutePosition(false);
    const FloatVector markerSize = marker->GetSize();
    const FloatVector panelAt = GetAbsolutePosition(false);
    const FloatVector panelSize = GetSize();
    // The comparisons are strict, so touching edges do not count: a marker from y 550 to 600 above
    // a panel starting at 600 leaves the panel in place.
    const bool overlap = markerAt.x < panelAt.x + panelSize.x && panelAt.x < markerAt.x + markerSize.x &&
                         markerAt.y < panelAt.y + panelSize.y && panelAt.y < markerAt.y + markerSize.y;
    if (!overlap)
        return;
    CEvents<WidgetRef>& markerHidden = WidgetEvents::Hidden().Get(EventName("hint"));
    if (IsLocked())
    {
        // A locked panel would not slide, so its locks are released and counted. The count is
        // shared because the handler needs it after this method has returned.
        auto unlocks = std::make_shared<int32_t>(0);
        while (IsLocked())
        {
            Lock(false);
            ++*unlocks;
        }
        // With two earlier locks the count is 2, and the lock set at the end makes the loop here
        // raise it to 3. The panel slides in, is locked three times, and the other handler
        // releases one, leaving the original two. If that handler ran first, the loop would find
        // nothing and again two would remain.
        Once(markerHidden, [this, unlocks](WidgetRef) {
            while (IsLocked())
            {
                Lock(false);
                ++*unlocks;
            }
            SlideIn(false);
            for (int32_t i = 0; i < *unlocks; ++i)
                Lock(true);
        });
    }
    Once(markerHidden, [this](WidgetRef) { Lock(false); });
    // Slides first and locks after, since the lock would stop the slide.
    SlideOut(false);
    Lock(true);
}

// The base goes first because the release may have scrolled the row, and the arrows must show
// where it ended up.
bool CInventory::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    const bool result = CSlideWidget::OnMouseUp(point, button, modifiers, pass);
    UpdateArrows();
    return result;
}

bool CInventory::OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass)
{
    const bool result = CSlideWidget::OnMouseMove(point, modifiers, pass);
    // A drag along the row puts the held item back.
    if (m_Cells != nullptr && m_Cells->IsDragging() && m_Selected != nullptr)
        OnEvent("on_item_deselected", m_Selected);
    return result;
}

// Layouts name this type "inventory_widget". The creator returns a bare panel, whose children and
// subscriptions come with LoadFromTemplate.
void RegisterInventoryWidgetType()
{
    lk::gui::GetWidgetCreators()["inventory_widget"] = [] { return WidgetPtr(new CInventory()); };
}
} // namespace game
