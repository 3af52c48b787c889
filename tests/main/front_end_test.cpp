// The front end played by scripted SDL events on the offscreen driver: Escape on the main menu asks whether to quit
// (no stays, yes quits), the menu's difficulty button stores the difficulty chosen, and Play and New game lead
// into the game.
#include <gtest/gtest.h>

#include "game/app/game_window.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/main_menu_window.h"
#include "game/profile/profile_manager.h"
#include "game/widgets/gui_effects.h"
#include "main/game_play.h"

namespace
{
using lk::test::ClickChild;
using lk::test::CScriptedGame;
using lk::test::IntoPlay;
using lk::test::MainAs;

using FrontEndTest = lk::test::SampleGameTest;

// The menu once it stands; null before.
game::CMainMenuWindow* ReadyMenu(const CScriptedGame& app)
{
    // The cast gives null while another class of window is the main one, and a disabled menu
    // counts as not there yet. Steps return false on null, so they are tried again rather than
    // clicking a menu that can't take input.
    game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(app);
    return menu && !menu->IsDisabled() ? menu : nullptr;
}

// The menu's modal window of the class once its show effect has ended; null before.
template <class W> W* ReadyModal(const CScriptedGame& app)
{
    // The modal is looked up through the menu, so this is null as well once the game window has
    // become the main one.
    game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(app);
    W* window = menu ? dynamic_cast<W*>(menu->GetModalWindow().get()) : nullptr;
    // A window on its way out may still be the menu's modal, so a closing one is passed over.
    // Otherwise a step could answer a window that has already been answered.
    if (!window || window->IsDisabled() || window->IsClosing())
        return nullptr;
    // One unfinished effect of the game's own base class is enough to hold the step back. Effects
    // of other classes are ignored, so they can't stall the script.
    for (const lk::gui::EffectPtr& effect : window->GetEffects())
    {
        const auto* own = dynamic_cast<const game::CBaseGUIEffect*>(effect.get());
        if (own && !own->IsDone())
            return nullptr;
    }
    return window;
}

} // namespace

TEST_F(FrontEndTest, EscapeOnTheMainMenuAsksToQuitNoStaysAndYesQuits)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    int asked = 0;
    // Used twice in the script. Asking for no modal window makes the second round wait until the
    // dialog of the first has gone, so Escape reaches the menu and not the old dialog.
    const auto ask = [](CScriptedGame& a) {
        if (!ReadyMenu(a) || ReadyMenu(a)->GetModalWindow())
            return false;
        a.Key(SDLK_ESCAPE);
        return true;
    };
    // Makes a step for the button given. The id is kept as a bare pointer, which holds because the
    // callers pass string literals; the counter is shared by both steps made here.
    const auto answer = [&asked](const char* button) {
        return [&asked, button](CScriptedGame& a) {
            game::CGenericDialog* dialog = ReadyModal<game::CGenericDialog>(a);
            if (!dialog)
                return false;
            // Counted only when the dialog is ready, and the step then returns true, so each
            // answer adds exactly one however many frames it waited.
            ++asked;
            EXPECT_EQ(dialog->GetKind(), game::CGenericDialog::kYesNo);
            EXPECT_EQ(dialog->GetMessageLabel()->GetText(), u"Do you really want to quit the game?");
            ClickChild(a, *dialog, button);
            return true;
        };
    };
    // The close button is the "no" and leaves the menu up for another Escape; the other button is
    // the "yes".
    app.m_Script = {IntoPlay().front(), ask, answer("close_button"), ask, answer("other_button"),
                    // Only the quit ends the play before the frame limit.
                    [](CScriptedGame&) { return false; }};
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(asked, 2);
    // Six steps, of which the last never finishes: the index stops at 5, the size less one. A
    // smaller index means a dialog never came or never went.
    EXPECT_EQ(app.m_Next, app.m_Script.size() - 1);
    EXPECT_LT(app.m_Frames, 300) << "yes quit the game";
}

