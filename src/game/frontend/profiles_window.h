#pragma once
// The profiles window (template "user_profiles"): the list "profiles_list" of the manager's profiles, one
// "profile_widget" line each with the current one selected, and the buttons "new" (off at ten profiles), "rename",
// "delete" (off below two; asks first, strings 13 and 12) and "ok" (the selected profile becomes the current one and
// "settings.xml" is written). "arrow_up" and "arrow_down" scroll the list by a line and follow its scroll state after
// each mouse-up; "profiles_back" is tiled. Closing otherwise changes nothing.
#include <memory>

#include "game/widgets/base_game_window.h"
#include "game/widgets/list_box_widget.h"
#include "gui/widgets/button_widget.h"

namespace game
{
class CProfile;

class CProfilesWindow : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "user_profiles";

    CProfilesWindow();
    ~CProfilesWindow() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    bool ApplyTemplate(const lk::String<char, 88>& templateName) override;

    // The list rebuilt from the manager, the current profile's line selected; then the buttons.
    void Refresh();
    void UpdateButtons();
    // The profile of the first selected line; none when no line is selected.
    std::shared_ptr<CProfile> GetSelectedProfile() const;
    void UpdateArrows();

    CListBoxWidget* GetList() const { return m_List; }

private:
    // Children of the window.
    CListBoxWidget* m_List = nullptr;
    lk::gui::CButtonWidget* m_NewButton = nullptr;
    lk::gui::CButtonWidget* m_RenameButton = nullptr;
    lk::gui::CButtonWidget* m_DeleteButton = nullptr;
    lk::gui::CButtonWidget* m_OkButton = nullptr;
};

// "profile_window_button": each press opens a new profiles window over the window the button stands in.
void RegisterProfileWindowButtonType();
} // namespace game
