/*
 * Starts the highlight's clip at load and later centres the widget over a scene object, given
 * first through SetObject and then followed by calls of Reposition.
 */
#include "game/scene/hog_active_object_widget.h"

#include "gui/widget_types.h"
#include "gui/widgets/clip_widget.h"
#include "qe/scene_object.h"
#include "qe/scene_view.h"

namespace game
{
bool CHogActiveObjectWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                              const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CLayoutWidget::LoadFromTemplate(node, context);
    if (auto* clip = FindChildAs<lk::gui::CClipWidget>(lk::String<char, 88>("select_object"), true).get())
    {
        // Stop comes first so that Play starts over even when the load has already set the clip
        // running.
        clip->GetClip().Stop();
        clip->GetClip().Play();
    }
    return ok;
}

void CHogActiveObjectWidget::Reposition(const qe::CSceneView& view)
{
    if (!m_Object)
        return;
    const lk::misc::FloatVector screen = view.SceneToScreenF(m_Object->GetPosition());
    const lk::misc::FloatVector size = GetSize();
    // The position is the top left corner: 100 by 60 over (400, 300) goes to (350, 270).
    SetBasePosition({screen.x - size.x / 2.0f, screen.y - size.y / 2.0f});
}

void RegisterHogActiveObjectWidgetType()
{
    lk::gui::GetWidgetCreators()["hog_active_object_widget"] = [] {
        return lk::gui::WidgetPtr(new CHogActiveObjectWidget());
    };
}
} // namespace game
