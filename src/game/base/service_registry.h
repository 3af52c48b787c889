#pragma once
// What the game asks of the platform's optional services (cloud saves and the like). The registry itself lives
// above the game, with the service adapters, which register how to make it at start-up; the game reaches it
// through GetTools.
#include <functional>
#include <memory>
#include <string>

namespace game
{
// Keeps copies of a player's files elsewhere; the copies it brings down are left as ".tmp" files beside the local
// ones, which the profile manager then takes over (CProfileManager::ApplyCloudSaves).
class ICloudSaves
{
public:
    virtual ~ICloudSaves() = default;
    // Asks for the copies of the profile's files; `done` runs on the main thread with true when copies were left.
    virtual void RequestCopies(const std::string& uid, std::function<void(bool copiesLeft)> done) = 0;
};

class IServiceRegistry
{
public:
    virtual ~IServiceRegistry() = default;
    virtual ICloudSaves& GetCloudSaves() = 0;
};

// Makes the registry from its settings file name and settings text.
using ServiceRegistryMaker =
    std::function<std::unique_ptr<IServiceRegistry>(const std::string& settingsFile, const std::string& settingsText)>;
// Installed by the service adapters at start-up; an empty maker removes it and the registry made by it.
void SetServiceRegistryMaker(ServiceRegistryMaker maker);
// The registry, made once from "game.xml" and an empty text; null (logged once) when no maker is installed.
IServiceRegistry* GetTools();
} // namespace game
