#pragma once
// The service adapters' start-up registration: how the game makes its service registry, the command "rate_app" and
// the rating prompt's hooks.
namespace services
{
void RegisterServices();
void UnregisterServices();
} // namespace services
