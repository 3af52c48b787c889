#pragma once
// The registry of the platform's optional services (advertising, analytics, social, sign-in, cloud saves, rating,
// cross-promotion, newsletter, support): one tool per service class, configured from the children of "settings" in
// "game.xml". On this platform no tool can start: each one's configuration step fails, and every call does nothing
// or gives a fixed answer, so the game sees services that are never available.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include <pugixml.hpp>

#include "game/base/service_registry.h"

namespace services
{
class CServiceRegistry;

// The base of every tool.
class CServiceTool
{
public:
    CServiceTool() = default;
    CServiceTool(const CServiceTool&) = delete;
    CServiceTool& operator=(const CServiceTool&) = delete;
    virtual ~CServiceTool() = default;
    // Configures the tool from its settings element; true when the service can be used.
    virtual bool Init(const pugi::xml_node& node) = 0;

    bool Initialize(const pugi::xml_node& node)
    {
        m_Initialized = Init(node);
        return m_Initialized;
    }
    bool IsInitialized() const { return m_Initialized; }
    void SetOwner(CServiceRegistry* owner) { m_Owner = owner; }
    CServiceRegistry* GetOwner() const { return m_Owner; }

private:
    bool m_Initialized = false;
    CServiceRegistry* m_Owner = nullptr;
};

// A sign-in service. Not deleted through this interface.
class IAuthSystem
{
public:
    using Done = std::function<void(int status)>;

    virtual void RequestSignIn(Done& done) = 0;
    virtual void RequestSignOut(Done& done) = 0;
    virtual bool IsSignedIn() = 0;

protected:
    ~IAuthSystem() = default;
};

// What the registry answers when no started tool signs in: each request reports status 3 at once.
class CEmptyAuthSystem : public IAuthSystem
{
public:
    static constexpr int kNoService = 3;

    void RequestSignIn(Done& done) override;
    void RequestSignOut(Done& done) override;
    bool IsSignedIn() override { return false; }
};

// What the registry answers when no started tool keeps cloud saves: nothing is kept, each request reports 0 (and
// the file list an empty list) at once.
class CEmptyCloudSaves : public game::ICloudSaves
{
public:
    bool IsAvailable() override { return false; }
    void SetEnabled(intptr_t /*enabled*/) override {}
    void RequestUpload(Done done) override;
    void RequestDownload(Done done) override;
    void RequestCopies(const std::string& uid, Done done) override;
    void RequestFileList(ListDone done) override;
};

// A new T configured from the node when the node is given and T's configuration succeeds; else a new T that was
// never configured. Never null.
template <class T> std::unique_ptr<T> CreateTool(const pugi::xml_node& node)
{
    if (node)
    {
        auto tool = std::make_unique<T>();
        if (tool->Initialize(node))
            return tool;
    }
    return std::make_unique<T>();
}

class CServiceRegistry : public game::IServiceRegistry
{
public:
    // Keeps the name (nothing reads it) and loads the settings file.
    CServiceRegistry(const std::string& name, const std::string& settingsPath);
    ~CServiceRegistry() override;

    // Makes and registers the tool of every settings key, in the keys' fixed order, each from the first child of
    // "settings" named exactly by its key. A file that is missing, unreadable or malformed, or has no "settings",
    // gives tools that were never configured; nothing of the file is logged.
    void LoadSettings(const std::string& path);
    // The first child of the settings element whose name is the key (case-sensitive); empty when there is none.
    static pugi::xml_node FindSettingsChild(const pugi::xml_node& settings, const char* key);

    // Stores the tool as the one of its class, destroying the one stored before, and makes this its owner.
    template <class T> void Register(std::unique_ptr<T> tool)
    {
        std::unique_ptr<CServiceTool>& entry = m_ToolsByType[typeid(T).name()];
        entry.reset();
        tool->SetOwner(this);
        entry = std::move(tool);
    }
    // The tool of the class; null when none is registered.
    template <class T> T* GetTool() const
    {
        const auto found = m_ToolsByType.find(typeid(T).name());
        return found == m_ToolsByType.end() ? nullptr : static_cast<T*>(found->second.get());
    }
    size_t GetToolCount() const { return m_ToolsByType.size(); }
    const std::map<std::string, std::unique_ptr<CServiceTool>>& GetToolsByType() const { return m_ToolsByType; }

    // The first started tool, in key order, that keeps cloud saves (signs in); the empty service when none does.
    game::ICloudSaves& GetCloudSaves() override;
    IAuthSystem& GetAuthSystem();
    // Opening links is not offered on this platform: does nothing.
    void OpenUrl(const char* url) override;

    const std::string& GetName() const { return m_Name; }

private:
    std::string m_Name;
    std::map<std::string, std::unique_ptr<CServiceTool>> m_ToolsByType;
};

// The game's registry as the adapters know it: null when the game has none, or one not made by the adapters.
CServiceRegistry* GetServiceRegistry();
// The tool of the class in the game's registry; null without a registry.
template <class T> T* GetServiceTool()
{
    CServiceRegistry* registry = GetServiceRegistry();
    return registry ? registry->GetTool<T>() : nullptr;
}
} // namespace services
