// The options window: the sliders' volumes (truncated, stored, in the audio groups and the game window's fader at
// once, read back when it opens again), the full-screen box both ways, the boxes that are never offered, a sender
// of "value_changed" that is no slider, and "ok_button" saving while Escape keeps the changes unsaved.
#include <gtest/gtest.h>

#include "core/misc/text.h"
#include "core/misc/virtual_keys.h"
#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/options_window.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "game/scene/fake_game_window.h"
#include "gui/cursor_manager.h"
#include "gui/widgets/checkbox_widget.h"
#include "gui/widgets/slider_widget.h"
#include "sound/recording_audio_manager.h"

namespace
{
using lk::test::CFakeGameWindow;
using game::COptionsWindow;
using game::CProfileManager;
using lk::gui::CBaseWidget;
using WindowPtr = boost::intrusive_ptr<COptionsWindow>;

// Stands in for the application. SetDisplayFullscreen is the one override that leaves a trace; the
// others do nothing, since these tests don't look at them.
class CFakeApplication : public game::IGameApplication
{
public:
    bool StepDisplayMode(bool) override { return false; }
    void ToggleKeepAspect() override {}
    // Appends instead of keeping the last value, so a switch made twice shows up as an extra entry
    // when m_Modes is compared.
    void SetDisplayFullscreen(bool fullscreen) override { m_Modes.push_back(fullscreen); }
    void ReloadProperties() override {}
    void ShowTextKeyboard(const lk::misc::FloatVector&, const lk::misc::FloatVector&) override {}
    void HideTextKeyboard() override {}
    std::vector<bool> m_Modes;
};


class OptionsWindowTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // The template contains "navigation_arrows", so when the box is missing after opening, the
        // window itself has removed it.
        LoadTemplates(R"(<window id="owner" width="1000" height="800"/>
            <window id="options_window" width="600" height="500"><checkbox_widget id="full_screen"/>
            <checkbox_widget id="navigation_arrows"/><checkbox_widget id="custom_cursor"/>
            <slider_widget id="music_volume_slider" width="200" height="20"/>
            <slider_widget id="sound_volume_slider" width="200" height="20"/><button_widget id="ok_button"/>
            </window>)");
        // Created after LoadTemplates, because the window is built from the template of this id.
        m_Owner = new game::CBaseGameWindow("owner");
        CProfileManager& profiles = CProfileManager::CreateInstance(Saves());
        // The helpers and tests need a current profile: Stored() dereferences GetCurrentProfile()
        // without a check.
        profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
        // Both interfaces receive plain pointers to fixture members, so TearDown has to take them
        // back before the fixture is destroyed.
        game::SetGameApplicationInterface(&m_App);
        game::SetGameWindowInterface(&m_Game);
    }
    void TearDown() override
    {
        game::SetGameWindowInterface(nullptr);
        game::SetGameApplicationInterface(nullptr);
        // As a member, the owner would otherwise live until the fixture's destructor, past the
        // profile manager and the base fixture's TearDown.
        m_Owner.reset();
        CProfileManager::DestroyInstance();
        GameWindowTest::TearDown();
    }
    std::u16string Saves() const { return lk::Utf8ToWide(m_Dir / "saves"); }

    WindowPtr Open()
    {
        const WindowPtr window(new COptionsWindow());
        m_Owner->ShowModal(window);
        Frames(*m_Owner, 8);
        return window;
    }
    void Close()
    {
        // The key goes to whatever window is modal in the owner, which is dereferenced unchecked,
        // so a window must be open.
        m_Owner->GetModalWindow()->OnKeyDown(lk::core::kKeyEscape, 0, 0, CBaseWidget::kHitTestPass);
        Frames(*m_Owner, 8);
        // A failed ASSERT leaves just this helper; the calling test records the failure and
        // carries on.
        ASSERT_EQ(m_Owner->GetModalWindow(), nullptr);
    }
    // Gives null when no such child is there, which the navigation arrows test relies on. Callers
    // that dereference the result at once depend on the template having the id.
    template <class T> static boost::intrusive_ptr<T> Child(const COptionsWindow& window, const char* id)
    {
        return window.FindChildAs<T>(lk::String<char, 88>(id), true);
    }
    static bool Checked(const lk::gui::CCheckboxWidget& box)
    {
        return box.m_Checked == lk::gui::CCheckboxWidget::kChecked;
    }
    // The profile as its file holds it.
    game::ProfileOptions Stored() const
    {
        const CProfileManager::ProfilePtr current = CProfileManager::GetInstance().GetCurrentProfile();
        // A second profile object with the same uid is filled from the file, so changes held in
        // the manager's copy can't leak into the result.
        game::CProfile stored(u"", current->GetUid());
        // EXPECT is needed here because ASSERT can't be used in a function that returns a value.
        // After a failed load the options are still returned, with the failure recorded.
        EXPECT_TRUE(stored.Load(CProfileManager::ProfilePath(Saves(), current->GetUid())));
        return stored.GetOptions();
    }

    boost::intrusive_ptr<game::CBaseGameWindow> m_Owner;
    CFakeApplication m_App;
    CFakeGameWindow m_Game;
};

