#pragma once
// The tool of each optional service, one class per service. On this platform none of them reaches a service: Init
// fails without reading its element (the cross-promotion tool reads one flag first), and every operation does
// nothing or answers false or an empty text. Operations are declared in the order of the services' interfaces, so
// that an adapter that can start fills in the same slots.
#include <cstdint>
#include <string>

#include "services/service_registry.h"

namespace services
{
// A word-sized argument: a number or a handle, as the service's interface takes it.
using Word = intptr_t;

// The advertising tools.
class CAdmob : public CServiceTool
{
public:
    static constexpr const char* kKey = "admob";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void ShowBanner(Word /*placement*/) {}
    virtual void HideBanner(Word /*placement*/) {}
    virtual void ShowInterstitial(Word /*placement*/) {}
    virtual void CacheInterstitial(Word /*placement*/) {}
    virtual void OnResume() {}
};

class CAppLovin : public CServiceTool
{
public:
    static constexpr const char* kKey = "applovin";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void ShowInterstitial() {}
    virtual void CacheInterstitial() {}
    virtual void ShowRewarded() {}
};

class CAppodeal : public CServiceTool
{
public:
    static constexpr const char* kKey = "appodeal";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void Show(Word /*kind*/) {}
    virtual void Hide() {}
    virtual void Cache() {}
    virtual void OnResume() {}
    virtual bool IsInterstitialLoaded() { return false; }
    virtual bool IsBannerLoaded() { return false; }
    virtual bool IsRewardedLoaded() { return false; }
    virtual void ShowRewarded(Word /*placement*/) {}
};

class CAppsFlyer : public CServiceTool
{
public:
    static constexpr const char* kKey = "apps_flyer";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
};

// The cross-promotion tool: its element's "more_apps" is read, yet the tool never starts, so the registered one
// never offers more apps.
class CChartBoost : public CServiceTool
{
public:
    static constexpr const char* kKey = "chartboost";
    bool Init(const pugi::xml_node& node) override;
    virtual void ShowInterstitial(Word /*placement*/) {}
    virtual void ShowMoreApps(const char* /*location*/) {}
    virtual bool IsMoreAppsEnabled() { return m_MoreApps; }

private:
    bool m_MoreApps = false;
};

class CCrossPromo : public CServiceTool
{
public:
    static constexpr const char* kKey = "cross_promo";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void Show() {}
};

class CDfpAdmob : public CServiceTool
{
public:
    static constexpr const char* kKey = "dfpadmob";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void ShowBanner(Word /*placement*/) {}
    virtual void HideBanner(Word /*placement*/) {}
};

class CFacebook : public CServiceTool
{
public:
    static constexpr const char* kKey = "facebook";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void LogIn() {}
    virtual void PostStatus(Word /*text*/, Word /*link*/, Word /*done*/) {}
    virtual void PostPicture(Word /*text*/, Word /*picture*/, Word /*size*/, Word /*done*/) {}
    virtual void PostLink(Word /*text*/, Word /*link*/, Word /*picture*/, Word /*done*/) {}
    virtual void Invite(Word /*title*/, Word /*text*/, Word /*link*/, Word /*picture*/, Word /*done*/) {}

private:
    // The session of a started tool.
    [[maybe_unused]] Word m_Session = 0;
};

// The analytics tool: the game's hooks report the player's steps to it.
class CFlurry : public CServiceTool
{
public:
    static constexpr const char* kKey = "flurry";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void OnMoreGamesShown() {}
    virtual void OnMoreGamesClosed() {}
    virtual void OnRateButton() {}
    virtual void OnRateDialogClosed() {}
    virtual void OnSupportButton() {}
    virtual void OnScreenShown(Word /*screen*/) {}
    virtual void OnScreenClosed(Word /*screen*/) {}
    virtual void OnLevelStarted(const char* /*level*/) {}
    virtual void OnLevelCompleted(const char* /*level*/) {}
    virtual void OnSceneOpened(Word /*scene*/) {}
    virtual void OnMinigameStarted(Word /*minigame*/) {}
    virtual void OnMinigameCompleted(Word /*minigame*/) {}
    virtual void OnMinigameSkipped(Word /*minigame*/) {}
    virtual void OnHintUsed(Word /*scene*/) {}
    virtual void OnChapterStarted(Word /*chapter*/) {}
    virtual void OnChapterCompleted(Word /*chapter*/) {}
    virtual void OnPurchase(Word /*item*/) {}
    virtual void LogEvent(Word /*name*/, Word /*parameters*/) {}
    virtual void OnSessionStarted() {}
    virtual void OnSessionEnded() {}
    virtual void OnPaused() {}
    virtual void OnResumed() {}
};

class CLiveTiles : public CServiceTool
{
public:
    static constexpr const char* kKey = "live_tiles";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
};

class CMicrosoftAd : public CServiceTool
{
public:
    static constexpr const char* kKey = "microsoft_ad_sdk";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void ShowBanner(Word /*placement*/) {}
    virtual void HideBanner() {}
};

// The store's account service: cloud saves and sign-in. Its cloud requests report 0 at once, its file list and
// sign-in requests never answer; it is signed in only with the status 0.
class CMicrosoftLive : public CServiceTool, public game::ICloudSaves, public IAuthSystem
{
public:
    static constexpr const char* kKey = "microsoft_live";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void SetSignInStatus(Word status) { m_SignInStatus = static_cast<int32_t>(status); }

