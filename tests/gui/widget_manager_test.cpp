// The widget manager: the root and its replacement, window pixels to design units, the press filter, keys that
// act as the mouse button, the window messages of the shell, mouse capture and the drag gesture.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/misc/virtual_keys.h"
#include "core/time/time_system.h"
#include "gui/analog_cursor_controller.h"
#include "gui/cursor_manager.h"
#include "gui/gestures.h"
#include "gui/gui_test_widgets.h"
#include "gui/widget_manager.h"
#include "gui/widget_types.h"
#include "platform/window/event_pump.h"
#include "platform/window/keys.h"
#include "platform/window/messages.h"

using lk::gui::CBaseWidget;
using lk::misc::IntVector;
using lk::test::CRecordingWidget;
using lk::test::CRecordingWindow;
using lk::test::Journal;
namespace plat = lk::plat;

namespace
{
// Test host that writes pointer warps and capture changes into the same journal as the widgets, so
// one comparison covers both what happened and in which order.
class CFakeHost : public lk::gui::IWidgetManagerHost
{
public:
    explicit CFakeHost(Journal* journal) : m_Journal(journal) {}
    bool IsKeyHeld(uint8_t vk) override
    {
        // m_Held is a bit set: 1 is Shift, 2 is Control, 4 is Alt. These are the same values that
        // appear as modifiers in the journal, so a held value of 4 together with a Control flag in
        // the message reads as 6. Other keys count as up.
        return (vk == plat::VK_SHIFT && (m_Held & 1)) || (vk == plat::VK_CONTROL && (m_Held & 2)) ||
               (vk == plat::VK_MENU && (m_Held & 4));
    }
    IntVector GetCursorPos() override { return m_Cursor; }
    // The point is stored as well as logged, so the next GetCursorPos returns it. The analog
    // cursor test relies on this: its second step starts from where the first one ended.
    void SetCursorPos(IntVector p) override
    {
        m_Cursor = p;
        m_Journal->push_back("warp " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    // Only x is shifted, which is enough to tell screen from client coordinates: with m_WindowX at
    // -1000, screen x -940 becomes client x 60.
    IntVector ScreenToClient(IntVector p) override { return {p.x - m_WindowX, p.y}; }
    void SetMouseCapture(bool capture) override { m_Journal->push_back(capture ? "capture" : "release"); }
    bool IsFullscreen() override { return m_Fullscreen; }
    uint32_t GetMessageTime() override { return m_Time; }

    uint32_t m_Held = 0;
    IntVector m_Cursor;
    int32_t m_WindowX = 0;
    bool m_Fullscreen = false;
    uint32_t m_Time = 0;

private:
    // Not owned. The fixture declares the journal before the host, so the pointer stays valid for
    // the host's whole life.
    Journal* m_Journal;
};

class CManualClock : public lk::core::ITimeSource
{
public:
    // Keeps a pointer to the fixture's m_Now rather than a copy, so a test moves time by changing
    // that number. The clock must be replaced before the fixture dies, which TearDown does.
    explicit CManualClock(double* ms) : m_Ms(ms) {}
    double GetMs() override { return *m_Ms; }

private:
    double* m_Ms;
};

// A manager with a 400 x 300 root window holding one 100 x 100 button at (50, 50) that asks for every input.
class WidgetManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem(std::make_unique<CManualClock>(&m_Now));
        // The cursor manager is shared by the whole process, so a block left on by another test
        // would swallow the mouse input sent here.
        lk::gui::CCursorManager::Instance().SetInputBlocked(false);
        manager.SetHost(&host);
        root = new CRecordingWindow(&journal, "root");
        root->SetSize(400, 300);
        button = new CRecordingWidget(&journal, "button", 1, 0xFFFF);
        button->SetPositionXY(50, 50);
        button->SetSize(100, 100);
        button->m_Take = true;
        root->AddChild(button);
        manager.SetViewport(0, 0, 400, 300, {1.0f, 1.0f});
        manager.SetPendingRoot(root);
        // A root that is set is only pending. This update makes it the current one, and without it
        // the input of the tests would find no root.
        manager.Update();
        // Drops the lines written while the root was shown and updated, so each test compares
        // against its own input alone.
        journal.clear();
    }
    void TearDown() override
    {
        // Makes the manager let go of the root while the journal, to which the widgets write,
        // still exists.
        manager.Clear();
        lk::core::ResetTimeSystem();
    }
    void Advance(double ms)
    {
        // The number is moved first and the time system ticked after it, so the tick reads the new
        // time.
        m_Now += ms;
        lk::core::GetTimeSystem()->Tick();
    }
    void Send(uint32_t message, uintptr_t wParam, int32_t x, int32_t y)
    {
        manager.OnWindowMessage(message, wParam, plat::MakeLParam(x, y));
    }
    // The journal without the mouse capture lines.
    Journal Input() const
    {
        Journal input;
        for (const std::string& line : journal)
        {
            if (line != "capture" && line != "release")
                input.push_back(line);
        }
        return input;
    }

