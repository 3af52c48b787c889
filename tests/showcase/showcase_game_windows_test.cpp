// The overview page's game windows played through the shell's message path: three message boxes asked for at once
// follow each other and each closes on Escape; the tune button opens a window whose own music pauses the page's
// until Escape closes it; the "ok_cancel" box's Cancel shakes the panel that asked; the Widgets page shows a tiled
// layout image and a layout clip turned a quarter.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "game/frontend/generic_dialog.h"
#include "game/widgets/base_game_window.h"
#include "game/widgets/gui_effects.h"
#include "game/widgets/layout.h"
#include "res/resource_manager.h"
#include "res/strings_factory.h"
#include "showcase_folder_fixture.h"
#include "showcase_scripted_app.h"
#include "sound/audio_manager.h"

namespace
{
using lk::test::CScriptedApplication;
using ShowcaseGameWindowsTest = lk::test::ShowcaseFolderTest;

// Null when there is no main window or it is of another class, since the cast of a null pointer
// gives null. The result does not own the window, so callers fetch it again in the step that needs
// it rather than keep it.
game::CBaseGameWindow* PageWindow(const CScriptedApplication& app)
{
    return dynamic_cast<game::CBaseGameWindow*>(app.GetMainWindow().get());
}

// The title of the message box shown over the page; empty without one.
std::u16string ShownTitle(const CScriptedApplication& app)
{
    const lk::gui::WindowPtr main = app.GetMainWindow();
    // With no modal window, or one that is not a generic dialog, the cast yields null and the
    // title comes back empty. A step waiting for a real title then simply keeps waiting.
    auto* dialog = main ? dynamic_cast<game::CGenericDialog*>(main->GetModalWindow().get()) : nullptr;
    return dialog && dialog->GetTitleLabel() ? dialog->GetTitleLabel()->GetText() : u"";
}
} // namespace

// Steps that answer false are tried again, so the script waits on the state of the windows and not
// on a count of frames. The notes live outside the application's scope because they are compared
// after it is gone.
TEST_F(ShowcaseGameWindowsTest, QueuedDialogsFollowEachOtherAndWindowMusicPausesThePage)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    std::vector<std::string> notes;
    {
        CScriptedApplication app;
        using App = CScriptedApplication;
        // Builds a step that clicks the widget of this id once the page takes input and has no
        // modal window over it. That last condition holds back "open_tune" until the third notice
        // has closed.
        const auto press = [](const char* id) {
            return [id](App& a) {
                const lk::gui::WindowPtr main = a.GetMainWindow();
                const lk::gui::WidgetPtr widget =
                    main && !main->IsDisabled() && !main->GetModalWindow() ? main->FindChild(id, true) : nullptr;
                if (widget)
                    a.Click(a.WindowPoint(*widget));
                return widget != nullptr;
            };
        };
        // Escape as soon as the box of that title is there: a box still growing in takes it too.
        const auto escape = [&notes](const char16_t* title) {
            return [&notes, title](App& a) {
                // The three titles differ, so the step for "Notice 2 of 3" cannot act on the first
                // box while that one is still closing.
                if (ShownTitle(a) != title)
                    return false;
                // Counted before Escape, and the box on show is not in the queue: three asked for
                // and one shown leave 2, then 1, then 0.
                notes.push_back(std::to_string(PageWindow(a)->GetWindowQueue().size()) + " waiting");
                a.Key(SDLK_ESCAPE);
                return true;
            };
        };
        const auto music = [&notes](App& a) {
            lk::sound::CAudioManager* audio = lk::sound::GetAudioManager();
            const uint32_t page = PageWindow(a)->GetMusicHandle();
            notes.push_back(std::string("page music ") + (audio->IsPaused(page) ? "paused" : "playing"));
        };
        app.m_Script = {
            press("top"),
            escape(u"Notice 1 of 3"),
            escape(u"Notice 2 of 3"),
            escape(u"Notice 3 of 3"),
            press("open_tune"),
            [&](App& a) {
                // Holding the pointer here keeps the window alive while the raw pointer cast from
                // it is in use.
                const lk::gui::WindowPtr tune = a.GetMainWindow()->GetModalWindow();
                auto* window = dynamic_cast<game::CBaseGameWindow*>(tune.get());
                if (!window)
                    return false;
                // Both notes are taken before Escape, as closing the window lets the page's music
                // go on. The page's note comes first, as in the expected list.
                music(a);
                notes.push_back(
                    std::string("tune ") +
                    (lk::sound::GetAudioManager()->IsPlaying(window->GetMusicHandle()) ? "playing" : "silent"));
                a.Key(SDLK_ESCAPE);
                return true;
            },
            [&](App& a) {
                if (a.GetMainWindow()->GetModalWindow())
                    return false;
                music(a);
                return true;
            },
        };
        ASSERT_TRUE(app.PlayOnPage(u"Overview"));
        // The index stays on the step that never answered true: had the third notice not closed,
        // it would be 4, the press of "open_tune".
        EXPECT_EQ(app.m_Next, app.m_Script.size())
            << "stopped at step " << app.m_Next << " after " << app.m_Frames << " frames";
    }
    lk::res::CResourceManager::DestroyInstance();
    EXPECT_EQ(notes, (std::vector<std::string>{"2 waiting", "1 waiting", "0 waiting", "page music paused",
                                               "tune playing", "page music playing"}));
}

