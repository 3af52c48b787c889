#include "gui/registration.h"

#include "gui/gui_factory.h"
#include "gui/widget_types.h"

namespace lk::gui
{
void RegisterGui()
{
    lk::res::CGuiFactory::CreateInstance();
    RegisterEngineWidgetTypes();
}

void UnregisterGui()
{
    // The widget types hold no resources: templates loaded later still find them.
    lk::res::CGuiFactory::DestroyInstance();
}
} // namespace lk::gui
