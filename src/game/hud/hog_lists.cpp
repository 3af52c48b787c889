/*
 * Builds and updates the entries of a hidden-object list and runs the reward panel. An object
 * enters through AddObject, which first looks for an entry that already stands for it or its text;
 * failing that, CreateItem makes one, LoadItem fills it from the list's template and AppendItem
 * hands it the object. From then on the entries read the object's flags on update, so nobody has
 * to tell them that something was taken. They hold bare pointers to scene objects, which must
 * therefore outlive them. The list itself has to be loaded first, since loading finds the box that
 * holds the entries.
 */
#include "game/hud/hog_lists.h"

#include <algorithm>
#include <cstdio>

#include "core/diag/log.h"
#include "core/misc/color_text.h"
#include "game/base/game_functions.h"
#include "game/hud/hud.h"
#include "game/scene/hog_active_object_widget.h"
#include "game/widgets/list_box_widget.h"
#include "gui/widget_types.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "qe/group_object.h"
#include "qe/image_object.h"
#include "qe/scene_object.h"

namespace game
{
namespace
{
using Id = lk::String<char, 88>;
using lk::gui::CBaseWidget;

constexpr uint32_t kOff = CBaseWidget::kHidden | CBaseWidget::kDisabled;
// The scene object's flag of an object taken by the player.
constexpr uint32_t kTaken = qe::CSceneObject::kHiddenByGame;

// SetFlags replaces the whole set, so the present flags are read first and the others survive.
void ShowFlags(CBaseWidget& widget, bool show)
{
    widget.SetFlags(show ? widget.GetFlags() & ~kOff : widget.GetFlags() | kOff);
}
} // namespace

void CHogListItemWidget::OnUpdate()
{
    CLayoutWidget::OnUpdate();
}

// The object is not owned, and later updates read it through this pointer. Null is accepted and
// leaves the entry without an object.
void CHogListItemWidget::SetObject(qe::CSceneObject* object)
{
    m_Object = object;
    Refresh();
}

bool CHogShapeListItemWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                               const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    m_Shape = FindChildAs<lk::gui::CImageWidget>(Id("shape"), true).get();
    m_Found = FindChildAs<lk::gui::CImageWidget>(Id("inv"), true).get();
    // Hidden until an update has read the object's flags; otherwise both pictures could be seen at
    // first.
    if (m_Found)
        m_Found->AddFlags(kOff);
    return ok;
}

// Sets the two pictures when the object is given. Which of them is visible is left to OnUpdate, so
// taking the object needs no new image.
void CHogShapeListItemWidget::Refresh()
{
    if (!m_Object)
        return;
    if (m_Found)
        m_Found->SetImage(GetObjectProperty(*m_Object, Id("shine")));
    if (m_Shape)
        m_Shape->SetImage(GetObjectProperty(*m_Object, Id("miss")));
}

void CHogShapeListItemWidget::OnUpdate()
{
    CHogListItemWidget::OnUpdate();
    // Both pictures are needed for the swap. If one is missing, neither is touched and the found
    // picture stays hidden from the load.
    if (!m_Object || !m_Shape || !m_Found)
        return;
    const bool taken = (m_Object->GetFlags() & kTaken) != 0;
    ShowFlags(*m_Found, taken);
    ShowFlags(*m_Shape, !taken);
}

Id CHogShapeListItemWidget::GetKey() const
{
    return m_Object ? GetObjectProperty(*m_Object, Id("inv")) : Id();
}

bool CHogTextListItemWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                              const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    const std::pair<const char*, lk::misc::Color*> colors[] = {
        {"default_color", &m_DefaultColor}, {"disabled_color", &m_DisabledColor}, {"taken_color", &m_TakenColor}};
    for (const auto& [key, color] : colors)
    {
        // A missing key keeps the white default. A value that cannot be parsed is logged but does
        // not change the result of the load.
        if (const auto* value = node.FindValue(lk::core::SettingsName(key));
            value && !lk::misc::ParseColor(value->text.str(), *color))
            LK_LOG("game", 2, "hog list entry: '%s' is no colour: '%s'", key, value->text.str().c_str());
    }
    m_Label = FindChildAs<lk::gui::CLabelWidget>(Id("label"), true).get();
    return ok;
}

void CHogTextListItemWidget::OnUpdate()
{
    CHogListItemWidget::OnUpdate();
    Refresh();
}

// Unlike the base method this adds to the entry, ignores null and leaves the label to the next
// update. m_Object becomes the latest object, so GetKey and GetObject speak for that one. The same
// object must not be given twice, as it would be counted twice.
void CHogTextListItemWidget::SetObject(qe::CSceneObject* object)
{
    if (!object)
        return;
    m_Object = object;
    m_Text = GetObjectTextRef(*object);
    m_Objects.push_back(object);
}

