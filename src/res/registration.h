#pragma once
// What this library adds to the engine at start-up (the strings and plain files factories), registered with the
// resource manager by type name. The application calls the pairs of every library in order, lowest library first, and
// takes them back in reverse.

namespace lk::res
{
void RegisterResources();
void UnregisterResources();
} // namespace lk::res
