#pragma once
// The registry of widget types: type name to creator. The engine registers its stock widgets, the game its own.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Widget types that exist only for a while (a template that needs creators bound to one object): each shadows
// the creator of its name, if any, which Restore, or the end of the scope, gives back.
class CScopedWidgetTypes
{
public:
    CScopedWidgetTypes() = default;
    CScopedWidgetTypes(const CScopedWidgetTypes&) = delete;
    CScopedWidgetTypes& operator=(const CScopedWidgetTypes&) = delete;
    ~CScopedWidgetTypes() { Restore(); }

    // A second registration of a name replaces the first, keeping what the first shadowed.
    void Register(const std::string& type, WidgetCreator creator);
    // Newest first, so that the creators stand as they stood before the first registration.
    void Restore();
    bool IsEmpty() const { return m_Shadowed.empty(); }

private:
    std::vector<std::pair<std::string, std::optional<WidgetCreator>>> m_Shadowed;
};
} // namespace lk::gui
