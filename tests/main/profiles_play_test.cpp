// The players and the options played by scripted SDL events on the offscreen driver: from the main menu a player
// makes "Tester", renames it, chooses it, deletes the first player and sets the music to 30 % in the options; the
// menu greets the chosen player at once, and started again the game has kept all of it.
#include <gtest/gtest.h>

#include "game/frontend/edit_profile_window.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/main_menu_window.h"
#include "game/frontend/options_window.h"
#include "game/frontend/profiles_window.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/profile/profile_widget.h"
#include "gui/widgets/slider_widget.h"
#include "main/front_end_play.h"
#include "main/game_play.h"

namespace
{
using lk::test::ClickChild;
using lk::test::CScriptedGame;
using lk::test::MainAs;
using namespace lk::test::front_end;
using Step = CScriptedGame::Step;

using ProfilesPlayTest = lk::test::SampleGameTest;

} // namespace

// Each step is asked again until it returns true, so it first checks that the previous click has
// taken effect. The game then runs a second time to tell what was saved from what only lived in
// memory.
TEST_F(ProfilesPlayTest, PlayersMadeRenamedChosenAndDeletedAndTheMusicSetAreKept)
{
    lk::test::PrepareAsTheEntry();
    std::u16string welcome;
    uint16_t music = 0;
    {
        // The block ends the first game before the second is made; the welcome text and the volume
        // are declared outside it to be compared afterwards.
        CScriptedGame app;
        app.m_FrameLimit = 600;
        app.m_Script = {
            lk::test::SkipSplash(),
            ClickOnMenu("profile_window_button"),
            ClickOnProfiles("new"),
            TypeName("Tester"),
            [](CScriptedGame& a) {
                game::CProfilesWindow* window = Profiles(a);
                // The line can be looked for only after the name entry has closed; until then the
                // step returns false and touches nothing.
                if (!window || window->GetModalWindow() || !LineOf(*window, u"Tester"))
                    return false;
                // No line has been clicked yet, so the rename that follows relies on the new
                // player already being the current one.
                EXPECT_EQ(CurrentName(), u"Tester") << "a new player is chosen";
                return true;
            },
            ClickOnProfiles("rename"),
            TypeName("Tessa"),
            ClickLine(u"Tessa"),
            [](CScriptedGame& a) {
                game::CProfilesWindow* window = Profiles(a);
                game::CProfileWidget* line = window ? LineOf(*window, u"Tessa") : nullptr;
                // A missing window gives a null line, so this one test also guards the use of the
                // window below. Waiting for the selection keeps "ok" from being pressed before the
                // click on the line has counted.
                if (!line || !line->IsSelected())
                    return false;
                ClickChild(a, *window, "ok");
                return true;
            },
            [&welcome](CScriptedGame& a) {
                // Standing is false for a null menu, so the second half never dereferences one.
                if (!lk::test::Standing(Menu(a)) || Menu(a)->GetModalWindow())
                    return false;
                welcome = Welcome(a);
                return true;
            },
            ClickOnMenu("profile_window_button"),
            ClickLine(u"Player"),
            [](CScriptedGame& a) {
                game::CProfilesWindow* window = Profiles(a);
                game::CProfileWidget* line = window ? LineOf(*window, u"Player") : nullptr;
                // Deleting before the selection has moved could hit Tessa instead of Player.
                if (!line || !line->IsSelected())
                    return false;
                ClickChild(a, *window, "delete");
                return true;
            },
            [](CScriptedGame& a) {
                // The deletion waits for an answer: the question is a modal of the profiles
                // window, and this stays null until it stands.
                game::CGenericDialog* question = lk::test::StandingModal<game::CGenericDialog>(Profiles(a));
                if (!question)
                    return false;
                ClickChild(a, *question, "other_button");
                return true;
            },
            [](CScriptedGame& a) {
                game::CProfilesWindow* window = Profiles(a);
                // The line must be gone and the question closed before Escape is sent, so that the
                // key is meant for the list itself.
                if (!window || window->GetModalWindow() || LineOf(*window, u"Player"))
                    return false;
                a.Key(SDLK_ESCAPE);
                return true;
            },
            ClickOnMenu("options_button"),
            [](CScriptedGame& a) {
                game::COptionsWindow* options = lk::test::StandingModal<game::COptionsWindow>(Menu(a));
                if (!options)
                    return false;
                auto slider =
                    options->FindChildAs<lk::gui::CSliderWidget>(lk::String<char, 88>("music_volume_slider"), true);
                // The thumb's centre travels between the insets and half a thumb from each end: 30.5 % of the
                // travel, so that the window's pixels round to 30 either way.
                const float width = slider->GetSize().x;
                const float thumb = slider->GetThumb() ? slider->GetThumb()->GetSize().x : 0.0f;
                // The click point is a fraction of the slider's width. With a width of 204 and a
                // thumb of 20 the travel is 180, the centre lies at 2 + 10 + 54.9 = 66.9, and x is
                // about 0.328.
                const float x = (2.0f + thumb / 2.0f + 0.305f * (width - 4.0f - thumb)) / width;
                a.Click(a.WindowPoint(*slider, {x, 0.5f}));
                return true;
            },
            [&music](CScriptedGame& a) {
                game::COptionsWindow* options = lk::test::StandingModal<game::COptionsWindow>(Menu(a));
                // The volume reads 70 until the click is taken. Any other value ends the wait, and
                // the comparison with 30 comes after the run.
                if (!options || game::CProfileManager::GetInstance().GetMusicVolume() == 70)
                    return false;
                // Read before "ok" is pressed, so it shows that the slider sets the volume at
                // once.
                music = game::CProfileManager::GetInstance().GetMusicVolume();
                ClickChild(a, *options, "ok_button");
                return true;
            },
            [](CScriptedGame& a) {
                // Quitting waits until the options have closed, so that "ok" has been handled
                // first.
                if (!lk::test::Standing(Menu(a)) || Menu(a)->GetModalWindow())
                    return false;
                a.Quit();
                return true;
            },
        };
        ASSERT_TRUE(app.Play());
        // The index reaches the script's size only when the last step has returned true, so a run
        // that stopped halfway fails here.
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    EXPECT_EQ(welcome, u"Tessa") << "the menu greets the chosen player at once";
    EXPECT_EQ(music, 30);

    lk::test::PrepareAsTheEntry();
    std::vector<std::u16string> names;
    std::u16string current;
    uint16_t kept = 0;
    {
        CScriptedGame app;
        app.m_Script = {lk::test::SkipSplash(), [&](CScriptedGame& a) {
                            if (!lk::test::Standing(Menu(a)))
                                return false;
                            for (const auto& profile : game::CProfileManager::GetInstance().GetProfiles())
                                names.emplace_back(profile->GetName().c_str());
                            current = CurrentName();
                            kept = game::CProfileManager::GetInstance().GetMusicVolume();
                            // This overwrites the first run's text, which was also Tessa; the
                            // check that the script was finished proves that the value is new.
                            welcome = Welcome(a);
                            a.Quit();
                            return true;
                        }};
        ASSERT_TRUE(app.Play());
        EXPECT_EQ(app.m_Next, app.m_Script.size());
    }
    // A single name rules out both a surviving Player and a leftover Tester beside the renamed
    // one.
    EXPECT_EQ(names, std::vector<std::u16string>{u"Tessa"});
    EXPECT_EQ(current, u"Tessa");
    EXPECT_EQ(kept, 30);
    EXPECT_EQ(welcome, u"Tessa");
}
