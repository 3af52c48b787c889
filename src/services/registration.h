#pragma once
// The service adapters' start-up registration: how the game makes its service registry, the command "rate_app", the
// rating prompt's hooks, the more-games buttons with their hook, and the analytics hooks.
namespace services
{
void RegisterServices();
void UnregisterServices();
} // namespace services
