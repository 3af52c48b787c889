// The application object against a recording shell and the null graphics device: pause rules, window
// messages, screen-mode lookups, the windowed size rule, the title rule, and the ordered, single shutdown.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_fakes.h"
#include "core/diag/message_box.h"
#include "core/fs/engine_folders_fixture.h"
#include "core/time/time_system.h"
#include "graphics/fake_movie_player.h"
#include "graphics/flash.h"
#include "graphics/frame_updater.h"
#include "graphics/shaders_factory.h"
#include "gui/cursor_manager.h"
#include "gui/widget_manager.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "sound/audio_manager.h"
#include "sound/recording_audio_manager.h"

using lk::test::CFakeShell;
using lk::test::CTestApplication;
namespace plat = lk::plat;

namespace
{
// An application wired to the fake shell, with a recorder in place of real sound.
struct ApplicationFixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_unique<CTestApplication>(&journal);
        app->SetSystemIntegration(&shell);
        lk::test::CRecordingAudioManager::Install();
        // Emptied last, so that tests comparing the whole journal see only the calls they cause
        // themselves.
        journal.clear();
    }
    // The application goes while shell and journal still exist. For tests that have already reset
    // it, this does nothing.
    void TearDown() override { app.reset(); }

    bool Contains(const std::string& entry) const
    {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
    size_t Count(const std::string& entry) const
    {
        return static_cast<size_t>(std::count(journal.begin(), journal.end(), entry));
    }

    // The order of these members matters: the shell and the application point at the journal, and
    // the application uses the shell, so the members are destroyed in the reverse order of that
    // need.
    std::vector<std::string> journal;
    CFakeShell shell{&journal};
    std::unique_ptr<CTestApplication> app;
};

// Pauses of all sounds not yet resumed.
int32_t AudioPauses()
{
    // With no audio manager, or one that is not the recorder, the cast gives null and the result
    // is -1, which no test can mistake for a balanced count of 0.
    const auto* audio = dynamic_cast<lk::test::CRecordingAudioManager*>(lk::sound::GetAudioManager());
    return audio ? static_cast<int32_t>(std::count(audio->m_Calls.begin(), audio->m_Calls.end(), "pause_all") -
                                        std::count(audio->m_Calls.begin(), audio->m_Calls.end(), "resume_all"))
                 : -1;
}
} // namespace

// Without a device after the first screen mode nothing can be shown: the start ends, shut down, and says why.
TEST_F(ApplicationFixture, StartWithoutAScreenEndsAndSaysWhy)
{
    EXPECT_TRUE(app->EnsureScreen());
    EXPECT_FALSE(app->HasStartFailed());

    // The handler is a lambda without captures, so it can reach this text only because the
    // variable is static. A static outlives the test, hence the clear.
    static std::string shown;
    shown.clear();
    const lk::diag::MessageBoxHandler previous =
        lk::diag::SetMessageBoxHandler([](int level, const char*, const char* text) {
            shown = std::to_string(level) + " " + text;
            return 1;
        });
    // With the device dropped and the shell refusing the mode, the change cannot bring a device
    // back, which is the state EnsureScreen has to detect.
    app->m_Renderer->ResetDevice(false);
    shell.m_WindowModeResult = false;
    EXPECT_FALSE(app->ChangeScreenMode(false, true, 1366, 768));
    EXPECT_FALSE(app->EnsureScreen());
    // Put back before the checks, so the replaced handler is restored whatever they find.
    lk::diag::SetMessageBoxHandler(previous);
    EXPECT_TRUE(app->HasStartFailed());
    EXPECT_TRUE(app->IsShutDown());
    EXPECT_TRUE(Contains("DestroyMainWindow audio resources")) << "the shell gives up its lock in the shutdown";
    // A search from position 0 that returns 0 is a prefix test: the level 3 and the start of the
    // message must match, and more text may follow.
    EXPECT_EQ(shown.rfind("3 The game can not start: the screen mode can not be set", 0), 0u) << shown;
}

namespace
{
struct ApplicationFoldersTest : lk::test::EngineFoldersTest
{
};
} // namespace

