// The in-game menu: every sound paused while it shows and resumed when it closes, "go_to_main_menu" handing over
// to the game window's return to the menu, and its growth from the top left corner.
#include <gtest/gtest.h>

#include "game/app/game_window_fixture.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/main_menu_window.h"
#include "game/scene/fake_game_window.h"
#include "game/widgets/easing.h"
#include "game/widgets/gui_effects.h"
#include "sound/recording_audio_manager.h"

namespace
{
using lk::test::CFakeGameWindow;

class IngameMenuTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        m_Audio = lk::test::CRecordingAudioManager::Install();
        LoadTemplates(R"(<window id="owner" width="1366" height="768"/>
            <window id="ingame_menu" width="400" height="200"><button_widget id="go_to_main_menu"/>
            <button_widget id="continue_button"/></window>)");
        m_Owner = new game::CBaseGameWindow("owner");
        game::SetGameWindowInterface(&m_Game);
    }
    void TearDown() override
    {
        game::SetGameWindowInterface(nullptr);
        m_Owner.reset();
        GameWindowTest::TearDown();
    }
    game::CIngameMenu* Menu() const { return dynamic_cast<game::CIngameMenu*>(m_Owner->GetModalWindow().get()); }

    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    CFakeGameWindow m_Game;
    boost::intrusive_ptr<game::CBaseGameWindow> m_Owner;
};

TEST_F(IngameMenuTest, SoundsPauseWhileItShowsAndResumeWhenItCloses)
{
    const uint32_t music = m_Audio->PlaySound("theme", 0.0f, 100.0f, 0, -1, 0);
    game::ShowIngameMenu(nullptr);
    EXPECT_FALSE(m_Audio->IsPaused(music));

    game::ShowIngameMenu(m_Owner.get());
    ASSERT_NE(Menu(), nullptr);
    EXPECT_STREQ(Menu()->GetId().c_str(), "ingame_menu");
    EXPECT_TRUE(m_Audio->IsPaused(music));
    Frames(*m_Owner, 10);
    static_cast<void>(Menu()->Close());
    Frames(*m_Owner, 10);
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
    EXPECT_FALSE(m_Audio->IsPaused(music)) << "resumed with the game";
}

TEST_F(IngameMenuTest, GoToMainMenuReturnsThroughTheGameWindow)
{
    game::ShowIngameMenu(m_Owner.get());
    Frames(*m_Owner, 10);
    game::CIngameMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    auto other = menu->FindChild(lk::String<char, 88>("continue_button"), true);
    menu->OnEvent("pressed", other.get());
    EXPECT_EQ(m_Game.m_Returns, 0);
    menu->OnEvent("pressed", menu->FindChild(lk::String<char, 88>("go_to_main_menu"), true).get());
    EXPECT_EQ(m_Game.m_Returns, 1);
}

// Shown centred, it grows out of the screen's top left corner; its close shrinks it back there.
TEST_F(IngameMenuTest, GrowsFromTheTopLeftCornerAndShrinksBackIntoIt)
{
    game::ShowIngameMenu(m_Owner.get());
    game::CIngameMenu* menu = Menu();
    ASSERT_NE(menu, nullptr);
    const lk::misc::FloatVector at = menu->GetPosition();
    EXPECT_FLOAT_EQ(at.x, (1366.0f - 400.0f) / 2.0f);
    const game::GUIEffectPtr show = menu->CreateDefaultShowEffect();
    EXPECT_FLOAT_EQ(show->m_OffsetStart.x, -(at.x + 200.0f));
    EXPECT_FLOAT_EQ(show->m_OffsetStart.y, -(at.y + 100.0f));
    EXPECT_FLOAT_EQ(show->m_OffsetEnd.x, 0.0f);
    EXPECT_FLOAT_EQ(show->m_ScaleStart, 0.0f);
    const game::GUIEffectPtr close = menu->CreateDefaultCloseEffect();
    EXPECT_FLOAT_EQ(close->m_OffsetEnd.x, -(at.x + 200.0f));
    EXPECT_FLOAT_EQ(close->m_ScaleEnd, 0.0f);
    // Out fast then slow on the way in; slow then fast on the way out.
    EXPECT_FLOAT_EQ(show->m_Easing(0.25f, 1.0f), game::EaseSineOut(0.25f, 1.0f));
    EXPECT_FLOAT_EQ(close->m_Easing(0.25f, 1.0f), game::EaseSineIn(0.25f, 1.0f));
}
} // namespace
