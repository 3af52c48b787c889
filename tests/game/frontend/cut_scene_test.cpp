// Cut-scenes: the table of "properties/cutscenes.xml" (exact booleans, the skip time cut to whole milliseconds, a
// repeated id, malformed rows), the window over a stepped clock (the skip button after its time and the close it
// locks until then, a translucent or opaque cut-scene, a window over it, a looping video, the keys, a modal window
// before it, an unknown id), the "cut_scene" command that waits for the close (also when it is dropped first), and
// "start_video" in step with another video of the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "anim/clip_test_fixture.h"
#include "core/diag/log.h"
#include "core/fs/temp_tree.h"
#include "core/misc/virtual_keys.h"
#include "core/settings/settings.h"
#include "game/base/command_record.h"
#include "game/base/game_interfaces.h"
#include "game/frontend/cut_scene.h"
#include "game/frontend/start_video_command.h"
#include "game/frontend/window_buttons.h"
#include "game/widgets/video_fixture.h"
#include "game/widgets/video_widget.h"
#include "graphics/video/video.h"
#include "gui/widgets/clip_widget.h"
#include "qe/level.h"
#include "qe/level_compiler.h"
#include "qe/scene.h"
#include "qe/video_object.h"

namespace
{
using game::CCutScene;
using game::CutSceneInfo;
using game::CutSceneTable;
using lk::gui::CBaseWidget;

TEST(CutSceneTableTest, RowsReadExactFlagsTruncatedSkipTimesAndMergeARepeatedId)
{
    // One character more than the fixed-size string can hold, which makes the reader leave out the
    // whole "too_long" row.
    const std::string longName(lk::String<char, 88>::kMaxLength + 1, 'x');
    lk::core::CSettings document;
    // The rows are tagged "a" to "g" here and "scene" in the fixture's file. The reader accepts
    // both, so it is the attributes that make a row.
    ASSERT_TRUE(document.LoadXmlString((R"(<?xml version="1.0"?><CutScenes>
        <a id="exact" video="v" subtitles="s" enable_skip="true" skip_time="2.9" skip_fadein="true" with_alpha="true"/>
        <b id="caps" enable_skip="True" skip_fadein="1" with_alpha="yes" skip_time=""/>
        <c id="bad_time" video="v" enable_skip="true" skip_time="3s"/>
        <d id="merged" video="first" subtitles="subs" enable_skip="true" with_alpha="true" skip_time="500"/>
        <e id="merged" video="second" skip_fadein="true"/>
        <f id="too_long" video=")" + longName +
                                        R"("/>
        <g video="no_id"/>
        </CutScenes>)")
                                           .c_str()));
    CutSceneTable table;
    game::ReadCutSceneTable(document, table);

    const CutSceneInfo& exact = table.at("exact");
    EXPECT_STREQ(exact.m_Video.c_str(), "v");
    EXPECT_STREQ(exact.m_Subtitles.c_str(), "s");
    EXPECT_TRUE(exact.m_EnableSkip && exact.m_SkipFadeIn && exact.m_WithAlpha);
    EXPECT_FLOAT_EQ(exact.m_SkipTime, 2.9f);
    // The fraction is dropped, not rounded: 2.9 gives 2, where rounding would give 3.
    EXPECT_EQ(game::GetSkipDelay(exact.m_SkipTime), 2u);

    const CutSceneInfo& caps = table.at("caps");
    // "True", "1" and "yes" all read as false, since a flag is set by the exact text "true" alone.
    EXPECT_FALSE(caps.m_EnableSkip || caps.m_SkipFadeIn || caps.m_WithAlpha);
    EXPECT_EQ(caps.m_SkipTime, 0.0f);
    EXPECT_TRUE(caps.m_Video.empty());

    EXPECT_EQ(table.at("bad_time").m_SkipTime, 0.0f) << "a number followed by letters reads as 0";
    EXPECT_TRUE(table.at("bad_time").m_EnableSkip);

    // The later row replaces the names (an absent one empties it) and only the flags it states.
    const CutSceneInfo& merged = table.at("merged");
    EXPECT_STREQ(merged.m_Video.c_str(), "second");
    EXPECT_TRUE(merged.m_Subtitles.empty());
    // The first row states "enable_skip" and "with_alpha", the second "skip_fadein", so all three
    // end up set. The time of 500 also stays, as the second row gives none.
    EXPECT_TRUE(merged.m_EnableSkip && merged.m_WithAlpha && merged.m_SkipFadeIn);
    EXPECT_FLOAT_EQ(merged.m_SkipTime, 500.0f);

    EXPECT_EQ(table.count("too_long"), 0u);
    EXPECT_STREQ(table.at("").m_Video.c_str(), "no_id");

    // A negative time counts as no delay, and one too large for 32 bits, such as 1e20, becomes
    // kNoEnd instead of being converted to an unrelated small number.
    const struct
    {
        float time;
        uint32_t delay;
    } delays[] = {{0.0f, 0u}, {-3.0f, 0u}, {1500.7f, 1500u}, {1e20f, qe::actions::kNoEnd}};
    for (const auto& row : delays)
        EXPECT_EQ(game::GetSkipDelay(row.time), row.delay) << row.time;
}

// The game window the cut-scenes are shown over, which the script context names.
class CTestGameWindow : public game::CBaseGameWindow, public game::IGameWindow
{
public:
    // The id names the "owner" template, so the templates must be loaded before this window is
    // constructed.
    CTestGameWindow() : CBaseGameWindow(lk::String<char, 88>("owner")) {}
    void UpdateCursor() override {}
    void GoToMainMenu() override {}
    bool IsBusy() const override { return false; }
    game::CActiveObject* GetActiveObject() const override { return nullptr; }
};

// Every test drives the cut-scene through the command and steps the owner with Run(). Closing,
// queueing and command completion therefore show up after a number of frames, not in real time.
class CutSceneTest : public lk::test::GameVideoTest
{
protected:
    void SetUp() override
    {
        GameVideoTest::SetUp();
        // The table is read once per process: every test writes the same one.
        std::filesystem::create_directories(m_Dir / "properties");
        // The file has to be there before the first command of the process asks for a cut-scene,
        // because the table read then serves all later tests.
        std::ofstream(m_Dir / "properties/cutscenes.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
            <CutScenes>
                <scene id="slow_skip" video="film" subtitles="subs" enable_skip="true" skip_time="800"/>
                <scene id="late_skip" video="short" enable_skip="true" skip_time="1500"/>
                <scene id="alpha" video="film" with_alpha="true" skip_fadein="true"/>
                <scene id="opaque" video="film"/>
            </CutScenes>)";
        // The lengths are chosen against the skip times: "film" with 2000 is still running when
        // the 800 of "slow_skip" is over, while "short" with 500 ends well before the 1500 of
        // "late_skip".
        AddVideo("film", 2000);
        AddVideo("short", 500);
        // The key points reach to 3000, beyond the end of "film", so the subtitles are still
        // moving whenever a test looks at them.
        ASSERT_TRUE(lk::test::AddClipAsset("subs", R"(<?xml version="1.0"?><Clip w="400" h="100">
            <image id="line" vis="true"><kp t="0" p="0 0" itpl="true" c="-1"/><kp t="3000" p="10 0" c="-1"/></image>
            </Clip>)"));
        // Loaded before the owner is created, since the owner is built from one of these
        // templates.
        LoadCutSceneTemplates("");
        m_Owner = new CTestGameWindow();
        game::SetGameWindowInterface(m_Owner.get());
    }
    void TearDown() override
    {
        // The interface is cleared before the window goes, so nothing can reach a destroyed window
        // through it.
        game::SetGameWindowInterface(nullptr);
        m_Owner.reset();
        // SetUp adds the "subs" clip for each test, so the factory that holds it is dropped after
        // each one.
        lk::res::CClipsFactory::DestroyInstance();
        GameVideoTest::TearDown();
    }
    void LoadCutSceneTemplates(const std::string& videoKeys)
    {
        // Afresh: a factory takes an asset id once.
        lk::res::CGuiFactory::DestroyInstance();
        lk::res::CGuiFactory::CreateInstance();
        // The owner and the dialog have no fades, so the only effects that take frames are the 300
        // ms ones of the cut-scene. videoKeys goes in as extra attributes of the video widget, for
        // instance to make it loop.
        LoadTemplates(R"(<window id="owner" width="1366" height="768" fade_in="0" fade_out="0"/>
            <window id="dialog" width="200" height="100" fade_in="0" fade_out="0"/>
            <window id="cutscene_window" width="1366" height="768" fullscreen="true" fade_in="300" fade_out="300">
                <video_widget id="video" mode="fit" width="1366" height="768" )" +
                      videoKeys + R"(/>
                <clip_widget id="subtitles" width="400" height="100"/>
                <close_button id="skip_button" width="100" height="40"/>
            </window>)");
    }
    std::unique_ptr<game::CCutSceneCommand> Command(const char* id, void* context)
    {
        // This buffer ends with the call while the command lives on, so the command has to take
        // what it needs from the view in its constructor.
        const std::vector<uint8_t> record = lk::test::CommandRecord("cut_scene", {{"name", id}});
        return std::make_unique<game::CCutSceneCommand>(qe::CCommandView(record.data()), nullptr, context);
    }
    std::unique_ptr<game::CCutSceneCommand> Command(const char* id)
    {
        // The usual context names the owner. The overload above takes any context, so that a test
        // can also pass none.
        return Command(id, game::ContextOfGameWindow(m_Owner.get()));
    }
    // Gives null both when there is no modal window and when the one in front is not a cut-scene,
    // such as a dialog the cut-scene is queued behind.
    CCutScene* Shown() const { return dynamic_cast<CCutScene*>(m_Owner->GetModalWindow().get()); }
    // Dereferences Shown(), so it may be called only while a cut-scene is the owner's modal
    // window.
    CBaseWidget* SkipButton() const { return Shown()->FindChild(lk::String<char, 88>("skip_button"), true).get(); }
    void Run(int frames) { VideoFrames(*m_Owner, frames); }

