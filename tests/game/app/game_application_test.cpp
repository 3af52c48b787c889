// The game application on a recording shell and the null graphics device: the language table, the start-up
// sequence and its stop at a refused engine start, the property files, focus loss and windowed sizes.
#include "game/app/game_application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_fakes.h"
#include "core/fs/engine_folders_fixture.h"
#include "core/mt/thread_pool.h"
#include "core/time/time_system.h"
#include "game/base/background_task_thread.h"
#include "game/base/signal_hub.h"
#include "game/frontend/intro_window.h"
#include "game/profile/profile_manager.h"
#include "game/widgets/base_game_window.h"
#include "graphics/renderer.h"
#include "gui/widget_manager.h"
#include "platform/window/messages.h"
#include "qe/level_description.h"
#include "qe/level_registry.h"

namespace
{
// The recording shell, noting the system gestures it is told to switch.
class CGestureShell : public lk::test::CFakeShell
{
public:
    using CFakeShell::CFakeShell;
    void SetSystemGesture(int32_t kind, bool enabled) override
    {
        Note("gesture " + std::to_string(kind) + (enabled ? " on" : " off"));
    }
};

// The constructor runs the real base class, so the resource profile is already chosen when it
// returns. The shell comes later, through a virtual call that can reach this override only after
// construction. A test therefore sets the desktop size and the single-instance answer between
// making the application and calling Init; set after that, they change nothing.
class CTestGameApplication : public game::CGameApplication
{
public:
    explicit CTestGameApplication(std::vector<std::string>* journal) : m_Journal(journal)
    {
        // Chosen here, before Init can bring up the graphics, so that no test needs a real
        // graphics device.
        m_Renderer->GetDevice().UseNullBackend(true);
    }
    // Borrowed, not owned: null until CreateSystemIntegration has run, and dangling once the
    // application lets its shell go.
    lk::test::CFakeShell* m_Shell = nullptr;
    int32_t m_DesktopWidth = 1920;
    int32_t m_DesktopHeight = 1080;
    bool m_SingleInstance = true;

protected:
    std::unique_ptr<lk::core::CSystemIntegration> CreateSystemIntegration() override
    {
        auto shell = std::make_unique<CGestureShell>(m_Journal);
        // The three settings are copied into the shell once; later changes to the application's
        // fields do not reach it.
        shell->m_DesktopWidth = m_DesktopWidth;
        shell->m_DesktopHeight = m_DesktopHeight;
        shell->m_SingleInstance = m_SingleInstance;
        // The raw pointer is taken before the return hands the ownership to the caller.
        m_Shell = shell.get();
        return shell;
    }

private:
    // Not owned. It must outlive the application, which the fixture's journal does, as the
    // applications are locals of the test bodies.
    std::vector<std::string>* m_Journal;
};

// Each test gets a work folder with its own game.xml, and one journal that all applications of the
// test append to. A test that looks at the calls of one action clears the journal just before that
// action.
struct GameApplicationTest : lk::test::EngineFoldersTest
{
    void SetUp() override
    {
        EngineFoldersTest::SetUp();
        // The game names its files relative to the working folder, such as
        // "properties/game_sounds.xml", so they resolve to what WriteProperty puts under "work".
        ASSERT_TRUE(lk::fs::GetFileManager()->SetWorkingFolder(lk::fs::CPath::FromNarrow(m_Dir / "work")));
        Describe("en");
    }
    // Call it before the application is made, as the constructor already picks the resource
    // profile by this language. The company "Test" and the product "Game" also give the saves
    // folder its path, home/Test/Game/saves.
    void Describe(const std::string& language, int debug = 0)
    {
        lk::test::WriteWholeFile(
            m_Dir / "work/game.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings company=\"Test\" product=\"Game\" language=\"" +
                language + "\" debug=\"" + std::to_string(debug) +
                "\" live=\"false\"><resources_profiles default=\"cp\" live=\"false\">"
                "<profile id=\"cp\" lang=\"en\"/></resources_profiles></settings>");
        // Drops the description held so far, so that the next use reads the file just written.
        // Without this a test that calls Describe again would go on with the "en" of SetUp.
        lk::core::DestroyGameDescription();
    }
    // The text is the body alone, as the XML declaration is put before it here. Writing the same
    // name a second time replaces the file, which is how a test prepares a reload.
    void WriteProperty(const char* name, const std::string& text)
    {
        std::filesystem::create_directories(m_Dir / "work/properties");
        lk::test::WriteWholeFile(m_Dir / (std::string("work/properties/") + name),
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text);
    }
    // The log lines of the start-up steps, in order.
    std::vector<std::string> StartSteps()
    {
        std::vector<std::string> steps;
        const std::string text = LogText();
        // The marker "start: " is 7 characters long, so the step begins at + 7 and its length is
        // the newline's position less at less 7. With the marker at 100 and the newline at 112
        // that is 5 characters, "shell". On a last line without a newline the length becomes huge
        // and substr stops at the end of the text. The log is read whole, so the steps of an
        // earlier application in the same test would be listed too.
        for (size_t at = text.find("start: "); at != std::string::npos; at = text.find("start: ", at + 1))
            steps.push_back(text.substr(at + 7, text.find('\n', at) - at - 7));
        return steps;
    }
    std::vector<std::string> journal;
};
} // namespace