    bool IsAvailable() override { return false; }
    void SetEnabled(Word /*enabled*/) override {}
    void RequestUpload(game::ICloudSaves::Done done) override;
    void RequestDownload(game::ICloudSaves::Done done) override;
    void RequestCopies(const std::string& uid, game::ICloudSaves::Done done) override;
    void RequestFileList(ListDone /*done*/) override {}

    void RequestSignIn(IAuthSystem::Done& /*done*/) override {}
    void RequestSignOut(IAuthSystem::Done& /*done*/) override {}
    bool IsSignedIn() override { return m_SignInStatus == 0; }

private:
    int32_t m_SignInStatus = 3;
};

class CMocean : public CServiceTool
{
public:
    static constexpr const char* kKey = "mocean";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual void ShowInterstitial() {}
    virtual void SetZone(Word /*zone*/) {}
};

class CMoPub : public CServiceTool
{
public:
    static constexpr const char* kKey = "mopub";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void ShowBanner(Word /*placement*/) {}
    virtual void ShowInterstitial(Word /*placement*/) {}
};

class CNewsletter : public CServiceTool
{
public:
    static constexpr const char* kKey = "newsletter";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void Subscribe() {}
};

class COgury : public CServiceTool
{
public:
    static constexpr const char* kKey = "ogury";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual bool AskConsent() { return false; }
};

// The game services of the other store: achievements, leaderboards, saved games and sign-in, none of which
// answers; its callbacks are never called.
class CPlayServices : public CServiceTool, public IAuthSystem, public game::ICloudSaves
{
public:
    static constexpr const char* kKey = "playservices";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual bool IsConnected() { return false; }
    virtual void Connect() {}
    virtual void Disconnect() {}
    virtual std::string GetPlayerId() { return std::string(); }
    virtual std::string GetPlayerName() { return std::string(); }
    virtual void ShowAchievements() {}
    virtual void SetAchievementSteps(std::string /*id*/, Word /*steps*/) {}
    virtual void UnlockAchievement(std::string /*id*/) {}
    virtual void IncrementAchievement(std::string /*id*/, Word /*steps*/) {}
    virtual void ShowLeaderboards() {}
    virtual void LoadAchievements() {}
    virtual void ShowLeaderboard(std::string /*id*/) {}
    virtual void SubmitScore(std::string /*leaderboard*/, Word /*score*/) {}
    virtual void RevealAchievement(std::string /*id*/) {}
    virtual void LogEvent(std::string /*name*/, std::string /*value*/) {}
    virtual void IncrementEvent(Word /*event*/) {}
    virtual void ShowSavedGames() {}
    virtual void LoadSnapshots() {}
    virtual void ShowQuests() {}
    virtual void OpenSnapshot(Word /*name*/, Word /*create*/, Word /*done*/) {}
    virtual void WriteSnapshot(Word /*snapshot*/, Word /*data*/) {}
    virtual void ReadSnapshot(Word /*snapshot*/, Word /*done*/) {}
    virtual void DeleteSnapshot(Word /*snapshot*/, Word /*done*/) {}
    virtual void ResolveConflict(Word /*conflict*/, Word /*snapshot*/) {}
    virtual void CommitSnapshot(Word /*snapshot*/, Word /*description*/) {}
    virtual void DiscardSnapshot() {}
    virtual void SetGravity(Word /*gravity*/) {}
    virtual bool IsResolving() { return false; }
    virtual void OnActivityStarted() {}
    virtual void OnActivityStopped() {}
    virtual void OnActivityResult(Word /*request*/, Word /*result*/, Word /*data*/, Word /*extra*/) {}
    virtual void ShowInvitations(Word /*minimum*/, Word /*maximum*/) {}
    virtual void ShowRequests(Word /*kind*/, Word /*done*/) {}
    virtual void OnSignInSucceeded() {}
    virtual void OnSignInFailed() {}
    virtual void OnSignedOut() {}
    virtual void OnConnectionSuspended() {}
    virtual void SetViewForPopups(Word /*view*/) {}

