// The game window base: its modal queue, centring, window music, a full-screen window hiding its owner, Escape and
// the back key, the developer keys, "stretch", and the open-window buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/misc/virtual_keys.h"
#include "game/app/game_window_fixture.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/universal_button_widget.h"
#include "graphics/renderer.h"
#include "gui/gui_renderer.h"
#include "gui/widgets/button_widget.h"
#include "gui/widgets/clip_button_widget.h"

using game::CBaseGameWindow;
using lk::gui::CBaseWidget;
using lk::misc::FloatVector;

namespace
{
using GameWindowPtr = boost::intrusive_ptr<CBaseGameWindow>;

// Templates that the tests build windows from by id. The sizes feed the expected numbers below.
// "bad_number" holds values that don't parse, and "nowhere" in the second button of "opener"
// matches no window here, so that button's failure path can be tested.
constexpr const char* kLayout = R"(
    <window id="owner" width="800" height="600"/>
    <window id="plain" width="200" height="100"/>
    <window id="tune_a" width="200" height="100" music="tune_a"/>
    <window id="tune_b" width="200" height="100" music="tune_b"/>
    <window id="cover" width="800" height="600" fullscreen="true"/>
    <window id="stretched" width="100" height="50" stretch="true"/>
    <window id="stretched_large" width="2000" height="1200" stretch="true"/>
    <window id="bad_number" width="100" height="50" fade_in="soon" fullscreen="yes"/>
    <window id="opener" width="800" height="600">
        <open_window_button id="b1" window_id="plain"/>
        <open_window_clip_button id="b2" window_id="nowhere"/>
        <open_window_universal_button id="b3" window_id="plain" width="50" height="20"/>
    </window>)";

class BaseGameWindowTest : public lk::test::GameWindowTest
{
protected:
    // The base fixture is set up first, then the layout is loaded; every Make() in the tests names
    // a template from it, so the load has to come before any window is built.
    void SetUp() override
    {
        GameWindowTest::SetUp();
        LoadTemplates(kLayout);
    }
    // The raw pointer converts straight into the intrusive pointer, which then holds the
    // reference. Each call gives a separate window, even for a template name already used.
    static GameWindowPtr Make(const char* templateName) { return new CBaseGameWindow(templateName); }
    // Lets the show or close effect (600 ms) run to its end in the owner's updates.
    static void Settle(CBaseWidget& root) { Frames(root, 8); }
};

TEST_F(BaseGameWindowTest, ModalWindowsWaitInTurnAndAreCentredInTheirOwner)
{
    const GameWindowPtr owner = Make("owner");
    // All three come from one template and so share an id; the checks below compare pointers to
    // tell them apart.
    const GameWindowPtr windows[3] = {Make("plain"), Make("plain"), Make("plain")};
    for (const GameWindowPtr& window : windows)
        owner->ShowModal(window);
    EXPECT_EQ(owner->GetModalWindow(), windows[0]);
    EXPECT_EQ(owner->GetWindowQueue(), (std::list<lk::gui::WindowPtr>{windows[1], windows[2]}));
    // Centring leaves half of the spare room on each side: (800 - 200) / 2 = 300 and (600 - 100) /
    // 2 = 250.
    EXPECT_EQ(windows[0]->GetPosition(), (FloatVector{300.0f, 250.0f}));
    EXPECT_EQ(windows[1]->GetOwner(), nullptr) << "a queued window is not shown yet";

    // Two rounds are enough for three windows: round 0 replaces windows[0] with windows[1], and
    // round 1 replaces windows[1] with windows[2], which empties the queue. The index i + 1
    // therefore never passes 2.
    for (int i = 0; i < 2; ++i)
    {
        // The current window finishes its show effect before it is told to close, so the frames
        // counted below belong to the close effect alone.
        Settle(*owner);
        EXPECT_EQ(windows[i]->Close(), 1);
        // The eight frames of a Settle() are split as 6 + 2: after six the closing window still
        // holds the modal place, and within the next two the owner releases it and shows the next
        // in the queue.
        Frames(*owner, 6);
        EXPECT_EQ(owner->GetModalWindow(), windows[i]) << "still closing";
        Frames(*owner, 2);
        EXPECT_EQ(owner->GetModalWindow(), windows[i + 1]);
        EXPECT_EQ(windows[i + 1]->GetOwner(), owner.get());
    }
    EXPECT_TRUE(owner->GetWindowQueue().empty());
}

