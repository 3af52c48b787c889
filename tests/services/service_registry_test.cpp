// The registry of the platform's services: made from "game.xml" whatever it holds, one tool per class, none of them
// started; its tools configured by the first child of their exact key; the empty sign-in and cloud-save services it
// answers; and the registry as the game reaches it once the adapters registered.
#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/fs/temp_tree.h"
#include "game/base/service_registry.h"
#include "services/registration.h"
#include "services/service_registry.h"
#include "services/service_tools.h"

namespace
{
using services::CServiceRegistry;
using services::CServiceTool;

// Counts what happens to tools of its class; starts when its element's "start" is "true", and keeps the element's
// "n".
template <int Id> class CSpyTool : public CServiceTool
{
public:
    // Each Id has its own counters and is a class of its own to the registry. They are static and
    // keep their values from test to test, so a test that counts calls Reset first.
    static inline int s_Made = 0;
    static inline int s_Destroyed = 0;
    static inline int s_Inits = 0;
    static void Reset() { s_Made = s_Destroyed = s_Inits = 0; }

    CSpyTool() { ++s_Made; }
    ~CSpyTool() override { ++s_Destroyed; }
    // Counts the call even when the start fails. An absent attribute reads as an empty string, so
    // an element without "start" does not start the tool, nor does "True", as the comparison is
    // exact.
    bool Init(const pugi::xml_node& node) override
    {
        ++s_Inits;
        m_N = node.attribute("n").as_string();
        return std::string(node.attribute("start").as_string()) == "true";
    }
    std::string m_N;
};
using CSpy = CSpyTool<0>;

// A tool that keeps cloud saves and starts when told to.
template <int Id> class CCloudTool : public CSpyTool<Id>, public services::CEmptyCloudSaves
{
};

// A registry over a settings file of this text (none: no file at all).
struct RegistryOver
{
    // Binary mode writes the text byte for byte, zeros and line ends included. The stream closes
    // at the end of its statement, and the registry is made only then, which is why it sits in an
    // optional instead of being built with the other members.
    explicit RegistryOver(const std::optional<std::string>& text)
    {
        if (text)
            std::ofstream(m_Folder / "game.xml", std::ios::binary) << *text;
        m_Registry.emplace("", m_Folder / "game.xml");
    }
    // Declared before the registry, so the folder is removed only after the registry has been
    // destroyed.
    lk::test::TempDir m_Folder;
    std::optional<CServiceRegistry> m_Registry;
};

// Every tool class of the platform, each asked by its class.
template <class... T> struct ToolList
{
    // The pack expands to one GetTool per class, in the order of the list, with null for a class
    // that is not registered. The list holds the same 22 classes that the tests count, so a new
    // platform tool needs an entry here and a higher count there.
    static std::vector<const CServiceTool*> Get(const CServiceRegistry& registry) { return {registry.GetTool<T>()...}; }
};
using AllTools =
    ToolList<services::CAdmob, services::CAppLovin, services::CAppodeal, services::CAppsFlyer, services::CChartBoost,
             services::CCrossPromo, services::CDfpAdmob, services::CFacebook, services::CFlurry, services::CLiveTiles,
             services::CMicrosoftAd, services::CMicrosoftLive, services::CMocean, services::CMoPub,
             services::CNewsletter, services::COgury, services::CPlayServices, services::CRateMyApp, services::CSupport,
             services::CTellAFriend, services::CTwitter, services::CMirelight>;

// Each key given, the cross-promotion tool asked for more apps, and an element in other letter case.
constexpr const char* kFullSettings = R"(<?xml version="1.0"?>
<settings win="false">
  <admob/><appodeal/><apps_flyer/><chartboost more_apps="true"/><cross_promo/><flurry/><mocean/><rate_my_app/>
  <newsletter/><tell_a_friend/><facebook/><twitter/><dfpadmob/><applovin/><mirelight/><mopub/><playservices/>
  <ogury/><support/><live_tiles/><microsoft_ad_sdk/><microsoft_live/><Admob/>
</settings>)";
} // namespace

