#pragma once
// The hint marker ("hint_widget", the HUD's child "hint"): on "hint" / "apply" it gathers the inventory's items,
// asks the hint target finder what to point at, closes open miniscenes first when the target lies under them,
// shows its clip over the target (and a second marker "secondary_hint" over the object the target's
// "secondary_hint" names), brings the point into view and fires "hint" / "applied". The clip's end, a miniscene
// opening or closing and the scene closing hide the markers.
#include <boost/intrusive_ptr.hpp>

#include "core/misc/fixed_string.h"
#include "core/misc/float_vector.h"
#include "game/hud/hint_target_finder.h"
#include "game/widgets/layout.h"

namespace qe
{
class CScene;
}

namespace game
{
class CHintWidget;

// One hint request, kept until its hint is shown.
struct HintRequest
{
    lk::misc::FloatVector point;
    lk::String<char, 88> secondary;
    qe::CScene* scene = nullptr;
    CHintWidget* widget = nullptr;
    CHintTargetFinder finder;
};

class CHintWidget : public CLayoutWidget
{
public:
    CHintWidget();
    ~CHintWidget() override;
    lk::gui::WidgetPtr Clone() const override { return new CHintWidget(); }
    [[nodiscard]] bool LoadFromTemplate(const lk::core::CSettingsGroup& node,
                                        const lk::gui::TemplateLoadContext* context) override;

    void Apply();
    void ShowHint(const HintRequest& request);
    void ShowPrimary(const HintRequest& request);
    void ShowSecondary(const lk::misc::FloatVector& point);
    void EnsureSecondary();
    // Centres the markers over their scene points.
    void Reposition();
    // Stores the point, repositions and brings it into view; shows nothing.
    void MoveTo(const lk::misc::FloatVector& point);

    lk::gui::CBaseWidget* GetSecondary() const { return m_Secondary.get(); }
    const lk::misc::FloatVector& GetPoint() const { return m_Point; }

private:
    boost::intrusive_ptr<CLayoutWidget> m_Secondary;
    lk::misc::FloatVector m_Point{};
    lk::misc::FloatVector m_SecondaryPoint{};
};

lk::gui::WidgetPtr CreateHintWidget();
// Puts "hint_widget" into the widget creators.
void RegisterHintWidgetType();
} // namespace game