TEST_F(OptionsWindowTest, ASliderSetsItsVolumeAtOnceTruncatedAndTheWindowOpensOnIt)
{
    // The 0.999 rows tell truncation from rounding: 0.999 * 100 is 99.9, which is stored as 99
    // where rounding would give 100. The rows with 0.0 and 1.0 cover both ends of the range.
    const struct
    {
        const char* slider;
        const char* group;
        float value;
        uint16_t volume;
    } cases[] = {{"music_volume_slider", "music", 0.5f, 50},
                 {"music_volume_slider", "music", 0.999f, 99},
                 {"sound_volume_slider", "sound", 0.999f, 99},
                 {"sound_volume_slider", "sound", 0.0f, 0},
                 {"sound_volume_slider", "sound", 1.0f, 100}};
    CProfileManager& profiles = CProfileManager::GetInstance();
    for (const auto& c : cases)
    {
        const WindowPtr window = Open();
        Child<lk::gui::CSliderWidget>(*window, c.slider)->SetValue(c.value, true);
        const bool music = std::string(c.group) == "music";
        EXPECT_EQ(music ? profiles.GetMusicVolume() : profiles.GetSoundVolume(), c.volume) << c.slider << c.value;
        // The audio group uses the same 0 to 100 scale as the profile, so a slider at 0.5 gives 50
        // in both.
        EXPECT_FLOAT_EQ(m_Audio->GetGroupVolume(c.group), c.volume) << c.slider << c.value;
        const float sound = profiles.GetSoundVolume();
        // The fader holds three values in the order sound, music, sound. Both volumes are read
        // from the manager, so the one this row leaves alone needs no number in the table.
        EXPECT_EQ(m_Game.m_Fader, (std::vector<float>{sound, static_cast<float>(profiles.GetMusicVolume()), sound}))
            << "the fader's voice follows the sound";
        Close();
        // A newly built window must show the stored value, not the one dragged to: 0.999 comes
        // back as 99 / 100.0f, that is 0.99.
        EXPECT_FLOAT_EQ(Child<lk::gui::CSliderWidget>(*Open(), c.slider)->GetValue(), c.volume / 100.0f);
        Close();
    }
}