TEST(GameLanguageTable, LanguageChoosesTheResourceProfile)
{
    // "ru" is the one language here with a profile of its own; the others, the empty one included,
    // fall back to "cp" and are no error.
    const std::pair<const char*, const char*> cases[] = {
        {"en", "cp"}, {"ru", "ru"}, {"de", "cp"}, {"", "cp"}, {"EN", "cp"}};
    for (const auto& [language, profile] : cases)
        EXPECT_STREQ(game::GetProfileForLanguage(language).c_str(), profile) << language;
}

TEST_F(GameApplicationTest, ConstructionUsesTheProfileOfTheLanguage)
{
    Describe("ru");
    {
        // The first application has to be gone before the second is made. Its destructor clears
        // the global pointer, even though neither Init nor Shutdown was called.
        CTestGameApplication app(&journal);
        EXPECT_EQ(game::GetGameApplication(), &app);
    }
    EXPECT_EQ(game::GetGameApplication(), nullptr);
    Describe("fr");
    CTestGameApplication app(&journal);
    // One reading of the log covers both applications: "ru" takes its own profile, while "fr" is
    // reported as having none and then starts with "cp".
    const std::string log = LogText();
    EXPECT_NE(log.find("Init resource system for profile 'ru'"), std::string::npos);
    EXPECT_NE(log.find("language 'fr' has no resource profile"), std::string::npos);
    EXPECT_NE(log.find("Init resource system for profile 'cp'"), std::string::npos);
}

