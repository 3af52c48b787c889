#include "gui/widget_types.h"

namespace lk::gui
{
WidgetCreators& GetWidgetCreators()
{
    static WidgetCreators creators;
    return creators;
}

void RegisterEngineWidgetTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The stock widgets register here as they are built.
}
} // namespace lk::gui