    double m_Now = 1000.0;
    // Declared before the host, the manager and the widgets because they write to it. Members are
    // destroyed in reverse order, so the journal goes after them, and a destructor line such as
    // "~c" still has a place to go.
    Journal journal;
    CFakeHost host{&journal};
    lk::gui::CWidgetManager manager;
    boost::intrusive_ptr<CRecordingWindow> root;
    boost::intrusive_ptr<CRecordingWidget> button;
};
} // namespace

TEST(WidgetManagerRoot, ThePendingRootTakesOverAtTheNextUpdate)
{
    Journal journal;
    lk::gui::CWidgetManager manager;
    manager.SetPendingRoot(new CRecordingWindow(&journal, "a"));
    EXPECT_FALSE(manager.GetRoot());
    manager.Update();
    manager.Update();
    manager.SetPendingRoot(new CRecordingWindow(&journal, "b"));
    // Replacing a root that is still pending destroys it at once: "~b" comes before "hide a", and
    // b has neither a show nor an update line.
    manager.SetPendingRoot(new CRecordingWindow(&journal, "c"));
    EXPECT_STREQ(manager.GetRoot()->GetId().c_str(), "a") << "the old root serves until the update";
    manager.Update();
    // The change itself runs in the order hide old, show new, destroy old, and the new root gets
    // its first update in that same call.
    EXPECT_EQ(journal, (Journal{"show a", "update a", "update a", "~b", "hide a", "show c", "~a", "update c"}));

    journal.clear();
    manager.GetRoot()->AddFlags(CBaseWidget::kDisabled);
    manager.Update();
    lk::graphics::CRenderer renderer;
    manager.RenderRoot(renderer);
    EXPECT_TRUE(journal.empty()) << "a disabled root stays the root but is neither updated nor drawn";
    // SetFlags replaces the whole set where AddFlags adds to it, so this also takes the disabled
    // flag off. That is why the root is updated again.
    manager.GetRoot()->SetFlags(CBaseWidget::kHidden);
    manager.Update();
    manager.RenderRoot(renderer);
    EXPECT_EQ(journal, (Journal{"update c", "draw c"})) << "a hidden root is updated and drawn";
    journal.clear();

    // A closed root is dropped by the next update without being updated once more, and since the
    // manager held the last reference, its destructor runs there.
    manager.GetRoot()->AddFlags(CBaseWidget::kClosed);
    manager.Update();
    EXPECT_FALSE(manager.GetRoot());
    EXPECT_EQ(journal, (Journal{"~c"}));
    manager.SetPendingRoot(new CRecordingWindow(&journal, "d"));
    // Clear also destroys a root that is still pending and was never shown.
    manager.Clear();
    EXPECT_EQ(journal.back(), "~d");
}

