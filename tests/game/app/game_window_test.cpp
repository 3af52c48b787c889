// The game window over a game folder of three small levels: the level list of "properties/game_struct.xml", the
// next level one frame after a completion, the end of the game after the last one, a restore that announces no
// start, the autosave countdown, clicks that save and play the click clip in the hit-tested pass only, the developer
// keys, and the save at once when the game is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/misc/text.h"
#include "core/misc/virtual_keys.h"
#include "core/time/time_system.h"
#include "game/app/cheat_window.h"
#include "game/app/game_save.h"
#include "game/app/game_window.h"
#include "game/app/game_window_fixture.h"
#include "game/app/level_events.h"
#include "game/frontend/main_menu_window.h"
#include "game/hud/hud_events.h"
#include "game/profile/profile_manager.h"
#include "game/scene/quest_view.h"
#include "qe/level.h"
#include "qe/level_registry.h"
#include "qe/scene.h"

namespace
{
namespace fs = std::filesystem;
using game::CGameWindow;
using qe::LevelText;

class GameWindowPlayTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        game::RegisterQuestViewWidgetType();
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        for (const char* id : {"one", "two", "three"})
        {
            const fs::path folder = fs::path(m_Dir / "levels") / id;
            fs::create_directories(folder);
            std::ofstream(folder / "level.xml")
                << decl << "<level id=\"" << id << "\"><scenes><scene id=\"s_" << id << "\"/></scenes></level>";
            std::ofstream(folder / (std::string("s_") + id + ".xml"))
                << decl << "<scene id=\"s_" << id << "\" guid=\"a1\" flags=\"1\" size=\"800 600\"><objects>"
                << R"(<area id="door" guid="b1"><point offset="0 0"/><point offset="10 0"/><point offset="10 10"/>)"
                << "</area></objects><scripts/></scene>";
        }
        WriteLevelList(R"(<level id="one"/><chapter id="skipped"/><level id="two"/><level id="three"/>)");
        LoadTemplates(R"(<window id="main_game_window" width="800" height="600">)"
                      R"(<quest_view_widget id="quest_view" abs_pos="true" width="800" height="600"/>)"
                      R"(<hud id="hud" abs_pos="true" width="800" height="1"/>)"
                      R"(<clip_widget id="click" abs_pos="true" width="40" height="20"/></window>)"
                      R"(<window id="ingame_menu" width="300" height="200"/>)"
                      R"(<window id="generic_dialog_ok" width="400" height="200"><label_widget id="message_label"/>)"
                      R"(</window>)");
        qe::CLevelRegistry::Create();
        qe::CLevelRegistry::GetInstance()->ScanLevels(true);
        game::CProfileManager& profiles = game::CProfileManager::CreateInstance(lk::Utf8ToWide(m_Dir / "saves"));
        profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
        profiles.SetDifficulty(1);
        m_Base = lk::WideToUtf8(game::GetCurrentSaveBasePath());
        ASSERT_FALSE(m_Base.empty());
        m_Listener.On(game::LevelStartedEvent(),
                      [this](qe::CLevel* level) { m_Log.push_back(std::string("started ") + Id(level)); });
        m_Listener.On(game::LevelCompletedEvent(), [this](qe::CLevel* level) {
            const qe::CLevel* current = m_Window ? m_Window->GetCurrentLevel() : nullptr;
            m_Log.push_back(std::string("completed ") + Id(level) + " (current " + Id(current) + ")");
        });
    }
    void TearDown() override
    {
        m_Window.reset();
        game::CProfileManager::DestroyInstance();
        qe::CLevelRegistry::Destroy();
        GameWindowTest::TearDown();
    }

    void WriteLevelList(const std::string& levels)
    {
        fs::create_directories(m_Dir / "properties");
        std::ofstream(m_Dir / "properties/game_struct.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><GameStruct>" << levels << "</GameStruct></root>";
    }
    static std::string Id(const qe::CLevel* level) { return level ? level->GetId().c_str() : "none"; }

    // A new window with its template applied: the saved game restored, or the first level started.
    void Play()
    {
        m_Window.reset(new CGameWindow());
        m_Window->ApplyTemplate(lk::String<char, 88>(CGameWindow::kTemplateName));
        ASSERT_NE(m_Window->GetQuestView(), nullptr);
    }
    std::string CurrentId() const { return Id(m_Window->GetCurrentLevel()); }
    // One frame of the window with the root time line's step.
    void Frame(int32_t ms)
    {
        lk::core::GetTimeSystem()->GetRoot()->m_Delta = ms;
        Frames(*m_Window, 1, ms);
    }
    bool Saved() const { return fs::exists(m_Base + ".save"); }
    void ForgetSave() const { fs::remove(m_Base + ".save"); }

    boost::intrusive_ptr<CGameWindow> m_Window;
    std::string m_Base;
    std::vector<std::string> m_Log;
    game::Listener m_Listener;
};

