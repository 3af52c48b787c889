#pragma once
// What this library adds to the engine at start-up (the particles and clips factories), registered with the resource
// manager by type name. The application calls the pairs of every library in order, lowest library first, and takes them
// back in reverse.

namespace lk::misc::anim
{
void RegisterAnim();
void UnregisterAnim();
} // namespace lk::misc::anim
