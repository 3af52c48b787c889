/*
 * Drains SDL's event queue into window messages in the Windows style, keeping the order of the
 * events. PumpMessages takes the events in batches, notes the pointer position and hands them to
 * the translator, which picks the target window and appends zero or more messages to the caller's
 * vector. The translator carries button and modifier state from one event to the next, so events
 * must reach it in order and through the same object. A pending termination signal takes the same
 * path as a quit event, after the queued events.
 */
#include "platform/window/event_pump.h"

#include <SDL2/SDL.h>

#include "platform/sys/plat_log.h"
#include "platform/sys/termination.h"
#include "platform/window/input.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"

namespace lk::plat
{
namespace
{
// An unknown button gives 0, which changes nothing when it is set in or cleared from m_Buttons.
uintptr_t ButtonBit(uint8_t button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    case SDL_BUTTON_X1:
        return MK_XBUTTON1;
    case SDL_BUTTON_X2:
        return MK_XBUTTON2;
    default:
        return 0;
    }
}

uintptr_t ButtonsFromSdlMask(uint32_t mask)
{
    uintptr_t bits = 0;
    // SDL numbers the buttons without gaps from left to X2, so the loop can walk them; SDL_BUTTON
    // turns a number into its mask bit.
    for (uint8_t b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b)
    {
        if (mask & SDL_BUTTON(b))
            bits |= ButtonBit(b);
    }
    return bits;
}

intptr_t ClientSizeLParam(WindowHandle window)
{
    if (!window)
        return 0;
    int32_t w = 0;
    int32_t h = 0;
    window->GetClientSize(w, h);
    return MakeLParam(w, h);
}

WindowMessage DisplayChangeMessage(WindowHandle window, uint32_t time)
{
    // The mode is that of the display the window is on, or of display 0 without a window.
    DisplayMode mode;
    const int32_t display = window ? window->GetDisplayIndex() : 0;
    GetDesktopMode(display, mode);
    WindowMessage msg;
    msg.window = window;
    msg.message = WM_DISPLAYCHANGE;
    msg.wParam = static_cast<uintptr_t>(mode.bitsPerPixel);
    msg.lParam = MakeLParam(mode.width, mode.height);
    msg.time = time;
    return msg;
}

// The pointer position that GetGlobalMousePosition answers with follows the same events the game is given.
void NotePointer(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_MOUSEMOTION:
        NotePointerInWindow(event.motion.windowID, event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        NotePointerInWindow(event.button.windowID, event.button.x, event.button.y);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE)
            NotePointerLeftWindow(event.window.windowID);
        break;
    default:
        break;
    }
}
} // namespace

WindowHandle CMessageTranslator::ResolveWindow(uint32_t windowId) const
{
    // Id 0 and ids that CWindow does not know both lead to the default window, which is null until
    // SetDefaultWindow is called.
    if (windowId != 0)
    {
        if (CWindow* window = CWindow::FromId(windowId))
            return window;
    }
    return m_DefaultWindow;
}

uintptr_t CMessageTranslator::GetMouseKeyState() const
{
    uintptr_t bits = m_Buttons;
    // SDL's live state already includes the keys of events still waiting in the batch. Once a key
    // or focus event has recorded the modifiers, that record is used instead, so a click queued
    // before a Shift press does not appear as a Shift click.
    const uint16_t mods = m_ModsKnown ? m_KeyMods : static_cast<uint16_t>(SDL_GetModState());
    if (mods & KMOD_SHIFT)
        bits |= MK_SHIFT;
    if (mods & KMOD_CTRL)
        bits |= MK_CONTROL;
    return bits;
}

void CMessageTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    const size_t first = out.size();
    TranslateEvent(event, out);
    // Read after the translation, because a key or focus event changes the modifiers its own
    // messages must carry. The value -1 marks them as not yet known.
    const int32_t mods = m_ModsKnown ? static_cast<int32_t>(m_KeyMods) : -1;
    for (size_t i = first; i < out.size(); ++i)
        out[i].keyMods = mods;
}

