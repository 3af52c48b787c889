#pragma once
// The profile name editor (template "edit_profile": the edit field "edit", the buttons "ok" and "cancel"), shown
// over the profiles window for a new profile or to rename one. A name has at most ten characters; a typed space is
// dropped and every "$" is stored as "S". "ok" (or Enter) refuses a name another profile has in any letter case with
// a notice (strings 14 and 15) and stays open; otherwise it creates (and selects) or renames the profile, tells its
// owner "profiles_modified" and goes at once. "cancel" goes at once too, Escape with the close effect; neither
// changes anything.
#include <cstdint>
#include <memory>
#include <string>

#include "game/widgets/base_game_window.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/edit_widget.h"

namespace game
{
class CProfile;

class CEditProfileWindow : public CBaseGameWindow
{
public:
    static constexpr const char* kTemplateName = "edit_profile";
    static constexpr int32_t kMaxNameChars = 10;
    // A key the desktop keyboard never gives: it takes the focus from the edit field.
    static constexpr int32_t kDropFocusKey = 10028;

    static boost::intrusive_ptr<CEditProfileWindow> CreateNew();
    static boost::intrusive_ptr<CEditProfileWindow> CreateRename(std::shared_ptr<CProfile> profile);

    // A new profile when not `rename`; the name field starts with the profile's name, or string 195.
    CEditProfileWindow(bool rename, std::shared_ptr<CProfile> profile);
    ~CEditProfileWindow() override;

    void OnEvent(const std::string& name, lk::gui::CBaseWidget* sender) override;
    bool OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;
    bool OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override;

    // The name as it would be stored: every "$" of the text as "S".
    static std::u16string MakeName(const std::u16string& text);

    bool IsRename() const { return m_Rename != 0; }
    lk::gui::CEditWidget* GetEdit() const { return m_Edit; }
    lk::gui::CButtonWidget* GetOkButton() const { return m_OkButton; }
    lk::gui::CButtonWidget* GetCancelButton() const { return m_CancelButton; }
    const std::shared_ptr<CProfile>& GetProfile() const { return m_Profile; }

private:
    // What "ok" and Enter do.
    void Accept();
    // Goes at once, without the close effect.
    void CloseAtOnce();

    int32_t m_Rename = 0;
    // Children of the window.
    lk::gui::CEditWidget* m_Edit = nullptr;
    lk::gui::CButtonWidget* m_OkButton = nullptr;
    lk::gui::CButtonWidget* m_CancelButton = nullptr;
    std::shared_ptr<CProfile> m_Profile;
};
} // namespace game