void CHogTextListItemWidget::Refresh()
{
    // Dropping is final: an object whose taken flag is cleared later does not come back by itself.
    // It also keeps taken objects out of the count and the colour below.
    std::erase_if(m_Objects, [](const qe::CSceneObject* object) { return (object->GetFlags() & kTaken) != 0; });
    if (!m_Label)
        return;
    // This is true for an empty list too, which is why the colour choice below tests for empty
    // first. One enabled object is enough for the default colour.
    const bool allDisabled = std::all_of(m_Objects.begin(), m_Objects.end(), [](const qe::CSceneObject* object) {
        return (object->GetFlags() & qe::CSceneObject::kDisabled) != 0;
    });
    SetColor(m_Objects.empty() ? m_TakenColor : allDisabled ? m_DisabledColor : m_DefaultColor);
    // Works on a copy, so m_Text stays without the count. Matches compares against it, and the
    // count cannot pile up from one update to the next.
    std::u16string text = m_Text;
    if (m_Objects.size() >= 2)
    {
        // Room for " x ", the twenty digits of the largest 64-bit count and the closing zero.
        // Three objects left give " x 3", while a single one shows the plain text.
        char count[24];
        std::snprintf(count, sizeof count, " x %zu", m_Objects.size());
        text.append(count, count + std::char_traits<char>::length(count));
    }
    // The limit is in UTF-16 units and includes the count added above.
    if (text.size() > 255)
        text.resize(255);
    // Set only on a change: a new text costs the label a new layout.
    if (text != m_Shown)
    {
        m_Shown = text;
        m_Label->SetText(text);
    }
}

Id CHogTextListItemWidget::GetKey() const
{
    return m_Object ? GetObjectProperty(*m_Object, Id("object")) : Id();
}

// An entry whose objects are all gone no longer matches, so a new object with the same text gets
// an entry of its own. The comparison uses the object's text, not its name or its picture.
bool CHogTextListItemWidget::Matches(const qe::CSceneObject& object) const
{
    return !m_Objects.empty() && GetObjectTextRef(object) == m_Text;
}

bool CHogListWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CSlideWidget::LoadFromTemplate(node, context);
    // The context goes with the load; the templates it names stay with their resource.
    m_Templates = context ? context->templates : nullptr;
    m_Items = FindChildAs<CListBoxWidget>(Id("items"), true).get();
    return ok;
}

void CHogListWidget::OnEvent(const std::string& name, CBaseWidget* sender)
{
    if (name == "pressed" && sender && sender->GetId() == Id("rise_button"))
    {
        // One button works both ways: states 0 and 2 slide the list out, the others slide it in.
        // The event goes on to the base class afterwards in either case.
        const int32_t state = GetState();
        if (state == 0 || state == 2)
            SlideOut(false);
        else
            SlideIn(false);
    }
    CSlideWidget::OnEvent(name, sender);
}

bool CHogListWidget::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseUpEvent.Fire(point);
    // The result is dropped on purpose: the list counts the release as handled in every pass but
    // the broadcast one. The arrows are set afterwards, since handling the release may have
    // scrolled the entries.
    static_cast<void>(lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass));
    UpdateArrows();
    return pass != kBroadcastPass;
}

void CHogListWidget::Clear()
{
    if (m_Items)
        m_Items->Clear();
    UpdateArrows();
}

// Reads the scroll state again on each call, so it has to follow whatever may change the entries
// or their scrolling. State 0 hides the left mark, state 2 the right one and state 3 both; another
// state shows both.
void CHogListWidget::UpdateArrows()
{
    CBaseWidget* left = FindChild(Id("arrow_left_on"), true).get();
    CBaseWidget* right = FindChild(Id("arrow_right_on"), true).get();
    if (!left || !right || !m_Items)
        return;
    const int32_t state = m_Items->GetScrollState();
    const auto hide = [](CBaseWidget& arrow, bool hidden) {
        arrow.SetFlags(hidden ? arrow.GetFlags() | CBaseWidget::kHidden : arrow.GetFlags() & ~CBaseWidget::kHidden);
    };
    hide(*left, state == 0 || state == 3);
    hide(*right, state == 2 || state == 3);
}

// Appends without looking for an existing entry. The derived lists do that search first and come
// here when it finds nothing.
void CHogListWidget::AddObject(qe::CSceneObject* object)
{
    if (!object || !m_Items)
        return;
    AppendItem(CreateItem(), object);
}

// Needs the template set that the list kept from its own load. Faults are logged and the entry is
// used all the same, so a poor template does not cost the player an object to find.
void CHogListWidget::LoadItem(CHogListItemWidget& item, const char* element) const
{
    const lk::core::CSettingsGroup* node =
        GetTemplateNode() ? GetTemplateNode()->FindGroup(lk::core::SettingsName(element)) : nullptr;
    const lk::core::CSettingsGroup empty;
    const lk::gui::TemplateLoadContext context{m_Templates};
    if (!item.LoadFromTemplate(node ? *node : empty, &context))
        LK_LOG("game", 2, "hog list '%s': its entry template '%s' has faults", GetId().c_str(), element);
}