// Without a user data folder the log must not land in the working folder: the private temporary folder takes it.
TEST_F(ApplicationFoldersTest, WithoutUserFolderTheLogGoesToThePrivateTemporaryFolder)
{
    // Any open log is dropped first, so constructing the application has to choose a place for a
    // new one.
    lk::diag::DestroyLog();
    {
        // The inner scope ends the application before the log's text is read.
        std::vector<std::string> journal;
        CTestApplication application(&journal);
    }
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "work/log.lklog"));
    const std::string text = LogText();
    EXPECT_NE(text.find("No user data folder: the log is written to the temporary folder '" + m_Dir.Path() + "/'"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("app created"), std::string::npos);
}

TEST(ApplicationTitle, ExpandedTitleElseProductAndVersion)
{
    // An empty first argument falls back to product, space and version; otherwise it is the whole
    // title and the version is left out.
    EXPECT_EQ(lk::core::MakeApplicationTitle(u"", u"Keep", u"1.5"), u"Keep 1.5");
    EXPECT_EQ(lk::core::MakeApplicationTitle(u"", u"Keep", u"2.0.1"), u"Keep 2.0.1");
    EXPECT_EQ(lk::core::MakeApplicationTitle(u"Lantern", u"Keep", u"1.20"), u"Lantern");
}

TEST_F(ApplicationFixture, ConstructionBringsServicesUp)
{
    EXPECT_EQ(lk::core::GetApplication(), app.get());
    ASSERT_NE(lk::res::CResourceManager::GetInstance(), nullptr);
    EXPECT_NE(lk::res::CResourceManager::GetInstance()->FindFactory("Shader"), nullptr);
    EXPECT_NE(lk::res::CResourceManager::GetInstance()->FindFactory("Strings.2"), nullptr);
    EXPECT_TRUE(lk::sound::HasAudioManager());
    EXPECT_FALSE(app->GetTitle().empty());
}

TEST_F(ApplicationFixture, MinimiseDeactivateRestoreActivatePausesAudioOnce)
{
    // The fake backend is needed only while the movie creates its player, so it is taken out again
    // right after.
    lk::plat::SetMoviePlayerBackend(
        [](lk::plat::IMoviePlayerEvents*) { return std::make_unique<lk::test::FakePlayer>(); });
    lk::graphics::CFlash movie(u"intro.swf", 8, 8, "");
    lk::plat::SetMoviePlayerBackend({});
    ASSERT_EQ(movie.GetState(), lk::graphics::CFlash::STATE_PLAYING);
    shell.Send(plat::WM_SIZE, plat::SIZE_MINIMIZED);
    EXPECT_TRUE(app->IsMinimized());
    EXPECT_FALSE(app->IsRunning());
    EXPECT_EQ(AudioPauses(), 1);
    EXPECT_EQ(movie.GetState(), lk::graphics::CFlash::STATE_PAUSED);

    shell.Send(plat::WM_ACTIVATEAPP, 0);
    EXPECT_EQ(AudioPauses(), 1) << "a deactivation after minimising pauses nothing again";
    EXPECT_EQ(shell.m_Message.result, 0);

    // Restoring clears only the minimised state. The deactivation before it still holds, so the
    // application runs again only after the activation below.
    shell.Send(plat::WM_SIZE, plat::SIZE_RESTORED);
    EXPECT_TRUE(app->ForceRedraw());
    EXPECT_FALSE(app->IsRunning());
    shell.Send(plat::WM_ACTIVATEAPP, 1);
    EXPECT_TRUE(app->IsRunning());
    EXPECT_EQ(AudioPauses(), 0);
    EXPECT_EQ(movie.GetState(), lk::graphics::CFlash::STATE_PLAYING);
    EXPECT_EQ(Count("OnRunningChanged(0)"), 1u);
    EXPECT_EQ(Count("OnRunningChanged(1)"), 1u);
    // Activation messages end in the application; the size messages go on to default processing.
    EXPECT_EQ(Count("DefaultMessage"), 2u);
}

