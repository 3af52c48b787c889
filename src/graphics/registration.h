#pragma once
// What this library adds to the engine at start-up (the picture, alpha mask, video, font and shader factories),
// registered with the resource manager by type name. The application calls the pairs of every library in order, lowest
// library first, and takes them back in reverse.

namespace lk::graphics
{
void RegisterGraphics();
void UnregisterGraphics();
} // namespace lk::graphics
