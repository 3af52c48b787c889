#pragma once
// The short-lived widget that carries a found object's or a taken item's picture to where it goes: it moves from
// a start to a target point, turns about its centre and fades on the way, calls its user back, then closes, so
// that its parent lets it go at its next update. Its users make one per flight from the group "fly_widget" of
// their template; a second Fly on one widget replaces the first flight, which ends without its callback.
#include <cstdint>
#include <functional>

#include "game/widgets/layout.h"
#include "gui/widgets/image_widget.h"
#include "qe/actions/group_actions.h"

namespace game
{
class CFlyWidget : public CLayoutWidget
{
public:
    static constexpr int32_t kDefaultMoveTime = 1000;
    static constexpr int32_t kDefaultRotateAngle = 360;

    // Hidden until a flight starts.
    CFlyWidget();
    ~CFlyWidget() override;

    // The "fly_widget_template" the node's "template" names, then the node itself, whose keys win; then the
    // node's own "move_time", "rotate_angle" and "alpha_range" (a template's are not read) and the child "object".
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    // The points are in the parent's coordinates.
    void Fly(const lk::String<char, 88>& image, const lk::misc::FloatVector& start, const lk::misc::FloatVector& target,
             std::function<void()> callback);
    // Also lets the flight go, which stops with the widget's actions.
    void ClearParent() override;

    int32_t GetMoveTime() const { return m_MoveTime; }
    int32_t GetRotateAngle() const { return m_RotateAngle; }
    float GetAlphaFrom() const { return m_AlphaFrom; }
    float GetAlphaTo() const { return m_AlphaTo; }
    lk::gui::CImageWidget* GetObject() const { return m_Object.get(); }

private:
    static void OnFlightDone(void* context, qe::actions::CAction* action);

    qe::actions::ActionPtr m_Flight;
    boost::intrusive_ptr<lk::gui::CImageWidget> m_Object;
    int32_t m_MoveTime = kDefaultMoveTime;
    std::function<void()> m_FinishCallback;
    int32_t m_RotateAngle = kDefaultRotateAngle;
    float m_AlphaFrom = 1.0f;
    float m_AlphaTo = 0.0f;
};
} // namespace game
