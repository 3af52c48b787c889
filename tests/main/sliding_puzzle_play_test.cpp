// The cabinet's sliding puzzle played in the game program on the sample, by SDL events through the quest view:
// from scene_a to scene_b, the cabinet opened into its close-up, the board (its seed fixed) solved by clicks on the
// pieces that a small search finds, and the cabinet opens; in a second run the skip (the event the HUD's skip
// button raises) fades the board home and the cabinet opens all the same.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/minigames/puzzle_frame.h"
#include "game/minigames/sliding_puzzle.h"
#include "main/game_play.h"
#include "main/sliding_solver.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using game::CSlidingPuzzle;
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using Step = CScriptedGame::Step;

game::CGameWindow* Game()
{
    return game::CGameWindow::GetInstance();
}

std::string SceneId()
{
    const qe::CScene* scene = Game()->GetQuestView()->GetCurrentScene();
    return scene ? scene->GetId().c_str() : "";
}

CSlidingPuzzle* Puzzle()
{
    for (const game::MinigamePtr& minigame : Game()->GetQuestView()->GetMinigames())
        if (auto* found = dynamic_cast<CSlidingPuzzle*>(minigame.get()))
            if (found->GetScene() != nullptr && found->GetScene()->GetId() == qe::LevelText("mini_cabinet"))
                return found;
    return nullptr;
}

bool Idle()
{
    return !Game()->IsBusy() && !Game()->GetQuestView()->IsMinisceneAnimating();
}

// Into the cabinet's close-up with the board shown and ready.
std::vector<Step> IntoCabinet()
{
    std::vector<Step> steps = lk::test::IntoPlay();
    steps.push_back([](CScriptedGame& a) {
        if (!Idle())
            return false;
        a.Click(ScenePoint(a, *Game()->GetQuestView(), 1250.0f, 400.0f));
        return true;
    });
    steps.push_back([](CScriptedGame& a) {
        if (SceneId() != "scene_b" || !Idle())
            return false;
        a.Click(ScenePoint(a, *Game()->GetQuestView(), 1180.0f, 560.0f));
        return true;
    });
    steps.push_back([](CScriptedGame&) {
        CSlidingPuzzle* puzzle = Puzzle();
        if (SceneId() != "mini_cabinet" || !Idle() || puzzle == nullptr || puzzle->GetParent() == nullptr)
            return false;
        EXPECT_TRUE(puzzle->HasBoard());
        EXPECT_FALSE(puzzle->IsSolved()) << "scrambled";
        return true;
    });
    return steps;
}

bool CabinetOpened()
{
    const qe::CLevel* level = Game()->GetCurrentLevel();
    return Puzzle() == nullptr && level->FindObjectByPath("mini_cabinet/drawing")->HasFlag(qe::CSceneObject::kHidden) &&
           !level->FindObjectByPath("mini_cabinet/inside")->HasFlag(qe::CSceneObject::kHidden);
}

class SlidingPuzzlePlayTest : public lk::test::GameProgramTest
{
protected:
    void SetUp() override
    {
        lk::test::GameProgramTest::SetUp();
        game::SetMinigameSeed(94);
    }
    void TearDown() override
    {
        game::SetMinigameSeed(std::nullopt);
        lk::test::GameProgramTest::TearDown();
    }
};

TEST_F(SlidingPuzzlePlayTest, SolvedByClicksTheCabinetOpens)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    // Every slide takes half a second.
    app.m_FrameLimit = 4000;
    app.m_Script = IntoCabinet();
    int clicks = 0;
    app.m_Script.push_back(lk::test::SlideHome(&Puzzle, &clicks));
    app.m_Script.push_back([&](CScriptedGame& a) {
        if (!Idle() || !CabinetOpened())
            return false;
        EXPECT_EQ(SceneId(), "mini_cabinet");
        EXPECT_GT(clicks, 0);
        a.Quit();
        return true;
    });
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
}

TEST_F(SlidingPuzzlePlayTest, ASecondRunSkipsItAndTheCabinetOpensAllTheSame)
{
    lk::test::PrepareAsTheEntry();
    CScriptedGame app;
    app.m_FrameLimit = 900;
    app.m_Script = IntoCabinet();
    app.m_Script.push_back([](CScriptedGame&) {
        Game()->OnEvent("on_skip_button_pressed", nullptr);
        EXPECT_EQ(Puzzle()->GetState(), CSlidingPuzzle::kSkipping);
        return true;
    });
    app.m_Script.push_back([](CScriptedGame& a) {
        if (!Idle() || !CabinetOpened())
            return false;
        a.Quit();
        return true;
    });
    ASSERT_TRUE(app.Play());
    EXPECT_EQ(app.m_Next, app.m_Script.size());
}
} // namespace
