/*
 * Feeds hand-made SDL events to the message translator and checks the Windows-style messages that
 * come out: their kind, packed parameters, time and window. Most tests call the translator
 * directly and need no video system; the last two go through the real SDL queue with PumpMessages
 * and therefore start and stop video around it. A translator remembers held buttons and modifier
 * keys between events, so the order of events inside a test matters, and each test starts with its
 * own translator.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "platform/sys/termination.h"
#include "platform/window/event_pump.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

using namespace lk::plat;

namespace
{
// Returns just the messages of this one event. The translator is taken by reference because its
// held buttons and modifiers must carry over to the next call.
std::vector<WindowMessage> TranslateOne(CMessageTranslator& t, const SDL_Event& e)
{
    std::vector<WindowMessage> out;
    t.Translate(e, out);
    return out;
}

// Clicks is SDL's running count within a click series, which decides between a plain press and a
// double click. The fixed timestamp lets a test see that it arrives as the message time.
SDL_Event Button(bool down, uint8_t button, int x, int y, uint8_t clicks)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    e.button.timestamp = 1234;
    return e;
}

// Mod is the modifier state after the event, so pressing a shift key passes its own bit and
// releasing it leaves that bit out.
SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode sc, uint16_t mod, bool repeat = false)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
} // namespace

TEST(WindowMessages, LParamPackingIsSignedSixteenBit)
{
    // -5 is stored in the low word as 0xFFFB. The reader has to sign-extend it, or a pointer left
    // of the window would come back as 65531.
    const intptr_t lp = MakeLParam(-5, 700);
    EXPECT_EQ(GetXLParam(lp), -5);
    EXPECT_EQ(GetYLParam(lp), 700);
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(MakeLParam(1366, 768))), 1366);
    EXPECT_EQ(HiWord(static_cast<uintptr_t>(MakeLParam(1366, 768))), 768);
}

TEST(WindowMessages, ClickSeriesBecomesDownUpDoubleClickUpWithButtonBits)
{
    CMessageTranslator t;
    std::vector<WindowMessage> all;
    // The click counts run 1, 1, 2, 2, 3, with a release carrying the count of its press. The
    // series ends on a press without a release, which the right-button check below relies on.
    for (const SDL_Event& e : {Button(true, SDL_BUTTON_LEFT, 10, 20, 1), Button(false, SDL_BUTTON_LEFT, 10, 20, 1),
                               Button(true, SDL_BUTTON_LEFT, 10, 20, 2), Button(false, SDL_BUTTON_LEFT, 10, 20, 2),
                               Button(true, SDL_BUTTON_LEFT, 10, 20, 3)})
    {
        for (const WindowMessage& m : TranslateOne(t, e))
            all.push_back(m);
    }
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(all[1].message, WM_LBUTTONUP);
    EXPECT_EQ(all[2].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(all[3].message, WM_LBUTTONUP);
    EXPECT_EQ(all[4].message, WM_LBUTTONDOWN); // a third click starts a new series
    // The button bits describe the state after the event: a press includes its own button, and a
    // release no longer does.
    EXPECT_EQ(all[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(all[1].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(GetXLParam(all[0].lParam), 10);
    EXPECT_EQ(GetYLParam(all[0].lParam), 20);
    EXPECT_EQ(all[0].time, 1234u);

    // A count of 2 is enough for a double click, though this translator has seen no earlier right
    // press: the decision rests on the event's count, not on remembered presses.
    const auto right = TranslateOne(t, Button(true, SDL_BUTTON_RIGHT, 0, 0, 2));
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].message, WM_RBUTTONDBLCLK);
    // The left button is still held from the last press, the right one now too.
    EXPECT_EQ(right[0].wParam & (MK_LBUTTON | MK_RBUTTON), MK_LBUTTON | MK_RBUTTON);
}

TEST(WindowMessages, ModifiersOfMouseMessagesFollowKeys)
{
    CMessageTranslator t;
    TranslateOne(t, Key(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    TranslateOne(t, Key(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LSHIFT | KMOD_LCTRL));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = -3;
    move.motion.y = 40;
    // The middle button is reported only through the motion event's state mask; no press event
    // precedes it, yet MK_MBUTTON must appear.
    move.motion.state = SDL_BUTTON_MMASK;
    auto msgs = TranslateOne(t, move);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(msgs[0].wParam, MK_SHIFT | MK_CONTROL | MK_MBUTTON);
    EXPECT_EQ(GetXLParam(msgs[0].lParam), -3);

    // Only control is left in the modifier state, so the wheel message below must have lost
    // MK_SHIFT.
    TranslateOne(t, Key(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LCTRL));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    wheel.wheel.mouseX = 7;
    wheel.wheel.mouseY = 8;
    msgs = TranslateOne(t, wheel);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_MOUSEWHEEL);
    // One wheel step is 120 units, so -2 gives -240 in the high word. HiWord reads that as 65296,
    // and the cast restores the sign.
    EXPECT_EQ(static_cast<int16_t>(HiWord(msgs[0].wParam)), -240);
    // A wheel event carries no button mask or modifiers of its own. Both bits come from what the
    // translator remembers: control from the key events and the middle button from the earlier
    // motion.
    EXPECT_EQ(LoWord(msgs[0].wParam), MK_CONTROL | MK_MBUTTON);
    // Without a window the screen point is the window point.
    EXPECT_EQ(GetXLParam(msgs[0].lParam), 7);
    EXPECT_EQ(GetYLParam(msgs[0].lParam), 8);
}

TEST(WindowMessages, KeysAndCharacters)
{
    CMessageTranslator t;
    auto msgs = TranslateOne(t, Key(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE));
    ASSERT_EQ(msgs.size(), 1u); // the character comes with the text input
    EXPECT_EQ(msgs[0].message, WM_KEYDOWN);
    EXPECT_EQ(msgs[0].wParam, 'A');
    // The low word is the repeat count, 1 here, and the upper bits are clear for a first press.
    // The cast compares only the low 32 bits, since intptr_t may be wider.
    EXPECT_EQ(static_cast<uint32_t>(msgs[0].lParam), 1u);

    msgs = TranslateOne(t, Key(true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, true));
    // A repeated press sets bit 30, meaning the key was already down.
    EXPECT_EQ(static_cast<uint32_t>(msgs[0].lParam), 0x40000001u);
    msgs = TranslateOne(t, Key(false, SDLK_a, SDL_SCANCODE_A, KMOD_NONE));
    EXPECT_EQ(msgs[0].message, WM_KEYUP);
    // A release sets bit 31 as well as bit 30, which gives 0xC0000001.
    EXPECT_EQ(static_cast<uint32_t>(msgs[0].lParam), 0xC0000001u);

    // Keys that type control characters also give them, as the Windows key translation does.
    msgs = TranslateOne(t, Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE));
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].message, WM_CHAR);
    EXPECT_EQ(msgs[1].wParam, 8u);
    // Control with a letter types the letter's place in the alphabet, and V is the 22nd.
    msgs = TranslateOne(t, Key(true, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL));
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].wParam, 22u);

    // Text input: one message per UTF-16 unit, a surrogate pair for characters beyond the BMP.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Seven UTF-8 bytes hold three characters and become four messages. The last character is
    // U+1F600: less 0x10000 it leaves 0xF600, whose upper ten bits give 0xD800 + 0x3D = 0xD83D and
    // whose lower ten give 0xDC00 + 0x200 = 0xDE00.
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "a\xC3\xA9\xF0\x9F\x98\x80");
    msgs = TranslateOne(t, text);
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(msgs[0].wParam, u'a');
    EXPECT_EQ(msgs[1].wParam, 0xE9u);
    EXPECT_EQ(msgs[2].wParam, 0xD83Du);
    EXPECT_EQ(msgs[3].wParam, 0xDE00u);
    for (const WindowMessage& m : msgs)
        EXPECT_EQ(m.message, WM_CHAR);
}

TEST(WindowMessages, WindowEventsAndQuit)
{
    CMessageTranslator t;
    struct Case
    {
        uint8_t event;
        int data1;
        int data2;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    // One translator runs through the rows in order, and every row must give exactly one message.
    // The move to (30, -4) checks that a window position above the desktop's origin survives the
    // packing.
    const Case cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, WM_SIZE, SIZE_MINIMIZED, 0},
        {SDL_WINDOWEVENT_MAXIMIZED, 0, 0, WM_SIZE, SIZE_MAXIMIZED, 0},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600, WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600)},
        {SDL_WINDOWEVENT_SHOWN, 0, 0, WM_SIZE, SIZE_RESTORED, 0}, // a window coming back from the task bar
        {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, WM_ACTIVATEAPP, 1, 0},
        {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, WM_ACTIVATEAPP, 0, 0},
        {SDL_WINDOWEVENT_CLOSE, 0, 0, WM_CLOSE, 0, 0},
        {SDL_WINDOWEVENT_MOVED, 30, -4, WM_MOVE, 0, MakeLParam(30, -4)},
        {SDL_WINDOWEVENT_EXPOSED, 0, 0, WM_PAINT, 0, 0},
        {SDL_WINDOWEVENT_ENTER, 0, 0, WM_SETCURSOR, 0, MakeLParam(HTCLIENT, WM_MOUSEMOVE)},
    };
    for (const Case& c : cases)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        e.window.data1 = c.data1;
        e.window.data2 = c.data2;
        const auto msgs = TranslateOne(t, e);
        // The event is a uint8_t, which a stream would print as a character; the int cast makes a
        // failure name its number.
        ASSERT_EQ(msgs.size(), 1u) << int(c.event);
        EXPECT_EQ(msgs[0].message, c.message) << int(c.event);
        EXPECT_EQ(msgs[0].wParam, c.wParam) << int(c.event);
        EXPECT_EQ(msgs[0].lParam, c.lParam) << int(c.event);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // This handle is only compared, never dereferenced, so it needs no real window. A quit event
    // names no window, and its message must therefore take the default one.
    auto* const marker = reinterpret_cast<WindowHandle>(0x10);
    t.SetDefaultWindow(marker);
    const auto msgs = TranslateOne(t, quit);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, WM_QUIT);
    EXPECT_EQ(msgs[0].window, marker);
}

TEST(WindowMessages, KeycodeTable)
{
    struct Case
    {
        SDL_Keycode key;
        SDL_Scancode scan;
        uint8_t vk;
    };
    // Letters give the code of their capital, so SDLK_a (97) becomes 65. Left and right modifiers
    // share one code, as do the two Enter keys, while keypad digits stay apart from the main row:
    // 96 for keypad 0 against 48.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},
        {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 111},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 191},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222},
        // A non-Latin layout's letter falls back to the key's position.
        {0x0439, SDL_SCANCODE_Q, 'Q'},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SdlKeyToVirtualKey(c.key, c.scan), c.vk) << c.key;
}

TEST(WindowMessages, PumpDrainsQueuedEventsOnOffscreenDriver)
{
    ASSERT_TRUE(InitVideo());
    WindowDesc desc;
    desc.titleUtf8 = "pump";
    desc.width = 64;
    desc.height = 48;
    desc.hidden = true;
    desc.openGL = false;
    auto window = CWindow::Create(desc);
    ASSERT_NE(window, nullptr);
    CMessageTranslator t;
    std::vector<WindowMessage> msgs;
    // Creating the window may queue events of its own. They are drained and dropped first, so that
    // the count of 100 below covers only the pushed ones.
    PumpMessages(t, msgs);
    msgs.clear();

    // Each motion has its own x, 0 to 99. All of them must arrive separately and in order, so
    // merging moves into the latest one would break the count.
    for (int i = 0; i < 100; ++i)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window->GetId();
        e.motion.x = i;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    PumpMessages(t, msgs);
    ASSERT_EQ(msgs.size(), 100u);
    // The event carries only SDL's numeric window id; the pump has to resolve it to the CWindow
    // object.
    EXPECT_EQ(msgs.front().window, window.get());
    EXPECT_EQ(GetXLParam(msgs.back().lParam), 99);
    window.reset();
    ShutdownVideo();
}

// A termination signal that comes before any window exists becomes one quit message at the loop's first pump.
TEST(WindowMessages, EarlyTerminationSignalBecomesOneQuitMessage)
{
    // The handlers must be in place before the raise, because the default action of SIGTERM would
    // end the test process.
    InstallTerminationHandlers();
    ASSERT_EQ(raise(SIGTERM), 0); // the process lives on: only a request is marked
    ASSERT_TRUE(InitVideo());
    CMessageTranslator t;
    std::vector<WindowMessage> msgs;
    // Counts quit messages alone, as starting video may put other events into the same pump.
    auto quits = [&msgs] {
        return std::count_if(msgs.begin(), msgs.end(), [](const WindowMessage& m) { return m.message == WM_QUIT; });
    };
    PumpMessages(t, msgs);
    EXPECT_EQ(quits(), 1);
    msgs.clear();
    // The request is used up by the first pump; a second quit here would mean that it is reported
    // again on each turn of the loop.
    PumpMessages(t, msgs);
    EXPECT_EQ(quits(), 0);
    ShutdownVideo();
}
