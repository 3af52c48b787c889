/*
 * Creates movie players through one replaceable factory shared by the whole process, and answers
 * null while none is set.
 */
#include "platform/movie/movie_player.h"

#include <utility>

#include "platform/sys/plat_log.h"

namespace lk::plat
{
namespace
{
MoviePlayerBackend& Backend()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static MoviePlayerBackend backend;
    return backend;
}
} // namespace

std::unique_ptr<IMoviePlayer> CreateMoviePlayer(IMoviePlayerEvents* events)
{
    if (Backend())
        return Backend()(events);
    LogOnce("movie player", 2, "movie player: not available on this platform; movies are not shown");
    return nullptr;
}

void SetMoviePlayerBackend(MoviePlayerBackend backend)
{
    Backend() = std::move(backend);
}
} // namespace lk::plat
