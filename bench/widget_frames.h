#pragma once
// What the widget benchmarks share: timing frames in which a widget tree is moved, updated and drawn.
#include "core/time/time_system.h"
#include "cpu_time.h"
#include "graphics/renderer.h"
#include "gui/base_widget.h"

namespace lk::bench
{
// The main thread's CPU microseconds per frame of step(frame), a time tick, the tree's update and its drawing,
// over `frames` frames after 20 that are not counted (they compile programs); -1 when a frame cannot be drawn.
template <class Step>
double WidgetUsPerFrame(lk::graphics::CRenderer& renderer, lk::gui::CBaseWidget& root, int frames, const Step& step)
{
    lk::core::CTimeSystem* time = lk::core::GetTimeSystem();
    double total = 0.0;
    for (int frame = -20; frame < frames; ++frame)
    {
        const double start = ThreadCpuUs();
        step(frame);
        time->Tick();
        root.UpdateTree();
        if (!renderer.BeginFrame())
            return -1.0;
        root.RenderTree(renderer);
        if (!renderer.EndFrame())
            return -1.0;
        if (frame >= 0)
            total += ThreadCpuUs() - start;
    }
    return total / frames;
}
} // namespace lk::bench
