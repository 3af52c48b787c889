// The task list: three slots filled and freed by the hub's task signal, its labels made afresh at each opening in
// slot order (the list box keeps its own inner widgets), its growth out of the task button, the HUD's button and
// clicks opening and closing it (not while play is busy), and the saved slots (a longer saved list gives its first three).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/misc/text.h"
#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/base/signal_hub.h"
#include "game/hud/hud.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/hud_state.h"
#include "game/hud/task_widget.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/list_box_widget.h"
#include "gui/widgets/label_widget.h"

namespace
{
using game::CTaskWidget;
using Id = lk::String<char, 88>;
using Slots = CTaskWidget::Slots;

// The sound player below is a lambda without captures, so it reaches the record through this
// function. The list outlives each test and has to be cleared in SetUp.
std::vector<std::string>& Sounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}

// Tasks go in and out through the hub, never by a call on the widget, so these tests also depend
// on the widget being subscribed. With false the task is removed.
void Signal(int32_t task, bool added)
{
    game::CSignalHub::FireSignal(game::CSignalHub::GetInstance().GetHudSignals().TaskAdded, task, added);
}

// The places matter later: the button at (1200, 40) and the list at (900, 150) differ by (300,
// -110), the offset the opening effect must start from. The fade_in of 300 becomes its duration.
const char* const kLayout = R"(<layout_widget id="hud_like" width="1366" height="768">
        <layout_button_widget id="task_button" abs_pos="true" x="1200" y="40" width="96" height="96"/>
        <task_widget id="task" template="tasks" abs_pos="true" x="900" y="150" fade_in="300"/>
    </layout_widget>)";
// Each task's label is made from task_label, whose 380 by 40 is checked on the finished items.
const char* const kShared = R"(<task_widget_template id="tasks" width="400" height="300">
        <image_widget id="black_back" abs_pos="true" width="400" height="300"/>
        <layout_widget id="list_container" abs_pos="true" width="10" height="10"/>
        <listbox_widget id="task_list" abs_pos="true" x="10" y="10" width="380" height="280" orient="vertical"/>
    </task_widget_template>
    <label_task_widget id="task_label" width="380" height="40"/>)";

class TaskWidgetTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // The templates have to be in place first, since the next step looks up "hud_like" by its
        // id.
        lk::test::LoadGuiTemplates(m_Documents, kLayout, kShared);
        m_Layout = new game::CLayoutWidget();
        ASSERT_TRUE(lk::res::CGuiFactory::GetInstance()->LoadWidgetTemplate(Id("hud_like"), m_Layout.get()));
        m_Task = m_Layout->FindChildAs<CTaskWidget>(Id("task"), true);
        ASSERT_TRUE(m_Task);
        Sounds().clear();
        game::SetGameSoundPlayer([](const Id& id) -> uint32_t {
            Sounds().push_back(id.c_str());
            return 1;
        });
    }
    void TearDown() override
    {
        // The recorder is taken out and the widgets are released while the base fixture still
        // stands; its own TearDown comes last.
        game::SetGameSoundPlayer(nullptr);
        m_Task.reset();
        m_Layout.reset();
        GameWindowTest::TearDown();
    }
    // Reads the list as the player would see it, from top to bottom. An item that is not a label
    // gives "?", so it fails the comparison with a readable text.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> texts;
        for (const lk::gui::WidgetPtr& item : m_Task->GetTaskList()->GetItems())
        {
            const auto* label = dynamic_cast<lk::gui::CLabelWidget*>(item.get());
            texts.push_back(label ? lk::WideToUtf8(label->GetText()) : "?");
        }
        return texts;
    }
    bool Closed() const { return m_Task->IsHidden(); }

    boost::intrusive_ptr<game::CLayoutWidget> m_Layout;
    boost::intrusive_ptr<CTaskWidget> m_Task;
};