// On a 1920 x 1080 desktop: the steps in order, the window at 1365 x 768 drawn at 1919 x 1080, the property files
// that exist loaded in their order (a malformed one skipped), the workers started and the intro window next.
TEST_F(GameApplicationTest, StartOnAWideDesktop)
{
    // Effects are written before the constants, yet the constants must come first in the settings
    // below: the order is the application's own, not that of the files' creation. The sounds file
    // breaks off inside an attribute, so it can not be parsed.
    WriteProperty("effects.xml", "<Effects><Actions/></Effects>");
    WriteProperty("game_sounds.xml", "<GameSounds><sound id=");
    WriteProperty("constants.xml", "<Constants value=\"1\"/>");
    CTestGameApplication app(&journal);
    ASSERT_TRUE(app.Init());
    // The whole list is compared, so a step that is added, dropped or moved fails here. Mode 7 is
    // the entry appended behind the seven built-in ones, 0 to 6. Its render width follows from its
    // aspect: 1080 * 1365 / 768 is 1919.53, cut to 1919.
    EXPECT_EQ(StartSteps(),
              (std::vector<std::string>{"edit filter", "shell", "drag gesture", "frame rate", "engine", "profiles",
                                        "no full-screen mode here; the game starts in a window",
                                        "display mode 7, 1365x768 drawn at 1919x1080, on a 1920x1080 desktop",
                                        "workers", "properties", "levels", "cursors", "default profile", "font",
                                        "game sounds", "intro window"}));
    // The window gets the size of the display mode, while the renderer's source size checked next
    // is the render size. The two must not be mixed up.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "SetWindowMode(0,0,1365x768)"), journal.end());
    EXPECT_EQ(app.m_Renderer->GetSourceSize(), (lk::misc::IntVector{1919, 1080}));
    EXPECT_EQ(app.GetDisplayModes().GetCurrentIndex(), 7);
    EXPECT_TRUE(lk::mt::GetThreadPool()->IsStarted());

    std::vector<std::string> groups;
    for (const auto& group : lk::core::GetGameDescription()->GetSettings().GetChildren())
        groups.emplace_back(group->GetName().c_str());
    // Both iterators are checked against the end before they are compared; otherwise a missing
    // group would pass for a late one.
    const auto constants = std::find(groups.begin(), groups.end(), "Constants");
    const auto effects = std::find(groups.begin(), groups.end(), "Effects");
    ASSERT_NE(constants, groups.end());
    ASSERT_NE(effects, groups.end());
    EXPECT_LT(constants, effects);
    EXPECT_EQ(std::find(groups.begin(), groups.end(), "GameSounds"), groups.end());
    const std::string log = LogText();
    EXPECT_NE(log.find("property file 'properties/game_sounds.xml' skipped: it can not be read"), std::string::npos);
    EXPECT_NE(log.find("property file 'properties/achievements.xml' skipped: there is none"), std::string::npos);

    app.m_WidgetManager->Update();
    EXPECT_NE(dynamic_cast<game::CIntroWindow*>(app.GetMainWindow().get()), nullptr);
    app.Shutdown();
    EXPECT_TRUE(app.IsShutDown());
}

// Step 12 makes the level registry and fills it from the game folder's levels; the shutdown destroys it.
TEST_F(GameApplicationTest, StartUpRegistersTheLevelsAndShutdownDropsThem)
{
    // Only the parent is made here. The copy creates "demo" itself and, without the recursive
    // option, takes the files directly in it but no subfolders.
    std::filesystem::create_directories(m_Dir / "work/levels");
    std::filesystem::copy(std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo", m_Dir / "work/levels/demo");
    CTestGameApplication app(&journal);
    ASSERT_TRUE(app.Init());
    qe::CLevelRegistry* registry = qe::CLevelRegistry::GetInstance();
    ASSERT_NE(registry, nullptr);
    // The working folder is the test's own, so the copied level must be the sole one found.
    ASSERT_EQ(registry->GetDescriptions().size(), 1u);
    EXPECT_NE(registry->FindDescription(qe::LevelText("demo")), nullptr);
    EXPECT_NE(lk::core::GetTimeSystem()->FindTimeLine(lk::core::TimeLineName("qe_actions")), nullptr);
    app.Shutdown();
    EXPECT_EQ(qe::CLevelRegistry::GetInstance(), nullptr);
}

// 1024 x 768 is already the built-in entry 2, so nothing is appended and the list stays at seven,
// unlike the wide desktop's start, which adds an eighth.
TEST_F(GameApplicationTest, A4To3DesktopFindsItsMode)
{
    CTestGameApplication app(&journal);
    app.m_DesktopWidth = 1024;
    app.m_DesktopHeight = 768;
    ASSERT_TRUE(app.Init());
    EXPECT_EQ(app.GetDisplayModes().GetCurrentIndex(), 2);
    EXPECT_EQ(app.GetDisplayModes().GetModes().size(), 7u);
    EXPECT_EQ(app.m_Renderer->GetSourceSize(), (lk::misc::IntVector{1441, 1080}));
}

// A second instance: the engine refuses to start, nothing of the game's start follows, and Shutdown still runs.
TEST_F(GameApplicationTest, RefusedEngineStartRunsNoLaterStep)
{
    // The file is there to be loaded, so the missing "Constants" group below shows that the
    // properties step did not run, not that it found nothing.
    WriteProperty("constants.xml", "<Constants value=\"1\"/>");
    CTestGameApplication app(&journal);
    app.m_SingleInstance = false;
    EXPECT_FALSE(app.Init());
    const std::vector<std::string> steps = StartSteps();
    // Asserted first, because back() on an empty vector is undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "the engine did not start");
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& e) { return e.rfind("SetWindowMode", 0) == 0; }),
              0);
    EXPECT_EQ(lk::core::GetGameDescription()->GetSettings().FindGroup(lk::core::SettingsName("Constants"), false),
              nullptr);
    // The main window is looked at after an update, as in the successful start. A null then means
    // that none was asked for, not that a change is still waiting.
    app.m_WidgetManager->Update();
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    app.Shutdown();
    EXPECT_TRUE(app.IsShutDown());
    // The audio resources are released although Init returned false, so Shutdown has to cope with
    // a start that stopped half way.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "DestroyMainWindow audio resources"), journal.end());
}

