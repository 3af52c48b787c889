#include "game/widgets/fly_widget.h"

#include <cstdio>
#include <utility>

#include "game/widgets/motions.h"
#include "gui/layout_box.h"
#include "gui/template_values.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/move_action.h"

namespace game
{
CFlyWidget::CFlyWidget()
{
    AddFlags(kHidden);
}

CFlyWidget::~CFlyWidget() = default;

bool CFlyWidget::LoadFromTemplate(const lk::core::CSettingsGroup& node, const lk::gui::TemplateLoadContext* context)
{
    using lk::core::SettingsName;
    bool ok = true;
    if (context && context->templates)
    {
        const lk::core::CSettingsGroup& flyTemplate = context->templates->GetGroupWithValue(
            SettingsName("fly_widget_template"), SettingsName("id"), node.GetValue(SettingsName("template")));
        ok = CLayoutWidget::LoadFromTemplate(flyTemplate, context);
    }
    // Each load makes the widget a new layout box: the template's children keep their places in front of the
    // node's own.
    const std::shared_ptr<CLayoutBox> templateBox = GetLayoutBox();
    ok = CLayoutWidget::LoadFromTemplate(node, context) && ok;
    if (const std::shared_ptr<CLayoutBox> box = GetLayoutBox(); templateBox && box && box != templateBox)
    {
        for (size_t i = templateBox->GetBoxCount(); i-- > 0;)
            box->InsertBox(templateBox->GetBoxAt(i), true);
    }
    const char* owner = GetId().c_str();
    if (node.HasValue(SettingsName("move_time")))
        ok = lk::gui::ReadNumberKey(node, "move_time", m_MoveTime, owner) && ok;
    if (node.HasValue(SettingsName("rotate_angle")))
        ok = lk::gui::ReadNumberKey(node, "rotate_angle", m_RotateAngle, owner) && ok;
    if (node.HasValue(SettingsName("alpha_range")))
        static_cast<void>(
            std::sscanf(node.GetValue(SettingsName("alpha_range")).c_str(), "%f %f", &m_AlphaFrom, &m_AlphaTo));
    if (boost::intrusive_ptr<lk::gui::CImageWidget> object =
            FindChildAs<lk::gui::CImageWidget>(lk::String<char, 88>("object"), true))
        m_Object = object;
    return ok;
}

void CFlyWidget::Fly(const lk::String<char, 88>& image, const lk::misc::FloatVector& start,
                     const lk::misc::FloatVector& target, std::function<void()> callback)
{
    m_FinishCallback = std::move(callback);
    if (m_Object)
    {
        m_Object->SetImage(image);
        // A picture shown at its own size (stretch type "no") sizes the object, and the layout sizes the widget.
        const lk::misc::FloatVector natural = m_Object->GetPreferredSize();
        if (natural.x > 0.0f && natural.y > 0.0f)
            m_Object->SetSize(natural.x, natural.y);
    }
    UpdateLayoutEx(true);
    ArrangeLayout(true);
    SetPositionXY(start.x, start.y);

    // A negative time is no time at all.
    const uint32_t duration = m_MoveTime > 0 ? static_cast<uint32_t>(m_MoveTime) : 0u;
    const lk::misc::FloatVector size = GetSize();
    const lk::misc::IntVector centre =
        ToParentPoint({static_cast<int32_t>(size.x / 2.0f), static_cast<int32_t>(size.y / 2.0f)});
    auto* alpha = new qe::actions::CAlphaAction(this, m_AlphaFrom, m_AlphaTo, duration);
    auto* rotate =
        new CRotateAction(this, lk::misc::FloatVector{static_cast<float>(centre.x), static_cast<float>(centre.y)},
                          m_RotateAngle, duration);
    auto* move = new qe::actions::CMoveAction(this, start, target, duration);
    // The earlier flight, if any, goes without its callback.
    if (m_Flight)
        m_Flight->Stop();
    m_Flight =
        m_Actions.Add(new qe::actions::CParallelAction(move, rotate, alpha), &CFlyWidget::OnFlightDone, this, true);
    SetFlags(GetFlags() & ~kHidden);
}

void CFlyWidget::ClearParent()
{
    // The flight's actions hold the widget: the flight must not outlive its time on a parent, also when it has not
    // had its first update yet (a stop leaves such an action in the list).
    if (m_Flight)
        m_Flight->Stop();
    CLayoutWidget::ClearParent();
    m_Actions.Update();
    m_Flight.reset();
}

void CFlyWidget::OnFlightDone(void* context, qe::actions::CAction* /*action*/)
{
    auto* widget = static_cast<CFlyWidget*>(context);
    widget->m_Flight.reset();
    // The callback may read the widget, which stays attached until it is closed.
    if (const std::function<void()> callback = std::move(widget->m_FinishCallback))
        callback();
    widget->AddFlags(kClosed);
}
} // namespace game
