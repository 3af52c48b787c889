// Window buttons open a new window of their class over the nearest window, at every press; close buttons close the
// nearest closable widget and, while disabled, lock its closing.
#include <gtest/gtest.h>

#include "core/misc/virtual_keys.h"
#include "game/app/game_window_fixture.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/window_buttons.h"
#include "game/widgets/layout.h"
#include "game/widgets/widget_events.h"
#include "gui/widget_types.h"
#include "gui/widgets/clip_button_widget.h"

namespace
{
using game::CBaseGameWindow;
using lk::gui::CBaseWidget;
using lk::gui::CButtonWidget;
using WindowPtr = boost::intrusive_ptr<CBaseGameWindow>;

// A closable panel inside a window, as the quest view is: its close is counted, the lock honoured.
class CClosablePanel : public game::CLayoutWidget, public game::IClosable
{
public:
    // Returns 0 and counts nothing while the inherited lock is set, otherwise counts the close and
    // returns 1, so m_Closes holds only the closes that went through.
    int32_t Close() override
    {
        if (m_CloseLocked)
            return 0;
        ++m_Closes;
        return 1;
    }
    int m_Closes = 0;
};

class WindowButtonsTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // The ids tie the tests together: "open" and "close" are looked up in the windows, and
        // "difficulty_window" is the id the opened window has to carry.
        LoadTemplates(R"(<window id="owner" width="800" height="600"><difficulty_button id="open"/></window>
            <window id="closable" width="400" height="300"><close_button id="close"/></window>
            <window id="difficulty_window" width="400" height="300"/>)");
        // Built from its template id, so this has to follow LoadTemplates; the "open" button comes
        // from that template.
        m_Owner = new CBaseGameWindow("owner");
    }
    // Calls the handler directly, with no mouse event in between. The lookup result is used
    // unchecked, so the id has to name a CButtonWidget inside the window.
    static void Press(const CBaseWidget& window, const char* id)
    {
        window.FindChildAs<CButtonWidget>(id, true)->OnPressed();
    }
    // The widget's disabled flag, as a template or a script sets it.
    static void Disable(CBaseWidget& widget, bool disabled)
    {
        // Only the kDisabled bit changes; the widget's other flags stay as they were.
        widget.SetFlags(disabled ? widget.GetFlags() | CBaseWidget::kDisabled
                                 : widget.GetFlags() & ~CBaseWidget::kDisabled);
    }
    // The key goes to the window passed in; the tests pass the owner and expect the modal window
    // over it to close.
    static void Escape(CBaseWidget& window) { window.OnKeyDown(lk::core::kKeyEscape, 0, 0, CBaseWidget::kHitTestPass); }

    WindowPtr m_Owner;
};

TEST_F(WindowButtonsTest, EveryPressOpensANewWindowOverTheNearestWindowAndOutsideOneNothing)
{
    Press(*m_Owner, "open");
    // The first press makes its window modal and the second lands in the queue, which therefore
    // holds exactly one.
    Press(*m_Owner, "open");
    auto* first = dynamic_cast<game::CChooseDifficultyWnd*>(m_Owner->GetModalWindow().get());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(m_Owner->GetWindowQueue().size(), 1u) << "the second waits for the first";
    auto* second = dynamic_cast<game::CChooseDifficultyWnd*>(m_Owner->GetWindowQueue().front().get());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetId(), (lk::String<char, 88>("difficulty_window")));

    // Made from the template but standing in no window, or in none at all.
    const lk::gui::WidgetPtr loose = lk::gui::GetWidgetCreators().at("difficulty_button")();
    const lk::gui::WidgetPtr holder(new game::CLayoutWidget());
    auto* button = dynamic_cast<CButtonWidget*>(loose.get());
    ASSERT_NE(button, nullptr);
    button->OnPressed();
    holder->AddChild(loose);
    button->OnPressed();
    // Still the one window from the second press above, so neither press of the loose button
    // queued another.
    EXPECT_EQ(m_Owner->GetWindowQueue().size(), 1u);
}

TEST_F(WindowButtonsTest, ADisabledCloseButtonLocksItsWindowAndAClosingWindowClosesOnce)
{
    const WindowPtr window(new CBaseGameWindow("closable"));
    int closed = 0;
    game::Listener listener;
    listener.On(window->m_ClosingEvent, [&] { ++closed; });
    m_Owner->ShowModal(window);
    Frames(*m_Owner, 8);
    auto close = window->FindChildAs<CButtonWidget>("close", true);

    Disable(*close, true);
    Escape(*m_Owner);
    EXPECT_EQ(window->Close(), 0);
    // Eight frames would let a close that had started run to its end, so the zero count and the
    // unchanged modal window show that none did.
    Frames(*m_Owner, 8);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(m_Owner->GetModalWindow(), window);

    Disable(*close, false);
    Escape(*m_Owner);
    EXPECT_EQ(closed, 1) << "Escape is back";
    // Unlocked while it closes: neither the button nor Escape starts a second close.
    Disable(*close, true);
    // Enabling the button again clears the lock, so what holds off a second close here is the
    // close already under way.
    Disable(*close, false);
    close->OnPressed();
    Escape(*m_Owner);
    Frames(*m_Owner, 8);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
}

TEST_F(WindowButtonsTest, ACloseButtonReachesTheNearestClosableNotTheWindowAboveIt)
{
    const WindowPtr window(new CBaseGameWindow("closable"));
    const boost::intrusive_ptr<CClosablePanel> panel(new CClosablePanel());
    window->AddChild(panel);
    for (const char* type : {"close_button", "clip_close_button"})
    {
        panel->m_Closes = 0;
        const lk::gui::WidgetPtr made = lk::gui::GetWidgetCreators().at(type)();
        panel->AddChild(made);
        // The two types are pressed through different classes, so the cast picks the right
        // OnPressed. The reference cast throws std::bad_cast if the widget is neither.
        const auto press = [&made] {
            if (auto* button = dynamic_cast<CButtonWidget*>(made.get()))
                button->OnPressed();
            else
                dynamic_cast<lk::gui::CClipButtonWidget&>(*made).OnPressed();
        };
        press();
        EXPECT_EQ(panel->m_Closes, 1) << type;
        Disable(*made, true);
        EXPECT_TRUE(panel->IsCloseLocked()) << type;
        EXPECT_FALSE(window->IsCloseLocked()) << type;
        press();
        EXPECT_EQ(panel->m_Closes, 1) << type;
        Disable(*made, false);
        EXPECT_FALSE(panel->IsCloseLocked()) << type;
        // Taken out so that the next type is tested as the panel's only button, with m_Closes set
        // back to 0 at the top of the loop.
        panel->RemoveChild(made.get());
    }
    EXPECT_FALSE(window->IsClosing());
}
} // namespace
