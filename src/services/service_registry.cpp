/*
 * Builds the service tools from the settings file and picks which of them answers cloud-save and
 * sign-in requests. Construction parses the file and runs the table of makers; each maker finds
 * its element, configures a tool and stores it under its type name. The getters scan that map for
 * a started tool and otherwise return a shared empty service. No tool in the table starts, so with
 * these the getters end at the empty services.
 */
#include "services/service_registry.h"

#include <cstring>
#include <list>

#include "core/diag/log.h"
#include "services/service_tools.h"

namespace services
{
namespace
{
// Reports 0 at once; an empty callback is skipped.
void ReportNothing(const game::ICloudSaves::Done& done)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (done)
        done(0);
}

using ToolMaker = void (*)(CServiceRegistry& registry, const pugi::xml_node& settings);

template <class T> void MakeTool(CServiceRegistry& registry, const pugi::xml_node& settings)
{
    // Without a matching element the node is empty, so CreateTool skips Init; the tool is
    // registered all the same and GetTool still finds it.
    registry.Register<T>(CreateTool<T>(CServiceRegistry::FindSettingsChild(settings, T::kKey)));
}

template <class T> constexpr ToolMaker Entry()
{
    return &MakeTool<T>;
}

// The tools in the order they are made, named by their settings keys.
constexpr ToolMaker kTools[] = {
    Entry<CAdmob>(),       Entry<CAppodeal>(),      Entry<CAppsFlyer>(), Entry<CChartBoost>(), Entry<CCrossPromo>(),
    Entry<CFlurry>(),      Entry<CMocean>(),        Entry<CRateMyApp>(), Entry<CNewsletter>(), Entry<CTellAFriend>(),
    Entry<CFacebook>(),    Entry<CTwitter>(),       Entry<CDfpAdmob>(),  Entry<CAppLovin>(),   Entry<CMirelight>(),
    Entry<CMoPub>(),       Entry<CPlayServices>(),  Entry<COgury>(),     Entry<CSupport>(),    Entry<CLiveTiles>(),
    Entry<CMicrosoftAd>(), Entry<CMicrosoftLive>(),
};

template <class I, class E> I& FirstStarted(const std::map<std::string, std::unique_ptr<CServiceTool>>& tools)
{
    for (const auto& [key, tool] : tools)
    {
        if (!tool || !tool->IsInitialized())
            continue;
        if (auto* service = dynamic_cast<I*>(tool.get()))
            return *service;
    }
    static E empty;
    return empty;
}
} // namespace

void CEmptyAuthSystem::RequestSignIn(Done& done)
{
    if (done)
        done(kNoService);
}

void CEmptyAuthSystem::RequestSignOut(Done& done)
{
    if (done)
        done(kNoService);
}

void CEmptyCloudSaves::RequestUpload(Done done)
{
    ReportNothing(done);
}

void CEmptyCloudSaves::RequestDownload(Done done)
{
    ReportNothing(done);
}

void CEmptyCloudSaves::RequestCopies(const std::string& /*uid*/, Done done)
{
    ReportNothing(done);
}

void CEmptyCloudSaves::RequestFileList(ListDone done)
{
    if (done)
        done(std::list<std::u16string>());
}

bool CChartBoost::Init(const pugi::xml_node& node)
{
    // Only the exact text "true" counts: "1" or "True" gives false, and a missing attribute reads
    // as an empty string. The flag stays on this instance, which CreateTool drops when Init
    // returns false.
    m_MoreApps = std::strcmp(node.attribute("more_apps").as_string(), "true") == 0;
    return false;
}

void CMicrosoftLive::RequestUpload(game::ICloudSaves::Done done)
{
    ReportNothing(done);
}

void CMicrosoftLive::RequestDownload(game::ICloudSaves::Done done)
{
    ReportNothing(done);
}

void CMicrosoftLive::RequestCopies(const std::string& /*uid*/, game::ICloudSaves::Done done)
{
    ReportNothing(done);
}

CServiceRegistry::CServiceRegistry(const std::string& name, const std::string& settingsPath) : m_Name(name)
{
    LoadSettings(settingsPath);
    // The settings may hold a service's keys: only the count is told.
    LK_LOG("services", 1, "platform services: %zu adapters, none available on this platform", m_ToolsByType.size());
}

CServiceRegistry::~CServiceRegistry()
{
    // Tools are destroyed while their map entries still exist, so a lookup made during a tool's
    // destruction meets an intact map.
    for (auto& [key, tool] : m_ToolsByType)
        tool.reset();
    m_ToolsByType.clear();
}

void CServiceRegistry::LoadSettings(const std::string& path)
{
    pugi::xml_document document;
    // A missing or malformed file leaves the document empty, and every tool is made without its element.
    static_cast<void>(document.load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto));
    // Without "settings" this is a null node, which pugixml lets FindSettingsChild walk as having
    // no children.
    const pugi::xml_node settings = document.child("settings");
    for (const ToolMaker make : kTools)
        make(*this, settings);
}

pugi::xml_node CServiceRegistry::FindSettingsChild(const pugi::xml_node& settings, const char* key)
{
    for (pugi::xml_node child = settings.first_child(); child; child = child.next_sibling())
    {
        if (std::strcmp(child.name(), key) == 0)
            return child;
    }
    return pugi::xml_node();
}

game::ICloudSaves& CServiceRegistry::GetCloudSaves()
{
    return FirstStarted<game::ICloudSaves, CEmptyCloudSaves>(m_ToolsByType);
}

IAuthSystem& CServiceRegistry::GetAuthSystem()
{
    return FirstStarted<IAuthSystem, CEmptyAuthSystem>(m_ToolsByType);
}

// Links come from the game's data: a platform that opens them does it through lk::misc::ShellOpen alone (http,
// https and mailto, no shell).
void CServiceRegistry::OpenUrl(const char* /*url*/) {}

CServiceRegistry* GetServiceRegistry()
{
    return dynamic_cast<CServiceRegistry*>(game::GetTools());
}
} // namespace services
