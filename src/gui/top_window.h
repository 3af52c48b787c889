#pragma once
// The application's top window (its root window's innermost modal window), which the application owns above
// this library: it registers how to find it at start-up.
#include <functional>

#include "gui/base_widget.h"

namespace lk::gui
{
using TopWindowSource = std::function<WindowPtr()>;

// An empty source: there is no top window.
void SetTopWindowSource(TopWindowSource source);
WindowPtr GetTopWindow();
} // namespace lk::gui
