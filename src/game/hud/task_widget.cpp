/*
 * Keeps task ids in slots, with -1 for a free one, and shows them as labels in a list that flies
 * out of the task button and back. The slots change through the TaskAdded signal and RestoreState,
 * neither of which touches the list box; Open refills it from the slots. Open also records where
 * the button stands, and Close uses that position for the way back.
 */
#include "game/hud/task_widget.h"

#include <algorithm>

#include "core/diag/log.h"
#include "core/settings/settings.h"
#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/hud/hud.h"
#include "game/hud/hud_state.h"
#include "game/widgets/easing.h"
#include "game/widgets/list_box_widget.h"
#include "graphics/image.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"

namespace game
{
using Id = lk::String<char, 88>;
using lk::core::SettingsName;

CTaskWidget::CTaskWidget()
{
    Connect();
}

// A copy keeps the task slots and the button position but not the label prototype, so until it is
// loaded Open makes plain labels. It needs its own subscription, since the hub's handler is bound
// to one object.
CTaskWidget::CTaskWidget(const CTaskWidget& source)
    : CLayoutWidget(source), m_ButtonPosition(source.m_ButtonPosition), m_Tasks(source.m_Tasks)
{
    Connect();
}

CTaskWidget::~CTaskWidget()
{
    // The hub's handler captures this object, so it must be gone before the object is.
    CSignalHub::GetInstance().DisconnectAll(this);
    ClearEffects();
}

void CTaskWidget::Connect()
{
    CSignalHub::GetInstance().GetHudSignals().TaskAdded.Connect(
        this, [this](int32_t task, bool added) { OnTaskSignal(task, added); });
}

bool CTaskWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    bool ok = true;
    if (context && context->templates)
    {
        const lk::core::CSettingsGroup& shared = context->templates->GetGroupWithValue(
            SettingsName("task_widget_template"), SettingsName("id"), node.GetValue(SettingsName("template")));
        ok = CLayoutWidget::LoadFromTemplate(shared, context);
    }
    ok = CLayoutWidget::LoadFromTemplate(node, context) && ok;
    if (auto* back = FindChildAs<lk::gui::CImageWidget>(Id("black_back"), true).get())
        back->GetImage().m_Flags |= lk::graphics::CImage::kFlagNinePart;
    // Loaded once here and cloned in Open for each task. A malformed label template is logged
    // without failing the widget's load.
    m_LabelPrototype = new lk::gui::CLabelWidget();
    if (context && context->templates)
    {
        const lk::core::CSettingsGroup& label = context->templates->GetGroupWithValue(
            SettingsName("label_task_widget"), SettingsName("id"), "task_label");
        if (!m_LabelPrototype->LoadFromTemplate(label, context))
            LK_LOG("game", 2, "task widget '%s': the label template \"task_label\" is malformed", GetId().c_str());
    }
    if (!GetTaskList())
        LK_LOG("game", 2, "task widget '%s' has no list box \"task_list\"; it lists nothing", GetId().c_str());
    // The widget starts hidden; a zero-length effect means no flight is seen on loading.
    Close(true);
    return ok;
}

CListBoxWidget* CTaskWidget::GetTaskList() const
{
    return FindChildAs<CListBoxWidget>(Id("task_list"), true).get();
}

void CTaskWidget::OnTaskSignal(int32_t task, bool added)
{
    if (added)
    {
        // An added task takes the first free slot, so the list follows slot order, not arrival:
        // {5, -1, 7} plus 9 gives {5, 9, 7}. With no free slot the list stays as it is.
        const auto free = std::find(m_Tasks.begin(), m_Tasks.end(), -1);
        if (free != m_Tasks.end())
            *free = task;
        return;
    }
    // Frees the first slot holding the id; an id that isn't held changes nothing.
    const auto held = std::find(m_Tasks.begin(), m_Tasks.end(), task);
    if (held != m_Tasks.end())
        *held = -1;
}