TEST(ServiceRegistryTest, EverySettingsFileGivesTheSameTwentyTwoToolsNoneStarted)
{
    // The binary text is given with its length, as a string made from the bare literal would end
    // at the first zero byte. Its 8 bytes are the 7 written out and the literal's own terminator.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"every key", std::string(kFullSettings)},
        {"no file", std::nullopt},
        {"empty file", std::string()},
        {"malformed", std::string("<settings><admob>")},
        {"cut in a tag", std::string("<settings><chartboost more_apps=\"tr")},
        {"other root", std::string("<config><admob/></config>")},
        {"settings not at the top", std::string("<game><settings><admob/></settings></game>")},
        {"binary", std::string("\xff\xfe\x00<\x00s\x00", 8)},
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE(name);
        RegistryOver over(text);
        const CServiceRegistry& registry = *over.m_Registry;
        // The same count with no file at all: the settings can configure tools but not add or
        // remove them.
        EXPECT_EQ(registry.GetToolCount(), 22u);
        for (const CServiceTool* tool : AllTools::Get(registry))
        {
            ASSERT_NE(tool, nullptr);
            EXPECT_FALSE(tool->IsInitialized()) << typeid(*tool).name();
            EXPECT_EQ(tool->GetOwner(), &registry);
        }
        // False even for the case with every key, whose element says more_apps="true".
        EXPECT_FALSE(registry.GetTool<services::CChartBoost>()->IsMoreAppsEnabled());
        EXPECT_FALSE(registry.GetTool<services::CRateMyApp>()->IsPromptHandled());
        EXPECT_NE(dynamic_cast<services::CEmptyCloudSaves*>(&over.m_Registry->GetCloudSaves()), nullptr);
        EXPECT_NE(dynamic_cast<services::CEmptyAuthSystem*>(&over.m_Registry->GetAuthSystem()), nullptr);
    }
}

TEST(ServiceRegistryTest, TheCrossPromotionToolReadsItsFlagYetTheRegisteredOneHasNone)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<settings><chartboost more_apps="true"/><chartboost more_apps="True"/>
                                        <chartboost/></settings>)"));
    // Run on the spot, so that the collected flags can be const. One fresh tool per element keeps
    // a flag from carrying over to the next.
    const std::vector<bool> read = [&] {
        std::vector<bool> flags;
        for (pugi::xml_node node : document.child("settings").children())
        {
            services::CChartBoost tool;
            // The start fails for each of the three elements, and the flag is read nevertheless.
            EXPECT_FALSE(tool.Initialize(node));
            flags.push_back(tool.IsMoreAppsEnabled());
        }
        return flags;
    }();
    EXPECT_EQ(read, (std::vector<bool>{true, false, false})) << "\"true\" exactly";
    // The tool that read it cannot start, so the one kept is made without its element.
    RegistryOver over{std::string(kFullSettings)};
    EXPECT_FALSE(over.m_Registry->GetTool<services::CChartBoost>()->IsMoreAppsEnabled());
}

TEST(ServiceRegistryTest, ASettingsChildIsTheFirstOfItsExactName)
{
    // The text and the comment ahead of the elements must be passed over, and the other names
    // differ from "spy" only by case or by one more letter, so neither a prefix match nor a
    // comparison that ignores case would do.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<settings>text<!--spy--><Spy n="case"/><spyx n="longer"/><spy n="first"/>
                                        <spy n="second"/></settings>)"));
    const pugi::xml_node settings = document.child("settings");
    // Two elements bear this exact name, and the earlier one wins.
    EXPECT_STREQ(CServiceRegistry::FindSettingsChild(settings, "spy").attribute("n").as_string(), "first");
    EXPECT_STREQ(CServiceRegistry::FindSettingsChild(settings, "Spy").attribute("n").as_string(), "case");
    // A mere beginning of a name finds nothing.
    EXPECT_FALSE(CServiceRegistry::FindSettingsChild(settings, "sp"));
    EXPECT_FALSE(CServiceRegistry::FindSettingsChild(settings, "SPY"));
    // A null parent is allowed and gives a null node, as happens when the file has no settings
    // element.
    EXPECT_FALSE(CServiceRegistry::FindSettingsChild(pugi::xml_node(), "spy"));
}

