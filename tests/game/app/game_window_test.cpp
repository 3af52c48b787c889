// The game window over a game folder of three small levels: the level list of "properties/game_struct.xml", the
// next level one frame after a completion, the end of the game after the last one, a restore that announces no
// start, the autosave countdown, clicks that save and play the click clip in the hit-tested pass only, the developer
// keys, and the save at once when the game is left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/misc/text.h"
#include "core/misc/virtual_keys.h"
#include "core/time/time_system.h"
#include "game/app/cheat_window.h"
#include "game/app/game_save.h"
#include "game/app/game_window.h"
#include "game/app/game_window_fixture.h"
#include "game/app/level_events.h"
#include "game/base/background_task_thread.h"
#include "game/frontend/main_menu_window.h"
#include "game/hud/hud_events.h"
#include "game/profile/profile_manager.h"
#include "game/scene/active_object.h"
#include "game/scene/miniscene_template.h"
#include "game/scene/quest_view.h"
#include "gamestate/jsoncpp_reference.h"
#include "gamestate/state_file.h"
#include "qe/level.h"
#include "qe/level_registry.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
namespace fs = std::filesystem;
using game::CGameWindow;
using qe::LevelText;

// Writes a small game to the temporary folder, registers its levels and selects a profile, but
// makes no window: a test may first change the level list, then calls Play. Level events go to
// m_Log in the order they fire, and saves are observed as files under m_Base.
class GameWindowPlayTest : public lk::test::GameWindowTest
{
protected:
    void SetUp() override
    {
        // The base makes the temporary folder the current directory, so it comes first: relative
        // paths such as "properties/game_struct.xml" depend on it.
        GameWindowTest::SetUp();
        game::RegisterQuestViewWidgetType();
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        for (const char* id : {"one", "two", "three"})
        {
            const fs::path folder = fs::path(m_Dir / "levels") / id;
            fs::create_directories(folder);
            // Only level one gets extra scenes, the "key" and "gate" areas and the script; the
            // other two hold just a main scene with a door.
            const bool first = std::string(id) == "one";
            std::ofstream(folder / "level.xml")
                << decl << "<level id=\"" << id << "\"><scenes><scene id=\"s_" << id << "\"/>"
                << (first ? R"(<scene id="s_aside"/><scene id="mini"/>)" : "") << "</scenes></level>";
            std::ofstream(folder / (std::string("s_") + id + ".xml"))
                << decl << "<scene id=\"s_" << id << "\" guid=\"a1\" flags=\"1\" size=\"800 600\"><objects>"
                << R"(<area id="door" guid="b1"><point offset="0 0"/><point offset="10 0"/><point offset="10 10"/>)"
                << "</area>" << (first ? Square("key", "b2", 100) + Square("gate", "b3", 50) : "")
                << "</objects><scripts>"
                // The gate's click keeps the scripts busy for a second, the key hidden at its start.
                << (first ? R"(<action_block guid="c1" id="open_gate" object="gate" active_object="">)"
                            R"(<correct_commands><sequence><hide object="key"/><sleep time="1000"/></sequence>)"
                            "</correct_commands></action_block>"
                          : "")
                << "</scripts></scene>";
        }
        // Level one also has a second main scene and a miniscene of 200 x 100.
        std::ofstream(m_Dir / "levels/one/s_aside.xml")
            << decl << R"(<scene id="s_aside" guid="a2" flags="0" size="800 600"><objects/><scripts/></scene>)";
        std::ofstream(m_Dir / "levels/one/mini.xml")
            << decl << R"(<scene id="mini" guid="a3" flags="2" size="200 100"><objects/><scripts/></scene>)";
        // The "chapter" element between the levels is there to be ignored: the list must still
        // read as one, two, three.
        WriteLevelList(R"(<level id="one"/><chapter id="skipped"/><level id="two"/><level id="three"/>)");
        // Besides the game window these are the templates of the windows it can open. The "click"
        // clip measures 40 x 20, which the click test uses to work out its centred position.
        LoadTemplates(R"(<window id="main_game_window" width="800" height="600">)"
                      R"(<quest_view_widget id="quest_view" abs_pos="true" width="800" height="600">)" +
                      lk::test::MinisceneWidgetXml(800, 600) +
                      R"(</quest_view_widget>)"
                      R"(<hud id="hud" abs_pos="true" width="800" height="1"><active_object id="active_object">)"
                      R"(<image_widget id="cursor" hidden="true"/></active_object></hud>)"
                      R"(<clip_widget id="click" abs_pos="true" width="40" height="20"/></window>)"
                      R"(<window id="ingame_menu" width="300" height="200"/>)"
                      R"(<window id="generic_dialog_ok" width="400" height="200"><label_widget id="message_label"/>)"
                      R"(</window>)");
        qe::CLevelRegistry::Create();
        // The scan needs the level files written above, so it cannot move before the loop.
        qe::CLevelRegistry::GetInstance()->ScanLevels(true);
        game::CProfileManager& profiles = game::CProfileManager::CreateInstance(lk::Utf8ToWide(m_Dir / "saves"));
        profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
        profiles.SetDifficulty(1);
        // The path belongs to the selected profile, so it is read only after SelectProfile.
        m_Base = lk::WideToUtf8(game::GetCurrentSaveBasePath());
        ASSERT_FALSE(m_Base.empty());
        m_Listener.On(game::LevelStartedEvent(),
                      [this](qe::CLevel* level) { m_Log.push_back(std::string("started ") + Id(level)); });
        m_Listener.On(game::LevelCompletedEvent(), [this](qe::CLevel* level) {
            // The window's current level is logged next to the completed one, which shows that the
            // event fires before the window moves on. The window may be absent, hence the null
            // check.
            const qe::CLevel* current = m_Window ? m_Window->GetCurrentLevel() : nullptr;
            m_Log.push_back(std::string("completed ") + Id(level) + " (current " + Id(current) + ")");
        });
    }
    void TearDown() override
    {
        // The window goes first, while the profile manager and the level registry it works with
        // still exist.
        m_Window.reset();
        game::CProfileManager::DestroyInstance();
        qe::CLevelRegistry::Destroy();
        GameWindowTest::TearDown();
    }

