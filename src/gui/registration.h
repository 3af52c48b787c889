#pragma once
// What the GUI adds to the engine at start-up: the GUI templates factory and the stock widget types that templates
// name. The application calls the pairs of every library in order, lowest library first, and takes them back in
// reverse.

namespace lk::gui
{
void RegisterGui();
void UnregisterGui();
} // namespace lk::gui
