#pragma once
// The HUD's task list ("task_widget"): up to three tasks, each a string id of the strings table, that the scripts add
// and remove through the hub's task signal. It stays closed in play; opened, it shows one label per task in slot
// order in its list box "task_list" and grows out of the HUD's "task_button", and a click closes it back into the
// button. Its three slots are saved with the game ("task_list").
#include <array>
#include <cstdint>

#include "core/misc/float_vector.h"
#include "game/widgets/layout.h"

namespace game
{
class CListBoxWidget;
class CTaskListState;

class CTaskWidget : public CLayoutWidget
{
public:
    static constexpr size_t kSlots = 3;
    using Slots = std::array<int32_t, kSlots>;

    CTaskWidget();
    ~CTaskWidget() override;
    lk::gui::WidgetPtr Clone() const override { return new CTaskWidget(*this); }
    // A click a child took, or one on a clickable list, closes it.
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    // The shared "task_widget_template" its "template" names, then the node; the back tiles; closed at once.
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // Added: into the first free slot (none free: dropped). Removed: the first slot holding it is freed. The list
    // on screen shows the change when it opens next.
    void OnTaskSignal(int32_t task, bool added);
    // The labels of the tasks afresh, grown out of the task button; "tasks_open" plays.
    void Open(bool immediate);
    void Close(bool immediate);

    void SaveState(CTaskListState& state) const;
    // Slot by slot from the saved list; a list longer than the slots gives its first ones.
    bool RestoreState(const CTaskListState& state);

    const Slots& GetTasks() const { return m_Tasks; }
    const lk::misc::FloatVector& GetButtonPosition() const { return m_ButtonPosition; }
    CListBoxWidget* GetTaskList() const;

protected:
    // The layout part and the slots; a copy is connected and binds when loaded.
    CTaskWidget(const CTaskWidget& source);

private:
    // Grows out of the button for the opening; the closing is it reversed.
    GUIEffectPtr MakeTaskEffect(bool opening, bool immediate) const;
    void Connect();

    lk::misc::FloatVector m_ButtonPosition{0.0f, 0.0f};
    Slots m_Tasks{-1, -1, -1};
    // The label every task is shown with, made from "label_task_widget" "task_label" while the templates are at hand.
    lk::gui::WidgetPtr m_LabelPrototype;
};

lk::gui::WidgetPtr CreateTaskWidget();
// Registers the type "task_widget".
void RegisterTaskWidgetType();
} // namespace game