    boost::intrusive_ptr<CTestGameWindow> m_Owner;
};

TEST_F(CutSceneTest, TheSkipButtonShowsAfterItsTimeAndEndsTheCutScene)
{
    // The music starts before the command, so that the pause made by the cut-scene and the resume
    // at its close can be seen.
    const uint32_t music = m_Audio->PlaySound("theme", 0.0f, 100.0f, 0, -1, 0);
    const auto command = Command("slow_skip");
    CCutScene* shown = Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(m_Audio->IsPaused(music));
    ASSERT_NE(shown->GetVideoWidget()->GetVideo(), nullptr);
    EXPECT_STREQ(shown->GetSubtitlesWidget()->GetClip().GetName().c_str(), "subs");
    const uint32_t hiddenAndDisabled = CBaseWidget::kHidden | CBaseWidget::kDisabled;
    // Comparing with the whole mask demands both flags; a check for non-zero would pass with just
    // one of them set.
    EXPECT_EQ(SkipButton()->GetFlags() & hiddenAndDisabled, hiddenAndDisabled);
    EXPECT_TRUE(shown->IsCloseLocked()) << "a disabled close button holds its window";

    // The delay of 800 ms on the window's own actions.
    Run(7);
    // Seven frames fall short of the 800 ms and thirteen go past them, which leaves some room on
    // both sides of the moment the button appears.
    EXPECT_EQ(SkipButton()->GetFlags() & hiddenAndDisabled, hiddenAndDisabled);
    Run(6);
    EXPECT_EQ(SkipButton()->GetFlags() & hiddenAndDisabled, 0u);
    EXPECT_FALSE(shown->IsCloseLocked());

    // The cast to a reference throws if the button is of another type, so a wrong widget fails the
    // test here and not later.
    dynamic_cast<game::CCloseButton<game::CLayoutButtonWidget>&>(*SkipButton()).CloseOwner();
    EXPECT_FALSE(shown->IsClosing()) << "closed through the owner's next update";
    Run(1);
    EXPECT_TRUE(shown->IsClosing());
    // The music resumes as soon as the close starts, while the command still waits for the
    // fade-out. A script step after the cut-scene therefore begins only once the window is gone.
    EXPECT_FALSE(m_Audio->IsPaused(music));
    EXPECT_FALSE(command->IsComplete());
    Run(4);
    EXPECT_TRUE(command->IsComplete());
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
}

TEST_F(CutSceneTest, AVideoEndingBeforeTheSkipTimeWaitsOnItsLastFrame)
{
    const auto command = Command("late_skip");
    CCutScene* shown = Shown();
    ASSERT_NE(shown, nullptr);
    // Ten frames take the 500 ms video past its end, but not up to the skip time of 1500.
    Run(10);
    const lk::graphics::CVideo* video = shown->GetVideoWidget()->GetVideo();
    EXPECT_GE(video->GetTime(), video->GetDuration());
    EXPECT_FALSE(shown->IsClosing()) << "locked by the disabled skip button";
    Run(4);
    EXPECT_FALSE(shown->IsClosing());
    // Within these frames the button is enabled and the lock ends. Nobody presses it: the finished
    // video closes the window by itself, and the command completes after the fade-out.
    Run(10);
    EXPECT_TRUE(command->IsComplete());
}

TEST_F(CutSceneTest, AnOpaqueCutSceneHidesTheGameWindowAndATranslucentOneDoesNot)
{
    {
        // The block drops the first command before the second cut-scene starts.
        const auto command = Command("opaque");
        EXPECT_EQ(Shown()->GetFadeIn(), 300);
        // Enough frames for the 300 ms fade-in. The owner is hidden once the cut-scene fully
        // covers it.
        Run(5);
        EXPECT_TRUE(m_Owner->IsHidden());
        // Covers the rest of the film and the fade-out, after which the owner has to be visible
        // again.
        Run(25);
        ASSERT_TRUE(command->IsComplete());
        EXPECT_FALSE(m_Owner->IsHidden());
    }
    const auto command = Command("alpha");
    // "skip_fadein" replaces the template's fade-in of 300 with 0.
    EXPECT_EQ(Shown()->GetFadeIn(), 0) << "\"skip_fadein\"";
    Run(5);
    EXPECT_FALSE(m_Owner->IsHidden());
}

TEST_F(CutSceneTest, AWindowOverTheCutScenePausesVideoAndSubtitlesUntilItCloses)
{
    const auto command = Command("slow_skip");
    CCutScene* shown = Shown();
    Run(5);
    const lk::graphics::CVideo* video = shown->GetVideoWidget()->GetVideo();
    const uint32_t before = video->GetTime();
    const boost::intrusive_ptr<game::CBaseGameWindow> dialog(new game::CBaseGameWindow(lk::String<char, 88>("dialog")));
    shown->ShowModal(dialog);
    // A reference into the clip of the shown window, usable only as long as the cut-scene is open.
    // The pause is checked without a frame in between, so ShowModal() itself must have caused it.
    const lk::misc::anim::CClipObject& line = *shown->GetSubtitlesWidget()->GetClip().GetObjects().front();
    EXPECT_EQ(line.GetPlayState(), lk::misc::anim::CClipObject::kPaused);
    Run(5);
    EXPECT_EQ(video->GetTime(), before);
    static_cast<void>(dialog->Close());
    Run(2);
    EXPECT_EQ(shown->GetModalWindow(), nullptr);
    EXPECT_EQ(line.GetPlayState(), lk::misc::anim::CClipObject::kPlaying);
    // Five frames had passed before the pause and only two after it, so a video restarted from 0
    // would still be behind this value. A greater time shows that it went on from where it
    // stopped.
    EXPECT_GT(video->GetTime(), before);
}

TEST_F(CutSceneTest, ALoopingVideoStillEndsTheCutScene)
{
    // Replaces the templates after SetUp. The owner already exists, and the cut-scene made by the
    // next command gets the looping video.
    LoadCutSceneTemplates(R"(loop="true")");
    const auto command = Command("opaque");
    ASSERT_TRUE(Shown()->GetVideoWidget()->IsLooping());
    // Long enough for one pass of the film and the 300 ms fade-out. A looping video that kept the
    // window open would leave the command incomplete.
    Run(26);
    EXPECT_TRUE(command->IsComplete());
}

TEST_F(CutSceneTest, EscapeNeverEndsItAndSpaceOnlyWithDebug)
{
    const auto command = Command("opaque");
    CCutScene* shown = Shown();
    Run(4);
    EXPECT_FALSE(shown->OnKeyDown(lk::core::kKeyEscape, 0, 0, 0));
    EXPECT_FALSE(shown->OnKeyDown(lk::core::kKeySpace, 0, 0, 0));
    // A close can take effect in the owner's next update, so one frame must pass before its
    // absence means anything. The same holds for the frame after the accepted space key.
    Run(1);
    EXPECT_FALSE(shown->IsClosing());
    SetDebug(1);
    EXPECT_TRUE(shown->OnKeyDown(lk::core::kKeySpace, 0, 0, 0));
    Run(1);
    EXPECT_TRUE(shown->IsClosing());
}

TEST_F(CutSceneTest, ACutSceneWaitsBehindAModalWindowAndTheCommandAfterIt)
{
    const boost::intrusive_ptr<game::CBaseGameWindow> dialog(new game::CBaseGameWindow(lk::String<char, 88>("dialog")));
    // The dialog takes the modal place first, so the cut-scene has to go into the owner's queue.
    m_Owner->ShowModal(dialog);
    const auto command = Command("opaque");
    EXPECT_EQ(m_Owner->GetModalWindow(), dialog);
    ASSERT_EQ(m_Owner->GetWindowQueue().size(), 1u);
    // These frames would be enough to play the whole cut-scene, so a command still incomplete
    // shows that it does not run while queued.
    Run(30);
    EXPECT_FALSE(command->IsComplete());
    static_cast<void>(dialog->Close());
    // With no fade-out on the dialog, two frames cover its close and the move of the queued
    // cut-scene to the front.
    Run(2);
    ASSERT_NE(Shown(), nullptr);
    Run(10);
    EXPECT_FALSE(command->IsComplete()) << "still playing";
    Run(20);
    EXPECT_TRUE(command->IsComplete());
}

TEST_F(CutSceneTest, ACommandDroppedBeforeTheCloseIsNeverReached)
{
    auto command = Command("opaque");
    ASSERT_NE(Shown(), nullptr);
    Run(5);
    // The window outlives the command here, so its later close must not call back into the
    // destroyed object.
    command.reset();
    Run(30);
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
}

TEST_F(CutSceneTest, AnUnknownIdClosesAtOnceAndNoGameWindowCompletesTheCommand)
{
    const auto command = Command("nowhere");
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->GetVideoWidget()->GetVideo(), nullptr);
    // There is no video to wait for, so the window starts closing in its first frame, and the
    // command still completes the regular way after the fade-out.
    Run(1);
    EXPECT_TRUE(Shown()->IsClosing());
    Run(4);
    EXPECT_TRUE(command->IsComplete());

