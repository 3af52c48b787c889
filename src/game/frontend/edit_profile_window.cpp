/*
 * Opens an editor on a fresh or an existing profile name and, on acceptance, writes the result
 * through the profile manager. Widget events and Enter lead to the same Accept, which checks the
 * text, the closed state and the name's uniqueness before it changes a profile. A refused name
 * puts a notice over the editor and leaves the text for another try. Accepting tells the owner
 * first and then marks the window closed, so that the owner can refresh its list.
 */
#include "game/frontend/edit_profile_window.h"

#include "core/diag/log.h"
#include "core/misc/virtual_keys.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/window_buttons.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"

namespace game
{
namespace
{
constexpr int32_t kNewProfileNameId = 195;
constexpr int32_t kDuplicateTitleId = 14;
constexpr int32_t kDuplicateMessageId = 15;

void HideTextKeyboard()
{
    if (IGameApplication* app = GetGameApplicationInterface())
        app->HideTextKeyboard();
}
} // namespace

boost::intrusive_ptr<CEditProfileWindow> CEditProfileWindow::CreateNew()
{
    return new CEditProfileWindow(false, nullptr);
}

boost::intrusive_ptr<CEditProfileWindow> CEditProfileWindow::CreateRename(std::shared_ptr<CProfile> profile)
{
    return new CEditProfileWindow(true, std::move(profile));
}

// A profile passed without `rename` is dropped, so a null m_Profile later tells the duplicate
// check that no profile is being renamed.
CEditProfileWindow::CEditProfileWindow(bool rename, std::shared_ptr<CProfile> profile)
    : m_Rename(rename ? 1 : 0), m_Profile(rename ? std::move(profile) : nullptr)
{
    static_cast<void>(ApplyTemplate(lk::String<char, 88>(kTemplateName)));
    m_OkButton = FindChildAs<lk::gui::CButtonWidget>(lk::String<char, 88>("ok"), true).get();
    m_CancelButton = FindChildAs<lk::gui::CButtonWidget>(lk::String<char, 88>("cancel"), true).get();
    m_Edit = FindChildAs<lk::gui::CEditWidget>(lk::String<char, 88>("edit"), true).get();
    // Without the field the window stays usable only for cancelling: Accept returns at once while
    // m_Edit is null.
    if (!m_Edit)
    {
        LK_LOG("game", 3, "the profile name editor's template '%s' has no edit field \"edit\"", kTemplateName);
        return;
    }
    m_Edit->SetMaxChars(kMaxNameChars);
    if (m_Profile)
        m_Edit->SetText(std::u16string(m_Profile->GetName().c_str(), m_Profile->GetName().size()));
    else
        m_Edit->SetText(LocalizedString(kNewProfileNameId));
    // Typing replaces the whole first text.
    SetFocus(m_Edit);
    m_Edit->SetSelection(0, static_cast<int32_t>(m_Edit->GetText().size()));
    UpdateLayoutEx(true);
}

CEditProfileWindow::~CEditProfileWindow() = default;

// The replacement is one for one, so the length limit of the edit field still holds: "Ca$h"
// becomes "CaSh".
std::u16string CEditProfileWindow::MakeName(const std::u16string& text)
{
    std::u16string name = text;
    for (char16_t& c : name)
    {
        if (c == u'$')
            c = u'S';
    }
    return name;
}

// A press from neither button brings up the text keyboard, placed by the field's position and
// size. The sender is tested for null first, so that a button missing from the template (also
// null) never matches an event without a sender.
void CEditProfileWindow::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (name == "text_changed")
        SetButtonDisabled(m_OkButton, !m_Edit || m_Edit->GetText().empty());
    else if (name == "lost_focus")
        HideTextKeyboard();
    else if (name == "pressed")
    {
        if (sender && sender == m_CancelButton)
        {
            HideTextKeyboard();
            CloseAtOnce();
        }
        else if (sender && sender == m_OkButton)
            Accept();
        else if (IGameApplication* app = GetGameApplicationInterface(); app && m_Edit)
            app->ShowTextKeyboard(m_Edit->GetAbsolutePosition(true), m_Edit->GetSize());
    }
}

// The empty check repeats what the disabled button already enforces, because Enter comes here
// without passing the button.
void CEditProfileWindow::Accept()
{
    // Once accepted the window only waits for its owner to let it go: a second Enter makes no second profile.
    if (!m_Edit || m_Edit->GetText().empty() || IsClosed())
        return;
    // The stored form is what gets compared: typing "Ca$h" is refused when another profile is
    // called "CaSh".
    const std::u16string name = MakeName(m_Edit->GetText());
    if (ProfileNameExists(m_Profile.get(), name))
    {
        if (CGenericDialog* notice = CGenericDialog::CreateTitled(CGenericDialog::kOk))
        {
            // A new dialog is held by nobody, so this reference keeps it alive until the end of
            // the block, past the ShowModal call.
            const lk::gui::WindowPtr held(notice);
            notice->SetTitle(kDuplicateTitleId).SetMessage(kDuplicateMessageId);
            ShowModal(held);
        }
        HideTextKeyboard();
        return;
    }
    CProfileManager& profiles = CProfileManager::GetInstance();
    if (m_Rename)
    {
        if (m_Profile)
        {
            m_Profile->SetName(name);
            profiles.SaveProfileInBackground(m_Profile);
        }
    }
    else if ((m_Profile = profiles.CreateProfile(name)))
        profiles.SelectProfile(m_Profile);
    HideTextKeyboard();
    if (lk::gui::CBaseWindow* owner = GetOwner())
        owner->OnEvent("profiles_modified", nullptr);
    CloseAtOnce();
}

// Sets the flag directly instead of calling Close, which would play the effect; IsClosed then
// keeps Accept from running again.
void CEditProfileWindow::CloseAtOnce()
{
    AddFlags(kClosed);
}

// A space is reported as handled, so it goes no further.
bool CEditProfileWindow::OnChar(char16_t ch, uint32_t modifiers, intptr_t raw, int pass)
{
    if (pass != kHitTestPass && pass != kBroadcastPass)
        return false;
    if (ch == u' ')
        return true;
    return CBaseGameWindow::OnChar(ch, modifiers, raw, pass);
}

bool CEditProfileWindow::OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    if (key == kDropFocusKey)
    {
        SetFocus(nullptr);
        return true;
    }
    if (key == lk::core::kKeyReturn)
    {
        // The notice over the editor answers Enter itself.
        if (const lk::gui::WindowPtr modal = GetModalWindow())
            return modal->OnKeyDown(key, modifiers, raw, pass);
        Accept();
        return true;
    }
    return CBaseGameWindow::OnKeyDown(key, modifiers, raw, pass);
}

// Calls the GUI window's handler by name, past any override in CBaseGameWindow.
bool CEditProfileWindow::OnKeyUp(int32_t key, uint32_t modifiers, intptr_t raw, int pass)
{
    return lk::gui::CBaseWindow::OnKeyUp(key, modifiers, raw, pass);
}
} // namespace game