void CMessageTranslator::TranslateEvent(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    switch (event.type)
    {
    case SDL_QUIT: {
        WindowMessage msg;
        msg.window = m_DefaultWindow;
        msg.message = WM_QUIT;
        msg.time = event.quit.timestamp;
        out.push_back(msg);
        break;
    }
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event, out);
        break;
    case SDL_DISPLAYEVENT:
        out.push_back(DisplayChangeMessage(m_DefaultWindow, event.display.timestamp));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event, out);
        break;
    case SDL_TEXTINPUT: {
        const std::u16string units = Utf8ToUtf16(event.text.text);
        // One message goes out per UTF-16 unit, so a character above U+FFFF arrives as two:
        // U+1F600 gives 0xD83D, then 0xDE00.
        for (char16_t unit : units)
        {
            WindowMessage msg;
            msg.window = ResolveWindow(event.text.windowID);
            msg.message = WM_CHAR;
            msg.wParam = unit;
            msg.lParam = 1;
            msg.time = event.text.timestamp;
            out.push_back(msg);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        // A motion event names all buttons held, so the state is replaced here and a missed press
        // or release is corrected.
        m_Buttons = ButtonsFromSdlMask(event.motion.state);
        WindowMessage msg;
        msg.window = ResolveWindow(event.motion.windowID);
        msg.message = WM_MOUSEMOVE;
        msg.wParam = GetMouseKeyState();
        msg.lParam = MakeLParam(event.motion.x, event.motion.y);
        msg.time = event.motion.timestamp;
        out.push_back(msg);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event, out);
        break;
    case SDL_MOUSEWHEEL: {
        int32_t delta = event.wheel.y * WHEEL_DELTA;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        // Purely horizontal scrolling has no vertical step and gives no message.
        if (delta == 0)
            break;
        WindowMessage msg;
        msg.window = ResolveWindow(event.wheel.windowID);
        // The wheel's point is in screen coordinates, as the receivers expect.
        int32_t wx = 0;
        int32_t wy = 0;
        if (msg.window)
            msg.window->GetPosition(wx, wy);
        msg.message = WM_MOUSEWHEEL;
        // The cast to 16 bits keeps a negative delta inside its half: -120 becomes 0xFF88 in the
        // high word, and the low word is left to the button and modifier bits.
        msg.wParam = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | GetMouseKeyState();
        msg.lParam = MakeLParam(wx + event.wheel.mouseX, wy + event.wheel.mouseY);
        msg.time = event.wheel.timestamp;
        out.push_back(msg);
        break;
    }
    default:
        break;
    }
}

void CMessageTranslator::TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    WindowMessage msg;
    msg.window = ResolveWindow(event.window.windowID);
    msg.time = event.window.timestamp;
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_EXPOSED:
        msg.message = WM_PAINT;
        break;
    case SDL_WINDOWEVENT_MOVED:
        msg.message = WM_MOVE;
        msg.lParam = MakeLParam(event.window.data1, event.window.data2);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Minimising and maximising report themselves with their own events.
        if (msg.window && (msg.window->IsMinimized() || msg.window->IsMaximized()))
            return;
        msg.message = WM_SIZE;
        msg.wParam = SIZE_RESTORED;
        msg.lParam = MakeLParam(event.window.data1, event.window.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        msg.message = WM_SIZE;
        msg.wParam = SIZE_MINIMIZED;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        msg.message = WM_SIZE;
        msg.wParam = SIZE_MAXIMIZED;
        // SDL sends no size with this event, so the window is asked for it.
        msg.lParam = ClientSizeLParam(msg.window);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        // A window that appears has its size, as on Windows; a minimised window coming back may report only
        // this (see CWindow::Restore).
        if (msg.window && msg.window->IsMinimized())
            return;
        [[fallthrough]];
    // Shown windows fall through to here, so appearing and being restored give the same size
    // message.
    case SDL_WINDOWEVENT_RESTORED:
        msg.message = WM_SIZE;
        msg.wParam = SIZE_RESTORED;
        msg.lParam = ClientSizeLParam(msg.window);
        break;
    case SDL_WINDOWEVENT_ENTER:
        msg.message = WM_SETCURSOR;
        msg.wParam = reinterpret_cast<uintptr_t>(msg.window);
        // The low half is the hit-test result and the high half the mouse message that caused it,
        // as Windows packs them.
        msg.lParam = MakeLParam(HTCLIENT, WM_MOUSEMOVE);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Modifiers may have changed while another window had the keyboard.
        m_KeyMods = static_cast<uint16_t>(SDL_GetModState());
        m_ModsKnown = true;
        msg.message = WM_ACTIVATEAPP;
        msg.wParam = 1;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        msg.message = WM_ACTIVATEAPP;
        msg.wParam = 0;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        msg.message = WM_CLOSE;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // This message is complete with its own window and time; returning keeps the half-filled
        // msg from being added as well.
        out.push_back(DisplayChangeMessage(msg.window, msg.time));
        return;
    default:
        return;
    }
    out.push_back(msg);
}

