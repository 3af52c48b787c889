/*
 * Puts up a blocking SDL message box, or only logs when the environment offers no display for it.
 */
#include "platform/sys/message_box.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

#include "platform/sys/plat_log.h"

namespace lk::plat
{
bool HasDisplay()
{
    // These two drivers show nothing on a screen, so they win even when DISPLAY is set.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return false;
    // A variable that is set but empty counts as unset.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

int ShowMessageBox(int level, const char* captionUtf8, const char* textUtf8)
{
    if (!HasDisplay())
    {
        LogOnce("message-box", 1, "No display: message boxes are only logged");
        return 0;
    }
    const Uint32 flags = level >= 3   ? SDL_MESSAGEBOX_ERROR
                         : level == 2 ? SDL_MESSAGEBOX_WARNING
                                      : SDL_MESSAGEBOX_INFORMATION;
    // Without an owner window the call still blocks until the user closes the box.
    if (SDL_ShowSimpleMessageBox(flags, captionUtf8, textUtf8, nullptr) != 0)
    {
        Log(2, "SDL_ShowSimpleMessageBox failed: %s", SDL_GetError());
        return 0;
    }
    return 1;
}
} // namespace lk::plat