TEST_F(ApplicationFixture, SessionLockStopsAndAnySessionEventResumes)
{
    // Registers a held mouse button, so that the lock has something to release.
    app->m_WidgetManager->UpdateMouseCapture(true);
    shell.Send(plat::WM_WTSSESSION_CHANGE, plat::WTS_SESSION_LOCK);
    EXPECT_FALSE(app->IsRunning());
    EXPECT_TRUE(app->IsActiveAndShown()) << "a locked session still updates and renders";
    EXPECT_EQ(AudioPauses(), 1);
    EXPECT_EQ(app->m_WidgetManager->GetHeldButtonCount(), 0);
    EXPECT_TRUE(Contains("ClipCursor(none) audio"));
    EXPECT_TRUE(Contains("ShowSystemCursor(1)"));
    EXPECT_EQ(shell.m_Message.result, 0);

    // A repeated lock must not pause again, or the single resume would leave the sound paused.
    shell.Send(plat::WM_WTSSESSION_CHANGE, plat::WTS_SESSION_LOCK);
    EXPECT_EQ(AudioPauses(), 1);
    shell.Send(plat::WM_WTSSESSION_CHANGE, 0x1); // a console connect also clears the lock
    EXPECT_TRUE(app->IsRunning());
    EXPECT_EQ(AudioPauses(), 0);
    // The complete journal also shows that session messages are not passed to default processing,
    // and that each change of the running state is reported once.
    EXPECT_EQ(journal, (std::vector<std::string>{"ClipCursor(none) audio", "ShowSystemCursor(1)", "OnRunningChanged(0)",
                                                 "OnRunningChanged(1)"}));
}

TEST_F(ApplicationFixture, MessageTable)
{
    // Unlike minimising and restoring, maximising is not passed on: PostRestore is the only entry.
    shell.Send(plat::WM_SIZE, plat::SIZE_MAXIMIZED);
    EXPECT_EQ(journal, std::vector<std::string>{"PostRestore"});
    EXPECT_FALSE(app->IsMinimized());

    journal.clear();
    shell.Send(plat::WM_SYSCOMMAND, plat::SC_KEYMENU);
    EXPECT_TRUE(journal.empty()) << "the Alt key opens no system menu";

    journal.clear();
    shell.Send(plat::WM_CLOSE);
    EXPECT_EQ(journal, (std::vector<std::string>{"OnQuit", "RequestQuit", "DefaultMessage"}));
    EXPECT_EQ(shell.m_Message.result, 77);

    journal.clear();
    // A wParam of 1 means the session really ends. The quit is announced a second time because the
    // close before it did not shut the application down; the fake shell only notes the request.
    shell.Send(plat::WM_ENDSESSION, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"OnQuit", "RequestQuit", "DefaultMessage"}));

    journal.clear();
    app->Shutdown();
    // The shutdown writes entries of its own, which are not part of this check.
    journal.clear();
    shell.Send(plat::WM_CLOSE);
    EXPECT_EQ(journal, std::vector<std::string>{"DefaultMessage"}) << "after shutdown only default processing";
}