    // With no game window in the context the command is complete on construction. Otherwise a
    // script would wait for a close that never comes.
    EXPECT_TRUE(Command("opaque", nullptr)->IsComplete());
    EXPECT_EQ(m_Owner->GetModalWindow(), nullptr);
}

// A scene with two videos of different assets: "start_video" seeks the started one to the other's position.
class StartVideoTest : public lk::test::GameVideoTest
{
protected:
    void SetUp() override
    {
        GameVideoTest::SetUp();
        // The current log is dropped first, so that the one opened next writes into this test's
        // folder, where LogText() reads it.
        lk::diag::DestroyLog();
        ASSERT_TRUE(lk::diag::GetLog()->Open(m_Dir / "log.lklog"));
        AddVideo("film", 4000);
        AddVideo("film2", 4000);
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        std::ofstream(m_Dir / "level.xml") << decl << R"(<level id="l"><scenes><scene id="s"/></scenes></level>)";
        std::ofstream(m_Dir / "s.xml")
            << decl << R"(<scene id="s" flags="1" size="800 600"><objects>)"
            << R"(<video id="first" guid="v1" video_id="film" offset="100 100" size="64 48" color="-1"/>)"
            << R"(<video id="second" guid="v2" video_id="film2" offset="300 100" size="64 48" color="-1"/>)"
            << R"(</objects></scene>)";
        qe::CLevelCompiler compiler;
        ASSERT_EQ(compiler.CompileLevelFolder(lk::fs::CPath::FromNarrow(m_Dir.Path()), m_Data), 0u)
            << compiler.GetError();
        m_Level = std::make_unique<qe::CLevel>();
        // The level is loaded from a view of m_Data, so the buffer is a member that outlives it.
        ASSERT_TRUE(m_Level->Load(qe::CLevelView(m_Data.data), nullptr, nullptr, nullptr));
        m_Scene = m_Level->FindScene(qe::LevelText("s"));
        ASSERT_NE(m_Scene, nullptr);
        m_Scene->Load();
    }
    void TearDown() override
    {
        // The level goes before the data it was loaded from. m_Scene points into the level and
        // must not be used after this.
        m_Level.reset();
        static_cast<void>(lk::fs::ReleaseFileData(&m_Data));
        lk::diag::DestroyLog();
        GameVideoTest::TearDown();
    }
    void Start(const std::vector<std::pair<const char*, const char*>>& arguments)
    {
        const std::vector<uint8_t> record = lk::test::CommandRecord("start_video", arguments);
        // The command is a temporary and must be complete right after construction: starting a
        // video never holds up the script.
        EXPECT_TRUE(game::CStartVideoCommand(qe::CCommandView(record.data()), m_Scene, nullptr).IsComplete());
    }
    qe::CVideoObject* Video(const char* id) const { return m_Scene->FindVideo(qe::LevelText(id)); }
    std::string LogText() const
    {
        // Flushed first, so that lines still buffered are in the file when it is read.
        lk::diag::GetLog()->Flush();
        return lk::test::ReadWholeFile(m_Dir / "log.lklog");
    }

