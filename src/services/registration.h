#pragma once
// The service adapters' start-up registration: how the game makes its service registry.
namespace services
{
void RegisterServices();
void UnregisterServices();
} // namespace services