TEST_F(ApplicationFixture, FullscreenModeLookups)
{
    // Width, height and whether the mode has 32-bit colour. The order counts, because the last
    // entry is the fallback.
    app->m_Renderer->m_DisplayModes = {{800, 600, true}, {1024, 768, false}, {1366, 768, true}, {1920, 1080, true}};
    shell.m_DesktopWidth = 800;
    shell.m_DesktopHeight = 600;
    // A size of 0 x 0 stands for the desktop's, here 800 x 600, and leads to fullscreen even when
    // a window was asked for, as the last case shows.
    const struct
    {
        bool fullscreen;
        bool colour32;
        int32_t width;
        int32_t height;
        const char* expected;
    } cases[] = {
        {true, true, 1366, 768, "SetWindowMode(1,1,1366x768)"},
        {true, true, 1024, 768, "SetWindowMode(1,0,1024x768)"},  // only the other depth exists
        {true, true, 768, 1366, "SetWindowMode(1,1,768x1366)"},  // portrait matches swapped
        {true, true, 1000, 700, "SetWindowMode(1,1,1920x1080)"}, // no match: the last mode
        {true, false, 0, 0, "SetWindowMode(1,1,800x600)"},       // desktop, colour32 forced
        {false, false, 0, 0, "SetWindowMode(1,1,800x600)"},
    };
    for (const auto& c : cases)
    {
        journal.clear();
        app->ChangeScreenMode(c.fullscreen, c.colour32, c.width, c.height);
        ASSERT_FALSE(journal.empty());
        // Only the first entry is compared, so anything noted after the mode call does not matter.
        EXPECT_EQ(journal.front(), c.expected) << c.width << "x" << c.height;
        int32_t w = 0;
        int32_t h = 0;
        app->GetSize(w, h);
        // The size reported is the one asked for, not the mode found: 1000 x 700 stays although
        // the shell was given 1920 x 1080.
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

TEST_F(ApplicationFixture, FullscreenWithoutAdapterModesChangesNothing)
{
    app->m_Renderer->m_DisplayModes.clear();
    EXPECT_FALSE(app->ChangeScreenMode(true, true, 1366, 768));
    // The lookup gives up before the shell is called, so the current window mode stays.
    EXPECT_TRUE(journal.empty());
}

TEST_F(ApplicationFixture, ModeChangeReportsChangeOnlyWhenSomethingChanged)
{
    app->m_Renderer->m_DisplayModes = {{1366, 768, true}};
    // True means that something changed, so asking again for the same mode returns false, and so
    // does a change the shell refuses.
    EXPECT_TRUE(app->ChangeScreenMode(true, true, 1366, 768));
    EXPECT_FALSE(app->ChangeScreenMode(true, true, 1366, 768));
    shell.m_WindowModeResult = false;
    EXPECT_FALSE(app->ChangeScreenMode(false, true, 800, 600));
    EXPECT_TRUE(app->IsRunning()) << "a failed change still recomputes the running state";
}

TEST_F(ApplicationFixture, WindowedSizeFitsTheWorkArea)
{
    // A work area 728 high limits the height to 713, and the width follows the aspect: 713 * 1366
    // / 768 = 1268.2, cut to 1268. A frame of 39 leaves 713 - 39 = 674, hence 1198. In the last
    // case the DPI scale of 1.5 turns 1000 x 600 into 1500 x 900, which fits as it is.
    const struct
    {
        int32_t width, height, workWidth, workHeight, frameWidth, frameHeight;
        float dpi;
        const char* expected;
    } cases[] = {
        {1366, 768, 1920, 1040, 0, 0, 1.0f, "SetWindowMode(0,1,1366x768)"},
        {1366, 768, 1366, 728, 0, 0, 1.0f, "SetWindowMode(0,1,1268x713)"},
        {1366, 768, 1366, 728, 16, 39, 1.0f, "SetWindowMode(0,1,1198x674)"},
        {1000, 600, 1920, 1040, 16, 39, 1.5f, "SetWindowMode(0,1,1500x900)"},
    };
    for (const auto& c : cases)
    {
        journal.clear();
        shell.m_WorkWidth = c.workWidth;
        shell.m_WorkHeight = c.workHeight;
        shell.m_FrameWidth = c.frameWidth;
        shell.m_FrameHeight = c.frameHeight;
        app->m_DpiX = app->m_DpiY = c.dpi;
        app->ChangeScreenMode(false, true, c.width, c.height);
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.front(), c.expected);
    }
}

TEST_F(ApplicationFixture, UpdateSleepsWhileInactiveAndRenderDrawsNothing)
{
    // A window set here becomes the main one only in an update of the widget manager, so
    // GetMainWindow staying empty shows that this update was skipped.
    app->SetMainWindow(new lk::gui::CWindow());
    shell.Send(plat::WM_ACTIVATEAPP, 0);
    app->Update();
    app->Render();
    EXPECT_EQ(app->m_Sleeps, std::vector<uint32_t>{50});
    EXPECT_FALSE(app->GetMainWindow()) << "the widget manager is not updated while inactive";
    EXPECT_EQ(app->Device().CountCalls(lk::plat::gpu::CallKind::BeginScene), 0u);

    shell.Send(plat::WM_ACTIVATEAPP, 1);
    app->Update();
    app->Render();
    // Still the one sleep from before: an active update does not wait.
    EXPECT_EQ(app->m_Sleeps.size(), 1u);
    EXPECT_TRUE(app->GetMainWindow());
    EXPECT_EQ(app->Device().CountCalls(lk::plat::gpu::CallKind::Present), 1u);
}

TEST_F(ApplicationFixture, RestoredWindowIsRedrawnOnce)
{
    shell.Send(plat::WM_SIZE, plat::SIZE_MINIMIZED);
    app->Render();
    EXPECT_EQ(app->Device().CountCalls(lk::plat::gpu::CallKind::Present), 0u);
    shell.Send(plat::WM_SIZE, plat::SIZE_RESTORED);
    // The window is shown but inactive, so normally nothing is drawn. The restore allows one
    // redraw, which the first Render uses up and the second no longer finds.
    shell.Send(plat::WM_ACTIVATEAPP, 0);
    app->Render();
    app->Render();
    EXPECT_EQ(app->Device().CountCalls(lk::plat::gpu::CallKind::Present), 1u);
}

TEST_F(ApplicationFixture, LetterboxBarsAreDrawnBlack)
{
    // A window taller than the design aspect: bars above and below the scaled design area.
    ASSERT_TRUE(app->m_Renderer->SetScreenMode(false, true, 1366, 868));
    app->Render();
    std::vector<const lk::plat::gpu::RecordedCall*> draws;
    for (const auto& call : app->Device().GetCalls())
    {
        if (call.kind == lk::plat::gpu::CallKind::Draw)
            draws.push_back(&call);
    }
    // Both bars share one state: one draw of two quads.
    size_t vertices = 0;
    for (const auto* draw : draws)
        vertices += draw->vertices.size();
    // Two quads of two triangles, three vertices each. Summing over all draws keeps the count
    // independent of how they are batched.
    ASSERT_EQ(vertices, 12u);
    // Start values beyond any pixel, so the first vertex replaces both.
    float top = 1e9f;
    float bottom = -1e9f;
    for (const auto* draw : draws)
    {
        for (const auto& v : draw->vertices)
        {
            EXPECT_EQ(v.diffuse, 0xFF000000u);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
    }
    // Window pixels carry the half-pixel shift of the device's pixel centres.
    EXPECT_NEAR(top, -0.5f, 0.01f);
    // The window's lower edge, 868, less half a pixel. With the top at -0.5, the bars reach both
    // outer edges.
    EXPECT_NEAR(bottom, 867.5f, 0.01f);
}

TEST_F(ApplicationFixture, CursorClipFollowsTheDesignScale)
{
    app->SetCursorClip(true, lk::core::Rect{10, 20, 100, 50});
    // Design 1366 x 768 in a 1366 x 768 window: scale 1, no offset; the shell adds its screen origin.
    EXPECT_EQ(journal, std::vector<std::string>{"ClipCursor(110,70,100x50)"});
    journal.clear();
    // Switched off, the rectangle is ignored and the clip is lifted with a null pointer, which the
    // fake notes as none.
    app->SetCursorClip(false, lk::core::Rect{});
    EXPECT_EQ(journal, std::vector<std::string>{"ClipCursor(none) audio"});
}

TEST_F(ApplicationFixture, ShutdownRunsOnceInOrder)
{
    // Notes the moment of its destruction, which places the window's release among the shutdown's
    // other steps.
    struct CNotingWindow : lk::gui::CWindow
    {
        std::vector<std::string>* journal;
        ~CNotingWindow() override { journal->push_back("main window released"); }
    };
    auto* window = new CNotingWindow();
    window->journal = &journal;
    // The test keeps only a plain pointer, so the application's reference is the last one and
    // giving it up runs the destructor.
    app->SetMainWindow(window);

    app->Shutdown();
    // The main window goes first, while audio and resources are still there for its destructor.
    // The shell's window follows, and the cursor is freed before the audio manager is destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"main window released", "DestroyMainWindow audio resources",
                                                 "ClipCursor(none) audio"}));
    EXPECT_TRUE(app->IsShutDown());
    EXPECT_FALSE(lk::sound::HasAudioManager());
    EXPECT_EQ(lk::res::CShadersFactory::GetInstance(), nullptr);
    EXPECT_EQ(lk::res::CStringsFactory::GetInstance(), nullptr);
    EXPECT_EQ(lk::res::CResourceManager::GetInstance(), nullptr);

    journal.clear();
    app->Shutdown();
    app.reset();
    EXPECT_TRUE(journal.empty()) << "the second shutdown and the destructor do nothing more";
}

