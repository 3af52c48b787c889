// The showcase's pages turned by the keyboard through the shell's message path: SDL key events on the offscreen
// driver become key messages that the application turns into page changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "app/standalone_application_windows.h"
#include "graphics/renderer.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase/showcase_application.h"
#include "showcase_folder_fixture.h"

namespace
{
// Presses its keys one frame apart, then quits.
class CKeyedApplication : public CShowcaseApplication
{
public:
    std::vector<SDL_Keycode> m_Keys;
    std::vector<size_t> m_Pages;
    void OnUpdate() override
    {
        CShowcaseApplication::OnUpdate();
        m_Pages.push_back(GetPageIndex());
        if (m_Next == m_Keys.size())
        {
            GetShell()->RequestQuit();
            return;
        }
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = m_Renderer->GetWindow()->GetId();
        e.key.keysym.sym = m_Keys[m_Next];
        e.key.keysym.scancode = SDL_GetScancodeFromKey(m_Keys[m_Next]);
        e.key.state = SDL_PRESSED;
        ++m_Next;
        SDL_PushEvent(&e);
    }

private:
    size_t m_Next = 0;
};

using ShowcasePagesTest = lk::test::ShowcaseFolderTest;
} // namespace

TEST_F(ShowcasePagesTest, PageDownAndPageUpTurnThePagesAndWrapAround)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        CKeyedApplication app;
        app.m_Keys = {SDLK_PAGEDOWN, SDLK_PAGEUP, SDLK_PAGEUP};
        ASSERT_TRUE(app.Init());
        lk::test::PinLoadedModules();
        const size_t count = app.GetPageCount();
        ASSERT_GE(count, 1u);
        app.Run();
        // Each key takes effect before the next frame's update.
        const std::vector<size_t> expected = {0, 1 % count, 0, count - 1};
        ASSERT_GE(app.m_Pages.size(), expected.size());
        EXPECT_EQ(std::vector<size_t>(app.m_Pages.begin(), app.m_Pages.begin() + 4), expected);
        app.Shutdown();
    }
    lk::res::CResourceManager::DestroyInstance();
}