TEST_F(BaseGameWindowTest, AWindowShownOverAClosedButUnreleasedOneAppearsAtOnce)
{
    const GameWindowPtr owner = Make("owner");
    const GameWindowPtr first = Make("plain");
    const GameWindowPtr second = Make("plain");
    owner->ShowModal(first);
    first->Close();
    // Only the modal window's own tree runs: it ends its close effect, its owner has not let it go yet.
    Settle(*first);
    // Both conditions must hold before the second ShowModal(): the first window has finished
    // closing, yet the owner still refers to it. With a window that was still open, the second one
    // would be queued instead.
    ASSERT_TRUE(first->IsClosed());
    ASSERT_EQ(owner->GetModalWindow(), first);
    owner->ShowModal(second);
    EXPECT_EQ(owner->GetModalWindow(), second);
    EXPECT_TRUE(owner->GetWindowQueue().empty());
}

TEST_F(BaseGameWindowTest, AMainWindowStaysEnabledWhileItGrowsIn)
{
    // The widget manager neither updates nor draws a disabled main window: its show effect would never end.
    const GameWindowPtr main = Make("owner");
    // The counter is declared before the listener whose callback captures it by reference, so it
    // outlives the listener.
    int shown = 0;
    game::Listener listener;
    listener.On(game::WidgetEvents::Shown().Get(main->GetId()), [&](const game::WidgetRef&) { ++shown; });
    // This window has no owner to show it through ShowModal(), so the test calls OnShow() itself.
    main->OnShow();
    EXPECT_FALSE(main->IsDisabled());
    Settle(*main);
    EXPECT_EQ(shown, 1);

    const GameWindowPtr modal = Make("plain");
    main->ShowModal(modal);
    EXPECT_TRUE(modal->IsDisabled()) << "a modal window takes no input while it grows in";
}

TEST_F(BaseGameWindowTest, WindowMusicPausesTheNearestOwnerMusicAndResumesItWhenHidden)
{
    const GameWindowPtr bottom = Make("tune_a");
    const GameWindowPtr middle = Make("plain");
    const GameWindowPtr top = Make("tune_b");
    bottom->OnShow();
    Settle(*bottom);
    bottom->ShowModal(middle);
    middle->ShowModal(top);
    // The recorded calls fix the order as well as the content: handle 1 is paused before the new
    // tune starts as handle 2. The search for music to pause goes from the top window past
    // "plain", which has none, to the bottom one.
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"play tune_a -> 1", "pause 1", "play tune_b -> 2"}))
        << "the window without music is passed over";
    EXPECT_EQ(top->GetMusicHandle(), 2u);
    EXPECT_TRUE(m_Audio->IsPlaying(2));

    // Hiding the middle window hides its own modal window first.
    m_Audio->m_Calls.clear();
    bottom->CloseModal();
    // The lower tune is resumed before the upper one is stopped. No frames run in between, so
    // hiding acts on the music at once, without waiting for a close effect.
    EXPECT_EQ(m_Audio->m_Calls, (std::vector<std::string>{"resume 1", "stop 2 0"}));
    EXPECT_EQ(top->GetMusicHandle(), 0u);
    EXPECT_EQ(bottom->GetModalWindow(), nullptr);
}