void CTaskWidget::Open(bool immediate)
{
    // Read again at each opening in case the button has moved. Without a parent or a button the
    // last known position stays in use.
    if (lk::gui::CBaseWidget* parent = GetParent())
    {
        if (const lk::gui::WidgetPtr button = parent->FindChild(Id("task_button"), true))
            m_ButtonPosition = button->GetAbsolutePosition(true);
    }
    CListBoxWidget* list = GetTaskList();
    if (list)
    {
        // The list box's own viewport and lines stay: only its items go.
        list->Clear();
        for (const int32_t task : m_Tasks)
        {
            if (task == -1)
                continue;
            lk::gui::WidgetPtr label = m_LabelPrototype ? m_LabelPrototype->Clone() : new lk::gui::CLabelWidget();
            if (auto* text = dynamic_cast<lk::gui::CLabelWidget*>(label.get()))
                text->SetText(MakeStringRef(task));
            list->AddItem(label);
        }
        // The container takes the list's size after the items are in.
        if (lk::gui::CBaseWidget* container = FindChild(Id("list_container"), true).get())
            container->SetSize(list->GetSize().x, list->GetSize().y);
    }
    // The layout is settled before the effect is made, because MakeTaskEffect measures from the
    // widget's absolute position.
    UpdateLayoutEx(false);
    ArrangeLayout(false);
    Show(MakeTaskEffect(true, immediate));
    PlayGameSound(Id("tasks_open"));
}

void CTaskWidget::Close(bool immediate)
{
    Hide(MakeTaskEffect(false, immediate));
}

GUIEffectPtr CTaskWidget::MakeTaskEffect(bool opening, bool immediate) const
{
    // The start is the button's offset from the widget: a button at (700, 500) and a widget at
    // (200, 100) give (500, 400), and the flight ends at offset (0, 0), the widget's own place.
    const lk::misc::FloatVector at = GetAbsolutePosition(true);
    const lk::misc::FloatVector from{m_ButtonPosition.x - at.x, m_ButtonPosition.y - at.y};
    const float duration = immediate ? 0.0f : static_cast<float>(GetFadeIn());
    GUIEffectPtr effect(new CActionEffect(from, {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, 0.0f, 1.0f, 1.0f, 1.0f,
                                          duration, 0.0f, 0.0f, false));
    if (opening)
    {
        effect->m_Easing = EaseQuadOut;
        return effect;
    }
    // Closing is the same flight turned round, so it also lasts GetFadeIn; the easing is set after
    // the turn and changes from out to in.
    effect->Reverse();
    effect->m_Easing = EaseQuadIn;
    return effect;
}

bool CTaskWidget::OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseUpEvent.Fire(point);
    const bool taken = lk::gui::CWidget::OnMouseUp(point, button, modifiers, pass);
    // The widget closes when a child took the click or when it is itself clickable in the hit-test
    // pass. In other cases the hit-test pass still reports the click as taken while the list stays
    // open.
    if (!taken && (pass != kHitTestPass || !IsClickable()))
        return pass == kHitTestPass;
    Close(false);
    return true;
}

void CTaskWidget::SaveState(CTaskListState& state) const
{
    // Free slots are saved as -1 too, so each task returns to the same slot.
    state.m_TaskIds.Clear();
    for (const int32_t task : m_Tasks)
        state.m_TaskIds.Append() = task;
}

bool CTaskWidget::RestoreState(const CTaskListState& state)
{
    const auto& saved = state.m_TaskIds.GetElements();
    if (saved.size() > kSlots)
        LK_LOG("game", 2, "task widget: the saved list holds %zu tasks; the first %zu are taken", saved.size(),
               kSlots);
    // Bounded by both sizes: extra saved tasks are ignored, and slots beyond a shorter saved list
    // keep their present value. An open list shows the restored tasks at its next Open.
    for (size_t i = 0; i < kSlots && i < saved.size(); ++i)
        m_Tasks[i] = *saved[i];
    return true;
}

lk::gui::WidgetPtr CreateTaskWidget()
{
    return new CTaskWidget();
}

void RegisterTaskWidgetType()
{
    RegisterWidgetCreator("task_widget", CreateTaskWidget);
}
} // namespace game
