// The pointer position in screen coordinates, which the application turns into a client point by taking the
// window's position off again: it must follow the mouse events the window was given.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "platform/window/event_pump.h"
#include "platform/window/input.h"
#include "platform/window/window.h"

using namespace lk::plat;

namespace
{
// Feeds one event through the real SDL queue and drains it. The translator and its messages die
// here, so the position the test reads afterwards must be kept somewhere that outlives them. A
// failed ASSERT leaves only this helper, not the test that called it.
void Pump(const SDL_Event& event)
{
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1);
    CMessageTranslator translator;
    std::vector<WindowMessage> messages;
    PumpMessages(translator, messages);
}
} // namespace

TEST(Input, GlobalPointerIsTheWindowPositionPlusItsLastMouseEventUntilItLeaves)
{
    ASSERT_TRUE(InitVideo());
    WindowDesc desc;
    desc.titleUtf8 = "pointer";
    desc.width = 200;
    desc.height = 100;
    desc.hidden = true;
    desc.openGL = false;
    auto window = CWindow::Create(desc);
    ASSERT_NE(window, nullptr);

    struct Case
    {
        int32_t windowX, windowY, clientX, clientY;
        bool button;
    };
    // The third case presses at the last column of the 200-wide window: 278 + 199 = 477 and 156 +
    // 0 = 156. It shows that a button event moves the pointer too, not just motion.
    for (const Case& c : {Case{0, 0, 30, 40, false}, Case{100, 50, 30, 40, false}, Case{278, 156, 199, 0, true}})
    {
        window->SetPosition(c.windowX, c.windowY);
        SDL_Event event{};
        if (c.button)
        {
            event.type = SDL_MOUSEBUTTONDOWN;
            // The initialiser is positional: the window id is the third field and the coordinates
            // are the last two.
            event.button = {SDL_MOUSEBUTTONDOWN, 0, window->GetId(), 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0,
                            c.clientX, c.clientY};
        }
        else
        {
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = window->GetId();
            event.motion.x = c.clientX;
            event.motion.y = c.clientY;
        }
        Pump(event);
        // No case expects a negative sum, so -1 reveals a call that writes nothing.
        int32_t x = -1;
        int32_t y = -1;
        GetGlobalMousePosition(x, y);
        EXPECT_EQ(x, c.windowX + c.clientX) << "window at " << c.windowX;
        EXPECT_EQ(y, c.windowY + c.clientY) << "window at " << c.windowX;
    }

    // Outside our windows the desktop answers.
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.windowID = window->GetId();
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Pump(leave);
    int desktopX = 0;
    int desktopY = 0;
    SDL_GetGlobalMouseState(&desktopX, &desktopY);
    int32_t x = -1;
    int32_t y = -1;
    GetGlobalMousePosition(x, y);
    EXPECT_EQ(x, desktopX);
    EXPECT_EQ(y, desktopY);
    // The window has to go before the video system it was created in.
    window.reset();
    ShutdownVideo();
}
