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
// A new widget of the registered type (nobody holds it yet), or null for a name nobody registered.
WidgetPtr CreateWidget(const lk::String<char, 88>& typeName);
// Registers the engine's stock widget types by assignment, so a stock name replaces a game's creator of that name.
void RegisterEngineWidgetTypes();
} // namespace lk::gui
