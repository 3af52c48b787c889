// The main menu on its own: the welcome label following the current profile, and the notice of a profile found
// unreadable at start-up, shown once with a fresh profile made current.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/fs/temp_tree.h"
#include "core/misc/text.h"
#include "game/app/game_window_fixture.h"
#include "game/frontend/generic_dialog.h"
#include "game/frontend/main_menu_window.h"
#include "game/profile/profile.h"
#include "game/profile/profile_manager.h"

namespace
{
using game::CMainMenuWindow;
using game::CProfileManager;
namespace fs = std::filesystem;

// Runs the main menu against a profile manager over a temporary "saves" folder and reads its
// welcome label and modal window. Load works in a fixed order: templates, then the manager and its
// profiles, then the menu, whose ApplyTemplate acts on what the manager found. Each test calls
// Load itself, so it can choose the welcome widget and put files in the folder first.
class MainMenuWindowTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        fs::create_directories(m_Dir / "saves");
    }
    void TearDown() override
    {
        // The menu goes first, as it follows the current profile of the manager destroyed next.
        m_Menu.reset();
        CProfileManager::DestroyInstance();
        GameWindowTest::TearDown();
    }
    void Load(const char* welcome)
    {
        LoadTemplates(std::string(R"(<window id="main_menu_window" width="800" height="600">)") + welcome +
                      R"(</window><window id="generic_dialog_ok" width="300" height="200">
                      <label_widget id="message_label"/></window>)");
        CProfileManager::CreateInstance(lk::Utf8ToWide(m_Dir / "saves")).Load();
        m_Menu = new CMainMenuWindow();
        static_cast<void>(m_Menu->ApplyTemplate(lk::String<char, 88>(CMainMenuWindow::kTemplateName)));
    }
    std::u16string Welcome() const
    {
        // A missing label reads as "(none)", so it cannot be mistaken for an empty one.
        return m_Menu->GetWelcomeLabel() ? m_Menu->GetWelcomeLabel()->GetText() : u"(none)";
    }

    boost::intrusive_ptr<CMainMenuWindow> m_Menu;
};

TEST_F(MainMenuWindowTest, TheWelcomeFollowsTheCurrentProfile)
{
    Load(R"(<label_widget id="welcome_label" text="nobody"/>)");
    EXPECT_EQ(Welcome(), u"nobody") << "without a profile the text stays";
    EXPECT_EQ(m_Menu->GetModalWindow(), nullptr);
    CProfileManager& profiles = CProfileManager::GetInstance();
    const CProfileManager::ProfilePtr ann = profiles.CreateProfile(u"Ann");
    const CProfileManager::ProfilePtr bob = profiles.CreateProfile(u"Bob");
    profiles.SelectProfile(ann);
    // No frame is run between the selection and the check: the label has changed by the time
    // SelectProfile returns.
    EXPECT_EQ(Welcome(), u"Ann");
    profiles.SelectProfile(bob);
    EXPECT_EQ(Welcome(), u"Bob");
}

TEST_F(MainMenuWindowTest, AWelcomeThatIsNoLabelIsLeftOut)
{
    Load(R"(<button_widget id="welcome_label"/>)");
    CProfileManager& profiles = CProfileManager::GetInstance();
    profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
    EXPECT_EQ(m_Menu->GetWelcomeLabel(), nullptr);
}

// The unreadable file stays aside as "*.corrupt"; the notice comes at the first template only.
TEST_F(MainMenuWindowTest, ACorruptedProfileIsToldOnceAndAFreshOneIsMadeCurrent)
{
    // Cut off after the colon, with no value and no closing brace; it has to be there before Load,
    // which reads the folder.
    lk::test::WriteWholeFile(m_Dir / "saves/b2222222.prf", "{ \"state\" : ");
    Load(R"(<label_widget id="welcome_label"/>)");
    CProfileManager& profiles = CProfileManager::GetInstance();
    // The cast gives null for no modal window as well as for one of another type, so the assert
    // below covers both.
    auto* notice = dynamic_cast<game::CGenericDialog*>(m_Menu->GetModalWindow().get());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetKind(), game::CGenericDialog::kOk);
    EXPECT_FALSE(profiles.IsProfileCorrupted());
    ASSERT_NE(profiles.GetCurrentProfile(), nullptr);
    EXPECT_EQ(Welcome(), u"Player");
    EXPECT_EQ(profiles.GetProfileCount(), 1);
    EXPECT_TRUE(fs::exists(m_Dir / "saves/b2222222.prf.corrupt"));

    // The first notice is closed so that a modal window after the second ApplyTemplate could only
    // be a new one.
    m_Menu->CloseModal();
    static_cast<void>(m_Menu->ApplyTemplate(lk::String<char, 88>(CMainMenuWindow::kTemplateName)));
    EXPECT_EQ(m_Menu->GetModalWindow(), nullptr) << "once per detection";
    EXPECT_EQ(profiles.GetProfileCount(), 1);
}
} // namespace
