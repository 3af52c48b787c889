#pragma once
// The registry of widget types: type name to creator. The engine registers its stock widgets, the game its own.
#include <functional>
#include <map>
#include <string>

#include "gui/base_widget.h"

namespace lk::gui
{
using WidgetCreator = std::function<WidgetPtr()>;
using WidgetCreators = std::map<std::string, WidgetCreator>;

WidgetCreators& GetWidgetCreators();
// Registers the engine's stock widget types; a second call changes nothing.
void RegisterEngineWidgetTypes();
} // namespace lk::gui