    void RequestSignIn(IAuthSystem::Done& /*done*/) override {}
    void RequestSignOut(IAuthSystem::Done& /*done*/) override {}
    bool IsSignedIn() override { return false; }

    bool IsAvailable() override { return false; }
    void SetEnabled(Word /*enabled*/) override {}
    void RequestUpload(game::ICloudSaves::Done /*done*/) override {}
    void RequestDownload(game::ICloudSaves::Done /*done*/) override {}
    void RequestCopies(const std::string& /*uid*/, game::ICloudSaves::Done /*done*/) override {}
    void RequestFileList(ListDone /*done*/) override {}
};

// The rating tool: told about the rating prompt, it could take it over; it never does here.
class CRateMyApp : public CServiceTool
{
public:
    static constexpr const char* kKey = "rate_my_app";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void ShowRatePrompt(const char* /*title*/, const char* /*message*/, const char* /*rate*/,
                                const char* /*support*/, const char* /*later*/)
    {
    }
    virtual void OnRate() {}
    virtual bool IsPromptHandled() { return false; }
};

class CSupport : public CServiceTool
{
public:
    static constexpr const char* kKey = "support";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void OpenSupport(Word /*subject*/, Word /*body*/) {}
};

class CTellAFriend : public CServiceTool
{
public:
    static constexpr const char* kKey = "tell_a_friend";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void Tell(Word /*subject*/, Word /*body*/) {}
};

class CTwitter : public CServiceTool
{
public:
    static constexpr const char* kKey = "twitter";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual bool Tweet(Word /*text*/, Word /*done*/) { return false; }
    virtual bool TweetPicture(Word /*text*/, Word /*picture*/, Word /*done*/) { return false; }
    virtual bool Follow(Word /*account*/) { return false; }
    virtual bool TweetLink(Word /*text*/, Word /*link*/) { return false; }
    virtual void ShowTimeline(Word /*account*/) {}
    virtual void ShowProfile(Word /*account*/) {}
    virtual void LogOut() {}
};

class CMirelight : public CServiceTool
{
public:
    static constexpr const char* kKey = "mirelight";
    bool Init(const pugi::xml_node& /*node*/) override { return false; }
    virtual void Start() {}
    virtual void TrackEvent(std::string /*name*/, Word /*value*/) {}
    virtual void TrackScreen(std::string /*name*/) {}
    virtual void SetUser(Word /*id*/, Word /*kind*/) {}
    virtual void Flush() {}
    virtual void SetConsent(Word /*consent*/) {}
    virtual void Stop() {}
};
} // namespace services