    lk::fs::FileData m_Data;
    std::unique_ptr<qe::CLevel> m_Level;
    qe::CScene* m_Scene = nullptr;
};

TEST_F(StartVideoTest, TheVideoStartsAtTheSyncedVideosPositionOrAtZeroWithoutOne)
{
    ASSERT_NE(Video("first")->GetVideo(), nullptr);
    Video("first")->GetVideo()->Seek(3000);
    Start({{"video", "second"}, {"sync_with", "first"}});
    EXPECT_TRUE(Video("second")->IsPlaying());
    // No frame runs between the seek and this check, so the position has to match exactly.
    EXPECT_EQ(Video("second")->GetTime(), 3000u);

    // The playing state is cleared so that the next check proves a new start. The video still
    // stands at 3000, which makes the 0 below a real seek back.
    Video("second")->ClearPlaying();
    Start({{"video", "second"}});
    EXPECT_TRUE(Video("second")->IsPlaying());
    EXPECT_EQ(Video("second")->GetTime(), 0u);
    // The lookup of the video to sync with is logged as failed even when the command names none.
    EXPECT_NE(LogText().find("Id: ''  Type: 'Video'  Scene: 's'."), std::string::npos);

    // A video the scene lacks starts the placeholder: nothing changes.
    Start({{"video", "missing"}, {"sync_with", "first"}});
    EXPECT_EQ(Video("first")->GetTime(), 3000u);
}
} // namespace
