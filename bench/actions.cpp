// 10,000 running timed actions on widgets (a third accelerated moves, a third fades, a third sequences of a delay,
// a fade and a move) updated by one action list per frame, on a clock stepped by 16 ms. Goal: a frame's update takes
// under 3% of a 16.7 ms frame.
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/time/time_system.h"
#include "cpu_time.h"
#include "gui/base_widget.h"
#include "qe/actions/action.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/group_actions.h"
#include "qe/actions/move_action.h"

namespace
{
constexpr int kActions = 10000;
constexpr int kFrames = 300;
constexpr int kWarmUp = 10;
constexpr int32_t kStep = 16;
constexpr double kFrameUs = 16700.0;
// Longer than the run, so that every action is running in every timed frame.
constexpr uint32_t kLong = 60000;
} // namespace

int main()
{
    using namespace qe::actions;
    lk::core::CTimeLine* clock = GetActionsClock();
    clock->m_Time = 1;

    std::vector<lk::gui::WidgetPtr> widgets;
    widgets.reserve(kActions);
    CActionList list;
    for (int i = 0; i < kActions; ++i)
    {
        lk::gui::WidgetPtr widget(new lk::gui::CWidget());
        widget->SetPositionXY(static_cast<float>(i % 1366), static_cast<float>(i % 768));
        const lk::misc::FloatVector end{static_cast<float>((i * 7) % 1366), 900.0f};
        CAction* action = nullptr;
        switch (i % 3)
        {
        case 0:
            action = new CMoveAction(widget.get(), end, kLong, {0.0f, 0.0001f});
            break;
        case 1:
            action = new CAlphaAction(widget.get(), 1.0f, 0.0f, kLong);
            break;
        default:
            action = new CSequenceAction(new CDelayAction(100), new CAlphaAction(widget.get(), 0.0f, 1.0f, 200),
                                         new CMoveAction2(widget.get(), end, kLong, 0.0001f));
            break;
        }
        list.Add(action, nullptr, nullptr, true);
        widgets.push_back(widget);
    }

    double cpuUs = 0, wallUs = 0;
    for (int frame = -kWarmUp; frame < kFrames; ++frame)
    {
        clock->m_Time += kStep;
        const double cpuStart = lk::bench::ThreadCpuUs();
        const auto wallStart = std::chrono::steady_clock::now();
        list.Update();
        const double cpu = lk::bench::ThreadCpuUs() - cpuStart;
        const double wall =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallStart).count();
        if (frame >= 0)
        {
            cpuUs += cpu;
            wallUs += wall;
        }
    }
    if (list.GetActiveCount() != static_cast<size_t>(kActions))
    {
        std::fprintf(stderr, "actions: %zu of %d actions still running at the end\n", list.GetActiveCount(), kActions);
        return 1;
    }
    const double perFrame = cpuUs / kFrames;
    const double share = perFrame / kFrameUs * 100.0;
    std::printf("actions: %d running actions (moves, fades, sequences) updated per frame over %d frames: %.0f us "
                "(wall %.0f us), %.2f%% of a 16.7 ms frame (goal under 3%%): %s\n",
                kActions, kFrames, perFrame, wallUs / kFrames, share, share < 3.0 ? "met" : "missed");
    return 0;
}