using Lines = std::vector<std::string>;

TEST_F(GameWindowPlayTest, TheLevelListTakesTheLevelChildrenInOrder)
{
    const std::vector<LevelText> levels = game::ReadLevelList("properties/game_struct.xml");
    EXPECT_EQ(levels, (std::vector<LevelText>{LevelText("one"), LevelText("two"), LevelText("three")}));
    EXPECT_TRUE(game::ReadLevelList("properties/missing.xml").empty());
    WriteLevelList("");
    EXPECT_TRUE(game::ReadLevelList("properties/game_struct.xml").empty());
}

TEST_F(GameWindowPlayTest, TheNextLevelStartsOnTheFrameAfterACompletionAndTheLastEndsTheGame)
{
    Play();
    EXPECT_EQ(CGameWindow::GetInstance(), m_Window.get());
    EXPECT_EQ(m_Log, (Lines{"started one"}));
    EXPECT_EQ(m_Window->GetQuestView()->GetLevel(), m_Window->GetCurrentLevel()) << "the view took the level";
    EXPECT_TRUE(Saved()) << "a level's start saves";
    m_Log.clear();
    m_Window->CompleteLevel();
    EXPECT_EQ(m_Log, (Lines{"completed one (current one)"}));
    EXPECT_EQ(CurrentId(), "one") << "not within the completion";
    Frame(16);
    EXPECT_EQ(CurrentId(), "two");
    EXPECT_EQ(m_Window->GetQuestView()->GetCurrentScene()->GetId(), LevelText("s_two"));
    m_Window->CompleteLevel();
    Frame(16);
    ASSERT_EQ(CurrentId(), "three");
    m_Log.clear();
    m_Window->CompleteLevel();
    EXPECT_EQ(m_Log, (Lines{"completed three (current three)"}));
    for (const char* kind : {".save", ".save.bp", ".mg", ".mg.bp"})
        EXPECT_FALSE(fs::exists(m_Base + kind)) << kind;
    const game::ProfileOptions options = game::CProfileManager::GetInstance().GetCurrentProfile()->GetOptions();
    EXPECT_TRUE(options.m_FinishMain);
    EXPECT_EQ(options.m_Difficulty, 0);
    // The finished game writes nothing more.
    m_Window->OnMouseUp({10, 10}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
    m_Window->SaveOnQuit();
    EXPECT_FALSE(Saved());
}

TEST_F(GameWindowPlayTest, ARestoredGameGoesOnWithItsLevelAndAnnouncesNoStart)
{
    Play();
    m_Window->CompleteLevel();
    Frame(16);
    ASSERT_EQ(CurrentId(), "two");
    m_Window->SaveOnQuit();
    m_Window.reset();
    EXPECT_EQ(CGameWindow::GetInstance(), nullptr);
    m_Log.clear();
    Play();
    EXPECT_EQ(CurrentId(), "two");
    EXPECT_EQ(m_Window->GetQuestView()->GetCurrentScene()->GetId(), LevelText("s_two"));
    EXPECT_TRUE(m_Log.empty()) << m_Log.front();
}

TEST_F(GameWindowPlayTest, ATemplateAppliedAgainReplacesTheChildrenAndRestoresTheGame)
{
    Play();
    m_Window->CompleteLevel();
    Frame(16);
    m_Window->SaveOnQuit();
    m_Window->ApplyTemplate(lk::String<char, 88>(CGameWindow::kTemplateName));
    size_t views = 0;
    for (const lk::gui::WidgetPtr& child : m_Window->lk::gui::CBaseWidget::GetChildren())
        views += child->GetId() == lk::String<char, 88>("quest_view") ? 1u : 0u;
    EXPECT_EQ(views, 1u);
    EXPECT_EQ(CurrentId(), "two");
    EXPECT_EQ(m_Window->GetQuestView()->GetLevel(), m_Window->GetCurrentLevel());
}

TEST_F(GameWindowPlayTest, ABadLevelListOrSavedLevelStartsNothingAndWritesNoSave)
{
    const struct
    {
        const char* list;
        const char* why;
    } cases[] = {{"", "no level"}, {R"(<level id="nowhere"/>)", "a level the registry lacks"}};
    for (const auto& c : cases)
    {
        WriteLevelList(c.list);
        Play();
        EXPECT_EQ(m_Window->GetCurrentLevel(), nullptr) << c.why;
        EXPECT_FALSE(Saved()) << c.why;
        m_Window->SaveOnQuit();
        EXPECT_FALSE(Saved()) << c.why;
    }
}

TEST_F(GameWindowPlayTest, IdlePlaySavesOnceAfterTheCountdown)
{
    Play();
    ForgetSave();
    for (int second = 1; second <= 14; ++second)
        Frame(1000);
    EXPECT_FALSE(Saved());
    Frame(1000);
    EXPECT_TRUE(Saved()) << "15 s of idle play";
    ForgetSave();
    for (int second = 16; second <= 29; ++second)
        Frame(1000);
    EXPECT_FALSE(Saved()) << "the countdown started again";
    // A modal window holds the countdown.
    m_Window->ShowModal(lk::gui::WindowPtr(new lk::gui::CWindow()));
    for (int second = 30; second <= 60; ++second)
        Frame(1000);
    EXPECT_FALSE(Saved());
}

TEST_F(GameWindowPlayTest, AClickSavesAndPlaysTheClickClipInTheHitTestedPassOnly)
{
    Play();
    ForgetSave();
    auto click = m_Window->FindChildAs<lk::gui::CClipWidget>(lk::String<char, 88>("click"), true);
    ASSERT_NE(click, nullptr);
    const lk::misc::FloatVector before = click->GetPosition();
    m_Window->OnMouseUp({300, 200}, 0, 0, lk::gui::CBaseWidget::kBroadcastPass);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(click->GetPosition().x, before.x);
    m_Window->OnMouseUp({300, 200}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
    EXPECT_TRUE(Saved());
    EXPECT_EQ(click->GetPosition().x, 280.0f) << "centred on the point";
    EXPECT_EQ(click->GetPosition().y, 190.0f);
}

TEST_F(GameWindowPlayTest, DeveloperKeysWorkOnlyWithDebugOn)
{
    constexpr uint32_t kCtrl = 2;
    constexpr uint32_t kShift = 1;
    const int pass = lk::gui::CBaseWidget::kHitTestPass;
    int hints = 0;
    std::vector<std::string> notes;
    m_Listener.On(game::HintApplyEvent(), [&] { ++hints; });
    m_Listener.On(game::NoteAddEvent(), [&](lk::String<char, 88> id) { notes.push_back(id.c_str()); });
    WriteLevelList(R"(<level id="one"/><level id="two"/>)");
    Play();
    ForgetSave();
    EXPECT_FALSE(m_Window->OnKeyDown('S', kCtrl, 0, pass)) << "debug off";
    EXPECT_FALSE(m_Window->OnKeyDown('A', 0, 0, pass));
    EXPECT_FALSE(Saved());
    EXPECT_EQ(hints, 0);

    SetDebug(1);
    EXPECT_FALSE(m_Window->OnKeyDown('3', kCtrl, 0, pass)) << "two levels";
    EXPECT_EQ(CurrentId(), "one");
    EXPECT_TRUE(m_Window->OnKeyDown('S', kCtrl | kShift, 0, pass));
    EXPECT_TRUE(m_Window->OnKeyDown('S', 0, 0, pass));
    EXPECT_EQ(hints, 2);
    EXPECT_FALSE(Saved()) << "only Ctrl+S saves";
    EXPECT_FALSE(m_Window->OnKeyDown('S', kCtrl, 0, pass));
    EXPECT_TRUE(Saved());
    EXPECT_TRUE(m_Window->OnKeyDown('A', 0, 0, pass));
    EXPECT_EQ(notes, (std::vector<std::string>{"01"}));
    m_Log.clear();
    EXPECT_TRUE(m_Window->OnKeyDown('2', kCtrl, 0, pass));
    EXPECT_EQ(CurrentId(), "two");
    EXPECT_EQ(m_Log, (Lines{"completed one (current one)", "started two"}));
}
} // namespace

namespace
{
TEST_F(GameWindowPlayTest, EscapeOpensTheInGameMenuAndTheMainMenuSavesAtOnce)
{
    Play();
    ForgetSave();
    EXPECT_TRUE(m_Window->OnKeyDown(lk::core::kKeyEscape, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_NE(dynamic_cast<game::CIngameMenu*>(m_Window->GetModalWindow().get()), nullptr);
    EXPECT_FALSE(m_Window->IsClosing()) << "the game window stays";
    m_Window->GoToMainMenu();
    EXPECT_TRUE(Saved()) << "at once, not on the worker";
}
} // namespace

namespace
{
TEST_F(GameWindowPlayTest, ThePressInTheCheatAreaOpensTheCheatWindowWithDebugOnOnly)
{
    const int hit = lk::gui::CBaseWidget::kHitTestPass;
    Play();
    EXPECT_FALSE(m_Window->OnMouseDown({760, 500}, 0, 0, hit) && m_Window->GetModalWindow()) << "debug off";
    EXPECT_FALSE(m_Window->GetModalWindow());

    // The area is the window's right 80 units (this window is 800 wide), from 320 down 400.
    SetDebug(1);
    Play();
    const struct
    {
        lk::misc::IntVector point;
        bool opens;
    } cases[] = {{{760, 500}, true},  {{760, 300}, false}, {{720, 320}, true}, {{799, 719}, true},
                 {{719, 500}, false}, {{760, 720}, false}, {{760, 319}, false}};
    for (const auto& c : cases)
    {
        // The broadcast pass takes a press in the area and opens nothing.
        EXPECT_EQ(m_Window->OnMouseDown(c.point, 0, 0, lk::gui::CBaseWidget::kBroadcastPass), c.opens);
        EXPECT_FALSE(m_Window->GetModalWindow());
        static_cast<void>(m_Window->OnMouseDown(c.point, 0, 0, hit));
        const lk::gui::WindowPtr modal = m_Window->GetModalWindow();
        EXPECT_EQ(dynamic_cast<game::CCheatWindow*>(modal.get()) != nullptr, c.opens) << c.point.x << " " << c.point.y;
        if (modal)
            m_Window->CloseModal();
    }
    // Its "complete_level" completes the level: the next one starts a frame later.
    static_cast<void>(m_Window->OnMouseDown({760, 500}, 0, 0, hit));
    auto* cheats = dynamic_cast<game::CCheatWindow*>(m_Window->GetModalWindow().get());
    ASSERT_NE(cheats, nullptr);
    const lk::gui::WidgetPtr complete(new lk::gui::CWidget(lk::String<char, 88>("complete_level"), 0, 0));
    cheats->OnEvent("pressed", complete.get());
    EXPECT_TRUE(cheats->IsClosing());
    Frame(16);
    EXPECT_EQ(CurrentId(), "two");
}
} // namespace
