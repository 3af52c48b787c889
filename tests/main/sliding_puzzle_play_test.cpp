// The cabinet's sliding puzzle played in the game program on the sample, by SDL events through the quest view:
// from scene_a to scene_b, the cabinet opened into its close-up, the board (its seed fixed) solved by clicks on the
// pieces that a small search finds, and the cabinet opens; in a second run the skip (the event the HUD's skip
// button raises) fades the board home and the cabinet opens all the same.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "game/app/game_window.h"
#include "game/minigames/puzzle_frame.h"
#include "game/minigames/sliding_puzzle.h"
#include "main/game_play.h"
#include "qe/level.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace
{
using game::CSlidingPuzzle;
using lk::test::CScriptedGame;
using lk::test::ScenePoint;
using Step = CScriptedGame::Step;
using Board = std::array<int, 16>;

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

// The cells (row * 4 + column) of the pieces to slide, in order, found by A* with the Manhattan distance.
std::vector<int> Solve(CSlidingPuzzle& puzzle)
{
    Board start{};
    for (int i = 0; i < 16; ++i)
        start[static_cast<size_t>(puzzle.GetCell(i).m_Row * 4 + puzzle.GetCell(i).m_Column)] = i;
    const int gap = static_cast<int>(puzzle.GetEmptyCell() - &puzzle.GetCell(0));
    const auto cost = [gap](const Board& b) {
        int sum = 0;
        for (int at = 0; at < 16; ++at)
            if (b[static_cast<size_t>(at)] != gap)
                sum += std::abs(at / 4 - b[static_cast<size_t>(at)] / 4) +
                       std::abs(at % 4 - b[static_cast<size_t>(at)] % 4);
        return sum;
    };
    std::map<Board, std::pair<Board, int>> from{{start, {start, -1}}};
    using Entry = std::pair<std::pair<int, int>, Board>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    open.push({{cost(start), 0}, start});
    Board done{};
    while (!open.empty())
    {
        const auto [score, board] = open.top();
        open.pop();
        if (cost(board) == 0)
        {
            done = board;
            break;
        }
        int empty = 0;
        while (board[static_cast<size_t>(empty)] != gap)
            ++empty;
        for (const int step : {-4, 4, -1, 1})
        {
            const int to = empty + step;
            if (to < 0 || to > 15 || ((step == 1 || step == -1) && to / 4 != empty / 4))
                continue;
            Board next = board;
            std::swap(next[static_cast<size_t>(empty)], next[static_cast<size_t>(to)]);
            if (from.emplace(next, std::pair{board, to}).second)
                open.push({{score.second + 1 + cost(next), score.second + 1}, next});
        }
    }
    std::vector<int> cells;
    for (Board at = done; from.at(at).second >= 0; at = from.at(at).first)
        cells.insert(cells.begin(), from.at(at).second);
    return cells;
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
    // A click lands at the window's next frame: the next one waits until the slide it started has ended, so that
    // no click is sent twice; the path is searched again from the board as it stands each time.
    int clicks = 0;
    bool clicked = false;
    app.m_Script.push_back([&](CScriptedGame& a) {
        CSlidingPuzzle* puzzle = Puzzle();
        if (puzzle->IsSolved() || puzzle->IsCompleted())
            return true;
        if (puzzle->GetState() != CSlidingPuzzle::kReady)
        {
            clicked = false;
            return false;
        }
        if (clicked)
            return false;
        const std::vector<int> moves = Solve(*puzzle);
        for (int i = 0; i < 16 && !moves.empty(); ++i)
        {
            const CSlidingPuzzle::Cell& cell = puzzle->GetCell(i);
            if (cell.m_Row * 4 + cell.m_Column != moves.front())
                continue;
            const lk::misc::FloatVector at = cell.m_Object->GetPosition();
            a.Click(ScenePoint(a, *Game()->GetQuestView(), at.x, at.y));
            clicked = true;
            ++clicks;
            break;
        }
        return false;
    });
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