// The first start makes one profile, selects it and writes "settings.xml" (in a window here, where there is no
// full-screen mode); a restart finds them and makes nothing; quitting saves the profiles and the settings.
TEST_F(GameApplicationTest, FirstStartMakesTheDefaultProfileAndARestartKeepsIt)
{
    const std::string saves = m_Dir / "home/Test/Game/saves";
    // Counts names ending in ".prf", so a backup "x.prf.bp" stays out. The size test comes first
    // because size() - 4 would wrap around for a shorter name.
    const auto profileFiles = [&] {
        std::vector<std::string> names;
        for (const std::string& name : lk::test::FolderNames(saves))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".prf")
                names.push_back(name);
        return names;
    };
    // Lives outside the loop: the first start fills it in and the second must find the same uid,
    // which proves that the profile was read back and not made anew.
    std::string uid;
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        CTestGameApplication app(&journal);
        ASSERT_TRUE(app.Init());
        const game::CProfileManager& profiles = game::CProfileManager::GetInstance();
        ASSERT_EQ(profiles.GetProfileCount(), 1);
        ASSERT_NE(profiles.GetCurrentProfile(), nullptr);
        if (start == 0)
            uid = profiles.GetCurrentProfile()->GetUid();
        EXPECT_EQ(profiles.GetCurrentProfile()->GetUid(), uid);
        EXPECT_FALSE(profiles.IsFullscreen());
        EXPECT_EQ(profileFiles(), std::vector<std::string>{uid + ".prf"});
        const std::string settings = lk::test::ReadWholeFile(saves + "/settings.xml");
        EXPECT_NE(settings.find("fullscreen=\"false\" current_profile_uid=\"" + uid + "\""), std::string::npos);
        // Removed so that the file found after OnQuit can only be one that quitting wrote. The
        // second start depends on that file too, as it names the current profile.
        std::filesystem::remove(saves + "/settings.xml");
        app.OnQuit();
        EXPECT_TRUE(std::filesystem::exists(saves + "/settings.xml")) << "quitting writes the settings";
        app.Shutdown();
    }
}

