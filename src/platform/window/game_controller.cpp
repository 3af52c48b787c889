/*
 * Reads the left stick of one game controller, starting SDL's controller support on first use and
 * keeping the controller open between calls. CloseGameController undoes both, and a later read
 * starts afresh.
 */
#include "platform/window/game_controller.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sys/plat_log.h"

namespace lk::plat
{
namespace
{
SDL_GameController* g_Controller = nullptr;
bool g_SubsystemTried = false;
bool g_SubsystemUp = false;

float AxisValue(SDL_GameControllerAxis axis)
{
    const float raw = static_cast<float>(SDL_GameControllerGetAxis(g_Controller, axis));
    // SDL's range is -32768 to 32767, so the lowest value would fall just below -1 without the
    // clamp.
    return std::clamp(raw / 32767.0f, -1.0f, 1.0f);
}
} // namespace

bool GetGameControllerStick(float& x, float& y)
{
    if (!g_SubsystemTried)
    {
        // Set before the outcome is known, so a failure is logged once and not retried until
        // CloseGameController clears it.
        g_SubsystemTried = true;
        g_SubsystemUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!g_SubsystemUp)
            Log(2, "game controllers are not available: %s", SDL_GetError());
    }
    if (!g_SubsystemUp)
        return false;
    if (g_Controller && !SDL_GameControllerGetAttached(g_Controller))
    {
        // An unplugged controller is dropped first, so the search below can find another in the
        // same call.
        SDL_GameControllerClose(g_Controller);
        g_Controller = nullptr;
    }
    if (!g_Controller)
    {
        SDL_GameControllerUpdate();
        for (int i = 0; i < SDL_NumJoysticks() && !g_Controller; ++i)
        {
            if (SDL_IsGameController(i))
                g_Controller = SDL_GameControllerOpen(i);
        }
        // On false, x and y keep the caller's values.
        if (!g_Controller)
            return false;
        Log(1, "game controller: %s", SDL_GameControllerName(g_Controller));
    }
    x = AxisValue(SDL_CONTROLLER_AXIS_LEFTX);
    y = AxisValue(SDL_CONTROLLER_AXIS_LEFTY);
    return true;
}

void CloseGameController()
{
    // The controller must be closed while its subsystem is still running.
    if (g_Controller)
        SDL_GameControllerClose(g_Controller);
    g_Controller = nullptr;
    if (g_SubsystemUp)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_SubsystemUp = false;
    g_SubsystemTried = false;
}
} // namespace lk::plat
