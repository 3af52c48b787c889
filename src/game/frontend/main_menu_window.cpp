#include "game/frontend/main_menu_window.h"

#include "app/application.h"
#include "core/diag/log.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/generic_dialog.h"
#include "game/profile/profile_manager.h"
#include "sound/audio_manager.h"

namespace game
{
namespace
{
constexpr int32_t kQuitQuestionStringId = 19;

bool IsPress(const std::string& name, const lk::gui::CBaseWidget* sender, const char* id)
{
    return name == "pressed" && sender && sender->GetId() == lk::String<char, 88>(id);
}
} // namespace

CMainMenuWindow::CMainMenuWindow() : CBaseGameWindow(lk::String<char, 88>(kTemplateName))
{
    // The front end's listeners know the menu by this id, whatever the template calls it.
    SetId(lk::String<char, 88>(kTemplateName));
}

CMainMenuWindow::~CMainMenuWindow() = default;

void CMainMenuWindow::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (GetModalWindow())
        return;
    if (IsPress(name, sender, "play_button"))
        Play();
    else if (IsPress(name, sender, "quit_button"))
        static_cast<void>(Close());
}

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

void CMainMenuWindow::Play()
{
    lk::core::CApplication* app = lk::core::GetApplication();
    if (!app)
        return;
    CProfileManager& profiles = CProfileManager::GetInstance();
    if (profiles.GetCurrentProfile() && profiles.GetDifficulty() == 0)
        profiles.SetDifficulty(1);
    lk::sound::GetAudioManager()->StopAll(500.0f);
    if (lk::gui::WindowPtr window = MakeGameWindow())
        app->SetMainWindow(window);
}

CIngameMenu::CIngameMenu() : CBaseGameWindow(lk::String<char, 88>(kTemplateName)) {}

CIngameMenu::~CIngameMenu() = default;

void CIngameMenu::OnEvent(const std::string& name, lk::gui::CBaseWidget* sender)
{
    if (m_Closed)
        return;
    if (IsPress(name, sender, "continue_button"))
        static_cast<void>(Close());
    else if (IsPress(name, sender, "main_menu_button"))
    {
        if (IGameWindow* window = GetGameWindowInterface())
            window->GoToMainMenu();
    }
}

void CIngameMenu::ShowOver(lk::gui::CBaseWindow* window)
{
    if (window)
        window->ShowModal(lk::gui::WindowPtr(new CIngameMenu()));
}

namespace
{
class CCreditsWindow : public CBaseGameWindow
{
public:
    CCreditsWindow() : CBaseGameWindow(lk::String<char, 88>("credits_window")) {}

    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override
    {
        if (pass == kHitTestPass && button == 0)
        {
            static_cast<void>(Close());
            return true;
        }
        return CBaseGameWindow::OnMouseUp(point, button, modifiers, pass);
    }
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
