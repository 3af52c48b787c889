#pragma once
// A game application (the game's own, or the showcase's) that runs a script, one step a frame, and the SDL input a
// player would give it: mouse moves and clicks at a widget's centre, keys and text, pushed into SDL's queue so that
// they take the shell's message path.
#include <SDL.h>

#include <functional>
#include <vector>

#include "app/standalone_application_windows.h"
#include "game/app/design_mode.h"
#include "graphics/renderer.h"
#include "gui/widget_manager.h"
#include "platform/pin_modules.h"
#include "platform/window/window.h"

namespace lk::test
{
// Runs one step of its script each frame; a step that answers false is tried again the next frame. Quits after
// the last step, or after a frame limit.
template <class App> class CScriptedApp : public CDesignMode<App>
{
public:
    using Step = std::function<bool(CScriptedApp&)>;
    explicit CScriptedApp(int frameLimit = 600) : m_FrameLimit(frameLimit) {}
    std::vector<Step> m_Script;
    size_t m_Next = 0;
    int m_Frames = 0;
    // A script that walks between scenes waits for their fades and the scripts' camera moves.
    int m_FrameLimit;
    using App::m_Renderer;
    using App::m_WidgetManager;

    void OnUpdate() override
    {
        App::OnUpdate();
        if (m_Next == m_Script.size() || ++m_Frames > m_FrameLimit)
        {
            this->m_SystemIntegration->RequestQuit();
            return;
        }
        if (m_Script[m_Next](*this))
            ++m_Next;
    }

    // Starts and plays the script to its end or the frame limit; false when the application does not start.
    bool Play()
    {
        if (!this->Init())
            return false;
        PinLoadedModules();
        this->Run();
        this->Shutdown();
        return true;
    }

    // The showcase: starts, shows the page of the title and plays the script to its end or the frame limit; false
    // when the application does not start or has no such page.
    bool PlayOnPage(const char16_t* title)
    {
        if (!this->Init())
            return false;
        PinLoadedModules();
        const size_t page = this->FindPage(title);
        if (page < this->GetPageCount())
        {
            this->ShowPage(page);
            this->Run();
        }
        this->Shutdown();
        return page < this->GetPageCount();
    }

    // The widget's centre in window pixels.
    SDL_Point WindowPoint(const lk::gui::CWidget& widget) const { return WindowPoint(widget, {0.5f, 0.5f}); }
    // The point of the widget at that fraction of its width and height, in window pixels.
    SDL_Point WindowPoint(const lk::gui::CWidget& widget, lk::misc::FloatVector fraction) const
    {
        const lk::misc::FloatVector at = widget.GetAbsolutePosition(true);
        const lk::misc::FloatVector size = widget.GetSize();
        const lk::misc::FloatVector origin = m_WidgetManager->GetViewportOrigin();
        const lk::misc::FloatVector view = m_WidgetManager->GetViewportSize();
        const lk::misc::IntVector design = m_Renderer->GetSourceSize();
        const float sx = view.x / static_cast<float>(design.x);
        const float sy = view.y / static_cast<float>(design.y);
        return {static_cast<int>(origin.x + (at.x + size.x * fraction.x) * sx),
                static_cast<int>(origin.y + (at.y + size.y * fraction.y) * sy)};
    }
    void Move(SDL_Point point) const
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = m_Renderer->GetWindow()->GetId();
        e.motion.x = point.x;
        e.motion.y = point.y;
        SDL_PushEvent(&e);
    }
    void Click(SDL_Point point) const
    {
        Button(point, SDL_MOUSEBUTTONDOWN);
        Button(point, SDL_MOUSEBUTTONUP);
    }
    // A click, then a second press that the shell takes for a double click, and its release.
    void DoubleClick(SDL_Point point) const
    {
        Click(point);
        Button(point, SDL_MOUSEBUTTONDOWN, 2);
        Button(point, SDL_MOUSEBUTTONUP, 2);
    }
    // The left button going down or up at the point.
    void Button(SDL_Point point, Uint32 type, Uint8 clicks = 1) const
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = m_Renderer->GetWindow()->GetId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = point.x;
        e.button.y = point.y;
        SDL_PushEvent(&e);
    }
    void Key(SDL_Keycode key) const
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = m_Renderer->GetWindow()->GetId();
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        // As the keyboard's own events do, the key carries the modifiers held (SDL_SetModState in a test).
        e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }
    void Text(const char* utf8) const
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = m_Renderer->GetWindow()->GetId();
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        SDL_PushEvent(&e);
    }
};

} // namespace lk::test