TEST_F(ApplicationFixture, InitStopsAtASecondInstance)
{
    // Each refusal is tested alone: first a second instance, then a shell that fails to start.
    // Neither stops a later Init from succeeding on the same object.
    shell.m_SingleInstance = false;
    EXPECT_FALSE(app->Init());
    shell.m_SingleInstance = true;
    shell.m_InitResult = false;
    EXPECT_FALSE(app->Init());
    shell.m_InitResult = true;
    EXPECT_TRUE(app->Init());
}

TEST_F(ApplicationFixture, UpdatersAreIndexAddressed)
{
    struct CCounter : lk::graphics::IFrameUpdater
    {
        int count = 0;
        void Update() override { ++count; }
    };
    // The test keeps a share of the updater, so it can read the count after the updates.
    auto counter = std::make_shared<CCounter>();
    app->SetUpdater(3, counter);
    EXPECT_EQ(app->GetUpdater(3), counter);
    // An index at which nothing was set gives null, so callers must check before using the result.
    EXPECT_EQ(app->GetUpdater(1), nullptr);
    EXPECT_EQ(app->GetUpdater(9), nullptr);
    app->Update();
    app->Update();
    EXPECT_EQ(counter->count, 2);
}

TEST_F(ApplicationFixture, TopWindowFollowsModalWindows)
{
    EXPECT_FALSE(app->GetTopWindow());
    lk::gui::WindowPtr main(new lk::gui::CWindow());
    lk::gui::WindowPtr dialog(new lk::gui::CWindow());
    lk::gui::WindowPtr question(new lk::gui::CWindow());
    // The modal windows form a chain from main to dialog to question, and the top window is the
    // one at its end.
    main->ShowModal(dialog);
    dialog->ShowModal(question);
    app->SetMainWindow(main);
    // Needed before the checks, since the main window is taken over during an update.
    app->Update();
    EXPECT_EQ(app->GetMainWindow(), main);
    EXPECT_EQ(app->GetTopWindow(), question);
}

