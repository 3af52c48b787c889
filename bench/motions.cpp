// The game's motions beside the quest engine's straight moves: one action list each of 10,000 running custom actions
// (eased, handing their value to a callback), circle actions and rotate actions on widgets, and one of 10,000
// CMoveAction, updated frame by frame in one run on a clock stepped by 16 ms. Prints the CPU time of a frame's update
// of each list and its ratio to the moves'. Goal: each at most 1.5x.
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

#include "core/time/time_system.h"
#include "cpu_time.h"
#include "game/widgets/custom_action.h"
#include "game/widgets/easing.h"
#include "game/widgets/motions.h"
#include "gui/base_widget.h"
#include "qe/actions/action.h"
#include "qe/actions/move_action.h"

namespace
{
constexpr int kActions = 10000;
constexpr int kFrames = 300;
constexpr int kWarmUp = 10;
constexpr int32_t kStep = 16;
constexpr double kGoal = 1.5;
// Longer than the run, so that every action is running in every timed frame.
constexpr uint32_t kLong = 60000;

struct Run
{
    const char* name;
    std::function<qe::actions::CAction*(lk::gui::CBaseWidget*, int)> make;
    qe::actions::CActionList list;
    double cpuUs = 0.0;
};
} // namespace

int main()
{
    using lk::misc::FloatVector;
    lk::core::CTimeLine* clock = qe::actions::GetActionsClock();
    clock->m_Time = 1;

    std::vector<lk::gui::WidgetPtr> widgets;
    widgets.reserve(kActions);
    for (int i = 0; i < kActions; ++i)
    {
        lk::gui::WidgetPtr widget(new lk::gui::CWidget());
        widget->SetPositionXY(static_cast<float>(i % 1366), static_cast<float>(i % 768));
        widgets.push_back(widget);
    }

    Run runs[] = {
        {"moves",
         [](lk::gui::CBaseWidget* widget, int i) {
             return new qe::actions::CMoveAction(widget, FloatVector{static_cast<float>((i * 7) % 1366), 900.0f},
                                                 kLong);
         }},
        {"custom",
         [](lk::gui::CBaseWidget* widget, int) {
             auto* action = new game::CCustomAction(kLong, [widget](float v) {
                 lk::misc::Color color = widget->GetColor();
                 color.a = static_cast<uint16_t>(v * 255.0f);
                 widget->SetColor(color);
             });
             action->m_Easing = game::EaseQuadOut;
             return action;
         }},
        {"circle",
         [](lk::gui::CBaseWidget* widget, int i) {
             return new game::CCircleAction(widget, FloatVector{683.0f, 384.0f}, 0.0f, 6.2831855f, kLong,
                                            static_cast<float>(10 + i % 300));
         }},
        {"rotate",
         [](lk::gui::CBaseWidget* widget, int i) {
             return new game::CRotateAction(widget, FloatVector{static_cast<float>(i % 50), 10.0f}, 180, kLong);
         }},
    };
    for (Run& run : runs)
    {
        for (int i = 0; i < kActions; ++i)
            run.list.Add(run.make(widgets[i].get(), i), nullptr, nullptr, true);
    }

    // The lists take turns within each frame, so that the machine's changing load falls on all of them alike.
    for (int frame = -kWarmUp; frame < kFrames; ++frame)
    {
        clock->m_Time += kStep;
        for (Run& run : runs)
        {
            const double start = lk::bench::ThreadCpuUs();
            run.list.Update();
            if (frame >= 0)
                run.cpuUs += lk::bench::ThreadCpuUs() - start;
        }
    }
    bool met = true;
    const double movesUs = runs[0].cpuUs / kFrames;
    std::printf("motions: %d running actions per list, a frame's update over %d frames: moves %.0f us", kActions,
                kFrames, movesUs);
    for (size_t i = 1; i < std::size(runs); ++i)
    {
        if (runs[i].list.GetActiveCount() != static_cast<size_t>(kActions))
        {
            std::fprintf(stderr, "\nmotions: %s: %zu of %d actions still running at the end\n", runs[i].name,
                         runs[i].list.GetActiveCount(), kActions);
            return 1;
        }
        const double us = runs[i].cpuUs / kFrames;
        const double ratio = us / movesUs;
        met = met && ratio <= kGoal;
        std::printf(", %s %.0f us (%.2fx)", runs[i].name, us, ratio);
    }
    std::printf("; goal each at most %.1fx: %s\n", kGoal, met ? "met" : "missed");
    return 0;
}