TEST_F(BaseGameWindowTest, AFullScreenWindowHidesItsOwnerAfterItsShowEffectOnlyOnce)
{
    const GameWindowPtr owner = Make("owner");
    const GameWindowPtr cover = Make("cover");
    ASSERT_TRUE(cover->IsFullscreen());
    owner->ShowModal(cover);
    // Three frames fall short of the 600 ms show effect, so the cover is still growing and the
    // owner has to stay visible behind it.
    Frames(*owner, 3);
    EXPECT_FALSE(owner->IsHidden()) << "not while the cover grows in";
    Settle(*owner);
    EXPECT_TRUE(owner->IsHidden());

    owner->CloseModal();
    EXPECT_FALSE(owner->IsHidden());
    // The same cover object is shown again on purpose: hiding the owner happens once per window
    // object, not once per template. The fresh "cover" made further down hides the owner again.
    owner->ShowModal(cover);
    Settle(*owner);
    EXPECT_FALSE(owner->IsHidden()) << "a second show leaves the owner drawn";

    // Closing shows the owner again at once, before the close effect.
    const GameWindowPtr again = Make("cover");
    // The old cover has to leave the modal place first; otherwise the new one would wait in the
    // queue and its show effect would not run.
    owner->CloseModal();
    owner->ShowModal(again);
    Settle(*owner);
    ASSERT_TRUE(owner->IsHidden());
    again->Close();
    EXPECT_FALSE(owner->IsHidden());
}

TEST_F(BaseGameWindowTest, FullScreenEffectsNeitherScaleNorDarken)
{
    const GameWindowPtr cover = Make("cover");
    const GameWindowPtr plain = Make("plain");
    const game::GUIEffectPtr full = cover->CreateDefaultShowEffect();
    const game::GUIEffectPtr grow = plain->CreateDefaultShowEffect();
    // A full-screen window starts at its full scale and ends with no shade, while an ordinary one
    // grows from scale 0 and ends with a shade of 0.7.
    EXPECT_EQ(full->m_ScaleStart, 1.0f);
    EXPECT_EQ(full->m_ShadeEnd, 0.0f);
    EXPECT_EQ(grow->m_ScaleStart, 0.0f);
    EXPECT_FLOAT_EQ(grow->m_ShadeEnd, 0.7f);
    const game::GUIEffectPtr close = plain->CreateDefaultCloseEffect();
    EXPECT_EQ(close->m_ScaleStart, 1.0f);
    EXPECT_EQ(close->m_ScaleEnd, 0.0f);
    EXPECT_EQ(close->m_AlphaEnd, 0.0f);
}

TEST_F(BaseGameWindowTest, EscapeAndBackCloseOnceWithOrWithoutDeveloperMode)
{
    // Four runs, each key with developer mode off and on. Windows, counter and listener are made
    // anew in each run, so the count of closings starts at 0 every time.
    for (const int debug : {0, 1})
        for (const int32_t key : {lk::core::kKeyEscape, lk::core::kKeyBack})
        {
            SetDebug(debug);
            const GameWindowPtr owner = Make("owner");
            const GameWindowPtr window = Make("plain");
            int closings = 0;
            game::Listener listener;
            listener.On(game::WidgetEvents::Closing().Get(window->GetId()),
                        [&](const game::WidgetRef&) { ++closings; });
            owner->ShowModal(window);
            Settle(*owner);
            // The keys go to the owner, which passes them to its modal window. Both presses report
            // as handled, but only the first one starts a closing.
            EXPECT_TRUE(owner->OnKeyDown(key, 0, 0, CBaseWidget::kHitTestPass));
            EXPECT_TRUE(owner->OnKeyDown(key, 0, 0, CBaseWidget::kHitTestPass));
            EXPECT_EQ(closings, 1) << "debug " << debug << " key " << key;
            EXPECT_TRUE(window->IsClosing());
            EXPECT_FALSE(owner->IsClosing()) << "the closing modal window took the second press too";
            // Once the close effect has ended and the queue is empty, nothing stands between the
            // key and the owner, so the third press closes the owner itself.
            Settle(*owner);
            EXPECT_EQ(owner->GetModalWindow(), nullptr);
            EXPECT_TRUE(owner->OnKeyDown(key, 0, 0, CBaseWidget::kHitTestPass));
            EXPECT_TRUE(owner->IsClosing());
        }
}