// The object is set before the entry joins the box, so a silhouette entry arrives with its
// pictures. m_Items is not checked here; AddObject has done that.
void CHogListWidget::AppendItem(const boost::intrusive_ptr<CHogListItemWidget>& item, qe::CSceneObject* object)
{
    item->SetObject(object);
    m_Items->AddItem(item);
    UpdateArrows();
}

bool CHogShapeListWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                           const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CHogListWidget::LoadFromTemplate(node, context);
    UpdateLayoutEx(true);
    ArrangeLayout(true);
    return ok;
}

void CHogShapeListWidget::AddObject(qe::CSceneObject* object)
{
    if (!object || !m_Items)
        return;
    // Compares the pointers, not the pictures: two objects that look alike still get two entries.
    for (const lk::gui::WidgetPtr& entry : m_Items->GetItems())
    {
        if (const auto* item = dynamic_cast<const CHogListItemWidget*>(entry.get());
            item && item->GetObject() == object)
            return;
    }
    CHogListWidget::AddObject(object);
}

boost::intrusive_ptr<CHogListItemWidget> CHogShapeListWidget::CreateItem()
{
    boost::intrusive_ptr<CHogListItemWidget> item(new CHogShapeListItemWidget());
    LoadItem(*item, "hog_shape_item");
    return item;
}

void CHogTextListWidget::AddObject(qe::CSceneObject* object)
{
    if (!object || !m_Items)
        return;
    // Takes the first entry that matches. Three objects with the text "key" make one entry, which
    // its next update labels "key x 3".
    for (const lk::gui::WidgetPtr& entry : m_Items->GetItems())
    {
        auto* item = dynamic_cast<CHogTextListItemWidget*>(entry.get());
        if (item && item->Matches(*object))
        {
            item->SetObject(object);
            UpdateArrows();
            return;
        }
    }
    CHogListWidget::AddObject(object);
}

boost::intrusive_ptr<CHogListItemWidget> CHogTextListWidget::CreateItem()
{
    boost::intrusive_ptr<CHogListItemWidget> item(new CHogTextListItemWidget());
    LoadItem(*item, "hog_label");
    return item;
}

bool CHogRewardWidget::OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseDownEvent.Fire(point);
    static_cast<void>(lk::gui::CWidget::OnMouseDown(point, button, modifiers, pass));
    return pass != kBroadcastPass;
}

bool CHogRewardWidget::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // Sent in the hit-test pass alone, so a release that is also broadcast does not press twice.
    // CHud::OnEvent recognises the press by the sender's id and ignores a null sender.
    if (pass == kHitTestPass)
        OnEvent("pressed", FindChild(Id("take_reward"), true).get());
    m_MouseUpEvent.Fire(point);
    static_cast<void>(lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass));
    return pass != kBroadcastPass;
}

bool CHogRewardWidget::OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass)
{
    m_MouseMoveEvent.Fire(point);
    // The children come first. After that a broadcast move counts as handled only inside a
    // clickable panel, while in the other passes the panel takes every move.
    if (lk::gui::CWidget::OnMouseMove(point, modifiers, pass))
        return true;
    if (pass == kBroadcastPass)
        return HitTest(point) && IsClickable();
    return true;
}

// Keeps a bare pointer that CHud reads back when the reward is taken. Null clears the pointer but
// leaves the picture and label as they were.
void CHogRewardWidget::SetReward(qe::CSceneObject* reward)
{
    m_Reward = reward;
    if (!reward)
        return;
    if (auto* icon = FindChildAs<lk::gui::CImageWidget>(Id("reward_icon"), true).get())
    {
        const Id image = GetChildImageId(dynamic_cast<qe::CGroupObject*>(reward), Id("object"));
        // A reward without such an image keeps the picture the panel already has.
        if (!image.empty())
            icon->SetImage(image);
    }
    if (auto* label = FindChildAs<lk::gui::CLabelWidget>(Id("reward_label"), true).get())
        label->SetText(GetObjectTextRef(*reward));
}

void RegisterHogListWidgetTypes()
{
    RegisterWidgetCreator("hog_text_list_with_scroll_widget",
                          [] { return lk::gui::WidgetPtr(new CHogTextListWidget()); });
    RegisterWidgetCreator("hog_shape_list_widget", [] { return lk::gui::WidgetPtr(new CHogShapeListWidget()); });
    RegisterWidgetCreator("hog_reward_widget", [] { return lk::gui::WidgetPtr(new CHogRewardWidget()); });
    RegisterHogActiveObjectWidgetType();
}
} // namespace game