    // Replaces the whole file, so a test can call it again; the list takes effect with the next
    // Play or ReadLevelList.
    void WriteLevelList(const std::string& levels)
    {
        fs::create_directories(m_Dir / "properties");
        std::ofstream(m_Dir / "properties/game_struct.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><GameStruct>" << levels << "</GameStruct></root>";
    }
    static std::string Id(const qe::CLevel* level) { return level ? level->GetId().c_str() : "none"; }
    // An area of the id and guid, a 10 x 10 square at (at, at).
    static std::string Square(const char* id, const char* guid, int at)
    {
        const auto point = [](int x, int y) {
            return "<point offset=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
        };
        // The corners run round the square: for 100 they are (100, 100), (110, 100), (110, 110)
        // and (100, 110). The gate at 50 therefore covers 50 to 60 both ways, and a click at (55,
        // 55) hits it.
        return std::string("<area id=\"") + id + "\" guid=\"" + guid + "\">" + point(at, at) + point(at + 10, at) +
               point(at + 10, at + 10) + point(at, at + 10) + "</area>";
    }

    // A new window with its template applied: the saved game restored, or the first level started.
    void Play()
    {
        // The new window is constructed before reset releases the old one, so the two overlap for
        // a moment unless the test has reset m_Window itself.
        m_Window.reset(new CGameWindow());
        m_Window->ApplyTemplate(lk::String<char, 88>(CGameWindow::kTemplateName));
        // A failed ASSERT in a helper returns from the helper only; the test that called Play goes
        // on.
        ASSERT_NE(m_Window->GetQuestView(), nullptr);
    }
    std::string CurrentId() const { return Id(m_Window->GetCurrentLevel()); }
    // One frame of the window with the root time line's step.
    void Frame(int32_t ms)
    {
        // The deltas are set by hand because no main loop advances the time system here. Frames
        // then moves the actions clock by the same step, so that countdowns and scripts see equal
        // time.
        lk::core::GetTimeSystem()->GetRoot()->m_Delta = ms;
        lk::core::GetTimeSystem()->m_FrameDelta = ms;
        Frames(*m_Window, 1, ms);
    }
    // Looks at the main save file alone; a backup with ".save.bp" does not count.
    bool Saved() const { return fs::exists(m_Base + ".save"); }
    // Removing the file makes the next Saved() tell of a write made since then, not of the save at
    // the level's start. A file already gone is no error for fs::remove.
    void ForgetSave() const { fs::remove(m_Base + ".save"); }

    boost::intrusive_ptr<CGameWindow> m_Window;
    // The save path without an extension; ".save", ".mg" and their ".bp" backups are appended to
    // it.
    std::string m_Base;
    std::vector<std::string> m_Log;
    // Its handlers capture the fixture, so it is a member and lives no longer than the log they
    // write to.
    game::Listener m_Listener;
};

using Lines = std::vector<std::string>;

TEST_F(GameWindowPlayTest, TheLevelListTakesTheLevelChildrenInOrder)
{
    const std::vector<LevelText> levels = game::ReadLevelList("properties/game_struct.xml");
    EXPECT_EQ(levels, (std::vector<LevelText>{LevelText("one"), LevelText("two"), LevelText("three")}));
    EXPECT_TRUE(game::ReadLevelList("properties/missing.xml").empty());
    // An empty list and a missing file give the same result, an empty vector.
    WriteLevelList("");
    EXPECT_TRUE(game::ReadLevelList("properties/game_struct.xml").empty());
}

TEST_F(GameWindowPlayTest, TheNextLevelStartsOnTheFrameAfterACompletionAndTheLastEndsTheGame)
{
    Play();
    EXPECT_EQ(CGameWindow::GetInstance(), m_Window.get());
    // The log shows exactly one start, so applying the template both loads and announces the first
    // level.
    EXPECT_EQ(m_Log, (Lines{"started one"}));
    EXPECT_EQ(m_Window->GetQuestView()->GetLevel(), m_Window->GetCurrentLevel()) << "the view took the level";
    EXPECT_TRUE(Saved()) << "a level's start saves";
    m_Log.clear();
    m_Window->CompleteLevel();
    EXPECT_EQ(m_Log, (Lines{"completed one (current one)"}));
    EXPECT_EQ(CurrentId(), "one") << "not within the completion";
    // A single frame of any length is enough: the change waits for the next update, not for time
    // to pass.
    Frame(16);
    EXPECT_EQ(CurrentId(), "two");
    EXPECT_EQ(m_Window->GetQuestView()->GetCurrentScene()->GetId(), LevelText("s_two"));
    m_Window->CompleteLevel();
    Frame(16);
    ASSERT_EQ(CurrentId(), "three");
    m_Log.clear();
    m_Window->CompleteLevel();
    EXPECT_EQ(m_Log, (Lines{"completed three (current three)"}));
    // The end of the game removes both kinds of save file and their backups; one left behind could
    // bring the finished game back at the next start.
    for (const char* kind : {".save", ".save.bp", ".mg", ".mg.bp"})
        EXPECT_FALSE(fs::exists(m_Base + kind)) << kind;
    const game::ProfileOptions options = game::CProfileManager::GetInstance().GetCurrentProfile()->GetOptions();
    EXPECT_TRUE(options.m_FinishMain);
    // SetUp chose difficulty 1, so the 0 here shows that the end resets it.
    EXPECT_EQ(options.m_Difficulty, 0);
    // The finished game writes nothing more.
    m_Window->OnMouseUp({10, 10}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
    // The click above and this call both save during play, so the missing file shows that the end
    // turned both off.
    m_Window->SaveOnQuit();
    EXPECT_FALSE(Saved());
}

TEST_F(GameWindowPlayTest, ARestoredGameGoesOnWithItsLevelAndAnnouncesNoStart)
{
    Play();
    m_Window->CompleteLevel();
    Frame(16);
    ASSERT_EQ(CurrentId(), "two");
    // The file must be complete on return, since the window is dropped straight after and no frame
    // runs in between.
    m_Window->SaveOnQuit();
    m_Window.reset();
    EXPECT_EQ(CGameWindow::GetInstance(), nullptr);
    m_Log.clear();
    Play();
    EXPECT_EQ(CurrentId(), "two");
    EXPECT_EQ(m_Window->GetQuestView()->GetCurrentScene()->GetId(), LevelText("s_two"));
    // The message is evaluated only when the check fails, that is when the log has an entry, so
    // front() never meets an empty vector.
    EXPECT_TRUE(m_Log.empty()) << m_Log.front();
}

TEST_F(GameWindowPlayTest, ATemplateAppliedAgainReplacesTheChildrenAndRestoresTheGame)
{
    Play();
    m_Window->CompleteLevel();
    Frame(16);
    m_Window->SaveOnQuit();
    // The same window takes its template a second time, so it has to drop its old children and
    // load the save made one line above.
    m_Window->ApplyTemplate(lk::String<char, 88>(CGameWindow::kTemplateName));
    size_t views = 0;
    // The qualified call picks the base class's list of children. Children added instead of
    // replaced would give two quest views here.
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
    // Neither case has an earlier save: the profile is new and no level ever starts, so a file
    // found here could only come from the failed start or from quitting.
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
    // Fourteen frames of 1000 ms stop one second short of the countdown's 15 s; the single frame
    // after the check completes it.
    for (int second = 1; second <= 14; ++second)
        Frame(1000);
    EXPECT_FALSE(Saved());
    Frame(1000);
    EXPECT_TRUE(Saved()) << "15 s of idle play";
    ForgetSave();
    // Frames 16 to 29 are fourteen again. Had the countdown not restarted at 15, a file would
    // appear within them.
    for (int second = 16; second <= 29; ++second)
        Frame(1000);
    EXPECT_FALSE(Saved()) << "the countdown started again";
    // A modal window holds the countdown.
    m_Window->ShowModal(lk::gui::WindowPtr(new lk::gui::CWindow()));
    // The countdown stood at 14 s when the modal window opened, so a countdown still running would
    // save on the very first of these 31 frames.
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
    // The broadcast pass is tried first and compared with this position, so that it must leave the
    // clip where it was.
    const lk::misc::FloatVector before = click->GetPosition();
    m_Window->OnMouseUp({300, 200}, 0, 0, lk::gui::CBaseWidget::kBroadcastPass);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(click->GetPosition().x, before.x);
    m_Window->OnMouseUp({300, 200}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
    EXPECT_TRUE(Saved());
    // Half the clip's 40 x 20 is taken off the point: 300 - 20 = 280 and 200 - 10 = 190.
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
    // With two levels listed, Ctrl+3 has no level to go to and must be refused even with debug on.
    WriteLevelList(R"(<level id="one"/><level id="two"/>)");
    Play();
    ForgetSave();
    EXPECT_FALSE(m_Window->OnKeyDown('S', kCtrl, 0, pass)) << "debug off";
    EXPECT_FALSE(m_Window->OnKeyDown('A', 0, 0, pass));
    EXPECT_FALSE(Saved());
    EXPECT_EQ(hints, 0);

    // The window was made with debug off and is kept, so the keys must follow the level in force
    // when they are pressed.
    SetDebug(1);
    EXPECT_FALSE(m_Window->OnKeyDown('3', kCtrl, 0, pass)) << "two levels";
    EXPECT_EQ(CurrentId(), "one");
    // S gives a hint alone and with Ctrl+Shift; only plain Ctrl+S saves. The two presses make the
    // count of 2 checked below.
    EXPECT_TRUE(m_Window->OnKeyDown('S', kCtrl | kShift, 0, pass));
    EXPECT_TRUE(m_Window->OnKeyDown('S', 0, 0, pass));
    EXPECT_EQ(hints, 2);
    EXPECT_FALSE(Saved()) << "only Ctrl+S saves";
    // The save is made although the key is reported as not taken, so the return value alone would
    // not show it.
    EXPECT_FALSE(m_Window->OnKeyDown('S', kCtrl, 0, pass));
    EXPECT_TRUE(Saved());
    EXPECT_TRUE(m_Window->OnKeyDown('A', 0, 0, pass));
    EXPECT_EQ(notes, (std::vector<std::string>{"01"}));
    m_Log.clear();
    // No frame runs between this key and the checks: unlike CompleteLevel, the jump changes the
    // level within the call. It still announces the completion before the start.
    EXPECT_TRUE(m_Window->OnKeyDown('2', kCtrl, 0, pass));
    EXPECT_EQ(CurrentId(), "two");
    EXPECT_EQ(m_Log, (Lines{"completed one (current one)", "started two"}));
}
} // namespace

namespace
{
// A game window whose capture first lets a task the worker has just been given take the task lock, as a save or
// profile task pushed right before quitting can.
class CLateTaskWindow : public CGameWindow
{
public:
    // Pushes a task, waits for it to start, and only then captures. Without a worker, or when not
    // armed, it is the plain capture.
    bool CaptureState() override
    {
        game::CBackgroundTaskThread* tasks = m_LetATaskIn ? game::CBackgroundTaskThread::GetInstance() : nullptr;
        if (!tasks)
            return CGameWindow::CaptureState();
        // Disarmed before anything else, so one arming affects one capture; the test also reads
        // the flag to see that this path ran.
        m_LetATaskIn = false;
        // Shared between this call and the task, because the task may start only after the call
        // has returned, when locals would be gone.
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto released = std::make_shared<std::atomic<bool>>(false);
        tasks->Push(
            [started, released] {
                *started = true;
                // The loop gives up after 5000 sleeps of a millisecond. The release comes only
                // after the capture returns, so without that bound a capture waiting for this task
                // would wait forever.
                for (int ms = 0; ms < 5000 && !*released; ++ms)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            1);
        // A quit that holds the lock keeps the task from starting at all.
        for (int ms = 0; ms < 500 && !*started; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool captured = CGameWindow::CaptureState();
        *released = true;
        return captured;
    }
    // Set by the test right before the save it wants disturbed.
    bool m_LetATaskIn = false;
};
} // namespace

TEST_F(GameWindowPlayTest, QuittingSavesAlsoWhenTheWorkerTakesUpATaskBeforeTheCapture)
{
    // The plain pointer is for m_LetATaskIn, which the type of m_Window does not have; m_Window
    // owns the object. Play is not used, as it would make an ordinary game window.
    auto* window = new CLateTaskWindow();
    m_Window.reset(window);
    m_Window->ApplyTemplate(lk::String<char, 88>(CGameWindow::kTemplateName));
    // The worker is created after the level has started, so the save at the start does not go
    // through it.
    auto tasks = std::make_unique<game::CBackgroundTaskThread>();
    for (const bool toMainMenu : {false, true})
    {
        SCOPED_TRACE(toMainMenu ? "leaving for the main menu" : "quitting");
        ForgetSave();
        window->m_LetATaskIn = true;
        if (toMainMenu)
            m_Window->GoToMainMenu();
        else
            m_Window->SaveOnQuit();
        // A flag still set would mean the capture never met the worker, and the save below would
        // prove nothing.
        EXPECT_FALSE(window->m_LetATaskIn);
        EXPECT_TRUE(Saved()) << "the capture waits for the worker's task";
    }
    // Ends the worker while the window is still alive; TearDown drops the window later.
    tasks.reset();
}

// A click's save finds a write holding the task lock: nothing is captured, and the save is owed until an update
// finds the lock free.
TEST_F(GameWindowPlayTest, AClickRefusedWhileAWriteHoldsTheTaskLockIsSavedWhenTheLockIsFree)
{
    Play();
    Frame(16);
    auto tasks = std::make_unique<game::CBackgroundTaskThread>();
    std::mutex gate;
    // The test holds the gate before the task is pushed, so the task, once running, stays inside
    // and keeps the task lock until the test lets go.
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> started{false};
    tasks->Push(
        [&] {
            // Set before the task blocks on the gate, so seeing it true means that the worker is
            // inside the task.
            started = true;
            const std::lock_guard<std::mutex> wait(gate);
        },
        1);
    // Without this wait TrySaveGame could run before the worker took up the task, find the lock
    // free and succeed.
    while (!started)
        std::this_thread::yield();
    ForgetSave();
    EXPECT_FALSE(m_Window->TrySaveGame(true)) << "the write holds the lock";
    Frame(16);
    EXPECT_FALSE(Saved()) << "still held: still owed";
    held.unlock();
    // Opening the gate does not yet mean that the task has ended; the wait makes sure the lock is
    // free before the frame that has to save.
    tasks->Wait();
    Frame(16);
    // The update may leave the write to the worker, so what is pending is run here before the file
    // is looked for.
    tasks->RunPendingNow(0);
    EXPECT_TRUE(Saved()) << "the first update with the lock free saves";
    // The task refers to the gate and the flag, which are declared after tasks and so would be
    // destroyed first; ending the worker here avoids relying on that order.
    tasks.reset();
}

// The click's capture is refused while the gate's commands run; the update that finds the level idle saves, so a
// kill after it (no save at quitting) brings the gate's result back.
TEST_F(GameWindowPlayTest, AClickRefusedWhileItsCommandsRunIsSavedAtTheFirstIdleUpdate)
{
    Play();
    Frame(16);
    ForgetSave();
    // The point lies inside the gate's square, 50 to 60 both ways, so the click starts its
    // commands and at the same time asks for a save.
    m_Window->OnMouseUp({55, 55}, 0, 0, lk::gui::CBaseWidget::kHitTestPass);
    ASSERT_TRUE(m_Window->IsBusy()) << "the gate's commands run";
    const qe::CSceneObject* key = m_Window->GetCurrentLevel()->FindObjectByPath("s_one/key");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->HasFlag(qe::CSceneObject::kHidden));
    // Ten frames of 250 ms cover 2.5 s, well over the script's sleep of 1 s. The bound turns a
    // script that never ends into a failed check below instead of a hang.
    for (int frame = 0; frame < 10 && m_Window->IsBusy(); ++frame)
    {
        EXPECT_FALSE(Saved()) << "no capture while the commands run (frame " << frame << ")";
        Frame(250);
    }
    ASSERT_FALSE(m_Window->IsBusy());
    EXPECT_TRUE(Saved()) << "the first idle update saves the click's result";

    // Dropped without SaveOnQuit, so what comes back can only be what the idle update wrote.
    m_Window.reset();
    Play();
    key = m_Window->GetCurrentLevel()->FindObjectByPath("s_one/key");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->HasFlag(qe::CSceneObject::kHidden)) << "the gate's result came back";
    ForgetSave();
    // One short frame is far from the 15 s countdown, so a file here could come only from a save
    // wrongly kept as owed.
    Frame(250);
    EXPECT_FALSE(Saved()) << "a save made is owed no more";
}

// Saved scenes edited or damaged: a miniscene's entry point comes back as saved, a main scene must be a main scene
// (else the save is bad and its backup loads), and a main scene among the miniscenes is passed over.
TEST_F(GameWindowPlayTest, RestoredScenesAreCheckedAndMiniscenesKeepTheirEntryPoints)
{
    const float kBig = std::numeric_limits<float>::max();
    struct Case
    {
        const char* name;
        // Changes the saved list of scenes in place: entry 0 is the main scene and entry 1 the
        // open miniscene.
        std::function<void(Json::Value& scenes)> edit;
        // What comes back: the main scene, the miniscene's entry point (none when it is not open).
        const char* main;
        std::optional<lk::misc::FloatVector> place;
        // A text the log must contain, or null where the log is not checked.
        const char* log;
    };
    // The values run from the untouched save to the limits of a float, since an entry point has to
    // come back exactly, even one that puts the miniscene partly or wholly outside the view.
    const std::vector<Case> cases = {
        {"as saved", [](Json::Value&) {}, "s_one", lk::misc::FloatVector{30.0f, 40.0f}, nullptr},
        {"the largest floats",
         [&](Json::Value& s) {
             s[1]["x"] = kBig;
             s[1]["y"] = kBig;
         },
         "s_one", lk::misc::FloatVector{kBig, kBig}, nullptr},
        {"the lowest floats",
         [&](Json::Value& s) {
             s[1]["x"] = -kBig;
             s[1]["y"] = -kBig;
         },
         "s_one", lk::misc::FloatVector{-kBig, -kBig}, nullptr},
        {"part way out",
         [](Json::Value& s) {
             s[1]["x"] = 700.0;
             s[1]["y"] = -20.0;
         },
         "s_one", lk::misc::FloatVector{700.0f, -20.0f}, nullptr},
        // A number a float cannot hold reads as 0 (the trees' rule).
        {"beyond a float",
         [](Json::Value& s) {
             // 1e308 is a valid double but far above the largest float, about 3.4e38, so both
             // coordinates are expected as 0 and not as infinity.
             s[1]["x"] = 1e308;
             s[1]["y"] = -1e308;
         },
         "s_one", lk::misc::FloatVector{0.0f, 0.0f}, nullptr},
        {"a main scene among the miniscenes",
         [](Json::Value& s) {
             // Level one's second main scene is appended as a third entry. It must be left out
             // without harm to the two good ones, so the miniscene keeps (30, 40).
             Json::Value aside(Json::objectValue);
             aside["id"] = "s_aside";
             s.append(aside);
         },
         "s_one", lk::misc::FloatVector{30.0f, 40.0f}, "is no miniscene"},
        {"a miniscene as the main scene", [](Json::Value& s) { s[0]["id"] = "mini"; }, "s_one",
         lk::misc::FloatVector{30.0f, 40.0f}, "is no main scene"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty saves folder and a new profile; otherwise Play would
        // restore the edited save of the case before.
        fs::remove_all(m_Dir / "saves");
        game::CProfileManager& profiles = game::CProfileManager::CreateInstance(lk::Utf8ToWide(m_Dir / "saves"));
        profiles.SelectProfile(profiles.CreateProfile(u"Ann"));
        m_Base = lk::WideToUtf8(game::GetCurrentSaveBasePath());
        Play();
        m_Window->GetQuestView()->OpenSceneByName(LevelText("mini"), true);
        ASSERT_EQ(m_Window->GetQuestView()->GetMinisceneWidget()->GetSceneCount(), 1u);
        // A position set by hand that differs from (0, 0), so that a restored value cannot be
        // mistaken for a default or for the unreadable number's 0.
        m_Window->GetQuestView()->GetMinisceneWidget()->GetSceneWidgets().front()->m_EntryPoint = {30.0f, 40.0f};
        m_Window->SaveOnQuit();
        m_Window.reset();

        const std::string text = lk::test::ReadWholeFile(m_Base + ".save");
        // Edited as a player would, with the JSON library the files were first written with.
        Json::Value document;
        ASSERT_TRUE(lk::test::ReferenceParse(text, document));
        // Only the main file is edited. The backup stays as written, which is why the case with a
        // bad main scene still gets "s_one" and (30, 40) back.
        c.edit(document["state"]["base_state"]["scenes"]);
        lk::test::WriteWholeFile(m_Base + ".save", lk::test::ReferenceStyled(document));
        // A new log file named after the case, opened just before the restore, so that a message
        // found in it belongs to this restore.
        ASSERT_TRUE(lk::diag::GetLog()->Reopen(m_Dir / (std::string(c.name) + ".lklog"), true));
        Play();
        // Pending lines have to reach the file before it is read back.
        lk::diag::GetLog()->Flush();
        const std::string log = lk::test::ReadWholeFile(m_Dir / (std::string(c.name) + ".lklog"));

        game::CQuestView& view = *m_Window->GetQuestView();
        ASSERT_NE(view.GetMainSceneView().GetScene(), nullptr);
        EXPECT_STREQ(view.GetMainSceneView().GetScene()->GetId().c_str(), c.main);
        // Checked with ASSERT because front() below needs at least one scene widget.
        ASSERT_EQ(view.GetMinisceneWidget()->GetSceneCount(), c.place ? 1u : 0u);
        if (c.place)
        {
            EXPECT_EQ(view.GetMinisceneWidget()->GetSceneWidgets().front()->m_EntryPoint.x, c.place->x);
            EXPECT_EQ(view.GetMinisceneWidget()->GetSceneWidgets().front()->m_EntryPoint.y, c.place->y);
        }
        if (c.log)
        {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        // Released before the next round deletes the saves and creates the profile manager anew.
        m_Window.reset();
    }
}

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
    // Checked with no frame and no worker run in between, so the file must have been written
    // within the call.
    EXPECT_TRUE(Saved()) << "at once, not on the worker";
}

// The HUD's held item drops when a window opens over the play, and the in-game menu freezes the view from its
// showing to its closing; the HOG reward taken is the view's back action.
TEST_F(GameWindowPlayTest, WindowsOverThePlayDropTheHeldItemAndTheMenuFreezesTheView)
{
    Play();
    game::CActiveObject* held = m_Window->GetActiveObject();
    ASSERT_NE(held, nullptr);
    qe::CSceneObject* key = m_Window->GetCurrentLevel()->FindObjectByPath("s_one/key");
    // Reads the flags anew at each call and keeps just the freezing ones, so other flags of the
    // view do not disturb the comparison.
    const auto frozen = [this] { return m_Window->GetQuestView()->GetFlags() & game::CQuestView::kFrozenFlags; };
    held->Select(key);
    EXPECT_EQ(held->GetSelected(), key);
    EXPECT_TRUE(m_Window->OnKeyDown(lk::core::kKeyEscape, 0, 0, lk::gui::CBaseWidget::kHitTestPass));
    EXPECT_EQ(held->GetSelected(), nullptr);
    // This counted pointer keeps the menu alive through its Close, whatever the game window does
    // with its own reference.
    const lk::gui::WindowPtr menu = m_Window->GetModalWindow();
    ASSERT_NE(dynamic_cast<game::CIngameMenu*>(menu.get()), nullptr);
    // Compares the exact bits, so a menu that sets only some of the freezing flags fails.
    EXPECT_EQ(frozen(), 0x62u);
    qe::CLevel* level = m_Window->GetCurrentLevel();
    static_cast<void>(dynamic_cast<game::CIngameMenu*>(menu.get())->Close());
    // The menu may take some frames to close, so up to 20 of 100 ms are allowed, and the loop
    // stops as soon as the view is free.
    for (int i = 0; i < 20 && frozen() != 0; ++i)
        Frame(100);
    EXPECT_EQ(frozen(), 0u) << "the menu closed";
    // The same level object as before: closing the menu resumes the play and does not load the
    // level again.
    EXPECT_EQ(m_Window->GetCurrentLevel(), level);

    held->Select(key);
    // The second way in: the menu is shown directly, without the Escape key, and the held item
    // must drop just the same.
    m_Window->ShowModal(lk::gui::WindowPtr(new game::CIngameMenu()));
    EXPECT_EQ(held->GetSelected(), nullptr);
    m_Window->CloseModal();

    // The miniscene is opened first, so that going back has something to close; the check then
    // finds the main scene current again.
    m_Window->GetQuestView()->OpenSceneByName(LevelText("mini"), true);
    m_Window->OnEvent("on_hog_reward_taken", nullptr);
    EXPECT_STREQ(m_Window->GetQuestView()->GetCurrentScene()->GetId().c_str(), "s_one");
}
} // namespace

namespace
{
TEST_F(GameWindowPlayTest, ThePressInTheCheatAreaOpensTheCheatWindowWithDebugOnOnly)
{
    const int hit = lk::gui::CBaseWidget::kHitTestPass;
    Play();
    // The press may be taken or not while debug is off; what counts is that no window opens.
    EXPECT_FALSE(m_Window->OnMouseDown({760, 500}, 0, 0, hit) && m_Window->GetModalWindow()) << "debug off";
    EXPECT_FALSE(m_Window->GetModalWindow());

    // The area is the window's right 80 units (this window is 800 wide), from 320 down 400.
    SetDebug(1);
    Play();
    const struct
    {
        // The points test the edges: (720, 320) and (799, 719) are the first and last inside,
        // while (719, 500), (760, 720) and (760, 319) are each one unit out. The handler is called
        // directly, so points below the window's height of 600 reach it too.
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
        // A modal window left open would be found again in the next case and spoil its check.
        if (modal)
            m_Window->CloseModal();
    }
    // Its "complete_level" completes the level: the next one starts a frame later.
    static_cast<void>(m_Window->OnMouseDown({760, 500}, 0, 0, hit));
    // A plain pointer, good while the game window holds the modal one; it is not used after the
    // frame below.
    auto* cheats = dynamic_cast<game::CCheatWindow*>(m_Window->GetModalWindow().get());
    ASSERT_NE(cheats, nullptr);
    // Stands in for the pressed button: the cheat window is told which one by the id of the widget
    // sent with "pressed".
    const lk::gui::WidgetPtr complete(new lk::gui::CWidget(lk::String<char, 88>("complete_level"), 0, 0));
    cheats->OnEvent("pressed", complete.get());
    EXPECT_TRUE(cheats->IsClosing());
    Frame(16);
    EXPECT_EQ(CurrentId(), "two");
}
} // namespace