TEST_F(ShowcaseGameWindowsTest, CancelInTheOkCancelBoxShakesThePanelThatAsked)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        CScriptedApplication app;
        using App = CScriptedApplication;
        // Kept across the steps so that the last one looks at the same panel that was clicked.
        // Declared after the application, it is released before it.
        lk::gui::WidgetPtr middle;
        // False without a panel, otherwise true when at least one of its running effects is a
        // shake.
        const auto shaking = [&middle] {
            return middle && std::any_of(middle->GetEffects().begin(), middle->GetEffects().end(),
                                         [](const lk::gui::EffectPtr& effect) {
                                             return dynamic_cast<game::CShakeEffect*>(effect.get()) != nullptr;
                                         });
        };
        // Starts as true so that the check at the end fails if the step that samples it never ran.
        bool shookBefore = true;
        app.m_Script = {
            [&](App& a) {
                const lk::gui::WindowPtr main = a.GetMainWindow();
                middle = main && !main->IsDisabled() ? main->FindChild("middle", true) : nullptr;
                if (middle)
                    a.Click(a.WindowPoint(*middle));
                return middle != nullptr;
            },
            // Once the box has grown in (its first "shown" registers the presets), its Cancel.
            [&](App& a) {
                const lk::gui::WindowPtr box = a.GetMainWindow()->GetModalWindow();
                auto* dialog = dynamic_cast<game::CGenericDialog*>(box.get());
                if (!dialog || dialog->IsDisabled())
                    return false;
                const lk::gui::WidgetPtr cancel = dialog->FindChild("close_button", true);
                EXPECT_NE(cancel, nullptr);
                // Sampled before the click, which shows that the shake comes from Cancel and not
                // from opening the box.
                shookBefore = shaking();
                if (cancel)
                    a.Click(a.WindowPoint(*cancel));
                return true;
            },
            [&](App& a) { return !a.GetMainWindow()->GetModalWindow() && shaking(); },
        };
        ASSERT_TRUE(app.PlayOnPage(u"Overview"));
        EXPECT_EQ(app.m_Next, app.m_Script.size())
            << "stopped at step " << app.m_Next << " after " << app.m_Frames << " frames";
        EXPECT_FALSE(shookBefore);
    }
    lk::res::CResourceManager::DestroyInstance();
}

TEST_F(ShowcaseGameWindowsTest, TheWidgetsPageShowsATiledFrameAndAClipTurnedAQuarter)
{
    lk::res::CResourceManager::CreateInstance();
    lk::res::CStringsFactory::CreateInstance();
    {
        CScriptedApplication app;
        // One step does all the checks. They are EXPECTs with null guards because gtest's ASSERT
        // macros return void and cannot stand in a lambda that returns bool.
        app.m_Script = {[](CScriptedApplication& a) {
            const lk::gui::WindowPtr page = a.GetMainWindow();
            const auto frame = page->FindChildAs<game::CLayoutImageWidget>("tiled_frame", true);
            const auto clip = page->FindChildAs<game::CLayout<lk::gui::CClipWidget>>("turned_clip", true);
            EXPECT_NE(frame, nullptr);
            EXPECT_NE(clip, nullptr);
            if (frame)
            {
                // 3 is 1 | 2: both flags are set, and the exact comparison also fails on an extra
                // one.
                EXPECT_EQ(frame->GetImage().m_Flags, 3u) << "tiled and snapped";
            }
            if (clip)
            {
                EXPECT_EQ(clip->GetSize(), (lk::misc::FloatVector{96, 40}));
                const lk::misc::Matrix3x3& turn = clip->GetTransform();
                // The angle is read from the first row, where an even scale cancels out: a quarter
                // turn has m11 near 0 and m12 positive, so atan2 gives about 1.5708. A turn the
                // other way would give -1.5708 and fail.
                EXPECT_NEAR(std::atan2(turn.m12, turn.m11), std::numbers::pi_v<float> / 2.0f, 1e-5f);
            }
            // Ends the run from inside the step; answering true still counts the step, so the
            // index reaches the script's size of 1.
            a.Quit();
            return true;
        }};
        ASSERT_TRUE(app.PlayOnPage(u"Widgets"));
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    lk::res::CResourceManager::DestroyInstance();
}
