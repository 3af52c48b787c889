#pragma once
// What the benchmarks that run the game program share: an application of the game's kind run from the laid-out
// game folder as the entry starts it, with the frame limiter off, and a player's left click on a widget through
// SDL's queue.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/application.h"
#include "game/base/strings_proxy.h"
#include "graphics/renderer.h"
#include "gui/base_widget.h"
#include "gui/widget_manager.h"
#include "platform/window/window.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "services/registration.h"

namespace lk::bench
{
// A player who chose a window, in the user data base: a first start would go full screen, which the offscreen
// driver cannot show.
inline void WriteWindowedSettings(const std::filesystem::path& home)
{
    const std::filesystem::path saves = home / "Lantern Works" / "Lantern Keep" / "saves";
    std::filesystem::create_directories(saves);
    for (std::filesystem::path folder = saves; folder != home; folder = folder.parent_path())
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::ofstream(saves / "settings.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GameSettings fullscreen=\"false\"/>\n";
}

// What the entry makes before its application, in the folder: the resource manager and the strings factory with
// the game's own strings, and the platform's services.
inline void PrepareAsTheEntry(const std::filesystem::path& folder)
{
    std::filesystem::current_path(folder);
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    if (std::unique_ptr<game::CStringsProxy> proxy = game::CreateStringsProxy())
        lk::res::CStringsFactory::GetInstance()->SetExternalSource(std::move(proxy));
    services::RegisterServices();
}

// The entry's preparations, then the application made, started, run until it quits and shut down; 1 when it does
// not start.
template <class App> int RunGameProgram(const std::filesystem::path& folder)
{
    PrepareAsTheEntry(folder);
    {
        App app;
        if (!app.Init())
            return 1;
        app.SetFrameRate(0);
        app.Run();
        app.Shutdown();
    }
    return 0;
}

// A left click at the widget's centre, through SDL's queue as a player's.
inline void ClickWidget(const lk::core::CApplication& app, const lk::gui::CWidget& widget)
{
    const lk::misc::FloatVector at = widget.GetAbsolutePosition(true);
    const lk::misc::FloatVector size = widget.GetSize();
    const lk::misc::FloatVector origin = app.m_WidgetManager->GetViewportOrigin();
    const lk::misc::FloatVector view = app.m_WidgetManager->GetViewportSize();
    const lk::misc::IntVector design = app.m_Renderer->GetSourceSize();
    const int x = static_cast<int>(origin.x + (at.x + size.x / 2) * view.x / static_cast<float>(design.x));
    const int y = static_cast<int>(origin.y + (at.y + size.y / 2) * view.y / static_cast<float>(design.y));
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = app.m_Renderer->GetWindow()->GetId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}
} // namespace lk::bench