TEST_F(TaskWidgetTest, SlotsFillFreeAndDropAsTheSignalSays)
{
    EXPECT_TRUE(Closed()) << "closed once loaded";
    // A slot holding -1 is free.
    EXPECT_EQ(m_Task->GetTasks(), (Slots{-1, -1, -1}));
    struct Step
    {
        int32_t task;
        bool added;
        Slots expected;
    };
    // The rows build on each other: each expects the slots left by all the rows before it. Adding
    // takes the first free slot, and removing frees the first match without moving the rest. So
    // {10, 11, 10} less 10 is {-1, 11, 10}, and 12 then lands in front.
    const Step steps[] = {
        {10, true, {10, -1, -1}},  {11, true, {10, 11, -1}}, {10, true, {10, 11, 10}},  // one task twice: two slots
        {12, true, {10, 11, 10}},                                                       // a fourth: dropped
        {99, false, {10, 11, 10}},                                                      // not there: nothing
        {10, false, {-1, 11, 10}},                                                      // the first holding it
        {12, true, {12, 11, 10}},                                                       // the freed slot reused
    };
    for (const Step& step : steps)
    {
        Signal(step.task, step.added);
        EXPECT_EQ(m_Task->GetTasks(), step.expected) << step.task << (step.added ? " added" : " removed");
    }
}

