#pragma once
// The shortest slides that put a sliding board home, found from the board as it stands, and the clicks that play them.
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>
#include <utility>
#include <vector>

#include "game/app/game_window.h"
#include "game/minigames/sliding_puzzle.h"
#include "main/game_play.h"
#include "qe/scene_object.h"

namespace lk::test
{
// The cells (row * 4 + column) of the pieces to slide, in order, found by A* with the Manhattan distance.
inline std::vector<int> SolveSliding(game::CSlidingPuzzle& puzzle)
{
    using Board = std::array<int, 16>;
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

// Clicks the pieces home. A click lands at the window's next frame: the next one waits until the slide it started
// has ended, so that no click is sent twice; the path is searched again from the board as it stands each time.
// Done once the board is solved; each click is counted.
inline CScriptedGame::Step SlideHome(std::function<game::CSlidingPuzzle*()> find, int* clicks = nullptr)
{
    return [find = std::move(find), clicks, clicked = false](CScriptedGame& a) mutable {
        game::CSlidingPuzzle* puzzle = find();
        if (puzzle == nullptr)
            return false;
        if (puzzle->IsSolved() || puzzle->IsCompleted())
            return true;
        if (puzzle->GetState() != game::CSlidingPuzzle::kReady)
        {
            clicked = false;
            return false;
        }
        if (clicked)
            return false;
        const std::vector<int> moves = SolveSliding(*puzzle);
        for (int i = 0; i < 16 && !moves.empty(); ++i)
        {
            const game::CSlidingPuzzle::Cell& cell = puzzle->GetCell(i);
            if (cell.m_Row * 4 + cell.m_Column != moves.front())
                continue;
            const lk::misc::FloatVector at = cell.m_Object->GetPosition();
            a.Click(ScenePoint(a, *game::CGameWindow::GetInstance()->GetQuestView(), at.x, at.y));
            clicked = true;
            if (clicks)
                ++*clicks;
            break;
        }
        return false;
    };
}
} // namespace lk::test