void CMessageTranslator::TranslateKey(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    const SDL_KeyboardEvent& key = event.key;
    // Recorded before the key is looked up, so a key without a virtual key code still updates the
    // modifiers.
    m_KeyMods = key.keysym.mod;
    m_ModsKnown = true;
    const uint8_t vk = SdlKeyToVirtualKey(key.keysym.sym, key.keysym.scancode);
    if (vk == 0)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    WindowMessage msg;
    msg.window = ResolveWindow(key.windowID);
    msg.message = down ? WM_KEYDOWN : WM_KEYUP;
    msg.wParam = vk;
    // Repeat count 1; bit 30 the previous key state, bit 31 the transition.
    uint32_t lParam = 1;
    // A first press stays 0x00000001, a repeat becomes 0x40000001 and a release 0xC0000001.
    if (!down)
        lParam |= 0xC0000000u;
    else if (key.repeat)
        lParam |= 0x40000000u;
    msg.lParam = static_cast<intptr_t>(lParam);
    msg.time = key.timestamp;
    out.push_back(msg);
    if (!down)
        return;

    // Keys that produce control characters (text input carries only printable text).
    char16_t ch = 0;
    // The virtual key codes of these four equal their control characters, for example 13 for
    // Return. Ctrl with a letter counts from 1, so Ctrl+C gives 'C' - 'A' + 1 = 3; with Alt held
    // as well no character is made.
    if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
        ch = vk;
    else if (vk >= 'A' && vk <= 'Z' && (key.keysym.mod & KMOD_CTRL) && !(key.keysym.mod & KMOD_ALT))
        ch = static_cast<char16_t>(vk - 'A' + 1);
    if (ch != 0)
    {
        // The record is reused, so the character follows its key press with the same window, time
        // and lParam.
        msg.message = WM_CHAR;
        msg.wParam = ch;
        out.push_back(msg);
    }
}

void CMessageTranslator::TranslateButton(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    const SDL_MouseButtonEvent& button = event.button;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    const uintptr_t bit = ButtonBit(button.button);
    // The state changes before the message is built: a press carries its own button's bit and a
    // release no longer does. The X buttons end here, as they update the state but have no message
    // below.
    if (down)
        m_Buttons |= bit;
    else
        m_Buttons &= ~bit;
    // Every second click of a series is the double click, as with a window class that asks for them.
    const bool doubleClick = down && button.clicks >= 2 && button.clicks % 2 == 0;
    // Each button's down, up and double-click messages follow one another.
    uint32_t first = 0;
    switch (button.button)
    {
    case SDL_BUTTON_LEFT:
        first = WM_LBUTTONDOWN;
        break;
    case SDL_BUTTON_RIGHT:
        first = WM_RBUTTONDOWN;
        break;
    case SDL_BUTTON_MIDDLE:
        first = WM_MBUTTONDOWN;
        break;
    default:
        return;
    }
    WindowMessage msg;
    msg.window = ResolveWindow(button.windowID);
    // For the left button WM_LBUTTONDOWN is 0x201, so a release gives 0x202 and a double click
    // 0x203. Clicks 2 and 4 of a series are double clicks, 1 and 3 plain presses.
    msg.message = first + (down ? (doubleClick ? 2 : 0) : 1);
    msg.wParam = GetMouseKeyState();
    msg.lParam = MakeLParam(button.x, button.y);
    msg.time = button.timestamp;
    out.push_back(msg);
}

void PumpMessages(CMessageTranslator& translator, std::vector<WindowMessage>& out)
{
    // SDL_PeepEvents only reads the queue, so new input must be collected first.
    SDL_PumpEvents();
    SDL_Event events[64];
    for (;;)
    {
        const int count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (count <= 0)
            break;
        for (int i = 0; i < count; ++i)
        {
            // Done for all events taken, because some that move the pointer record, such as
            // leaving a window, give no message.
            NotePointer(events[i]);
            translator.Translate(events[i], out);
        }
        // A batch that is not full means the queue was emptied; a full one may have left more
        // behind.
        if (count < 64)
            break;
    }
    // A termination signal asks to quit as closing the session does.
    if (const int sig = TakeTerminationRequest())
    {
        Log(1, "signal %d received: quitting", sig);
        // A made-up SDL event gets the default window and the modifiers from the translator like a
        // real one.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        quit.quit.timestamp = SDL_GetTicks();
        translator.Translate(quit, out);
    }
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    if (text.empty())
        return out;
    // The length includes the terminating zero, so the converted text ends with a zero unit that
    // stops the loop below. A failed conversion gives an empty string.
    char* converted = SDL_iconv_string("UTF-16LE", "UTF-8", text.c_str(), text.size() + 1);
    if (!converted)
        return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(converted);
    for (size_t i = 0;; i += 2)
    {
        // The low byte comes first whatever the machine's own byte order: 0xE9 0x00 gives U+00E9.
        const char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        out.push_back(unit);
    }
    SDL_free(converted);
    return out;
}
} // namespace lk::plat