TEST_F(GameApplicationTest, FocusLossPausesTheTimeSystemOnce)
{
    CTestGameApplication app(&journal);
    ASSERT_TRUE(app.Init());
    const lk::core::CTimeLine* root = lk::core::GetTimeSystem()->GetRoot();
    // The counts are compared with this one, so the test does not depend on how often the root was
    // paused during the start.
    const uint8_t before = root->m_PauseCount;
    app.m_Shell->Send(lk::plat::WM_ACTIVATEAPP, 0);
    EXPECT_EQ(root->m_PauseCount, before + 1);
    app.m_Shell->Send(lk::plat::WM_SIZE, lk::plat::SIZE_MINIMIZED);
    EXPECT_EQ(root->m_PauseCount, before + 1) << "already stopped: no second pause";
    app.m_Shell->Send(lk::plat::WM_SIZE, lk::plat::SIZE_RESTORED);
    app.m_Shell->Send(lk::plat::WM_ACTIVATEAPP, 1);
    EXPECT_EQ(root->m_PauseCount, before) << "the engine resumes it";
}

TEST_F(GameApplicationTest, WindowedModesTakeTheCurrentDisplayModeSize)
{
    CTestGameApplication app(&journal);
    ASSERT_TRUE(app.Init());
    // The start left the appended entry 7 current, the last of eight, so one step forward wraps to
    // 0.
    EXPECT_TRUE(app.GetDisplayModes().Next());
    EXPECT_EQ(app.GetDisplayModes().GetCurrentIndex(), 0);
    journal.clear();
    // The 800 x 600 asked for is ignored in a window: the current display mode, 1366 x 768,
    // decides. The result is not looked at, only the first call that reaches the shell.
    static_cast<void>(app.ChangeScreenMode(false, false, 800, 600));
    EXPECT_EQ(journal.front(), "SetWindowMode(0,0,1366x768)");
}

// With debug on, a game window's developer keys switch the display modes and the letterbox and read the property
// files again.
TEST_F(GameApplicationTest, GameWindowDeveloperKeysReachTheApplication)
{
    Describe("en", 1);
    WriteProperty("constants.xml", "<Constants value=\"1\"/>");
    CTestGameApplication app(&journal);
    ASSERT_TRUE(app.Init());
    const boost::intrusive_ptr<game::CBaseGameWindow> window(new game::CBaseGameWindow());
    // Calls the window's key handler directly, so the window needs neither focus nor a place in
    // the widget manager; the handler finds the application by itself.
    const auto press = [&](char key) { return window->OnKeyDown(key, 0, 0, lk::gui::CBaseWidget::kHitTestPass); };
    game::CDisplayModes& modes = app.GetDisplayModes();
    // Only the round trip is held: 'E' must leave this mode and 'W' must come back to it. Which of
    // them steps forward is not fixed here.
    const int32_t mode = modes.GetCurrentIndex();
    EXPECT_TRUE(press('E'));
    EXPECT_NE(modes.GetCurrentIndex(), mode);
    EXPECT_TRUE(press('W'));
    EXPECT_EQ(modes.GetCurrentIndex(), mode);
    const bool keepAspect = modes.IsKeepAspect();
    EXPECT_TRUE(press('R'));
    EXPECT_NE(modes.IsKeepAspect(), keepAspect);

    WriteProperty("constants.xml", "<Constants value=\"2\"/>");
    EXPECT_TRUE(press('G'));
    const lk::core::CSettings& settings = lk::core::GetGameDescription()->GetSettings();
    // The groups are counted and not just looked up: a reload that added to the old tree would
    // give two "Constants" groups, the first still with the value 1.
    size_t constants = 0;
    for (const auto& group : settings.GetChildren())
    {
        if (group->GetName() == lk::core::SettingsName("Constants"))
        {
            ++constants;
            EXPECT_EQ(group->GetValue(lk::core::SettingsName("value")), "2");
        }
    }
    EXPECT_EQ(constants, 1u) << "the old tree is cleared first";
    app.Shutdown();
}

// No application is made, so the lookup depends on the time system alone and gives null while no
// time line has that name. The line is destroyed at the end because the time system is global.
TEST_F(GameApplicationTest, GameTimerIsTheTimeLineNamedGame)
{
    EXPECT_EQ(game::GetGameTimer(), nullptr);
    lk::core::CTimeLine* line = lk::core::GetTimeSystem()->CreateTimeLine(lk::core::TimeLineName("game"));
    EXPECT_EQ(game::GetGameTimer(), line);
    lk::core::GetTimeSystem()->DestroyTimeLine(line);
}