TEST_F(BaseGameWindowTest, StretchGivesTheRenderersSourceSize)
{
    EXPECT_EQ(Make("stretched")->GetSize(), (FloatVector{1366.0f, 768.0f})) << "the design size without a renderer";
    lk::graphics::CRenderer renderer;
    renderer.SetSourceSize(1441, 1080);
    lk::gui::SetGuiRenderer(&renderer);
    const GameWindowPtr window = Make("stretched");
    // The renderer is taken away before the size is read: the window keeps the 1441 x 1080 it got
    // when it was built. The reset also keeps the global pointer from outliving the local
    // renderer, and brings back the design size for the windows made below.
    lk::gui::SetGuiRenderer(nullptr);
    EXPECT_EQ(window->GetSize(), (FloatVector{1441.0f, 1080.0f}));
    EXPECT_EQ(Make("plain")->GetSize(), (FloatVector{200.0f, 100.0f}));
    // One template is smaller than the design size and the other larger, so stretching is checked
    // in both directions.
    for (const char* name : {"stretched", "stretched_large"})
    {
        const GameWindowPtr stretched = Make(name);
        EXPECT_EQ(stretched->GetSize(), (FloatVector{1366.0f, 768.0f})) << name << ": whatever the template says";
        stretched->Center();
        EXPECT_EQ(stretched->GetSize(), (FloatVector{1366.0f, 768.0f})) << name << ", after a layout";
    }
}

TEST_F(BaseGameWindowTest, MalformedKeysAreLoggedAndKeepTheirDefaults)
{
    const GameWindowPtr window = Make("bad_number");
    // The unreadable "fade_in" leaves the default of 600, and "yes" does not count as true for
    // "fullscreen".
    EXPECT_EQ(window->GetFadeIn(), 600);
    EXPECT_FALSE(window->IsFullscreen());
    EXPECT_EQ(CountInLog("\"fade_in\" is not a number: 'soon'"), 1u);
}

TEST_F(BaseGameWindowTest, DeveloperKeysOnlyWithDebug)
{
    const GameWindowPtr window = Make("opener");
    const size_t children = window->GetChildren().size();
    ASSERT_EQ(children, 4u) << "the background and the three buttons";
    const auto press = [&](char key) { return window->OnKeyDown(key, 0, 0, CBaseWidget::kHitTestPass); };

    EXPECT_FALSE(press('Z'));
    EXPECT_EQ(window->GetTrackedWidget(), nullptr);
    EXPECT_FALSE(press('E'));
    EXPECT_EQ(window->GetChildren().size(), children);

    SetDebug(1);
    // With nothing tracked yet, the first Z picks child 0.
    EXPECT_TRUE(press('Z'));
    EXPECT_EQ(window->GetTrackedWidget(), window->GetChildren()[0]);
    // With four children, i runs from 1 to 4 and the expected index goes 1, 2, 3, 0, so the last
    // press wraps round to the first child.
    for (size_t i = 1; i <= children; ++i)
    {
        EXPECT_TRUE(press('Z'));
        EXPECT_EQ(window->GetTrackedWidget(), window->GetChildren()[i % children]) << "the next sibling, wrapping";
    }
    // C drops the tracked widget but still reports the key as not handled, unlike the other
    // developer keys pressed here.
    EXPECT_FALSE(press('C'));
    EXPECT_EQ(window->GetTrackedWidget(), nullptr);

    // The window's own template again, over fresh children, without an application to switch modes.
    EXPECT_TRUE(press('Z'));
    // E replaces the children, so tracking is dropped along with the old ones; the Z just before
    // gives it something to drop. The count stays at four because the new children take the place
    // of the old rather than joining them.
    EXPECT_TRUE(press('E'));
    EXPECT_EQ(window->GetTrackedWidget(), nullptr);
    EXPECT_EQ(window->GetChildren().size(), children);
    EXPECT_TRUE(press('W'));
    EXPECT_TRUE(press('G'));
    EXPECT_TRUE(press('R'));
    EXPECT_EQ(window->GetChildren().size(), children);
    EXPECT_FALSE(press('Q'));
}

