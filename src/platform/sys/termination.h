#pragma once
// SIGTERM and SIGINT end the program in order, also when they arrive before any window exists: from the start
// of the program they only mark a request, which the message loop turns into a quit message. A second signal
// ends the program at once, for a run that no longer reaches its loop.
namespace lk::plat
{
void InstallTerminationHandlers();
// The pending request's signal, taken once (0 when none is pending).
int TakeTerminationRequest();
} // namespace lk::plat
