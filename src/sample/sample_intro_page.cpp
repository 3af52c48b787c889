#include "sample/sample_intro_page.h"

#include "game/app/game_window.h"
#include "game/frontend/intro_window.h"
#include "graphics/renderer.h"
#include "sample/sample_application.h"
#include "sample/sample_page.h"

namespace
{
class CIntroPage : public CSamplePage
{
public:
    explicit CIntroPage(lk::gui::WindowPtr window) : m_Window(std::move(window)) {}

    std::u16string GetTitle() const override { return u"The game's first window"; }
    // The page follows the game from its intro to the main menu and into play: leaving it keeps the window the
    // game has come to (a game in play saved at once), and coming back shows that window again.
    void OnHide() override
    {
        Follow();
        if (game::CGameWindow* game = game::CGameWindow::GetInstance(); game && game == m_Window.get())
            game->SaveOnQuit();
    }
    void Init(CSampleApplication& app) override
    {
        m_App = &app;
        if (!m_Window)
            m_Window = new game::CIntroWindow();
    }
    lk::gui::WindowPtr GetWindow() override { return m_Window; }
    void OnShow() override { Fit(m_App->m_Renderer->GetSourceSize()); }
    void Draw(lk::graphics::CRenderer& renderer) override
    {
        Follow();
        Fit(renderer.GetSourceSize());
    }
    void Shutdown() override { m_Window.reset(); }

private:
    void Follow()
    {
        if (const lk::gui::WindowPtr shown = m_App ? m_App->GetShownWindow() : nullptr)
            m_Window = shown;
    }
    // The window covers the drawing area of the current display mode, whose width follows the mode's aspect.
    void Fit(lk::misc::IntVector size)
    {
        const lk::misc::FloatVector wanted{static_cast<float>(size.x), static_cast<float>(size.y)};
        if (m_Window && (m_Window->GetSize().x != wanted.x || m_Window->GetSize().y != wanted.y))
            m_Window->SetSize(wanted.x, wanted.y);
    }

    lk::gui::WindowPtr m_Window;
    CSampleApplication* m_App = nullptr;
};
} // namespace

std::unique_ptr<CSamplePage> MakeIntroPage(lk::gui::WindowPtr introWindow)
{
    return std::make_unique<CIntroPage>(std::move(introWindow));
}
