// The difficulty window: the box it opens with for each stored difficulty, the boxes as one choice, "ok" storing
// and saving the choice, a close storing nothing, and a template without one of the boxes.
#include <gtest/gtest.h>

#include "core/misc/text.h"
#include "core/misc/virtual_keys.h"
#include "game/app/game_window_fixture.h"
#include "game/frontend/choose_difficulty_wnd.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"
#include "sound/audio_manager.h"

namespace
{
using game::CChooseDifficultyWnd;
using game::CProfileManager;
using lk::gui::CBaseWidget;
using WindowPtr = boost::intrusive_ptr<CChooseDifficultyWnd>;

// Each test runs with a selected profile "Ann" and an owner window, so the difficulty window has
// both a profile to read and store into and a parent to be modal over.
class ChooseDifficultyTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // Layout() is virtual, and SetUp runs once the fixture is fully constructed, so a derived
        // fixture can swap the difficulty template while the owner's stays the same. The templates
        // go in before any window is made from them.
        LoadTemplates(std::string(R"(<window id="owner" width="800" height="600"/>)") + Layout());
        m_Owner = new game::CBaseGameWindow("owner");
        CProfileManager& profiles = CProfileManager::CreateInstance(Saves());
        profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
    }
    void TearDown() override
    {
        // The manager is a singleton, so it is dropped here to let the next SetUp create one on
        // its own saves folder.
        CProfileManager::DestroyInstance();
        GameWindowTest::TearDown();
    }
    virtual std::string Layout() const
    {
        return R"(<window id="difficulty_window" width="400" height="300"><checkbox_widget id="easy_checkbox"/>
            <checkbox_widget id="normal_checkbox"/><checkbox_widget id="hard_checkbox"/><button_widget id="ok"/>
            </window>)";
    }
    std::u16string Saves() const { return lk::Utf8ToWide(m_Dir / "saves"); }

    WindowPtr Open(uint16_t difficulty)
    {
        // The difficulty is stored before the window is made, because the window picks its box
        // from the current profile.
        CProfileManager::GetInstance().SetDifficulty(difficulty);
        const WindowPtr window(new CChooseDifficultyWnd());
        m_Owner->ShowModal(window);
        Frames(*m_Owner, 8);
        return window;
    }
    // Which boxes are checked, as "e", "n", "h" in that order.
    static std::string Checked(const CChooseDifficultyWnd& window)
    {
        // More than one checked box would give a longer string such as "en", so comparing with a
        // single letter also proves that the other boxes are off. A box the window lacks counts as
        // unchecked.
        std::string checked;
        for (int32_t i = 0; i < 3; ++i)
        {
            if (window.GetCheckbox(i) && window.GetCheckbox(i)->m_Checked == lk::gui::CCheckboxWidget::kChecked)
                checked += "enh"[i];
        }
        return checked;
    }
    // A player's click: the box turns over and tells its window.
    static void Click(lk::gui::CCheckboxWidget& box)
    {
        box.SetChecked(box.m_Checked != lk::gui::CCheckboxWidget::kChecked, true);
    }

    boost::intrusive_ptr<game::CBaseGameWindow> m_Owner;
};

TEST_F(ChooseDifficultyTest, OpensOnTheProfilesDifficultyAndTheBoxesAnswerAsOne)
{
    // Stored values 1, 2 and 3 stand for the boxes at index 0, 1 and 2. Values outside that range,
    // here 0 and 7, fall back to easy.
    const struct
    {
        uint16_t difficulty;
        const char* checked;
    } cases[] = {{0, "e"}, {1, "e"}, {2, "n"}, {3, "h"}, {7, "e"}};
    for (const auto& c : cases)
    {
        const WindowPtr window = Open(c.difficulty);
        EXPECT_EQ(Checked(*window), c.checked) << c.difficulty;
        // The modal place is freed before the next case, or the next window would only be queued
        // behind this one.
        m_Owner->CloseModal();
    }

    const WindowPtr window = Open(2);
    // The click first turns the box off, and the window has to check it again so that one choice
    // always remains.
    Click(*window->GetCheckbox(1));
    EXPECT_EQ(Checked(*window), "n") << "the checked box stays checked";
    Click(*window->GetCheckbox(2));
    EXPECT_EQ(Checked(*window), "h");
    Click(*window->GetCheckbox(0));
    EXPECT_EQ(Checked(*window), "e");
    // GetSelected() counts from 0, while the profile counts from 1: easy is 0 here and would be
    // stored as 1.
    EXPECT_EQ(window->GetSelected(), 0);
    EXPECT_EQ(CProfileManager::GetInstance().GetDifficulty(), 2) << "nothing stored before ok";
}

TEST_F(ChooseDifficultyTest, OkStoresAndSavesTheChoiceAndAnyOtherCloseStoresNothing)
{
    WindowPtr window = Open(1);
    Click(*window->GetCheckbox(2));

    // Hard is already picked at this point, so a close that stored the choice would leave 3 in the
    // profile instead of 1.
    window->OnKeyDown(lk::core::kKeyEscape, 0, 0, CBaseWidget::kHitTestPass);
    Frames(*m_Owner, 8);
    EXPECT_EQ(CProfileManager::GetInstance().GetDifficulty(), 1);
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);

    window = Open(1);
    Click(*window->GetCheckbox(2));
    auto ok = window->FindChildAs<lk::gui::CButtonWidget>("ok", true);
    ok->OnPressed();
    EXPECT_EQ(CProfileManager::GetInstance().GetDifficulty(), 3);
    EXPECT_TRUE(window->IsClosing());
    // A second press while it fades out changes nothing.
    Click(*window->GetCheckbox(0));
    // Easy is checked now, so a second store would turn the 3 into a 1.
    ok->OnPressed();
    EXPECT_EQ(CProfileManager::GetInstance().GetDifficulty(), 3);
    Frames(*m_Owner, 8);
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);

    const CProfileManager::ProfilePtr current = CProfileManager::GetInstance().GetCurrentProfile();
    // A separate profile object is filled from the file with the same uid, so the 3 it reports
    // must have been written to disk and not just kept by the manager.
    game::CProfile stored(u"", current->GetUid());
    ASSERT_TRUE(stored.Load(CProfileManager::ProfilePath(Saves(), current->GetUid())));
    EXPECT_EQ(stored.GetOptions().m_Difficulty, 3);
}

class ChooseDifficultyWithoutABoxTest : public ChooseDifficultyTest
{
protected:
    std::string Layout() const override
    {
        return R"(<window id="difficulty_window" width="400" height="300"><checkbox_widget id="easy_checkbox"/>
            <checkbox_widget id="hard_checkbox"/><button_widget id="ok"/></window>)";
    }
};

TEST_F(ChooseDifficultyWithoutABoxTest, AMissingBoxIsLoggedAndLeftOutOfTheChoice)
{
    const WindowPtr window = Open(2);
    EXPECT_EQ(window->GetCheckbox(1), nullptr);
    EXPECT_EQ(CountInLog("difficulty window 'difficulty_window' has no check box \"normal_checkbox\""), 1u);
    EXPECT_EQ(Checked(*window), "") << "normal has no box to check";
    // The index still follows the difficulty and not the number of boxes found: hard stays at 2
    // without the normal box, and "ok" stores it as 3.
    Click(*window->GetCheckbox(2));
    EXPECT_EQ(Checked(*window), "h");
    window->FindChildAs<lk::gui::CButtonWidget>("ok", true)->OnPressed();
    EXPECT_EQ(CProfileManager::GetInstance().GetDifficulty(), 3);
}
} // namespace