// The drag gesture recognizer is the widget manager's, with the system's own drag off; the game window's switch
// turns the seven system gestures on or off in order.
TEST_F(GameApplicationTest, DragGestureAndSystemGestures)
{
    CTestGameApplication app(&journal);
    ASSERT_TRUE(app.Init());
    const auto& recognizers = app.m_WidgetManager->GetGestureRecognizers().GetRecognizers();
    ASSERT_EQ(recognizers.size(), 1u);
    EXPECT_EQ(recognizers[0]->GetName(), "CDragGestureRecognizer");
    // This entry dates from the start-up, so it is looked for before the journal is cleared for
    // the switch of all seven.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "gesture 4 off"), journal.end());
    journal.clear();
    app.SetSystemGestures(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"gesture 1 on", "gesture 2 on", "gesture 3 on", "gesture 4 on",
                                                 "gesture 5 on", "gesture 6 on", "gesture 7 on"}));
}

TEST_F(GameApplicationTest, NameFilterKeepsLettersOfEveryAlphabetDigitsAndHyphens)
{
    // The characters are tested one UTF-16 unit at a time: plain, accented and Cyrillic letters in
    // both cases, a digit and the hyphen. On a failure the code is printed as a number.
    for (const char16_t c : std::u16string(u"aZüжЖЁ7-"))
        EXPECT_TRUE(game::IsNameCharacter(c)) << static_cast<int>(c);
    // The sharp s has no upper case of its own, so its two forms are one: refused like any caseless character.
    for (const char16_t c : std::u16string(u" !_.\n€中ªß"))
        EXPECT_FALSE(game::IsNameCharacter(c)) << static_cast<int>(c);
}

// The worker is the game application's: a finished save is reported at the next frame's update, once; the shutdown
// runs what is still pending and ends the worker.
TEST_F(GameApplicationTest, UpdateReportsFinishedBackgroundTasks)
{
    // A plain int is enough, although a worker thread runs the task: the signal is raised from
    // OnUpdate, on this thread.
    int reported = 0;
    game::CSignalHub& hub = game::CSignalHub::GetInstance();
    hub.m_GameSaveDone.Connect(this, [&reported] { ++reported; });
    // Disconnected however the test ends: the handler refers to this frame.
    struct Disconnect
    {
        // The guard is declared after the counter, so it is destroyed first and the handler is
        // gone before the counter it refers to.
        game::CSignalHub& hub;
        const void* owner;
        ~Disconnect() { hub.DisconnectAll(owner); }
    } disconnect{hub, this};
    // Declared outside the application's scope, because the task that writes it runs as late as
    // the shutdown.
    bool ranAtShutdown = false;
    {
        CTestGameApplication app(&journal);
        ASSERT_TRUE(app.Init());
        game::CBackgroundTaskThread* worker = game::CBackgroundTaskThread::GetInstance();
        ASSERT_NE(worker, nullptr);
        worker->Push([] {}, 0);
        // Frames until the worker has run it (two seconds at most).
        for (int frame = 0; frame < 2000 && reported == 0; ++frame)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app.OnUpdate();
        }
        EXPECT_EQ(reported, 1);
        app.OnUpdate();
        EXPECT_EQ(reported, 1);
        // No update follows this push, so the task may still be pending when Shutdown is called.
        // Shutdown must run it before it destroys the worker, after which the worker pointer is no
        // longer valid.
        worker->Push([&ranAtShutdown] { ranAtShutdown = true; }, 2);
        app.Shutdown();
        EXPECT_EQ(game::CBackgroundTaskThread::GetInstance(), nullptr);
    }
    EXPECT_TRUE(ranAtShutdown);
}
