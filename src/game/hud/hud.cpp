#include "game/hud/hud.h"

#include "core/diag/log.h"
#include "game/hud/hud_state.h"
#include "game/scene/active_object.h"
#include "game/widgets/list_box_widget.h"
#include "game/widgets/slide_widget.h"
#include "gui/layout_box.h"
#include "gui/widget_types.h"

namespace game
{
void CHintButton::SetSkin(const Id& skin, bool store)
{
    m_Skin = skin;
    if (store)
        m_StoredSkin = skin;
}

void CHintButton::SaveState(CHintButtonState& state) const
{
    state.m_Skin = m_StoredSkin;
    state.m_State = m_State;
    state.m_Time = m_Time;
}

bool CHintButton::RestoreState(const CHintButtonState& state)
{
    SetSkin(state.m_Skin.Get(), true);
    m_State = state.m_State;
    m_Time = state.m_Time;
    return true;
}

namespace
{
// A list box keeps its parts under its first child: every other child is an item written in the template.
void TakeTemplateItems(lk::gui::CBaseWidget& widget)
{
    const std::vector<lk::gui::WidgetPtr> children = widget.GetChildren();
    auto* list = dynamic_cast<CListBoxWidget*>(&widget);
    if (!list)
    {
        for (const lk::gui::WidgetPtr& child : children)
            TakeTemplateItems(*child);
        return;
    }
    // Out of the list's own box first: measured beside the viewport they widened the list, and the viewport takes
    // the list's size.
    std::vector<lk::gui::WidgetPtr> items;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        if (it->get() == list->GetViewport())
            continue;
        (*it)->AddFlags(lk::gui::CBaseWidget::kClosed);
        items.push_back(*it);
    }
    if (items.empty())
        return;
    list->PurgeClosedChildren();
    if (const auto& box = list->GetLayoutBox())
        list->SetSize(box->GetMinSize().x, box->GetMinSize().y);
    for (const lk::gui::WidgetPtr& item : items)
        list->AddItem(item);
}
} // namespace

bool CHud::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    // Bare slide panels have no widget type of their own: the HUD's template names them "slide_panel" for the
    // length of its load.
    lk::gui::WidgetCreators& creators = lk::gui::GetWidgetCreators();
    const bool known = creators.count("slide_panel") != 0;
    if (!known)
        creators["slide_panel"] = [] { return lk::gui::WidgetPtr(new CSlideWidget()); };
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    if (!known)
        creators.erase("slide_panel");
    TakeTemplateItems(*this);
    m_ActiveObject = FindChildAs<CActiveObject>(Id("active_object"), true).get();
    return ok;
}

lk::gui::WidgetPtr CHud::Clone() const
{
    auto* copy = new CHud(*this);
    // The copy's children are its own: it binds them at its own load.
    copy->m_ActiveObject = nullptr;
    return copy;
}

void CHud::SaveState(CHudState& state) const
{
    state.m_TaskList.m_TaskIds.Clear();
    for (const int32_t task : m_Tasks)
        state.m_TaskList.m_TaskIds.Append() = task;
    state.m_Inventories.Clear();
    state.m_ActionHog.m_Scene = m_ActionHogScene;
    state.m_TextHog.m_Scene = m_TextHogScene;
    state.m_TextHog.m_ObjectsCount = m_TextHogObjects;
    m_HintButton.SaveState(state.m_HintButton);
    state.m_Notepad.m_CurrentPage = m_NotepadPage;
    state.m_Notepad.m_CurrentState = m_NotepadState;
    state.m_Notepad.m_Notes.Clear();
    for (const Id& note : m_Notes)
        state.m_Notepad.m_Notes.Append() = note;
    // A passing mode is saved as the one it passes back to.
    int32_t mode = m_Mode;
    if (mode == kPassingMode)
        mode = m_PreviousModes.empty() ? 0 : m_PreviousModes.back();
    state.m_State = mode;
    state.m_PreviousStates.Clear();
    for (const int32_t previous : m_PreviousModes)
        state.m_PreviousStates.Append() = previous;
}

bool CHud::RestoreState(const CHudState& state, qe::CLevel* /*level*/)
{
    // Inventories pair with the records in order: a record past the last inventory has none to take it.
    if (state.m_Inventories.Size() > GetInventoryCount())
    {
        LK_LOG("game", 2, "hud: the saved game has %zu inventories, the hud %zu", state.m_Inventories.Size(),
               GetInventoryCount());
        return false;
    }
    m_ActionHogScene = state.m_ActionHog.m_Scene.Get();
    m_TextHogScene = state.m_TextHog.m_Scene.Get();
    m_TextHogObjects = state.m_TextHog.m_ObjectsCount;
    if (!m_HintButton.RestoreState(state.m_HintButton))
        return false;
    m_NotepadPage = state.m_Notepad.m_CurrentPage;
    m_NotepadState = state.m_Notepad.m_CurrentState;
    m_Notes.clear();
    for (const auto& note : state.m_Notepad.m_Notes.GetElements())
        m_Notes.push_back(*note);
    m_Tasks.clear();
    for (const auto& task : state.m_TaskList.m_TaskIds.GetElements())
        m_Tasks.push_back(*task);
    m_Mode = state.m_State;
    m_PreviousModes.clear();
    for (const auto& previous : state.m_PreviousStates.GetElements())
        m_PreviousModes.push_back(*previous);
    return true;
}

void RegisterHudWidgetType()
{
    lk::gui::GetWidgetCreators()["hud"] = [] { return lk::gui::WidgetPtr(new CHud()); };
}
} // namespace game
