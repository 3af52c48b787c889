#pragma once
// One line of the profile list: a layout made from the GUI template "profile_widget" with the label "name", the
// switch "states" (children "normal" and "selected") and a "button" whose press reaches the parent as
// "line_selected".
#include <memory>

#include "game/widgets/layout.h"
#include "game/widgets/switch_widget.h"

namespace game
{
class CProfile;

class CProfileWidget : public CLayoutWidget
{
public:
    CProfileWidget();
    // The line of the profile: its name in "name", shown "normal".
    explicit CProfileWidget(std::shared_ptr<CProfile> profile);
    ~CProfileWidget() override;

    // Only "pressed" from the child "button" goes on, as "line_selected" from this line; no other event of the
    // children goes further.
    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;

    std::shared_ptr<CProfile> GetProfile() const { return m_Profile; }
    void SetSelected(bool selected);
    bool IsSelected() const;
    // The template gave "states" with "normal" and "selected", and "name".
    bool IsComplete() const { return m_States != nullptr; }

private:
    // The template "profile_widget" and the states; a template without the named children is logged and the line
    // stays inert.
    void ApplyLineTemplate();

    std::shared_ptr<CProfile> m_Profile;
    boost::intrusive_ptr<CSwitchWidget> m_States;
};

lk::gui::WidgetPtr CreateProfileWidget();
// Registers the type "profile_widget".
void RegisterProfileWidgetType();
} // namespace game