TEST(WidgetManagerRoot, WindowPointsBecomeDesignUnitsThroughTheLetterbox)
{
    lk::gui::CWidgetManager manager;
    EXPECT_EQ(manager.WindowToRoot({250, 30}), (IntVector{250, 30})) << "without a root the point stays";
    manager.SetViewport(100, 0, 300, 200, {1.5f, 1.5f});
    // The corner of the area is taken off first, then the scale is divided out: (250 - 100) / 1.5
    // = 100 and 30 / 1.5 = 20.
    EXPECT_EQ(manager.WindowToGui({250, 30}), (IntVector{100, 20}));
    // (99 - 100) / 1.5 is about -0.67, which becomes 0. Rounding down would give -1.
    EXPECT_EQ(manager.WindowToGui({99, 0}), (IntVector{0, 0})) << "quotients are truncated toward zero";
    // The point is mirrored through the centre of the viewport and stays in window pixels: x = 100
    // + 300 - (150 - 100) = 350 and y = 200 - 20 = 180.
    EXPECT_EQ(manager.MirrorPoint({150, 20}), (IntVector{350, 180}));
}

TEST_F(WidgetManagerFixture, InputReachesTheRootInTwoPasses)
{
    // The journal shows the point relative to the button: (60, 70) less its corner (50, 50) is
    // (10, 20). Pass p0 goes to what lies under the point, while p1 also reaches widgets
    // elsewhere, as later tests show with points beside the button.
    manager.OnMouseDown({60, 70}, 0, 1);
    EXPECT_EQ(journal, (Journal{"button down 10,20 p0 0,1", "button down 10,20 p1 0,1"}));

    journal.clear();
    root->AddFlags(CBaseWidget::kDisabled);
    manager.OnMouseDown({60, 70}, 0, 0);
    manager.OnKeyDown(65, 0, 0);
    EXPECT_TRUE(journal.empty()) << "a disabled root takes no input";
}

TEST_F(WidgetManagerFixture, AKeyMappedToMinusOneActsAsTheLeftButtonAtTheCursor)
{
    manager.SetKeyMapping(lk::core::kKeySpace, -1);
    manager.SetKeyMapping(65, 66);
    host.m_Cursor = {70, 60};
    // Control is held in the host but passed to neither key call. The emulated button lines carry
    // 2, so their modifiers come from the host, whereas the plain key line keeps the 0 it was
    // given.
    host.m_Held = 2;
    manager.OnKeyDown(lk::core::kKeySpace, 0, 0);
    manager.OnKeyUp(lk::core::kKeySpace, 0, 0);
    // Key 65 is mapped to 66 but still arrives as 65. Of the mappings set here, -1 is the one that
    // changes what the widgets get.
    manager.OnKeyDown(65, 0, 0);
    EXPECT_EQ(journal, (Journal{"button down 20,10 p0 0,2", "button down 20,10 p1 0,2", "button up 20,10 p0 0,2",
                                "button up 20,10 p1 0,2", "button key 0,0 p1 65,0"}))
        << "other mapped values are not substituted";
    manager.RemoveKeyMapping(65);
    // A key without a mapping maps to itself.
    EXPECT_EQ(manager.MapKey(65), 65);
}