TEST_F(FrontEndTest, TheMenusDifficultyButtonStoresTheChoice)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    // Zero is none of the choices, so a script that stops early can't pass the check at the end.
    uint16_t stored = 0;
    app.m_Script = {
        IntoPlay().front(),
        [](CScriptedGame& a) {
            game::CMainMenuWindow* menu = ReadyMenu(a);
            if (!menu)
                return false;
            // The stored value must not be 3 beforehand, or the final check would pass without the
            // click having done anything.
            EXPECT_NE(game::CProfileManager::GetInstance().GetDifficulty(), 3);
            ClickChild(a, *menu, "difficulty_button");
            return true;
        },
        [](CScriptedGame& a) {
            game::CChooseDifficultyWnd* window = ReadyModal<game::CChooseDifficultyWnd>(a);
            if (!window)
                return false;
            ClickChild(a, *window, "hard_checkbox");
            return true;
        },
        [](CScriptedGame& a) {
            game::CChooseDifficultyWnd* window = ReadyModal<game::CChooseDifficultyWnd>(a);
            // The selection counts from 0 and the stored difficulty from 1, so the hard box is 2
            // here and 3 in the profile. Waiting for it keeps OK from being clicked before the
            // checkbox has taken the click.
            if (!window || window->GetSelected() != 2)
                return false;
            ClickChild(a, *window, "ok");
            return true;
        },
        [&stored](CScriptedGame& a) {
            // The difficulty is read only after the window has left the menu, when OK has been
            // dealt with.
            if (!ReadyMenu(a) || ReadyMenu(a)->GetModalWindow())
                return false;
            stored = game::CProfileManager::GetInstance().GetDifficulty();
            a.Quit();
            return true;
        },
    };
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
    EXPECT_EQ(stored, 3);
}

namespace
{
bool NewGameShown(const game::CMainMenuWindow& menu)
{
    // A missing button and a hidden one both count as not shown.
    auto button = menu.FindChildAs<lk::gui::CWidget>(lk::String<char, 88>("newgame_button"), true);
    return button && !button->IsHidden();
}
} // namespace

// A fresh player: no new game; Play asks for the difficulty, Escape there leaves the menu and Play asks again; OK
// (easy) starts the game with difficulty 1 saved.
TEST_F(FrontEndTest, PlayOnAFreshProfileAsksTheDifficultyUntilOneIsChosen)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    int asked = 0;
    const auto play = [](CScriptedGame& a) {
        game::CMainMenuWindow* menu = ReadyMenu(a);
        if (!menu || menu->GetModalWindow())
            return false;
        // Checked on both rounds, so it also shows that leaving the difficulty window by Escape
        // doesn't make the profile a started one.
        EXPECT_FALSE(NewGameShown(*menu));
        ClickChild(a, *menu, "play_button");
        return true;
    };
    // True leaves the window by Escape, false accepts what is selected when it opens, as no
    // checkbox is clicked first.
    const auto choice = [&asked](bool escape) {
        return [&asked, escape](CScriptedGame& a) {
            game::CChooseDifficultyWnd* window = ReadyModal<game::CChooseDifficultyWnd>(a);
            if (!window)
                return false;
            ++asked;
            if (escape)
                a.Key(SDLK_ESCAPE);
            else
                ClickChild(a, *window, "ok");
            return true;
        };
    };
    uint16_t difficulty = 0;
    // Play and choice alternate: the first pair ends back on the menu, the second in the game,
    // which makes two askings in all.
    app.m_Script = {IntoPlay().front(), play, choice(true), play, choice(false), [&difficulty](CScriptedGame& a) {
                        if (!MainAs<game::CGameWindow>(a))
                            return false;
                        difficulty = game::CProfileManager::GetInstance().GetDifficulty();
                        a.Quit();
                        return true;
                    }};
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(difficulty, 1);
}