TEST(ServiceRegistryTest, AToolIsMadeOnceConfiguredWhenItStartsAndAgainWithoutItsElementWhenItDoesNot)
{
    pugi::xml_document document;
    // The cases below hold nodes that are only handles into this document, so it has to live as
    // long as they do.
    ASSERT_TRUE(document.load_string(R"(<settings><on n="a" start="true"/><off n="b"/></settings>)"));
    struct Case
    {
        const char* m_Name;
        pugi::xml_node m_Node;
        int m_Made;
        int m_Destroyed;
        int m_Inits;
        bool m_Initialized;
        const char* m_N;
    };
    const pugi::xml_node settings = document.child("settings");
    // In the last row the first tool is made, its Init reads "b" and answers false, and it is
    // destroyed; a second one is made and Init is not called on it. That gives 2 made, 1
    // destroyed, 1 Init and an empty "n", so nothing of the failed attempt is left.
    const Case cases[] = {
        {"no element", pugi::xml_node(), 1, 0, 0, false, ""},
        {"starts", settings.child("on"), 1, 0, 1, true, "a"},
        {"does not start", settings.child("off"), 2, 1, 1, false, ""},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.m_Name);
        // The tool of the previous case was destroyed at the end of its turn, before this reset,
        // and so does not disturb the counts.
        CSpy::Reset();
        const std::unique_ptr<CSpy> tool = services::CreateTool<CSpy>(each.m_Node);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(CSpy::s_Made, each.m_Made);
        EXPECT_EQ(CSpy::s_Destroyed, each.m_Destroyed);
        EXPECT_EQ(CSpy::s_Inits, each.m_Inits);
        EXPECT_EQ(tool->IsInitialized(), each.m_Initialized);
        EXPECT_EQ(tool->m_N, each.m_N);
    }
}

TEST(ServiceRegistryTest, ASecondToolOfAClassReplacesAndDestroysTheFirstAndTheRegistryDestroysItsTools)
{
    CSpy::Reset();
    {
        RegistryOver over(std::nullopt);
        CServiceRegistry& registry = *over.m_Registry;
        EXPECT_EQ(registry.GetTool<CSpy>(), nullptr) << "a class never registered";
        registry.Register(std::make_unique<CSpy>());
        auto second = std::make_unique<CSpy>();
        // Remembered before the move, to tell the second tool from the first by its address.
        CSpy* kept = second.get();
        registry.Register(std::move(second));
        // The first tool goes at once on being replaced, not at the end of the registry.
        EXPECT_EQ(CSpy::s_Destroyed, 1);
        EXPECT_EQ(registry.GetTool<CSpy>(), kept);
        EXPECT_EQ(kept->GetOwner(), &registry);
        // The platform's 22 and one spy: replacing a tool does not raise the count.
        EXPECT_EQ(registry.GetToolCount(), 23u);
    }
    // The inner scope has ended, and the registry took the second tool with it.
    EXPECT_EQ(CSpy::s_Destroyed, 2);
}

TEST(ServiceRegistryTest, TheServicesAnsweredAreTheFirstStartedInKeyOrderElseTheEmptyOnes)
{
    RegistryOver over(std::nullopt);
    CServiceRegistry& registry = *over.m_Registry;
    using First = CCloudTool<1>;
    using Second = CCloudTool<2>;
    // The expected order comes from the type names at run time, because their spelling depends on
    // the compiler and either class may come first.
    const bool firstComesFirst = std::string(typeid(First).name()) < typeid(Second).name();
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<on start="true"/>)"));
    const pugi::xml_node on = document.child("on");
    // Not started: passed by.
    registry.Register(services::CreateTool<First>(pugi::xml_node()));
    EXPECT_NE(dynamic_cast<services::CEmptyCloudSaves*>(&registry.GetCloudSaves()), nullptr);
    // The check above is not enough on its own: First is itself derived from CEmptyCloudSaves and
    // would pass it. Only the service that is not a tool gives null here.
    EXPECT_EQ(dynamic_cast<CServiceTool*>(&registry.GetCloudSaves()), nullptr) << "the process's empty service";
    // The one started tool so far, so it must be the answer whatever the key order.
    registry.Register(services::CreateTool<Second>(on));
    // The cast turns the tool's pointer into one to its cloud-save base, so that the addresses of
    // the same subobject are compared.
    EXPECT_EQ(&registry.GetCloudSaves(), static_cast<game::ICloudSaves*>(registry.GetTool<Second>()));
    // Takes the place of the First that had not started; now both have started and the order
    // decides.
    registry.Register(services::CreateTool<First>(on));
    game::ICloudSaves* first = registry.GetTool<First>();
    game::ICloudSaves* second = registry.GetTool<Second>();
    EXPECT_EQ(&registry.GetCloudSaves(), firstComesFirst ? first : second);
    EXPECT_NE(dynamic_cast<services::CEmptyAuthSystem*>(&registry.GetAuthSystem()), nullptr) << "none signs in";
}

