/*
 * Toggles between a small and a zoomed state on each press of one button. Loading finds the two
 * clips and the button and hides both clips; the first press saves the button's geometry and the
 * widget's layer before changing them, and the second press restores them. Both branches end by
 * showing and playing the clip they chose.
 */
#include "game/widgets/zoom_in_clip_widget.h"

#include "core/diag/log.h"
#include "gui/widget_types.h"

namespace game
{
using lk::misc::FloatVector;

CZoomInClipWidget::CZoomInClipWidget() = default;

CZoomInClipWidget::~CZoomInClipWidget() = default;

bool CZoomInClipWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                         const lk::gui::TemplateLoadContext* context)
{
    const bool ok = CWidget::LoadFromTemplate(node, context);
    m_ZoomIn = FindChildAs<lk::gui::CClipWidget>("zoomin", true);
    m_ZoomOut = FindChildAs<lk::gui::CClipWidget>("zoomout", true);
    m_Button = FindChild("button", true);
    m_Zoomed = false;
    if (!m_ZoomIn || !m_ZoomOut || !m_Button)
    {
        LK_LOG("game", 3, "zoom widget '%s' needs the clip widgets \"zoomin\" and \"zoomout\" and a \"button\"",
               GetId().c_str());
        // All three are dropped even if just one is missing, so the test of the button in OnEvent
        // is enough to keep the widget from acting on a partial set.
        m_ZoomIn.reset();
        m_ZoomOut.reset();
        m_Button.reset();
        return false;
    }
    m_ZoomIn->AddFlags(kHidden | kDisabled);
    m_ZoomOut->AddFlags(kHidden | kDisabled);
    return ok;
}

void CZoomInClipWidget::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (name != "pressed" || !m_Button || sender != m_Button.get())
        return;
    lk::gui::CClipWidget* play = nullptr;
    if (!m_Zoomed)
    {
        // Saved before the lines below overwrite them; the next press needs these values to
        // restore the small state.
        m_ButtonPosition = m_Button->GetPosition();
        m_ButtonSize = m_Button->GetSize();
        m_Layer = GetLayer();
        SetLayer(kZoomedLayer);
        // The button goes to the widget's origin; from the clip it takes just the size.
        m_Button->SetPositionXY(0.0f, 0.0f);
        const FloatVector size = m_ZoomIn->GetSize();
        m_Button->SetSize(size.x, size.y);
        play = m_ZoomIn.get();
        m_Zoomed = true;
    }
    else
    {
        m_Button->SetPosition(m_ButtonPosition);
        m_Button->SetSize(m_ButtonSize.x, m_ButtonSize.y);
        SetLayer(m_Layer);
        m_ZoomIn->AddFlags(kHidden | kDisabled);
        play = m_ZoomOut.get();
        m_Zoomed = false;
    }
    play->SetFlags(play->GetFlags() & ~(kHidden | kDisabled));
    // Stop comes before Play because the same clip is played again in each later round.
    play->GetClip().Stop();
    play->GetClip().Play();
}

lk::gui::WidgetPtr CreateZoomInClipWidget()
{
    return new CZoomInClipWidget();
}

void RegisterZoomInClipWidgetType()
{
    lk::gui::GetWidgetCreators()["zoom_in_clip_widget"] = CreateZoomInClipWidget;
}
} // namespace game
