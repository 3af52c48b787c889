#pragma once
// What the game asks of the platform's optional services (cloud saves and the like). The registry itself lives
// above the game, with the service adapters, which register how to make it at start-up; the game reaches it
// through GetTools.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace game
{
// Keeps copies of a player's files elsewhere; the copies it brings down are left as ".tmp" files beside the local
// ones, which the profile manager then takes over (CProfileManager::ApplyCloudSaves). Callbacks run on the main
// thread. Not deleted through this interface.
class ICloudSaves
{
public:
    using Done = std::function<void(intptr_t result)>;
    using ListDone = std::function<void(const std::list<std::u16string>& names)>;

    virtual bool IsAvailable() = 0;
    virtual void SetEnabled(intptr_t enabled) = 0;
    virtual void RequestUpload(Done done) = 0;
    virtual void RequestDownload(Done done) = 0;
    // Asks for the copies of the profile's files; `done` gets a nonzero result when copies were left.
    virtual void RequestCopies(const std::string& uid, Done done) = 0;
    virtual void RequestFileList(ListDone done) = 0;

protected:
    ~ICloudSaves() = default;
};

class IServiceRegistry
{
public:
    virtual ~IServiceRegistry() = default;
    virtual ICloudSaves& GetCloudSaves() = 0;
    // Hands a link (an address of the web or of mail) to the platform; nothing opens on a platform without it.
    virtual void OpenUrl(const char* url) = 0;
};

// Makes the registry from its name text and the path of its settings file.
using ServiceRegistryMaker =
    std::function<std::unique_ptr<IServiceRegistry>(const std::string& name, const std::string& settingsPath)>;
// Installed by the service adapters at start-up; an empty maker removes it and the registry made by it.
void SetServiceRegistryMaker(ServiceRegistryMaker maker);
// The registry, made at the first call from an empty name and "game.xml"; null (logged once) when no maker is
// installed.
IServiceRegistry* GetTools();
} // namespace game
