/*
 * Fills the function pointer table by expanding the shared list into one lookup, one assignment
 * and one null check per entry.
 */
#include "platform/gpu/gl_functions.h"

#include <SDL2/SDL_video.h>

#include "platform/sys/plat_log.h"

namespace lk::plat::gpu
{
bool GLFunctions::Load()
{
    // A failed lookup clears this flag but does not end the method, so one run logs all the
    // missing names and a later success cannot turn the result back to true.
    bool ok = true;
#define LK_GL_LOAD(type, name)                                                                                         \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                                  \
    if (!name)                                                                                                         \
    {                                                                                                                  \
        Log(3, "OpenGL function gl%s is missing", #name);                                                              \
        ok = false;                                                                                                    \
    }
    LK_GL_FUNCTIONS(LK_GL_LOAD)
#undef LK_GL_LOAD
    return ok;
}
} // namespace lk::plat::gpu