TEST_F(ApplicationFixture, RequestedShutdownEndsTheNextUpdate)
{
    // The request is only remembered. The teardown waits for the next update, so the services stay
    // usable for the code that made the request.
    app->RequestShutdown();
    EXPECT_FALSE(app->IsShutDown());
    app->Update();
    EXPECT_TRUE(app->IsShutDown());
    EXPECT_EQ(lk::res::CResourceManager::GetInstance(), nullptr);
    EXPECT_EQ(Count("RequestQuit"), 1u) << "the loop ends with the shut-down application";
}

TEST_F(ApplicationFixture, CursorIsAppliedOverTheClientAreaAndOnSetCursor)
{
    shell.m_Cursor = lk::core::Point{100 + 1365, 50 + 767}; // the client's last pixel on the screen
    app->Update();
    EXPECT_EQ(Count("ShowSystemCursor(1)"), 1u);
    // One pixel further right is client x 1366, just past the last column, 1365. The count is
    // cumulative, so it must stay at 1.
    shell.m_Cursor = lk::core::Point{100 + 1366, 50};
    app->Update();
    EXPECT_EQ(Count("ShowSystemCursor(1)"), 1u) << "outside the client area the cursor is left alone";

    journal.clear();
    // The 1 in lParam is the hit-test code for the client area, where the application sets the
    // cursor itself before default processing.
    shell.Send(plat::WM_SETCURSOR, 0, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"ShowSystemCursor(1)", "DefaultMessage"}));

    journal.clear();
    app->SetCursorClip(true, lk::core::Rect{0, 0, 10, 10});
    // Drops the entry of the first clip, so the one below can come only from the move.
    journal.clear();
    shell.Send(plat::WM_MOVE);
    EXPECT_EQ(journal, (std::vector<std::string>{"ClipCursor(100,50,10x10)", "DefaultMessage"}))
        << "a moved window keeps the cursor confined";
}

TEST_F(ApplicationFixture, CursorManagerForgetsADestroyedApplication)
{
    // Ends the application early while the shell lives on. A call that still reached the shell
    // would leave an entry in the journal.
    app.reset();
    journal.clear();
    // The shell stays; the cursor manager must not reach it through the destroyed application.
    lk::gui::CCursorManager::Instance().Apply();
    EXPECT_TRUE(journal.empty());
}
