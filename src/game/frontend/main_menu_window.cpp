/*
 * Runs the main menu, the pause menu and the credits window on top of the base game window. Both
 * menus apply their template at each show and then set their own id again, so listeners find them
 * under a fixed name. The main menu keeps a raw pointer to its label, looked up anew after each
 * template, and refreshes the text whenever a profile is selected. Presses arrive in OnEvent;
 * quitting passes through Close, which only asks, and the application quits from the answer. The
 * pause menu holds all sound from OnShow to OnHide.
 */
#include "game/frontend/main_menu_window.h"

#include "app/application.h"
#include "core/diag/log.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/play_button.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/widgets/easing.h"
#include "game/widgets/gui_effects.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
constexpr int32_t kQuitQuestionStringId = 19;
constexpr int32_t kCorruptedProfileStringId = 10082;

// False for a null sender, so callers can hand over whatever the event brought.
bool IsPress(const std::string& name, const lk::gui::CBaseWidget* sender, const char* id)
{
    return name == "pressed" && sender && sender->GetId() == lk::String<char, 88>(id);
}
} // namespace

CMainMenuWindow::CMainMenuWindow()
{
    // The front end's listeners know the menu by this id, whatever the template calls it.
    SetId(lk::String<char, 88>(kTemplateName));
    On(ProfileSelectedEvent(), [this](CProfile*) { RefreshWelcome(); });
}

CMainMenuWindow::~CMainMenuWindow() = default;

void CMainMenuWindow::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    // An open dialog blocks the buttons under it, so a second press of quit does not stack a
    // second question.
    if (GetModalWindow())
        return;
    if (IsPress(name, sender, "quit_button"))
        static_cast<void>(Close());
}

void CMainMenuWindow::OnShow()
{
    static_cast<void>(ApplyTemplate(lk::String<char, 88>(kTemplateName)));
    CBaseGameWindow::OnShow();
}

bool CMainMenuWindow::ApplyTemplate(const lk::String<char, 88>& templateName)
{
    const bool applied = CBaseGameWindow::ApplyTemplate(templateName);
    SetId(lk::String<char, 88>(kTemplateName));
    // The template may have brought new children, so the old pointer is replaced before
    // RefreshWelcome uses it; without such a label it becomes null, which RefreshWelcome accepts.
    m_WelcomeLabel = FindChildAs<lk::gui::CLabelWidget>(lk::String<char, 88>("welcome_label"), true).get();
    RefreshWelcome();
    CProfileManager& profiles = CProfileManager::GetInstance();
    if (profiles.IsProfileCorrupted())
    {
        LK_LOG("SAVES", 3, "Try to show info about corrupted profile");
        // Cleared before the dialog is made, so the next show, which applies the template again,
        // does not report the same profile twice.
        profiles.ClearProfileCorrupted();
        if (CGenericDialog* dialog = CGenericDialog::Create(CGenericDialog::kOk))
        {
            const lk::gui::WindowPtr held(dialog);
            dialog->SetMessage(kCorruptedProfileStringId);
            ShowModal(held);
        }
        // Runs even when no dialog could be made: the message can be missed, the change of profile
        // cannot.
        SelectNewDefaultProfile();
    }
    return applied;
}

void CMainMenuWindow::RefreshWelcome()
{
    if (!m_WelcomeLabel)
        return;
    m_WelcomeLabel->SetSize(0.0f, m_WelcomeLabel->GetSize().y);
    if (const CProfileManager::ProfilePtr profile = CProfileManager::GetInstance().GetCurrentProfile())
        m_WelcomeLabel->SetText(std::u16string(profile->GetName().c_str()));
}

// The window itself stays open: 1 means the question is up, 0 that closing is locked or no dialog
// could be made.
int32_t CMainMenuWindow::Close()
{
    if (m_CloseLocked)
        return 0;
    CGenericDialog* dialog = CGenericDialog::Create(CGenericDialog::kYesNo);
    if (!dialog)
        return 0;
    const lk::gui::WindowPtr held(dialog);
    dialog->SetMessage(kQuitQuestionStringId).OnYes([] {
        if (lk::core::CApplication* app = lk::core::GetApplication())
            app->Quit();
    });
    ShowModal(held);
    return 1;
}

CIngameMenu::CIngameMenu() = default;

CIngameMenu::~CIngameMenu() = default;

void CIngameMenu::OnShow()
{
    static_cast<void>(ApplyTemplate(lk::String<char, 88>(kTemplateName)));
    // The quest view and the HUD follow the menu by this id.
    SetId(lk::String<char, 88>(kTemplateName));
    lk::sound::GetAudioManager()->SetAllPaused(true);
    CBaseGameWindow::OnShow();
}

bool CIngameMenu::OnHide()
{
    const bool hidden = CBaseGameWindow::OnHide();
    // Resumed whatever the base call returned, to pair with the pause in OnShow.
    lk::sound::GetAudioManager()->SetAllPaused(false);
    return hidden;
}

GUIEffectPtr CIngameMenu::CreateDefaultShowEffect()
{
    GUIEffectPtr effect(new CWindowAppearEffect());
    const lk::misc::FloatVector position = GetPosition();
    const lk::misc::FloatVector size = GetSize();
    // Minus the window's centre, so the effect starts with that centre on the origin: at (200,
    // 100) with size 400 by 300 the offset is (-400, -250), and it runs to zero.
    effect->m_OffsetStart = {-(position.x + size.x / 2.0f), -(position.y + size.y / 2.0f)};
    effect->m_OffsetEnd = {0.0f, 0.0f};
    effect->m_Easing = EaseSineOut;
    return effect;
}

GUIEffectPtr CIngameMenu::CreateDefaultCloseEffect()
{
    // Built from the show effect so that both share one path; the easing is replaced after
    // Reverse, so the close uses sine in.
    GUIEffectPtr effect = CreateDefaultShowEffect();
    effect->Reverse();
    effect->m_Easing = EaseSineIn;
    return effect;
}

void CIngameMenu::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (m_Closed || !IsPress(name, sender, "go_to_main_menu"))
        return;
    if (IGameWindow* window = GetGameWindowInterface())
        window->GoToMainMenu();
}

void ShowIngameMenu(lk::gui::CBaseWindow* owner)
{
    if (owner)
        owner->ShowModal(lk::gui::WindowPtr(new CIngameMenu()));
}

namespace
{
class CCreditsWindow : public CBaseGameWindow
{
public:
    CCreditsWindow() : CBaseGameWindow(lk::String<char, 88>("credits_window")) {}

    // Only button 0 in the hit-test pass closes the window; other buttons and passes go to the
    // base class.
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        if (pass == kHitTestPass && button == 0)
        {
            static_cast<void>(Close());
            return true;
        }
        return CBaseGameWindow::OnMouseUp(point, button, modifiers, pass);
    }
    // The key is not looked at: whichever comes in the hit-test pass closes the window and is
    // consumed.
    bool OnKeyDown(int32_t key, uint32_t modifiers, intptr_t raw, int pass) override
    {
        if (pass == kHitTestPass)
        {
            static_cast<void>(Close());
            return true;
        }
        return CBaseGameWindow::OnKeyDown(key, modifiers, raw, pass);
    }
};
} // namespace

CBaseGameWindow* MakeCreditsWindow()
{
    return new CCreditsWindow();
}
} // namespace game
