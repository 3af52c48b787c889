// The sample's intro cut-scene as a player meets it: a new game opens with cs_intro over the game window, its
// subtitles showing string 6001 in the game's language; the skip button is hidden at first (its delay is timed by
// the window's own tests), then shows, and a click on it ends the cut-scene, the game window under it shown again
// and scene_a's intro going on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "anim/text_object.h"
#include "game/frontend/cut_scene.h"
#include "game/widgets/video_widget.h"
#include "graphics/video/video.h"
#include "gui/widgets/clip_widget.h"
#include "main/game_play.h"
#include "qe/scene.h"

namespace
{
using lk::test::CScriptedGame;
using Step = CScriptedGame::Step;

game::CCutScene* ShownCutScene()
{
    game::CGameWindow* game = game::CGameWindow::GetInstance();
    return game ? dynamic_cast<game::CCutScene*>(game->GetModalWindow().get()) : nullptr;
}

lk::gui::CWidget* SkipButton(game::CCutScene& cutScene)
{
    return dynamic_cast<lk::gui::CWidget*>(cutScene.FindChild(lk::String<char, 88>("skip_button"), true).get());
}

// In the laid-out game folder, where the videos drawn by lkvideogen are.
class CutScenePlayTest : public lk::test::GameProgramTest
{
protected:
    void SetUp() override
    {
        GameProgramTest::SetUp();
        std::filesystem::current_path(LK_GAME_DIR);
        Reset();
    }
};
} // namespace

TEST_F(CutScenePlayTest, ANewGamePlaysTheIntroWithSubtitlesAndTheSkipButtonEndsIt)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    app.m_FrameLimit = 900;
    // Into the game window, without the step that skips the cut-scene.
    std::vector<Step> script = lk::test::IntoPlay();
    script.pop_back();
    bool sawHiddenSkip = false;
    bool skipped = false;
    const std::vector<Step> play = {
        [&](CScriptedGame&) {
            game::CCutScene* cutScene = ShownCutScene();
            if (!cutScene)
                return false;
            game::CVideoWidget* video = cutScene->GetVideoWidget();
            EXPECT_TRUE(video && video->GetVideo());
            EXPECT_STREQ(video ? video->GetVideoName().c_str() : "", "cs_intro_video");
            EXPECT_EQ(cutScene->GetInfo().m_SkipTime, 1500.0f);
            const lk::gui::CClipWidget* subtitles = cutScene->GetSubtitlesWidget();
            EXPECT_TRUE(subtitles);
            if (subtitles)
            {
                EXPECT_STREQ(subtitles->GetClip().GetName().c_str(), "cs_intro_subtitles");
                const auto* line =
                    dynamic_cast<const lk::misc::anim::CTextObject*>(subtitles->GetClip().FindObject("line_1"));
                EXPECT_TRUE(line);
                if (line)
                {
                    EXPECT_EQ(line->GetDisplayedText(), u"Dusk falls over Lantern Keep. Someone climbs the path "
                                                        u"with a lantern.");
                }
            }
            return true;
        },
        [&](CScriptedGame& a) {
            game::CCutScene* cutScene = ShownCutScene();
            EXPECT_TRUE(cutScene) << "the intro lasts longer than its skip time";
            lk::gui::CWidget* skip = cutScene ? SkipButton(*cutScene) : nullptr;
            if (!skip)
                return true;
            if (skip->IsHidden() || skip->IsDisabled())
            {
                sawHiddenSkip = true;
                return false;
            }
            EXPECT_TRUE(game::CGameWindow::GetInstance()->IsHidden()) << "the opaque cut-scene hides the game";
            a.Click(a.WindowPoint(*skip));
            skipped = true;
            return true;
        },
        [&, frames = 0](CScriptedGame& a) mutable {
            game::CGameWindow* game = game::CGameWindow::GetInstance();
            // The scene's intro goes on with its dialogue and title.
            if (!ShownCutScene() && lk::test::PlayingStory(a, *game, frames))
            {
                ++a.m_FrameLimit;
                return false;
            }
            if (ShownCutScene() || game->IsBusy())
                return false;
            EXPECT_FALSE(game->IsHidden());
            EXPECT_STREQ(game->GetQuestView()->GetCurrentScene()->GetId().c_str(), "scene_a");
            return true;
        },
    };
    script.insert(script.end(), play.begin(), play.end());
    app.m_Script = script;
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size()) << "stopped at step " << app.m_Next;
    EXPECT_TRUE(sawHiddenSkip);
    EXPECT_TRUE(skipped);
}