TEST_F(WidgetManagerFixture, ThePressFilterSwallowsRepeatedPressesNearby)
{
    manager.SetPressFilter(true);
    manager.OnMouseDown({60, 60}, 0, 0);
    Advance(100);
    manager.OnMouseDown({100, 60}, 0, 0); // 40 units away, 100 ms later: a repeat
    // This point lies over the button and would give two move lines if it were delivered. After a
    // swallowed press, moves nearby are swallowed with it.
    manager.OnMouseMove({110, 60}, 0);
    manager.OnMouseUp({100, 60}, 0, 0);
    manager.OnMouseUp({200, 200}, 0, 0); // far from the blocked point: delivered
    // Now 500 ms after the first press and 400 ms after the swallowed one, so the press below
    // counts as new although it is at the same place.
    Advance(400);
    manager.OnMouseDown({100, 60}, 0, 0); // the earlier presses nearby are forgotten
    manager.OnMouseMove({100, 61}, 0);
    auto Count = [this](const std::string& prefix) {
        return std::count_if(journal.begin(), journal.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    // Two delivered presses in two passes each. The swallowed press adds nothing.
    EXPECT_EQ(Count("button down"), 4);
    EXPECT_EQ(Count("button up"), 1) << "only the release away from the blocked point, in the broadcast pass";
    EXPECT_EQ(Count("button move"), 2) << "the move after the good press is delivered";

    // Presses far apart are remembered only as long as they could make a later press a repeat.
    for (int32_t i = 0; i < 50; ++i)
    {
        Advance(100);
        manager.OnMouseDown({i * 100, 250}, 0, 0);
    }
    EXPECT_LE(manager.GetRecordedPressCount(), 4u);
}

TEST_F(WidgetManagerFixture, BlockedInputStillMovesTheCursor)
{
    lk::gui::CCursorManager::Instance().SetInputBlocked(true);
    manager.SetViewport(0, 0, 400, 300, {2.0f, 2.0f});
    manager.OnMouseMove({120, 80}, 0);
    manager.OnMouseDown({120, 80}, 0, 0);
    manager.OnDragGesture({160, 160}, 1.0f, 1);
    // (120, 80) at scale 2 is (60, 40): the position is updated although neither the move nor the
    // press reaches a widget. The drag point becomes (80, 80), which is (30, 30) inside the
    // button.
    EXPECT_EQ(lk::gui::CCursorManager::Instance().GetPosition(), (IntVector{60, 40}));
    EXPECT_EQ(journal, (Journal{"button drag 30,30 p0 1,1.000000", "button drag 30,30 p1 1,1.000000"}))
        << "gestures are not blocked";
    lk::gui::CCursorManager::Instance().SetInputBlocked(false);
}

TEST_F(WidgetManagerFixture, WindowMessagesBecomeWidgetInput)
{
    // One message with the keys held at that time, and the first input line it must produce. An
    // empty text means that the widgets get nothing.
    struct Case
    {
        uint32_t message;
        uintptr_t wParam;
        int32_t x, y;
        uint32_t held;
        const char* expected;
    };
    // Shift and Control come from the message's flags and Alt from the host, so Control with Alt
    // held gives 2 + 4 = 6. A double click of the right button arrives as a plain press, one of
    // the middle button not at all. The wheel's distance is in the high word, in steps of 120:
    // -120 gives -1, and 60 is cut to 0.
    const Case cases[] = {
        {plat::WM_LBUTTONDOWN, plat::MK_SHIFT, 60, 60, 0, "button down 10,10 p0 0,1"},
        {plat::WM_RBUTTONDOWN, plat::MK_CONTROL, 60, 60, 4, "button down 10,10 p0 1,6"},
        {plat::WM_RBUTTONDBLCLK, 0, 60, 60, 0, "button down 10,10 p0 1,0"},
        {plat::WM_MBUTTONUP, 0, 60, 60, 0, "button up 10,10 p0 2,0"},
        {plat::WM_MBUTTONDBLCLK, 0, 60, 60, 0, ""},
        {plat::WM_DEADCHAR, 'a', 0, 0, 0, ""},
        {plat::WM_CHAR, 'a', 0, 0, 0, "button char 0,0 p1 97"},
        {plat::WM_KEYDOWN, plat::VK_LEFT, 0, 0, 1, "button key 0,0 p1 10000,1"},
        {plat::WM_SYSKEYDOWN, plat::VK_NUMPAD0, 0, 0, 0, "button key 0,0 p1 0,0"},
        {plat::WM_MOUSEWHEEL, (static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16), 60, 60, 0,
         "button wheel 10,10 p0 -1,0"},
        {plat::WM_MOUSEWHEEL, (60u << 16), 60, 60, 0, "button wheel 10,10 p0 0,0"},
    };
    for (const Case& c : cases)
    {
        journal.clear();
        host.m_Held = c.held;
        Send(c.message, c.wParam, c.x, c.y);
        // A press can also write a capture line, so those are taken out before the first line is
        // compared.
        const Journal input = Input();
        const std::string first = input.empty() ? "" : input.front();
        EXPECT_EQ(first, c.expected) << std::hex << c.message;
    }

    // A wheel's point is in screen coordinates.
    journal.clear();
    // The cases above ran with the window at x 0, where screen and client points are equal. Here
    // screen x -940 is client x 60, which is 10 inside the button.
    host.m_WindowX = -1000;
    Send(plat::WM_MOUSEWHEEL, 120u << 16, -940, 60);
    EXPECT_EQ(Input().front(), "button wheel 10,10 p0 1,0");
}

TEST_F(WidgetManagerFixture, TheHeldButtonCountNeverDropsBelowZero)
{
    // A release without a press leaves the count at 0 and writes no capture line.
    Send(plat::WM_LBUTTONUP, 0, 60, 60); // pressed outside the window
    EXPECT_EQ(manager.GetHeldButtonCount(), 0);
    Send(plat::WM_LBUTTONDOWN, 0, 60, 60);
    Send(plat::WM_RBUTTONDOWN, 0, 60, 60);
    manager.ReleaseMouseCapture(); // the application stops running
    Send(plat::WM_RBUTTONUP, 0, 60, 60);
    Send(plat::WM_LBUTTONUP, 0, 60, 60);
    EXPECT_EQ(manager.GetHeldButtonCount(), 0);
    Send(plat::WM_LBUTTONDOWN, 0, 60, 60);
    EXPECT_EQ(manager.GetHeldButtonCount(), 1);
    Journal captures;
    for (const std::string& line : journal)
    {
        if (line == "capture" || line == "release")
            captures.push_back(line);
    }
    // The second button pressed adds no second capture, and the call to ReleaseMouseCapture and
    // the two late releases write a single "release" between them. The last press captures again,
    // so the count started afresh.
    EXPECT_EQ(captures, (Journal{"capture", "release", "capture"}));
}

TEST_F(WidgetManagerFixture, InFullscreenAPointerOutsideTheAreaIsPutBackAndDropped)
{
    manager.SetViewport(100, 0, 200, 150, {0.5f, 0.5f});
    host.m_Fullscreen = true;
    // x 50 is left of the area, which begins at 100. The pointer is moved to the nearest edge, and
    // the lone warp line shows that no widget saw the move.
    Send(plat::WM_MOUSEMOVE, 0, 50, 40);
    EXPECT_EQ(journal, Journal{"warp 100,40"});

    journal.clear();
    host.m_Fullscreen = false;
    Send(plat::WM_MOUSEMOVE, 0, 50, 40);
    // Clamped to the left edge: design (0, 80), in the root at (0, 80), beside the button.
    EXPECT_EQ(lk::gui::CCursorManager::Instance().GetPosition(), (IntVector{0, 80}));
    // (0, 80) less the button's corner is (-50, 30). The point is outside the button, so only the
    // p1 pass reaches it.
    EXPECT_EQ(journal, (Journal{"button move -50,30 p1 0"}));
}

TEST_F(WidgetManagerFixture, TheDragGestureFollowsTheLeftButton)
{
    auto drag = std::make_shared<lk::gui::gestures::CDragGestureRecognizer>(10);
    std::vector<std::string> switched;
    manager.GetGestureRecognizers().SetSystemGestureSwitch(
        [&](int32_t kind, bool on) { switched.push_back(std::to_string(kind) + (on ? " on" : " off")); });
    manager.GetGestureRecognizers().Add(drag);
    // Adding the same recognizer again changes nothing: the list keeps one entry and the system
    // gesture switch is called once.
    manager.GetGestureRecognizers().Add(drag);
    EXPECT_EQ(switched, std::vector<std::string>{"4 off"});
    EXPECT_EQ(manager.GetGestureRecognizers().GetRecognizers().size(), 1u);

    // Keeps the p0 lines so that each gesture counts once, cuts off the widget's name, and empties
    // the journal so that the next check starts clean.
    auto Drags = [this] {
        Journal drags;
        for (const std::string& line : journal)
        {
            if (line.find(" drag ") != std::string::npos && line.find(" p0 ") != std::string::npos)
                drags.push_back(line.substr(line.find("drag")));
        }
        journal.clear();
        return drags;
    };
    // A double click: down, up, double click, up; only the first down and the two ups feed the recognizer.
    host.m_Time = 100;
    Send(plat::WM_LBUTTONDOWN, 0, 60, 60);
    Send(plat::WM_LBUTTONUP, 0, 60, 60);
    Send(plat::WM_LBUTTONDBLCLK, 0, 60, 60);
    Send(plat::WM_LBUTTONUP, 0, 60, 60);
    // The first number after the pass is the state: 1 began, 2 moved, 3 ended. The second release
    // writes no line because the gesture has already ended.
    EXPECT_EQ(Drags(), (Journal{"drag 10,10 p0 1,0.000000", "drag 10,10 p0 3,0.000000"}));

    Send(plat::WM_LBUTTONDOWN, 0, 60, 60);
    host.m_Time = 110;
    Send(plat::WM_MOUSEMOVE, 0, 70, 60); // distance 10: not past the threshold
    host.m_Time = 115;
    Send(plat::WM_MOUSEMOVE, 0, 71, 60); // distance 11
    host.m_Time = 130;
    Send(plat::WM_MOUSEMOVE, 0, 101, 60); // 30 pixels in 15 ms
    Send(plat::WM_MOUSEMOVE, 0, 131, 60); // same time stamp: the speed stays
    Send(plat::WM_LBUTTONUP, 0, 131, 60);
    // Speed is pixels per millisecond since the last move, including one that stayed under the
    // threshold: 1 pixel in 5 ms is 0.2, where measuring from the press would give 11 / 15. Then
    // 30 / 15 is 2. With no time passed there is nothing to divide by, so 2 is kept.
    EXPECT_EQ(Drags(), (Journal{"drag 10,10 p0 1,0.000000", "drag 21,10 p0 2,0.200000", "drag 51,10 p0 2,2.000000",
                                "drag 81,10 p0 2,2.000000", "drag 81,10 p0 3,2.000000"}));

    // A second touch fails the drag; the next press resets it.
    drag->TouchesBegan({{1, 1}}, 0);
    EXPECT_EQ(drag->GetState(), lk::gui::gestures::CBaseGestureRecognizer::kFailed);
    Send(plat::WM_LBUTTONDOWN, 0, 60, 60);
    EXPECT_EQ(drag->GetState(), lk::gui::gestures::CBaseGestureRecognizer::kBegan);
    manager.GetGestureRecognizers().RemoveByName("CDragGestureRecognizer");
    EXPECT_FALSE(manager.GetGestureRecognizers().Contains(drag));
}

TEST_F(WidgetManagerFixture, SdlEventsReachTheWidgetsThroughTheShellsMessages)
{
    plat::CMessageTranslator translator;
    std::vector<plat::WindowMessage> messages;
    // Builds a left button event at a fixed point and appends its messages to the list. The click
    // count is what turns the second press into a double click.
    auto Button = [&](Uint32 type, Uint8 clicks) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = clicks;
        event.button.x = 60;
        event.button.y = 60;
        translator.Translate(event, messages);
    };
    Button(SDL_MOUSEBUTTONDOWN, 1);
    Button(SDL_MOUSEBUTTONUP, 1);
    Button(SDL_MOUSEBUTTONDOWN, 2);
    Button(SDL_MOUSEBUTTONUP, 2);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // These two UTF-8 bytes are one character, U+00E9, so the widget must get a single char line
    // with 233.
    std::strcpy(text.text.text, "\xC3\xA9"); // e acute
    translator.Translate(text, messages);
    for (const plat::WindowMessage& m : messages)
        manager.OnWindowMessage(m.message, m.wParam, m.lParam);
    Journal pass0;
    for (const std::string& line : Input())
    {
        // Mouse lines are kept from pass p0 to avoid counting them twice. Characters come in pass
        // p1, so they need the second condition.
        if (line.find(" p1 ") == std::string::npos || line.find("char") != std::string::npos)
            pass0.push_back(line);
    }
    EXPECT_EQ(pass0, (Journal{"button down 10,10 p0 0,0", "button up 10,10 p0 0,0", "button dbl 10,10 p0 0",
                              "button up 10,10 p0 0,0", "button char 0,0 p1 233"}));
}

TEST(WidgetTypes, EngineRegistrationIsIdempotent)
{
    lk::gui::RegisterEngineWidgetTypes();
    // The registry is shared by the process, so the count is taken after a first registration
    // instead of being compared with a fixed number.
    size_t count = lk::gui::GetWidgetCreators().size();
    lk::gui::RegisterEngineWidgetTypes();
    EXPECT_EQ(lk::gui::GetWidgetCreators().size(), count);
}

TEST_F(WidgetManagerFixture, TheAnalogCursorMovesThePointerOrSendsKeys)
{
    lk::gui::CAnalogCursorController stick(manager);
    stick.SetAxisDeadZone(0, 0.2f);
    stick.SetAxisValues(0.1f, -0.5f);
    host.m_Cursor = {100, 100};
    stick.SetAxisEnabled(0, true);
    stick.SetAxisEnabled(1, true);
    stick.SetAxisSpeed(1, 0.5f);
    // The frame length is set by hand, without moving the clock, because the distance moved is
    // speed times axis value times this number.
    lk::core::GetTimeSystem()->m_FrameDelta = 16;
    stick.Update();
    EXPECT_EQ(host.m_Cursor, (IntVector{100, 96})) << "x is in the dead zone; y moves 0.5 x -0.5 x 16";
    lk::core::GetTimeSystem()->m_FrameDelta = 250;
    stick.SetAxisValues(0.0f, 1.0f);
    stick.Update();
    // 0.5 x 1.0 x 100 = 50 is added to 96. The full 250 ms would have moved the pointer by 125.
    EXPECT_EQ(host.m_Cursor, (IntVector{100, 146})) << "a long frame counts as 100 ms";

    journal.clear();
    stick.SetAxisKeys(0, true, 0.5f, 65, 66);
    // 0.6 is past 0.5 and presses 66. At 0.3 that key is not released yet. -0.7 passes the
    // threshold on the other side, which presses 65 and only then releases 66.
    for (float x : {0.6f, 0.3f, -0.7f})
    {
        stick.SetAxisValues(x, 0.0f);
        stick.Update();
    }
    // Axis 1 still drives the pointer, so updates may write warp lines among the key lines.
    std::erase_if(journal, [](const std::string& line) { return line.rfind("warp", 0) == 0; });
    EXPECT_EQ(journal, (Journal{"button key 0,0 p1 66,0", "button key 0,0 p1 65,0", "button keyup 0,0 p1 66,0"}))
        << "positive down; nothing between the thresholds; negative down, then positive up";
    // An axis index that does not exist gives speed 0, and key mode on axis 0 leaves axis 1 in
    // pointer mode.
    EXPECT_EQ(stick.GetAxisSpeed(5), 0.0f);
    EXPECT_FALSE(stick.IsAxisKeyMode(1));
}
