/*
 * Keeps one main window, its message queue and the frame loop. A pass of MessageLoop takes the
 * posted messages, pumps the desktop's events, sends them through DispatchWindowMessage and then
 * calls the application's update and render hooks. During a dispatch the record sits on top of
 * m_Records, where the application reads it through GetCurrentMessage and may hand it on to
 * DefaultMessage. SetWindowMode creates the window on first use and restyles it afterwards. Set
 * the hooks and the product name first: an unset hook is skipped, and an empty product name turns
 * the single-instance check off.
 */
#include "app/standalone_application_windows.h"

#include <algorithm>
#include <cctype>

#include "core/diag/log.h"
#include "core/misc/text.h"
#include "graphics/renderer.h"
#include "platform/sys/plat_log.h"
#include "platform/sys/sys_paths.h"
#include "platform/window/input.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"

namespace lk::core
{
namespace
{
// Ids without a case of their own become the arrow. That includes IDC_UPARROW, which has no
// counterpart in this switch.
lk::plat::SystemCursor CursorFromId(int32_t id)
{
    switch (id)
    {
    case IDC_IBEAM:
        return lk::plat::SystemCursor::IBeam;
    case IDC_WAIT:
        return lk::plat::SystemCursor::Wait;
    case IDC_CROSS:
        return lk::plat::SystemCursor::Crosshair;
    case IDC_SIZENWSE:
        return lk::plat::SystemCursor::SizeNWSE;
    case IDC_SIZENESW:
        return lk::plat::SystemCursor::SizeNESW;
    case IDC_SIZEWE:
        return lk::plat::SystemCursor::SizeWE;
    case IDC_SIZENS:
        return lk::plat::SystemCursor::SizeNS;
    case IDC_SIZEALL:
        return lk::plat::SystemCursor::SizeAll;
    case IDC_NO:
        return lk::plat::SystemCursor::No;
    case IDC_HAND:
        return lk::plat::SystemCursor::Hand;
    case IDC_APPSTARTING:
        return lk::plat::SystemCursor::WaitArrow;
    default:
        return lk::plat::SystemCursor::Arrow;
    }
}

// Cursor names are the system cursors' names, with or without the "IDC_" prefix, in any case.
lk::plat::SystemCursor CursorFromName(const std::u16string& name)
{
    // The key is lowered byte by byte, and rfind with position 0 tests for the prefix alone.
    // "IDC_Hand" becomes "idc_hand", then "hand", and so gives the hand cursor.
    std::string key = lk::WideToUtf8(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key.rfind("idc_", 0) == 0)
        key.erase(0, 4);
    struct Entry
    {
        const char* name;
        int32_t id;
    };
    // "uparrow" is listed although CursorFromId turns it into the plain arrow: as a known name it
    // does not reach the log line below.
    static const Entry kNames[] = {
        {"arrow", IDC_ARROW},
        {"ibeam", IDC_IBEAM},
        {"wait", IDC_WAIT},
        {"cross", IDC_CROSS},
        {"uparrow", IDC_UPARROW},
        {"sizenwse", IDC_SIZENWSE},
        {"sizenesw", IDC_SIZENESW},
        {"sizewe", IDC_SIZEWE},
        {"sizens", IDC_SIZENS},
        {"sizeall", IDC_SIZEALL},
        {"no", IDC_NO},
        {"hand", IDC_HAND},
        {"appstarting", IDC_APPSTARTING},
    };
    for (const Entry& e : kNames)
    {
        if (key == e.name)
            return CursorFromId(e.id);
    }
    lk::plat::LogOnce("shell.cursor-name", 2, "cursor '%s' is not a system cursor; the arrow is shown", key.c_str());
    return lk::plat::SystemCursor::Arrow;
}
} // namespace

// The video layer starts here rather than in Init, so the desktop mode is known before a window is
// made. A failure is kept in m_VideoReady, which Init reports and the destructor checks.
CStandaloneApplicationWindows::CStandaloneApplicationWindows(bool resizable) : m_Resizable(resizable)
{
    m_VideoReady = lk::plat::InitVideo();
    if (m_VideoReady)
        lk::plat::GetDesktopMode(0, m_DesktopMode);
}

CStandaloneApplicationWindows::~CStandaloneApplicationWindows()
{
    // The window has to go before the video layer that carries it. If a window is still open, this
    // calls the getRenderer hook, so whatever that hook uses must still exist at this point.
    DestroyMainWindow();
    m_InstanceGuard.Release();
    if (m_VideoReady)
        lk::plat::ShutdownVideo();
}

bool CStandaloneApplicationWindows::Init()
{
    if (!m_VideoReady)
    {
        LK_LOG("app", 3, "the window system is not available");
        return false;
    }
    for (int32_t kind = 1; kind <= 7; ++kind)
        SetSystemGesture(kind, false);
    return true;
}

void CStandaloneApplicationWindows::Run()
{
    MessageLoop();
}

void CStandaloneApplicationWindows::RequestQuit()
{
    // Sets a flag and returns at once. The message being handled still finishes; the loop then
    // drops the rest of its batch and runs no further frame.
    m_Quit = true;
}

void CStandaloneApplicationWindows::EnterLoop()
{
    MessageLoop();
}

void CStandaloneApplicationWindows::ExitLoop()
{
    // Unlike a quit, this takes effect at the end of the pass, after the remaining messages and
    // one more frame. If it is set while no loop runs, the next MessageLoop call clears it and
    // returns immediately.
    m_LeaveLoop = true;
}

uint32_t CStandaloneApplicationWindows::RegisterWindowMessage(const std::u16string& name)
{
    // An FNV-1a hash over the UTF-16 units, so a name gives the same id in every process without a
    // central registry. The remainder keeps the low 14 bits: "a" hashes to 0xE40C292C, which gives
    // an offset of 0x292C. Two names can share an id.
    uint32_t hash = 2166136261u;
    for (char16_t unit : name)
    {
        hash ^= unit;
        hash *= 16777619u;
    }
    return lk::plat::WM_REGISTERED_FIRST + hash % 0x4000u;
}

bool CStandaloneApplicationWindows::CheckSingleInstance()
{
    // Without a product name there is nothing to name the lock after: the start is allowed and
    // m_NotifyMessage stays 0, which keeps PollInstanceNotify idle.
    if (m_ProductName.empty())
        return true;
    m_NotifyMessage = RegisterWindowMessage(u"Notify" + m_ProductName);
    const std::string folder = lk::plat::GetPrivateTempFolder();
    if (m_InstanceGuard.Acquire(folder, lk::WideToUtf8(m_ProductName)))
        return true;
    if (m_InstanceGuard.IsBroken())
    {
        // Without a usable lock the start is allowed, as when the named lock can't be made at all.
        LK_LOG("app", 2, "the single-instance check is not available");
        return true;
    }
    // The first instance may be ending already; this start ends either way.
    static_cast<void>(m_InstanceGuard.NotifyFirst());
    LK_LOG("app", 1, "another instance is running");
    return false;
}

void CStandaloneApplicationWindows::CentreOnWorkArea(const Rect& workArea, int32_t windowWidth, int32_t windowHeight,
                                                     int32_t& x, int32_t& y)
{
    // Each size is halved on its own before the origin is added. A 1024 x 768 window on a 1920 x
    // 1040 area at (0, 40) gets x = 960 - 512 + 0 = 448 and y = 520 - 384 + 40 = 176. A window
    // larger than the area starts left of it or above it.
    x = workArea.width / 2 - windowWidth / 2 + workArea.x;
    y = workArea.height / 2 - windowHeight / 2 + workArea.y;
}

lk::graphics::CRenderer* CStandaloneApplicationWindows::GetRenderer() const
{
    return m_Hooks.getRenderer ? m_Hooks.getRenderer() : nullptr;
}

void CStandaloneApplicationWindows::GetWorkAreaRect(Rect& rect) const
{
    // Before the first window exists, display 0 stands in. If its usable bounds can't be had, the
    // whole desktop at the origin is taken.
    const int32_t display = m_MainWindow ? m_MainWindow->GetDisplayIndex() : 0;
    if (!lk::plat::GetUsableBounds(display, rect))
        rect = {0, 0, m_DesktopMode.width, m_DesktopMode.height};
}

void CStandaloneApplicationWindows::RememberBorders()
{
    // A full-screen window has no frame to measure, so the last windowed thickness is kept. An
    // answer of four zeros is also ignored below, so it can't wipe out a known thickness.
    if (!m_MainWindow || m_MainWindow->GetMode() != lk::plat::WindowMode::Windowed)
        return;
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    if (m_MainWindow->GetBordersSize(top, left, bottom, right) && (top | left | bottom | right) != 0)
    {
        m_BorderTop = top;
        m_BorderLeft = left;
        m_BorderBottom = bottom;
        m_BorderRight = right;
    }
}

// Works out the mode and the centred place, then restyles the existing window or creates the first
// one. The colour depth plays no part. On failure it returns false and m_MainWindow keeps the
// value it had.
bool CStandaloneApplicationWindows::SetWindowMode(bool fullscreen, bool /*colour32*/, int32_t width, int32_t height)
{
    using lk::plat::WindowMode;
    WindowMode mode = WindowMode::Windowed;
    if (fullscreen)
    {
        // The desktop's own size needs no mode switch.
        mode = width == m_DesktopMode.width && height == m_DesktopMode.height ? WindowMode::FullscreenDesktop
                                                                              : WindowMode::FullscreenExclusive;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (!fullscreen)
    {
        // The window is centred with its frame. With borders of 8 left, right and below and 31
        // above, 1024 x 768 becomes 1040 x 807; on a 1920 x 1040 area at the origin that gives
        // (440, 117). Positions given to the window are those of its client area, so the left and
        // top borders are added later: (448, 148).
        Rect frame{0, 0, width, height};
        ClientToWindowSize(frame);
        Rect work;
        GetWorkAreaRect(work);
        CentreOnWorkArea(work, frame.width, frame.height, x, y);
    }

    if (m_MainWindow)
    {
        lk::graphics::CRenderer* renderer = GetRenderer();
        // Must be read before SetMode, after which the window would already report its new mode.
        // With a renderer, its own full-screen flag decides.
        const bool wasFullscreen =
            renderer ? renderer->m_IsFullscreen : m_MainWindow->GetMode() != WindowMode::Windowed;
        if (!m_MainWindow->SetMode(mode, width, height, m_Resizable))
            return false;
        // Leaving full screen moves the window to the centre; between windowed sizes it keeps its place.
        if (!fullscreen && wasFullscreen)
            m_MainWindow->SetPosition(x + m_BorderLeft, y + m_BorderTop);
    }
    else
    {
        lk::plat::WindowDesc desc;
        desc.titleUtf8 = m_Hooks.getTitle ? lk::WideToUtf8(m_Hooks.getTitle()) : std::string();
        desc.x = fullscreen ? lk::plat::kWindowPosCentred : x + m_BorderLeft;
        desc.y = fullscreen ? lk::plat::kWindowPosCentred : y + m_BorderTop;
        desc.width = width;
        desc.height = height;
        desc.mode = mode;
        desc.resizable = m_Resizable;
        // The window stays hidden until the translator and the renderer have been given it; Show
        // follows below.
        desc.hidden = true;
        std::unique_ptr<lk::plat::CWindow> window = lk::plat::CWindow::Create(desc);
        if (!window)
            return false;
        m_MainWindow = std::move(window);
        m_Translator.SetDefaultWindow(m_MainWindow.get());
        if (lk::graphics::CRenderer* renderer = GetRenderer())
            renderer->SetWindow(m_MainWindow.get());
        lk::plat::LogOnce("shell.session", 1, "session lock notifications are not available here");
        m_MainWindow->Show();
        // The first windowed frame can be measured only once the window is shown, so x and y were
        // worked out with zero borders. When the thickness becomes known, the window is moved by
        // the left and top borders, which puts the frame's corner rather than the client's at (x,
        // y).
        const bool bordersKnown = (m_BorderLeft | m_BorderTop) != 0;
        RememberBorders();
        if (!fullscreen && !bordersKnown && (m_BorderLeft | m_BorderTop) != 0)
            m_MainWindow->SetPosition(x + m_BorderLeft, y + m_BorderTop);
    }
    lk::plat::LogOnce("shell.thumbnail", 1, "taskbar thumbnails and peek are not available here");
    lk::plat::LogOnce("shell.execution-state", 1, "keeping the display on is left to the desktop here");
    return true;
}

void CStandaloneApplicationWindows::DestroyMainWindow()
{
    if (m_MainWindow)
    {
        // The device lives on the window's surface: it goes first.
        if (lk::graphics::CRenderer* renderer = GetRenderer())
        {
            // A renderer that is already on another window, or on none, is left alone.
            if (renderer->GetWindow() == m_MainWindow.get())
                renderer->SetWindow(nullptr);
        }
        // The translator was given a plain pointer to the window, so it is cleared before the
        // window is freed.
        m_Translator.SetDefaultWindow(nullptr);
        m_MainWindow.reset();
    }
    // Also when no window could be made: a start that failed must not keep later starts out.
    m_InstanceGuard.Release();
}

bool CStandaloneApplicationWindows::GetDesktopSize(int32_t& width, int32_t& height)
{
    // Answers from the remembered mode, which is read at construction and again in
    // HandleDisplayChange, without asking the desktop.
    width = m_DesktopMode.width;
    height = m_DesktopMode.height;
    return true;
}

MessageRecord& CStandaloneApplicationWindows::GetCurrentMessage()
{
    // Gives the innermost message being dispatched. The reference is good until that dispatch
    // ends, and a result written through it becomes the return value of DispatchWindowMessage.
    return m_Records.empty() ? m_IdleRecord : m_Records.back();
}

void CStandaloneApplicationWindows::DefaultMessage()
{
    MessageRecord& record = GetCurrentMessage();
    record.result = 0;
    switch (record.message)
    {
    case lk::plat::WM_SYSCOMMAND:
        // Windows keeps the low four bits of a system command for its own use, so they are masked
        // off before the comparison.
        if ((record.wParam & 0xFFF0) == lk::plat::SC_RESTORE && m_MainWindow)
            m_MainWindow->Restore();
        break;
    case lk::plat::WM_CLOSE:
    case lk::plat::WM_QUIT:
        // Closing the main window ends the program.
        RequestQuit();
        break;
    default:
        break;
    }
}

void CStandaloneApplicationWindows::HandleDisplayChange(const MessageRecord& record)
{
    // Follows the Windows message layout: wParam is the colour depth, and lParam holds the width
    // in its low word and the height in its high word. 0x04380780 means 1920 x 1080. A report of
    // what the renderer already has is dropped.
    const bool colour32 = record.wParam == 32;
    const int32_t width = lk::plat::LoWord(static_cast<uintptr_t>(record.lParam));
    const int32_t height = lk::plat::HiWord(static_cast<uintptr_t>(record.lParam));
    lk::graphics::CRenderer* renderer = GetRenderer();
    if (renderer && width == renderer->m_Width && height == renderer->m_Height && colour32 == renderer->m_IsTrueColor)
        return;
    lk::plat::GetDesktopMode(m_MainWindow ? m_MainWindow->GetDisplayIndex() : 0, m_DesktopMode);
    if (renderer)
    {
        // The change is only noted on the renderer here; no device work is done inside the message
        // handler.
        renderer->m_DisplayChangePending = true;
        renderer->m_PendingTrueColor = colour32;
    }
}

void CStandaloneApplicationWindows::BringToFront()
{
    if (!m_MainWindow)
        return;
    if (m_MainWindow->IsMinimized())
        m_MainWindow->Restore();
    m_MainWindow->Raise();
}

intptr_t CStandaloneApplicationWindows::DispatchWindowMessage(const MessageRecord& message)
{
    m_Records.push_back(message);
    MessageRecord& record = m_Records.back();
    // Cleared so that a result carried in by the caller's copy is not returned when no handler
    // sets one.
    record.result = 0;
    // The hook takes no arguments: the application fetches the message through GetCurrentMessage.
    // Closing the main window therefore goes to the application first, and the program ends only
    // if something calls DefaultMessage or RequestQuit.
    auto toApplication = [this]() {
        if (m_Hooks.onWindowMessage)
            m_Hooks.onWindowMessage();
        else
            DefaultMessage();
    };
    // Messages for no window or another one skip the application and get the default handling,
    // which includes quitting on WM_QUIT.
    if (!m_MainWindow || record.window != m_MainWindow.get())
        DefaultMessage();
    else
    {
        lk::graphics::CRenderer* renderer = GetRenderer();
        switch (record.message)
        {
        case lk::plat::WM_PAINT:
            if (m_Hooks.render)
                m_Hooks.render();
            break;
        case lk::plat::WM_ERASEBKGND:
        case lk::plat::WM_GETMINMAXINFO:
            record.result = 1;
            break;
        case lk::plat::WM_SETTINGCHANGE:
        case lk::plat::WM_DWMNCRENDERINGCHANGED:
            if (renderer && !renderer->m_IsFullscreen)
            {
                // The windowed size is fitted again before the next frame.
                renderer->m_DisplayChangePending = true;
                renderer->m_PendingTrueColor = renderer->m_IsTrueColor;
                record.result = 1;
            }
            else
                toApplication();
            break;
        case lk::plat::WM_DISPLAYCHANGE:
            HandleDisplayChange(record);
            record.result = 1;
            break;
        case lk::plat::WM_DWMSENDICONICTHUMBNAIL:
            lk::plat::LogOnce("shell.thumbnail-request", 1, "thumbnail requests are not answered here");
            toApplication();
            break;
        default:
            // The window is raised first, and the application still receives the message
            // afterwards. The test for 0 keeps an unset id from matching a message numbered 0.
            if (m_NotifyMessage != 0 && record.message == m_NotifyMessage)
                BringToFront();
            toApplication();
            break;
        }
    }
    // The result is copied out because pop_back destroys the record.
    const intptr_t result = record.result;
    m_Records.pop_back();
    return result;
}

void CStandaloneApplicationWindows::PostWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    MessageRecord record;
    // The message is bound to the window that exists now. Posted without one, it gets the default
    // handling.
    record.window = m_MainWindow.get();
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.time = lk::plat::GetTicks();
    m_Posted.push_back(record);
}

void CStandaloneApplicationWindows::PollInstanceNotify()
{
    if (m_NotifyMessage == 0 || !m_InstanceGuard.PollNotify())
        return;
    MessageRecord record;
    record.window = m_MainWindow.get();
    record.message = m_NotifyMessage;
    record.time = lk::plat::GetTicks();
    // Dispatched directly instead of being queued, so a second start is answered in the same pass,
    // before the next frame.
    DispatchWindowMessage(record);
}

void CStandaloneApplicationWindows::MessageLoop()
{
    if (m_LeaveLoop)
    {
        m_LeaveLoop = false;
        return;
    }
    // The batch is local, so a loop entered from a handler (EnterLoop) works on its own messages
    // and the outer loop then carries on with the rest of its batch. A quit ends both, since
    // m_Quit stays set.
    std::vector<MessageRecord> batch;
    while (!m_Quit)
    {
        // Every pending message each pass: input must not lag behind a frame per event.
        batch.clear();
        // The swap leaves m_Posted empty, so messages posted by a handler wait for the next pass.
        // Walking m_Posted itself would break as soon as a handler's post made the vector
        // reallocate.
        batch.swap(m_Posted);
        lk::plat::PumpMessages(m_Translator, batch);
        for (const MessageRecord& message : batch)
        {
            // Nothing is dispatched after the message that asked to quit (closing the window also brings
            // a quit message: the application must not be asked to quit twice).
            if (m_Quit)
                break;
            m_LastMessageTime = message.time;
            lk::plat::SetHandledMessageKeyMods(message.keyMods);
            DispatchWindowMessage(message);
        }
        // Replaces the last message's modifiers, so that the notify check, update and render do
        // not run under them.
        lk::plat::SetHandledMessageKeyMods(-1);
        PollInstanceNotify();
        if (m_Quit)
            break;
        if (m_Hooks.update)
            m_Hooks.update();
        if (m_Hooks.render)
            m_Hooks.render();
        if (m_LeaveLoop)
            break;
    }
    // Cleared on the way out, so one ExitLoop ends the innermost loop and not the one around it.
    m_LeaveLoop = false;
}

void CStandaloneApplicationWindows::GetClientRect(Rect& rect)
{
    // Without a window the result is an empty rectangle, not the caller's old values.
    rect = {0, 0, 0, 0};
    if (m_MainWindow)
        m_MainWindow->GetClientSize(rect.width, rect.height);
}

void CStandaloneApplicationWindows::ClientToWindowSize(Rect& rect)
{
    // Refreshes the thickness when the window is windowed; in full screen the remembered one is
    // used. Before any frame has been measured the size comes back unchanged. The rectangle's x
    // and y are not touched.
    RememberBorders();
    rect.width += m_BorderLeft + m_BorderRight;
    rect.height += m_BorderTop + m_BorderBottom;
}

void CStandaloneApplicationWindows::GetWorkAreaSize(Rect& rect)
{
    Rect work;
    GetWorkAreaRect(work);
    // Only the size is passed on: the work area's own offset, such as that of a panel at the top,
    // is dropped.
    rect = {0, 0, work.width, work.height};
}

void CStandaloneApplicationWindows::ScreenToClient(Point& point)
{
    if (!m_MainWindow)
        return;
    int32_t x = 0;
    int32_t y = 0;
    // The window's position is the client area's corner on the screen. With the window at (448,
    // 148), screen point (500, 200) becomes (52, 52); ClientToScreen adds the same offset back.
    m_MainWindow->GetPosition(x, y);
    point.x -= x;
    point.y -= y;
}

void CStandaloneApplicationWindows::ClientToScreen(Point& point)
{
    if (!m_MainWindow)
        return;
    int32_t x = 0;
    int32_t y = 0;
    m_MainWindow->GetPosition(x, y);
    point.x += x;
    point.y += y;
}

void CStandaloneApplicationWindows::SetCursorPos(const Point& point)
{
    lk::plat::WarpMouseGlobal(point.x, point.y);
}

void CStandaloneApplicationWindows::GetCursorPos(Point& point)
{
    lk::plat::GetGlobalMousePosition(point.x, point.y);
}

void CStandaloneApplicationWindows::SetCursorDesc(const CursorDesc& desc, bool show)
{
    m_CursorDesc = desc;
    // With show false the new cursor is only stored, and appears at the next
    // ShowSystemCursor(true).
    if (show)
        ShowSystemCursor(true);
}

const CursorDesc& CStandaloneApplicationWindows::GetCursorDesc()
{
    return m_CursorDesc;
}

void CStandaloneApplicationWindows::ApplySystemCursor()
{
    const std::u16string name(m_CursorDesc.name.c_str(), m_CursorDesc.name.Length());
    // A name takes precedence over the numeric id, which counts only when the name is empty.
    lk::plat::SetSystemCursor(name.empty() ? CursorFromId(m_CursorDesc.systemCursorId) : CursorFromName(name));
}

void CStandaloneApplicationWindows::ShowSystemCursor(bool show)
{
    // The shape is set before the cursor is made visible, so the old one does not flash up.
    if (show)
        ApplySystemCursor();
    lk::plat::ShowCursor(show);
    m_SystemCursorShown = show;
}

bool CStandaloneApplicationWindows::IsSystemCursorShown()
{
    return m_SystemCursorShown;
}

bool CStandaloneApplicationWindows::ClipCursor(const Rect* screenRect)
{
    if (!m_MainWindow)
        return false;
    if (!screenRect)
        return lk::plat::SetWindowMouseRect(*m_MainWindow, nullptr);
    // The pointer limit is set in client coordinates, so the corner is converted while the size
    // stays. With the window at (448, 148), a screen rectangle at (448, 148) of 1024 x 768 becomes
    // (0, 0) with the same size. The limit is not recomputed here when the window moves.
    Point topLeft{screenRect->x, screenRect->y};
    ScreenToClient(topLeft);
    const Rect client{topLeft.x, topLeft.y, screenRect->width, screenRect->height};
    return lk::plat::SetWindowMouseRect(*m_MainWindow, &client);
}

void CStandaloneApplicationWindows::SetCapture()
{
    lk::plat::SetMouseCapture(true);
}

void CStandaloneApplicationWindows::ReleaseCapture()
{
    lk::plat::SetMouseCapture(false);
}
} // namespace lk::core