TEST(ServiceRegistryTest, TheEmptyServicesAnswerAtOnceAndSkipEmptyCallbacks)
{
    services::CEmptyAuthSystem auth;
    // Gathers the statuses for both halves of the test: two from the empty sign-in service, and
    // still two after the account's request near the end.
    std::vector<int> statuses;
    services::IAuthSystem::Done record = [&](int status) { statuses.push_back(status); };
    // Holds no function, so a service that called it without looking would fail.
    services::IAuthSystem::Done none;
    auth.RequestSignIn(record);
    auth.RequestSignOut(record);
    auth.RequestSignIn(none);
    auth.RequestSignOut(none);
    // Read directly after the calls, with nothing run in between: the answers come during the
    // requests, one for the sign-in and one for the sign-out.
    EXPECT_EQ(statuses, (std::vector<int>{3, 3}));
    EXPECT_FALSE(auth.IsSignedIn());

    // The empty cloud saves and the store account's: the same answers, except that the account never lists files.
    services::CEmptyCloudSaves empty;
    services::CMicrosoftLive live;
    // The casts give both pointers one type, which the braced list needs in order to be deduced.
    for (game::ICloudSaves* saves : {static_cast<game::ICloudSaves*>(&empty), static_cast<game::ICloudSaves*>(&live)})
    {
        std::vector<intptr_t> results;
        int lists = 0;
        const game::ICloudSaves::Done done = [&](intptr_t result) { results.push_back(result); };
        EXPECT_FALSE(saves->IsAvailable());
        saves->SetEnabled(1);
        saves->RequestUpload(done);
        saves->RequestDownload(done);
        saves->RequestCopies("a1b2c3d4", done);
        saves->RequestFileList([&](const std::list<std::u16string>& names) {
            ++lists;
            // Checked inside the callback, so it counts only where the list is answered; the
            // number of calls is checked separately below.
            EXPECT_TRUE(names.empty());
        });
        // The same requests without a callback have to return quietly and add nothing to the
        // results.
        saves->RequestUpload(nullptr);
        saves->RequestCopies("a1b2c3d4", nullptr);
        saves->RequestFileList(nullptr);
        // One 0 each from the upload, the download and the copies.
        EXPECT_EQ(results, (std::vector<intptr_t>{0, 0, 0}));
        // Told apart by address: the empty service answers the one request that has a callback,
        // the account none.
        EXPECT_EQ(lists, saves == &empty ? 1 : 0);
    }
    // The account signs in only with the status 0; its sign-in requests never answer.
    EXPECT_FALSE(live.IsSignedIn());
    live.RequestSignIn(record);
    // Still the two statuses from before; the account's request added none.
    EXPECT_EQ(statuses.size(), 2u);
    // Given directly, as no request brings a status here.
    live.SetSignInStatus(0);
    EXPECT_TRUE(live.IsSignedIn());
}

TEST(ServiceRegistryTest, TheGameReachesTheAdaptersRegistryOnceTheyRegistered)
{
    // The registry is shared by the whole process, so this holds only if the tests run earlier
    // have unregistered their services.
    EXPECT_EQ(game::GetTools(), nullptr) << "nothing is registered yet";
    EXPECT_EQ(services::GetServiceRegistry(), nullptr);
    services::RegisterServices();
    game::IServiceRegistry* tools = game::GetTools();
    ASSERT_NE(tools, nullptr);
    // Both ways lead to one object, the game's through its interface and the adapters' through the
    // class.
    EXPECT_EQ(services::GetServiceRegistry(), tools);
    EXPECT_EQ(game::GetTools(), tools) << "made once";
    EXPECT_EQ(services::GetServiceRegistry()->GetToolCount(), 22u);
    EXPECT_EQ(services::GetServiceRegistry()->GetName(), "");
    int reports = 0;
    // The reference captured is to a local, which is enough because the callback runs within the
    // call, as the count below shows.
    tools->GetCloudSaves().RequestCopies("a1b2c3d4", [&](intptr_t left) {
        ++reports;
        EXPECT_EQ(left, 0);
    });
    EXPECT_EQ(reports, 1) << "at once, no copies";
    // Only called, to show that it returns; nothing about its effect is checked.
    services::GetServiceRegistry()->OpenUrl("https://example.org/");
    // Leaves the process as the first lines found it, which the tests that follow may rely on.
    services::UnregisterServices();
    EXPECT_EQ(game::GetTools(), nullptr);
}