TEST_F(OptionsWindowTest, TheFullScreenBoxSwitchesTheModeAndFollowsASwitchFromElsewhere)
{
    CProfileManager& profiles = CProfileManager::GetInstance();
    WindowPtr window = Open();
    const auto box = Child<lk::gui::CCheckboxWidget>(*window, "full_screen");
    ASSERT_TRUE(Checked(*box)) << "full screen by default";
    box->SetChecked(false, true);
    EXPECT_FALSE(profiles.IsFullscreen());
    EXPECT_EQ(m_App.m_Modes, std::vector<bool>{false}) << "a window at once";

    profiles.SetFullscreen(true);
    EXPECT_TRUE(Checked(*box));
    // Two entries are expected, one from the box and one from the manager. Had the box passed its
    // own update on as a user's change, there would be a third.
    EXPECT_EQ(m_App.m_Modes, (std::vector<bool>{false, true})) << "the box follows without switching again";
    Close();
    // The subscription ends with the window.
    window.reset();
    profiles.SetFullscreen(false);
    // The test's own pointer keeps the box alive after the window is gone. It still shows full
    // screen although the setting is now off, so nothing updates it any more.
    EXPECT_TRUE(Checked(*box));
}

TEST_F(OptionsWindowTest, TheNavigationArrowsAreNeverOfferedAndOnlyASliderSetsAVolume)
{
    CProfileManager& profiles = CProfileManager::GetInstance();
    // Turned on before opening, so the check below also shows that dropping the box doesn't reset
    // the setting.
    profiles.SetNavigationArrows(true);
    profiles.SetCustomCursors(true);
    ASSERT_TRUE(lk::gui::CCursorManager::Instance().IsDeviceCursorAvailable());
    const WindowPtr window = Open();
    EXPECT_EQ(Child<CBaseWidget>(*window, "navigation_arrows"), nullptr) << "closed at the template";
    EXPECT_TRUE(profiles.GetNavigationArrows()) << "the value stays";
    const auto cursor = Child<lk::gui::CCheckboxWidget>(*window, "custom_cursor");
    ASSERT_NE(cursor, nullptr) << "a device cursor is available";
    EXPECT_TRUE(Checked(*cursor));

    // A check box of a slider's id raising "value_changed" is not taken for a slider.
    const uint16_t music = profiles.GetMusicVolume();
    lk::gui::CCheckboxWidget* impostor = cursor.get();
    // The id now matches a slider while the type is still a check box, so a handler going by the
    // id alone would change the music volume.
    impostor->SetId(lk::String<char, 88>("music_volume_slider"));
    window->OnEvent("value_changed", impostor);
    EXPECT_EQ(profiles.GetMusicVolume(), music);
    // The id is put back so that the change below is handled as the custom cursor's again.
    impostor->SetId(lk::String<char, 88>("custom_cursor"));

    cursor->SetChecked(false, true);
    EXPECT_FALSE(profiles.GetCustomCursors());
}

TEST_F(OptionsWindowTest, OkSavesTheProfileAndEscapeKeepsTheChangesUnsaved)
{
    CProfileManager& profiles = CProfileManager::GetInstance();
    // Writes the file first, so that Stored() has something to load and "before" is a value really
    // on disk.
    ASSERT_TRUE(profiles.SaveCurrentProfile(false));
    const uint16_t before = Stored().m_MusicVolume;
    WindowPtr window = Open();
    Child<lk::gui::CSliderWidget>(*window, "music_volume_slider")->SetValue(0.3f, true);
    Close();
    EXPECT_EQ(profiles.GetMusicVolume(), 30) << "in effect";
    EXPECT_EQ(Stored().m_MusicVolume, before) << "the file unchanged";

    window = Open();
    // The value differs from the 30 already in effect, so finding 25 in the file shows that this
    // change was saved, not the earlier one.
    Child<lk::gui::CSliderWidget>(*window, "music_volume_slider")->SetValue(0.25f, true);
    Child<lk::gui::CButtonWidget>(*window, "ok_button")->OnPressed();
    EXPECT_TRUE(window->IsClosing());
    // "ok_button" has already started the closing, so the frames are run directly; Close() would
    // send an Escape as well.
    Frames(*m_Owner, 8);
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
    EXPECT_EQ(Stored().m_MusicVolume, 25);
}
} // namespace
