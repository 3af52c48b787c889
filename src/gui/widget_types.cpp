/*
 * Keeps one process-wide map from type name to creator function, from which widgets are made by
 * name. CreateWidget looks a name up and runs its creator; the stock creators are put in by plain
 * assignment, so the last registration of a name wins. CScopedWidgetTypes changes the same map for
 * a limited time: it records what stood under a name at its first registration and puts that back
 * later. Nothing here takes a lock, so users of the map have to stay on one thread or synchronise
 * themselves.
 */
#include "gui/widget_types.h"

#include <algorithm>

#include "gui/widgets/button_widget.h"
#include "gui/widgets/checkbox_widget.h"
#include "gui/widgets/clip_button_widget.h"
#include "gui/widgets/clip_widget.h"
#include "gui/widgets/combobox_widget.h"
#include "gui/widgets/drag_box_widget.h"
#include "gui/widgets/edit_widget.h"
#include "gui/widgets/flash_widget.h"
#include "gui/widgets/image_box_widget.h"
#include "gui/widgets/image_widget.h"
#include "gui/widgets/label_widget.h"
#include "gui/widgets/list_widget.h"
#include "gui/widgets/progress_bar_widget.h"
#include "gui/widgets/render_control_widget.h"
#include "gui/widgets/scroll_widget.h"
#include "gui/widgets/slider_widget.h"
#include "gui/widgets/tab_widget.h"
#include "gui/widgets/table_widget.h"
#include "gui/widgets/view_widget.h"

namespace lk::gui
{
WidgetCreators& GetWidgetCreators()
{
    // Built on the first call, so code that registers types during static initialisation still
    // finds a constructed map.
    static WidgetCreators creators;
    return creators;
}

WidgetPtr CreateWidget(const lk::String<char, 88>& typeName)
{
    const WidgetCreators& creators = GetWidgetCreators();
    const auto found = creators.find(typeName.c_str());
    // A name may stand in the map with an empty function, and calling that would throw
    // std::bad_function_call, so it counts as unknown and gives null.
    return found != creators.end() && found->second ? found->second() : nullptr;
}

void CScopedWidgetTypes::Register(const std::string& type, WidgetCreator creator)
{
    WidgetCreators& creators = GetWidgetCreators();
    const bool held =
        std::any_of(m_Shadowed.begin(), m_Shadowed.end(), [&type](const auto& entry) { return entry.first == type; });
    // Only the first registration of a name records the old creator. With A in the map,
    // registering B and then C here leaves one entry holding A, which is where Restore has to end.
    if (!held)
    {
        const auto found = creators.find(type);
        m_Shadowed.emplace_back(type,
                                found != creators.end() ? std::optional<WidgetCreator>(found->second) : std::nullopt);
    }
    creators[type] = std::move(creator);
}

void CScopedWidgetTypes::Restore()
{
    WidgetCreators& creators = GetWidgetCreators();
    // Two objects that shadow the same name have to be restored in reverse order of registering.
    // If the first, which recorded A, is restored before the second, which recorded B, the map is
    // left with B.
    for (auto entry = m_Shadowed.rbegin(); entry != m_Shadowed.rend(); ++entry)
    {
        if (entry->second)
            creators[entry->first] = std::move(*entry->second);
        else
            creators.erase(entry->first);
    }
    m_Shadowed.clear();
}

void RegisterEngineWidgetTypes()
{
    WidgetCreators& creators = GetWidgetCreators();
    creators["box_widget"] = [] { return WidgetPtr(new CWidget()); };
    creators["label_widget"] = [] { return WidgetPtr(new CLabelWidget()); };
    creators["image_widget"] = [] { return WidgetPtr(new CImageWidget()); };
    creators["button_widget"] = [] {
        // The default image and null label only make an object; LoadFromTemplate cuts the state
        // pictures and creates the label later.
        return WidgetPtr(new CButtonWidget(lk::graphics::CImage(), nullptr, lk::String<char, 88>(), 0, 0));
    };
    creators["checkbox_widget"] = [] {
        return WidgetPtr(new CCheckboxWidget(lk::graphics::CImage(), lk::graphics::CImage(), nullptr, std::u16string(),
                                             lk::String<char, 88>(), 0, 0));
    };
    creators["clip_widget"] = [] { return WidgetPtr(new CClipWidget()); };
    creators["clip_button_widget"] = [] { return WidgetPtr(new CClipButtonWidget()); };
    creators["edit_widget"] = [] {
        const float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        return WidgetPtr(new CEditWidget({}, {}, {}, nullptr, insets));
    };
    // No movie is ever played here; the type stays so that templates naming it still load.
    creators["flash_widget"] = [] { return WidgetPtr(new CFlashWidget()); };
    creators["image_box_widget"] = [] { return WidgetPtr(new CImageBoxWidget()); };
    creators["progress_bar_widget"] = [] { return WidgetPtr(new CProgressBarWidget()); };
    creators["render_control_widget"] = [] { return WidgetPtr(new CRenderControlWidget()); };
    creators["drag_box_widget"] = [] { return WidgetPtr(new CDragBoxWidget()); };
    creators["view_widget"] = [] { return WidgetPtr(new CViewWidget()); };
    creators["slider_widget"] = [] { return WidgetPtr(new CSliderWidget()); };
    creators["scroll_widget"] = [] { return WidgetPtr(new CScrollWidget({}, {}, {}, {}, true)); };
    creators["list_widget"] = [] { return WidgetPtr(new CListWidget()); };
    creators["combobox_widget"] = [] { return WidgetPtr(new CComboBoxWidget()); };
    creators["table_widget"] = [] { return WidgetPtr(new CTableWidget()); };
    creators["tab_widget"] = [] { return WidgetPtr(new CTabWidget()); };
}
} // namespace lk::gui
