/*
 * Drives the window shell end to end and checks what it hands to the application. Messages go in
 * either straight through DispatchWindowMessage or as SDL events that Run picks up, and come out
 * through the hooks that the fixture installs before Init. Those hooks store a copy of each
 * message, count updates and renders, and let a test put in its own handler. The tests then
 * compare the recorded messages, the counters and the state of the window and renderer. Nothing is
 * recorded until OpenWindow has made the main window.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/standalone_application_windows.h"
#include "core/fs/temp_tree.h"
#include "core/system/clipboard.h"
#include "graphics/renderer.h"
#include "platform/pin_modules.h"
#include "platform/sys/instance_guard.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"

using lk::core::CStandaloneApplicationWindows;
using lk::core::MessageRecord;
using lk::core::Rect;
using namespace lk::plat;

namespace
{
// A number from the private range that starts at WM_USER, so it cannot be mistaken for one of the
// system messages below it.
constexpr uint32_t WM_USER_TEST_MARKER = WM_USER + 1;

// A shell on the offscreen driver with a private runtime folder and an application made of hooks.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Redirected before the shell exists, because the single-instance lock is kept in this
        // folder: the forked child below meets the same lock by passing m_Dir.Path() to its own
        // guard.
        m_Env.Set("XDG_RUNTIME_DIR", m_Dir.Path());
        m_Shell = std::make_unique<CStandaloneApplicationWindows>(false);
        m_Renderer.GetDevice().UseNullBackend(true);
        lk::core::ShellApplicationHooks hooks;
        hooks.update = [this] {
            // Counted before the handler runs, so a handler sees 1 during the first update.
            ++m_Updates;
            if (m_OnUpdate)
                m_OnUpdate();
        };
        hooks.render = [this] { ++m_Renders; };
        hooks.onWindowMessage = [this] {
            const MessageRecord& record = m_Shell->GetCurrentMessage();
            // The copy is taken before any handling. An outer message therefore stands before the
            // ones dispatched inside its handler, and a result written later does not show in the
            // copy.
            m_Seen.push_back(record);
            // A test's handler replaces the default processing, so it has to call DefaultMessage
            // itself for the messages it does not want to swallow.
            if (m_OnMessage)
                m_OnMessage(record);
            else
                m_Shell->DefaultMessage();
        };
        // The accented letter lets a test check that the UTF-16 title reaches the window as UTF-8.
        hooks.getTitle = [] { return std::u16string(u"Lantern Keep \u00e9"); };
        hooks.getRenderer = [this] { return &m_Renderer; };
        m_Shell->SetApplicationHooks(hooks);
        ASSERT_TRUE(m_Shell->Init());
    }
    void TearDown() override
    {
        // The device goes first, while the window it was set up for still exists.
        lk::graphics::CD3D9Device::Destroy();
        m_Shell->DestroyMainWindow();
        // Released here and not left to the destructor: m_Seen and the two handlers are declared
        // after m_Shell and would be destroyed before it, although its hooks use them.
        m_Shell.reset();
    }
    // Opens the main window; the GPU driver it loads stays loaded so its leak suppressions apply.
    bool OpenWindow(int32_t width, int32_t height)
    {
        const bool ok = m_Shell->SetWindowMode(false, true, width, height);
        lk::test::PinLoadedModules();
        return ok;
    }
    // Addresses a message to the main window as it is at the time of the call; before OpenWindow
    // the handle is null, and so is the record's window.
    MessageRecord ToMain(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        MessageRecord record;
        record.window = m_Shell->GetWindowHandle();
        record.message = message;
        record.wParam = wParam;
        record.lParam = lParam;
        return record;
    }

    // Declared before m_Env, so the folder outlives the override that points to it.
    lk::test::TempDir m_Dir;
    lk::test::EnvOverride m_Env;
    lk::graphics::CRenderer m_Renderer;
    std::unique_ptr<CStandaloneApplicationWindows> m_Shell;
    std::vector<MessageRecord> m_Seen;
    std::function<void(const MessageRecord&)> m_OnMessage;
    std::function<void()> m_OnUpdate;
    int m_Updates = 0;
    int m_Renders = 0;
};
} // namespace

TEST(ShellArithmetic, CentringOnTheWorkArea)
{
    struct Case
    {
        Rect work;
        int32_t w, h, x, y;
    };
    // The expected values come from halving each size separately: in the third case x is 100 +
    // 1280/2 - 641/2 = 100 + 640 - 320 = 420, whereas halving the difference, 639/2 = 319, would
    // give 419.
    const Case cases[] = {
        {{0, 0, 1920, 1040}, 1366, 768, 277, 136},
        {{0, 0, 1366, 728}, 1372, 797, -3, -34},     // larger than the work area: halves round toward zero
        {{100, 30, 1280, 1024}, 641, 481, 420, 302}, // a work area that does not start at 0, 0
        {{-1920, 0, 1920, 1080}, 800, 600, -1360, 240},
    };
    for (const Case& c : cases)
    {
        int32_t x = 0;
        int32_t y = 0;
        CStandaloneApplicationWindows::CentreOnWorkArea(c.work, c.w, c.h, x, y);
        EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
    }
}

TEST_F(ShellTest, WindowModesCreateRestyleAndPlaceTheMainWindow)
{
    EXPECT_EQ(m_Shell->GetWindowHandle(), nullptr);
    int32_t desktopW = 0;
    int32_t desktopH = 0;
    ASSERT_TRUE(m_Shell->GetDesktopSize(desktopW, desktopH));
    ASSERT_GT(desktopW, 0);
    Rect work;
    m_Shell->GetWorkAreaSize(work);
    EXPECT_EQ(work.x, 0);
    EXPECT_GT(work.width, 0);

    ASSERT_TRUE(OpenWindow(640, 360));
    CWindow* window = m_Shell->GetWindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_Renderer.GetWindow(), window);
    EXPECT_EQ(window->GetTitle(), "Lantern Keep \xC3\xA9");
    Rect client;
    // The requested size is that of the client area; borders come on top of it.
    m_Shell->GetClientRect(client);
    EXPECT_EQ(client.width, 640);
    EXPECT_EQ(client.height, 360);
    ASSERT_TRUE(m_Renderer.SetScreenMode(false, true, 640, 360));

    // Coordinates convert through the window's place.
    window->SetPosition(50, 70);
    // With the window at 50, 70 the screen point 60, 90 becomes 10, 20 inside it, and the way back
    // adds the same offset.
    lk::core::Point p{60, 90};
    m_Shell->ScreenToClient(p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    m_Shell->ClientToScreen(p);
    EXPECT_EQ(p.x, 60);

    // Between windowed sizes the window keeps its place.
    ASSERT_TRUE(m_Shell->SetWindowMode(false, true, 800, 450));
    int32_t x = 0;
    int32_t y = 0;
    window->GetPosition(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 70);
    EXPECT_EQ(m_Shell->GetWindowHandle(), window);

    // Full screen at the desktop size, then back to windowed: centred on the work area.
    ASSERT_TRUE(m_Shell->SetWindowMode(true, true, desktopW, desktopH));
    EXPECT_EQ(window->GetMode(), WindowMode::FullscreenDesktop);
    // The test calls the shell directly and not the renderer's SetScreenMode, so it marks the
    // renderer as full screen by hand before going back to windowed.
    m_Renderer.m_IsFullscreen = true;
    ASSERT_TRUE(m_Shell->SetWindowMode(false, true, 640, 360));
    EXPECT_EQ(window->GetMode(), WindowMode::Windowed);
    // Centring works on the whole frame, so the client size is first widened by the borders.
    Rect frame{0, 0, 640, 360};
    m_Shell->ClientToWindowSize(frame);
    Rect usable;
    GetUsableBounds(0, usable);
    int32_t cx = 0;
    int32_t cy = 0;
    CStandaloneApplicationWindows::CentreOnWorkArea(usable, frame.width, frame.height, cx, cy);
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    window->GetBordersSize(top, left, bottom, right);
    window->GetPosition(x, y);
    // The window's position is that of its client area, while the centred point is the corner of
    // the frame; the left and top borders make up the difference.
    EXPECT_EQ(x, cx + left);
    EXPECT_EQ(y, cy + top);

    m_Shell->DestroyMainWindow();
    // Destroying the window also clears the renderer's pointer to it and releases the device, so
    // neither is left referring to a dead window.
    EXPECT_EQ(m_Shell->GetWindowHandle(), nullptr);
    EXPECT_EQ(m_Renderer.GetWindow(), nullptr);
    EXPECT_EQ(m_Renderer.GetDevice().Get(), nullptr);
}

TEST_F(ShellTest, WindowProcedureTable)
{
    // Before the main window exists nothing reaches the application.
    m_Shell->DispatchWindowMessage(ToMain(WM_KEYDOWN, 'A'));
    EXPECT_TRUE(m_Seen.empty());
    ASSERT_TRUE(OpenWindow(320, 200));
    // The current mode is set by hand, since the display change messages below are compared with
    // it.
    m_Renderer.m_Width = 1024;
    m_Renderer.m_Height = 768;
    m_Renderer.m_IsTrueColor = true;

    // A display change to the same mode changes nothing; another depth marks a resize with its colour32.
    EXPECT_EQ(m_Shell->DispatchWindowMessage(ToMain(WM_DISPLAYCHANGE, 32, MakeLParam(1024, 768))), 1);
    EXPECT_FALSE(m_Renderer.m_DisplayChangePending);
    m_Shell->DispatchWindowMessage(ToMain(WM_DISPLAYCHANGE, 16, MakeLParam(1024, 768)));
    EXPECT_TRUE(m_Renderer.m_DisplayChangePending);
    // The size is the same and only the depth went from 32 to 16, so the pending mode is no longer
    // true colour.
    EXPECT_FALSE(m_Renderer.m_PendingTrueColor);

    // Setting changes refit a windowed renderer; a full-screen one hands them on.
    m_Renderer.m_DisplayChangePending = false;
    EXPECT_EQ(m_Shell->DispatchWindowMessage(ToMain(WM_SETTINGCHANGE)), 1);
    EXPECT_TRUE(m_Renderer.m_DisplayChangePending);
    // The refit takes the colour depth from the renderer's current mode, which replaces the false
    // left by the 16-bit change.
    EXPECT_TRUE(m_Renderer.m_PendingTrueColor);
    m_Renderer.m_IsFullscreen = true;
    m_Renderer.m_DisplayChangePending = false;
    m_Shell->DispatchWindowMessage(ToMain(WM_DWMNCRENDERINGCHANGED));
    EXPECT_FALSE(m_Renderer.m_DisplayChangePending);
    // This is the first message the application sees: the display and setting changes before it
    // were answered by the shell alone.
    ASSERT_EQ(m_Seen.size(), 1u);
    EXPECT_EQ(m_Seen[0].message, WM_DWMNCRENDERINGCHANGED);

    // Paint renders; erase and min-max answer 1 and stay in the shell.
    m_Shell->DispatchWindowMessage(ToMain(WM_PAINT));
    EXPECT_EQ(m_Renders, 1);
    EXPECT_EQ(m_Shell->DispatchWindowMessage(ToMain(WM_ERASEBKGND)), 1);
    EXPECT_EQ(m_Shell->DispatchWindowMessage(ToMain(WM_GETMINMAXINFO)), 1);
    EXPECT_EQ(m_Seen.size(), 1u);

    // A message of another window gets the default processing only.
    MessageRecord stray = ToMain(WM_KEYDOWN, 'B');
    stray.window = nullptr;
    m_Shell->DispatchWindowMessage(stray);
    EXPECT_EQ(m_Seen.size(), 1u);

    // Each dispatched message has its own record: one handled inside another's handler leaves the outer
    // record intact, and the handler's result comes back.
    uint32_t outerAfterNested = 0;
    m_OnMessage = [&](const MessageRecord& record) {
        if (record.message == WM_ACTIVATEAPP)
        {
            // Dispatched while the outer message is still being handled, to check that the current
            // record is the outer one again on return.
            m_Shell->DispatchWindowMessage(ToMain(WM_CAPTURECHANGED));
            outerAfterNested = m_Shell->GetCurrentMessage().message;
            m_Shell->GetCurrentMessage().result = 7;
        }
        else
            m_Shell->DefaultMessage();
    };
    EXPECT_EQ(m_Shell->DispatchWindowMessage(ToMain(WM_ACTIVATEAPP, 1)), 7);
    EXPECT_EQ(outerAfterNested, WM_ACTIVATEAPP);
    // One message from the full-screen case plus the outer and the nested one; the nested one is
    // last because the outer was recorded before its handler ran.
    ASSERT_EQ(m_Seen.size(), 3u);
    EXPECT_EQ(m_Seen[2].message, WM_CAPTURECHANGED);

    // The default processing restores on a restore command and quits on close.
    m_OnMessage = nullptr;
    m_Shell->DispatchWindowMessage(ToMain(WM_SYSCOMMAND, SC_RESTORE));
    EXPECT_FALSE(m_Shell->IsQuitRequested());
    m_Shell->DispatchWindowMessage(ToMain(WM_CLOSE));
    EXPECT_TRUE(m_Shell->IsQuitRequested());
}

TEST_F(ShellTest, LoopDrainsEveryPendingMessageBeforeEachFrame)
{
    ASSERT_TRUE(OpenWindow(320, 200));
    CWindow* window = m_Shell->GetWindowHandle();
    for (int i = 0; i < 5; ++i)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window->GetId();
        e.motion.x = i;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // A posted message waits in the queue until the loop runs, and is then delivered to the main
    // window.
    m_Shell->PostWindowMessage(WM_USER_TEST_MARKER, 0, 0);
    std::vector<int> movesAtUpdate;
    m_OnUpdate = [&] {
        int moves = 0;
        for (const MessageRecord& r : m_Seen)
            moves += r.message == WM_MOUSEMOVE ? 1 : 0;
        movesAtUpdate.push_back(moves);
        // Pushed from inside the second frame, so the close can only be picked up by the message
        // phase of the third pass.
        if (m_Updates == 2)
        {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = window->GetId();
            SDL_PushEvent(&e);
        }
    };
    m_OnMessage = [&](const MessageRecord& record) {
        if (record.message == WM_CLOSE)
            m_Shell->RequestQuit();
        m_Shell->DefaultMessage();
    };
    m_Shell->Run();
    ASSERT_GE(movesAtUpdate.size(), 2u);
    // All five moves were queued before Run, so the first update must already find every one of
    // them handled.
    EXPECT_EQ(movesAtUpdate[0], 5);
    EXPECT_EQ(m_Updates, 2); // the close arrives in the third pass, which ends before its frame
    EXPECT_EQ(m_Renders, 2);
    bool sawMarker = false;
    for (const MessageRecord& r : m_Seen)
        sawMarker |= r.message == WM_USER_TEST_MARKER && r.window == window;
    EXPECT_TRUE(sawMarker);
    // Nothing is dispatched after the handler has asked to quit.
    EXPECT_EQ(m_Seen.back().message, WM_CLOSE);
    EXPECT_GT(m_Shell->GetLastMessageTime(), 0u);
}

// Ctrl+L pressed and released within one frame: while each key message is handled, the modifiers read as they
// were at that key, not as the keyboard is once the whole frame's events are in.
TEST_F(ShellTest, KeyMessagesCarryTheModifiersOfTheirOwnMoment)
{
    ASSERT_TRUE(OpenWindow(320, 200));
    CWindow* window = m_Shell->GetWindowHandle();
    const struct
    {
        uint32_t type;
        SDL_Keycode key;
        SDL_Scancode scancode;
        uint16_t mods;
    } events[] = {{SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL},
                  {SDL_KEYDOWN, SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL},
                  {SDL_KEYUP, SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL},
                  {SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE}};
    for (const auto& event : events)
    {
        SDL_Event e{};
        e.type = event.type;
        e.key.windowID = window->GetId();
        e.key.keysym.sym = event.key;
        e.key.keysym.scancode = event.scancode;
        // SDL_PushEvent queues the event without changing SDL's own keyboard state, so the
        // modifiers can reach the handler only through this field.
        e.key.keysym.mod = event.mods;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    std::vector<std::pair<uint32_t, bool>> keys;
    m_OnMessage = [&](const MessageRecord& record) {
        if (record.message == WM_KEYDOWN || record.message == WM_KEYUP)
            keys.emplace_back(record.message, IsVirtualKeyDown(VK_CONTROL));
        m_Shell->DefaultMessage();
    };
    // Quitting in the first update is early enough, because all four key events are handled before
    // it.
    m_OnUpdate = [&] { m_Shell->RequestQuit(); };
    m_Shell->Run();
    // The last entry is false because the release of Ctrl carries no modifiers any more.
    const std::vector<std::pair<uint32_t, bool>> expected{
        {WM_KEYDOWN, true}, {WM_KEYDOWN, true}, {WM_KEYUP, true}, {WM_KEYUP, false}};
    EXPECT_EQ(keys, expected);
    // Outside a message the keyboard's own state answers again.
    EXPECT_EQ(IsVirtualKeyDown(VK_CONTROL), (SDL_GetModState() & KMOD_CTRL) != 0);
}

TEST_F(ShellTest, ClosingTheWindowAsksTheApplicationToQuitOnce)
{
    ASSERT_TRUE(OpenWindow(320, 200));
    // Closing the last window brings a close and a quit event in the same pass.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = m_Shell->GetWindowHandle()->GetId();
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    int quitRequests = 0;
    m_OnMessage = [&](const MessageRecord& record) {
        if (record.message == WM_CLOSE || record.message == WM_QUIT)
        {
            ++quitRequests;
            m_Shell->RequestQuit();
        }
        m_Shell->DefaultMessage();
    };
    m_Shell->Run();
    // The first of the two events ends the loop, so the application is not asked a second time.
    EXPECT_EQ(quitRequests, 1);
    // The request comes during the first pass's messages, and that pass ends before its frame.
    EXPECT_EQ(m_Updates, 0);
}

TEST_F(ShellTest, NestedLoopsLeaveOnExitLoopAndAllEndOnQuit)
{
    std::vector<int> depthAtUpdate;
    // Tracks the nesting by hand: 1 is the loop of Run, and each EnterLoop adds one until it
    // returns.
    int depth = 1;
    m_OnUpdate = [&] {
        depthAtUpdate.push_back(depth);
        if (m_Updates == 1)
        {
            ++depth;
            m_Shell->EnterLoop();
            --depth;
        }
        else if (m_Updates == 3)
            m_Shell->ExitLoop();
        else if (m_Updates == 5)
        {
            ++depth;
            m_Shell->EnterLoop(); // quits at its first pass
            --depth;
        }
        else if (m_Updates == 6)
            m_Shell->RequestQuit();
    };
    m_Shell->Run();
    // Update 1 enters a nested loop, which runs updates 2 and 3 and leaves. Updates 4 and 5 are
    // back in the outer loop; 5 nests again, and the quit in update 6 ends both loops, so there is
    // no seventh.
    const std::vector<int> expected = {1, 2, 2, 1, 1, 2};
    EXPECT_EQ(depthAtUpdate, expected);
}

TEST_F(ShellTest, SecondStartIsRefusedAndBringsTheFirstToTheFront)
{
    m_Shell->SetProductName(u"Shell Test");
    ASSERT_TRUE(m_Shell->CheckSingleInstance());
    ASSERT_TRUE(OpenWindow(320, 200));
    const uint32_t notify = m_Shell->GetNotifyMessage();
    EXPECT_GE(notify, WM_REGISTERED_FIRST);
    EXPECT_EQ(notify, CStandaloneApplicationWindows::RegisterWindowMessage(u"NotifyShell Test"));

    // Another process of the same user.
    const pid_t pid = fork();
    if (pid == 0)
    {
        CInstanceGuard guard;
        const bool first = guard.Acquire(m_Dir.Path(), "Shell Test");
        // The child succeeds only if it was refused and could notify the first instance. _exit
        // skips the destructors and exit handlers inherited from the test process.
        _exit(!first && guard.NotifyFirst() ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child ensures that its notification has been sent before the poll below
    // looks for it.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    m_Shell->PollInstanceNotify();
    ASSERT_EQ(m_Seen.size(), 1u);
    EXPECT_EQ(m_Seen[0].message, notify);
    EXPECT_EQ(m_Seen[0].window, m_Shell->GetWindowHandle());

    // A second shell in this process is refused the same way.
    {
        CStandaloneApplicationWindows second(false);
        second.SetProductName(u"Shell Test");
        // The refused check also notifies the first instance by itself, which is why the next poll
        // finds a second message.
        EXPECT_FALSE(second.CheckSingleInstance());
    }
    m_Shell->PollInstanceNotify();
    EXPECT_EQ(m_Seen.size(), 2u);

    // After the first instance's window goes, a start succeeds.
    m_Shell->DestroyMainWindow();
    // Destroying the main window gave up the lock, although the first shell object still exists.
    CStandaloneApplicationWindows third(false);
    third.SetProductName(u"Shell Test");
    EXPECT_TRUE(third.CheckSingleInstance());

    // No product name: no check at all.
    CStandaloneApplicationWindows unnamed(false);
    // This passes even while the third shell holds its lock, and no notify message is registered.
    EXPECT_TRUE(unnamed.CheckSingleInstance());
    EXPECT_EQ(unnamed.GetNotifyMessage(), 0u);
}

// A start whose window could not be made still gives up the lock when it shuts down.
TEST_F(ShellTest, ShutdownWithoutAWindowFreesTheSingleInstanceLock)
{
    m_Shell->SetProductName(u"Shell Test");
    ASSERT_TRUE(m_Shell->CheckSingleInstance());
    ASSERT_EQ(m_Shell->GetWindowHandle(), nullptr);
    m_Shell->DestroyMainWindow();
    CStandaloneApplicationWindows next(false);
    next.SetProductName(u"Shell Test");
    EXPECT_TRUE(next.CheckSingleInstance());
}

TEST_F(ShellTest, CursorAndClipboard)
{
    lk::core::CursorDesc hand;
    hand.systemCursorId = lk::core::IDC_HAND;
    m_Shell->ShowSystemCursor(false);
    EXPECT_FALSE(m_Shell->IsSystemCursorShown());
    // With false the description is stored but a hidden cursor stays hidden; true also shows it.
    m_Shell->SetCursorDesc(hand, false);
    EXPECT_FALSE(m_Shell->IsSystemCursorShown());
    m_Shell->SetCursorDesc(hand, true);
    EXPECT_TRUE(m_Shell->IsSystemCursorShown());
    EXPECT_EQ(m_Shell->GetCursorDesc().systemCursorId, lk::core::IDC_HAND);
    lk::core::CursorDesc named;
    named.name = lk::String<char16_t, 28>(u"IDC_IBEAM");
    m_Shell->SetCursorDesc(named, true);
    EXPECT_TRUE(m_Shell->GetCursorDesc().name.Equals(named.name));

    // Mixes characters of two, four and three UTF-8 bytes; the middle one is also a surrogate pair
    // in UTF-16, so a conversion unit by unit would break it.
    const std::u16string text = u"Caf\u00e9 \U0001F600 \u4e2d";
    ASSERT_TRUE(lk::core::SetClipboardText(text));
    std::u16string back = u"old";
    ASSERT_TRUE(lk::core::GetClipboardText(back));
    EXPECT_EQ(back, text);
    ASSERT_TRUE(lk::core::SetClipboardText(u""));
    // An empty clipboard counts as having no text: the call fails and also clears the string that
    // held the earlier text.
    EXPECT_FALSE(lk::core::GetClipboardText(back));
    EXPECT_TRUE(back.empty());
}