// A started game: New game shows, and Play goes into the game at once.
TEST_F(FrontEndTest, PlayOnAStartedProfileGoesIntoTheGameAtOnce)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    bool asked = false;
    app.m_Script = {IntoPlay().front(),
                    [](CScriptedGame& a) {
                        game::CMainMenuWindow* menu = ReadyMenu(a);
                        if (!menu)
                            return false;
                        game::CProfileManager& profiles = game::CProfileManager::GetInstance();
                        // Any difficulty but 0 will do to make the profile a started one; a new
                        // profile has 0.
                        profiles.SetDifficulty(2);
                        // Selecting the current profile again comes after the difficulty is set,
                        // and the New game button is expected to show at once, within the same
                        // step.
                        profiles.SelectProfile(profiles.GetCurrentProfile());
                        EXPECT_TRUE(NewGameShown(*menu));
                        ClickChild(a, *menu, "play_button");
                        return true;
                    },
                    [&asked](CScriptedGame& a) {
                        // Looked at on every try before the game window is checked for, and kept
                        // once true, so a difficulty window that stood only for a while is still
                        // remembered.
                        asked = asked || ReadyModal<game::CChooseDifficultyWnd>(a);
                        if (!MainAs<game::CGameWindow>(a))
                            return false;
                        a.Quit();
                        return true;
                    }};
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
    EXPECT_FALSE(asked);
}

// New game, yes: the old player is gone, the menu greets a new "Player" and the difficulty window follows.
TEST_F(FrontEndTest, NewGameConfirmedReplacesTheProfileAndAsksTheDifficulty)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    std::string oldUid;
    std::u16string welcome;
    size_t profilesAfter = 0;
    app.m_Script = {IntoPlay().front(),
                    [&oldUid](CScriptedGame& a) {
                        game::CMainMenuWindow* menu = ReadyMenu(a);
                        if (!menu)
                            return false;
                        game::CProfileManager& profiles = game::CProfileManager::GetInstance();
                        // A value other than 0, so that the 0 found later must come from the new
                        // profile.
                        profiles.SetDifficulty(3);
                        // Copied before the click, since the old profile is gone by the time the
                        // two ids are compared.
                        oldUid = profiles.GetCurrentProfile()->GetUid();
                        profiles.SelectProfile(profiles.GetCurrentProfile());
                        ClickChild(a, *menu, "newgame_button");
                        return true;
                    },
                    [](CScriptedGame& a) {
                        game::CGenericDialog* dialog = ReadyModal<game::CGenericDialog>(a);
                        if (!dialog)
                            return false;
                        EXPECT_EQ(dialog->GetMessageLabel()->GetText(),
                                  u"Start a new game? The progress of this player will be lost.");
                        ClickChild(a, *dialog, "other_button");
                        return true;
                    },
                    [&](CScriptedGame& a) {
                        if (!ReadyModal<game::CChooseDifficultyWnd>(a))
                            return false;
                        game::CProfileManager& profiles = game::CProfileManager::GetInstance();
                        // The ids are compared because two players may bear the same name.
                        EXPECT_NE(profiles.GetCurrentProfile()->GetUid(), oldUid);
                        EXPECT_EQ(profiles.GetDifficulty(), 0);
                        // The menu can't be null here: the difficulty window was just found
                        // through it.
                        EXPECT_FALSE(NewGameShown(*MainAs<game::CMainMenuWindow>(a)));
                        game::CMainMenuWindow* menu = MainAs<game::CMainMenuWindow>(a);
                        // Without a label the text becomes "?", which fails the comparison after
                        // the play instead of reading through null.
                        welcome = menu->GetWelcomeLabel() ? menu->GetWelcomeLabel()->GetText() : u"?";
                        profilesAfter = profiles.GetProfiles().size();
                        a.Quit();
                        return true;
                    }};
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
    EXPECT_EQ(welcome, u"Player");
    // One profile left means the old one was removed, not merely joined by the new one.
    EXPECT_EQ(profilesAfter, 1u);
}