TEST_F(TaskWidgetTest, OpeningShowsTheTasksInSlotOrderGrownOutOfTheButton)
{
    // With true the list opens within the call, so no frame is needed before the checks.
    m_Task->Open(true);
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(Labels().empty()) << "no tasks: an empty list";
    EXPECT_EQ(Sounds(), std::vector<std::string>{"tasks_open"});
    EXPECT_EQ(m_Task->GetButtonPosition(), lk::misc::FloatVector(1200.0f, 40.0f));

    game::CTaskListState saved;
    // The gap in the middle is deliberate: a free slot has to survive both restoring and saving at
    // its own position.
    for (const int32_t task : {12, -1, 30})
        saved.m_TaskIds.Append() = task;
    ASSERT_TRUE(m_Task->RestoreState(saved));
    game::CTaskListState again;
    // The 5 stands for content left from an earlier save. It must be gone afterwards, which shows
    // that SaveState replaces the list and does not add to it.
    again.m_TaskIds.Append() = 5;
    m_Task->SaveState(again);
    std::vector<int32_t> written;
    for (const auto& task : again.m_TaskIds.GetElements())
        written.push_back(*task);
    EXPECT_EQ(written, (std::vector<int32_t>{12, -1, 30}));

    // Reopened, the list keeps its own inner widgets and shows the labels of the moment.
    for (int round = 0; round < 2; ++round)
    {
        // The tasks were restored while the list was open, and labels are made on opening, so it
        // is closed and opened again. The free slot gets no label. A second round would show four
        // labels if the old ones were not cleared.
        m_Task->Close(true);
        EXPECT_TRUE(Closed());
        m_Task->Open(true);
        EXPECT_EQ(Labels(), (std::vector<std::string>{"$12", "$30"})) << round;
        // The viewport is one of the list box's own inner widgets. Clearing the box by removing
        // all its children would detach it, and the parent check would catch that.
        const lk::gui::CBaseWidget* viewport = m_Task->GetTaskList()->GetViewport();
        ASSERT_NE(viewport, nullptr);
        EXPECT_EQ(viewport->GetParent(), m_Task->GetTaskList()) << round;
        for (const lk::gui::WidgetPtr& item : m_Task->GetTaskList()->GetItems())
        {
            EXPECT_EQ(item->GetSize(), lk::misc::FloatVector(380.0f, 40.0f)) << "made from the label template";
            EXPECT_NE(item->GetParent(), nullptr) << "the label stands in a line of the list";
        }
    }

    // Animated: the effect starts at the button, scaled to nothing about the bottom left corner.
    m_Task->Close(true);
    m_Task->Open(false);
    ASSERT_FALSE(m_Task->GetEffects().empty());
    const auto* effect = dynamic_cast<const game::CBaseGUIEffect*>(m_Task->GetEffects().back().get());
    ASSERT_NE(effect, nullptr);
    // The button's place less the list's own: 1200 - 900 = 300 and 40 - 150 = -110. The offset
    // then shrinks to zero, so the list ends where the layout put it.
    EXPECT_EQ(effect->m_OffsetStart, lk::misc::FloatVector(300.0f, -110.0f));
    EXPECT_EQ(effect->m_OffsetEnd, lk::misc::FloatVector(0.0f, 0.0f));
    // Pivots are shares of the size with y running down, so (0, 1) is the bottom left corner.
    EXPECT_EQ(effect->m_PivotStart, lk::misc::FloatVector(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(effect->m_ScaleStart, 0.0f);
    EXPECT_FLOAT_EQ(effect->m_Duration, 300.0f);
    Frames(*m_Layout, 4);
    m_Task->Close(false);
    // The effect is fetched again because closing makes a new one, and the newest stands at the
    // back. It mirrors the opening, with the button's offset and zero scale now at the end.
    effect = dynamic_cast<const game::CBaseGUIEffect*>(m_Task->GetEffects().back().get());
    EXPECT_FLOAT_EQ(effect->m_ScaleEnd, 0.0f) << "closing shrinks back into the button";
    EXPECT_EQ(effect->m_OffsetEnd, lk::misc::FloatVector(300.0f, -110.0f));
    Frames(*m_Layout, 4);
    EXPECT_TRUE(Closed());
}

TEST_F(TaskWidgetTest, ALongerSavedListGivesItsFirstThree)
{
    game::CTaskListState saved;
    for (const int32_t task : {1, 2, 3, 4})
        saved.m_TaskIds.Append() = task;
    // The fourth id has no slot and is dropped, yet the restore still counts as a success.
    ASSERT_TRUE(m_Task->RestoreState(saved));
    EXPECT_EQ(m_Task->GetTasks(), (Slots{1, 2, 3}));
    game::CTaskListState shorter;
    shorter.m_TaskIds.Append() = 7;
    // Restoring writes from the first slot on and does not clear the others, so 2 and 3 stay from
    // the list before.
    ASSERT_TRUE(m_Task->RestoreState(shorter));
    EXPECT_EQ(m_Task->GetTasks(), (Slots{7, 2, 3})) << "only the saved slots change";
}
} // namespace


namespace
{
// Runs the same widget inside a real CHud, which handles the button, the busy check and the
// clicks.
class HudTaskListTest : public lk::test::HudTest
{
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        // The type must be known before LoadHud meets the task_widget element in the layout.
        game::RegisterTaskWidgetType();
    }
};

TEST_F(HudTaskListTest, TheTaskButtonTogglesTheListAndAClickOnTheEmptyHudClosesIt)
{
    // The HUD gets its bare hog lists along with the task widgets. With a fade_in of 0, one short
    // frame is enough for each opening or closing to finish.
    const std::string tasks = std::string(lk::test::kBareHogListsXml) +
                              R"(<layout_button_widget id="task_button" abs_pos="true" x="900" y="0" width="50" height="50"/>
        <task_widget id="task" abs_pos="true" x="500" y="60" width="400" height="200" fade_in="0">
            <listbox_widget id="task_list" abs_pos="true" width="400" height="200" orient="vertical"/>
        </task_widget>)";
    game::CHud& hud = LoadHud(lk::test::HudXml("", tasks));
    CTaskWidget* task = hud.GetTaskWidget();
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->IsHidden());
    lk::gui::CBaseWidget& button = Child("task_button");
    // The signal arrives while the list is closed; the slot is filled all the same, and the label
    // appears on opening.
    Signal(5, true);
    hud.OnEvent("pressed", &button);
    Frame(10);
    EXPECT_FALSE(task->IsHidden());
    EXPECT_EQ(task->GetTaskList()->GetItems().size(), 1u);
    hud.OnEvent("pressed", &button);
    Frame(10);
    EXPECT_TRUE(task->IsHidden()) << "a second press closes it";

    hud.OnEvent("pressed", &button);
    Frame(10);
    // The list is open here, so a press that got through would close it. Finding it still open
    // shows that the press was ignored.
    m_HudRoot->m_Busy = true;
    hud.OnEvent("pressed", &button);
    Frame(10);
    EXPECT_FALSE(task->IsHidden()) << "nothing while play is busy";
    m_HudRoot->m_Busy = false;
    // The point lies left of the list, which spans x 500 to 900, and away from the button. The
    // click closes the list but is reported as not taken, so it can still act on what lies
    // beneath.
    EXPECT_FALSE(hud.OnMouseUp({200, 300}, 0, 0, lk::gui::CBaseWidget::kHitTestPass)) << "not consumed";
    Frame(10);
    EXPECT_TRUE(task->IsHidden()) << "a click on the empty HUD closes the list";

    // Saved and restored with the HUD.
    game::CHudState state;
    hud.SaveState(state);
    // Free slots are saved too, so one task still gives three entries: 5, -1, -1.
    ASSERT_EQ(state.m_TaskList.m_TaskIds.GetElements().size(), 3u);
    EXPECT_EQ(*state.m_TaskList.m_TaskIds.GetElements()[0], 5);
    // The task is removed first, so that the 5 found after the restore can only come from the
    // saved state.
    Signal(5, false);
    ASSERT_TRUE(hud.RestoreState(state, nullptr));
    EXPECT_EQ(task->GetTasks(), (Slots{5, -1, -1}));
}
} // namespace