TEST_F(BaseGameWindowTest, DeveloperModeOutlinesTheTrackedWidgetWhileNoModalWindowIsShown)
{
    Start(800, 600, 800, 600);
    const GameWindowPtr window = Make("opener");
    // The outline's frame in opaque red and its fill in red of alpha 100, as vertex colours of one frame.
    const auto outline = [&] {
        // Draws one frame and scans the vertices of its draw calls. Each colour adds its word
        // once, at its first appearance, so "frame fill " also means that the frame is drawn
        // before the fill.
        RecordFrame([&] { window->RenderTree(m_Renderer); });
        std::string seen;
        for (const auto& call : Device().GetCalls())
            for (const lk::plat::gpu::Vertex& vertex : call.vertices)
            {
                if (vertex.diffuse == 0xFFFF0000u && seen.find("frame") == std::string::npos)
                    seen += "frame ";
                if (vertex.diffuse == 0x64FF0000u && seen.find("fill") == std::string::npos)
                    seen += "fill ";
            }
        return seen;
    };
    SetDebug(1);
    // Steps through the siblings until "b1" is tracked. The assertion ends the test if Z is ever
    // not handled, which would otherwise leave the loop running forever.
    while (window->GetTrackedWidget() != window->FindChild("b1", false))
        ASSERT_TRUE(window->OnKeyDown('Z', 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(outline(), "frame fill ");
    window->ShowModal(Make("plain"));
    EXPECT_EQ(outline(), "") << "not under a modal window";
    window->CloseModal();
    // No key was pressed since the modal window came and went: tracking outlasts it, and only the
    // drawing was held back.
    EXPECT_EQ(outline(), "frame fill ");
    SetDebug(0);
    EXPECT_EQ(outline(), "");
}

TEST_F(BaseGameWindowTest, OpenWindowButtonsOpenTheirWindowInTheirWindow)
{
    for (const char* type : {"open_window_button", "open_window_clip_button", "open_window_universal_button"})
        EXPECT_NE(lk::gui::CreateWidget(type), nullptr) << type;

    const GameWindowPtr opener = Make("opener");
    // The casts check that each tag built its own button type. The raw pointers stay valid because
    // the opener keeps its children.
    auto* button =
        dynamic_cast<CBaseGameWindow::CButton<lk::gui::CButtonWidget>*>(opener->FindChild("b1", false).get());
    auto* clip =
        dynamic_cast<CBaseGameWindow::CButton<lk::gui::CClipButtonWidget>*>(opener->FindChild("b2", false).get());
    auto* universal =
        dynamic_cast<CBaseGameWindow::CButton<game::CUniversalButtonWidget>*>(opener->FindChild("b3", false).get());
    ASSERT_TRUE(button && clip && universal);
    EXPECT_EQ(universal->GetWindowId(), (lk::String<char, 88>("plain")));

    EXPECT_TRUE(button->OpenWindow());
    const lk::gui::WindowPtr opened = opener->GetModalWindow();
    ASSERT_NE(dynamic_cast<CBaseGameWindow*>(opened.get()), nullptr);
    EXPECT_EQ(opened->GetId(), (lk::String<char, 88>("plain")));

    // A window id without a template makes the call return false and logs one message, and nothing
    // is added to the queue.
    EXPECT_FALSE(clip->OpenWindow());
    EXPECT_EQ(CountInLog("there is no window template 'nowhere'"), 1u);
    EXPECT_TRUE(opener->GetWindowQueue().empty());

    // A press of the universal button: down and up over it.
    const lk::misc::IntVector inside{10, 10};
    EXPECT_TRUE(universal->OnMouseDown(inside, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_TRUE(universal->OnMouseUp(inside, 0, 0, CBaseWidget::kHitTestPass));
    EXPECT_EQ(opener->GetWindowQueue().size(), 1u) << "the second window waits its turn";

    // A copy opens its own window, not its source's; a button in no window opens nothing.
    const lk::gui::WidgetPtr copy = button->Clone();
    // The copy is put into the opener first, since a button opens its window in the window it
    // belongs to. The one opened by "b1" is still modal, so the copy's window joins the queue,
    // taking it from 1 to 2.
    opener->AddChild(copy);
    static_cast<CBaseGameWindow::CButton<lk::gui::CButtonWidget>&>(*copy).OnPressed();
    EXPECT_EQ(opener->GetWindowQueue().size(), 2u);
    CBaseGameWindow::CButton<lk::gui::CClipButtonWidget> loose;
    EXPECT_FALSE(loose.OpenWindow());
}
} // namespace
