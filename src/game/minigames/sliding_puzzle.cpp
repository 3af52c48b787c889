/*
 * A click slides a piece into the gap of the board, and the minigame completes when each cell is
 * back at its home row and column. FindBoard records the pieces in m_Cells and sets m_EmptyCell
 * last, so a non-null m_EmptyCell means a usable board. TryMove serves both the shuffle,
 * instantly, and the clicks, through the action queue that OnUpdate steps. m_State admits one
 * slide at a time, and once a skip has begun it stays at kSkipping, so clicks are refused from
 * then on.
 */
#include "game/minigames/sliding_puzzle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/diag/log.h"
#include "core/misc/float_to_int.h"
#include "game/minigames/puzzle_frame.h"
#include "game/scene/quest_view.h"
#include "game/scene/scene_object_widget.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/group_actions.h"
#include "qe/actions/move_action.h"
#include "qe/group_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
CSlidingPuzzle::CSlidingPuzzle(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CSlidingPuzzle::~CSlidingPuzzle() = default;

bool CSlidingPuzzle::FindBoard()
{
    qe::CScene* scene = GetScene();
    auto* drawing =
        dynamic_cast<qe::CGroupObject*>(scene != nullptr ? scene->FindObject(qe::LevelText("drawing")) : nullptr);
    if (drawing == nullptr)
    {
        LK_LOG("game", 3, "%s: the scene has no group \"drawing\": the board stays inert", GetId().c_str());
        return false;
    }
    int32_t n = 1;
    for (int32_t row = 0; row < kSide; ++row)
    {
        for (int32_t column = 0; column < kSide; ++column, ++n)
        {
            char id[8];
            // The ids have two digits and run row by row: row 2, column 1 gives n = 10, the piece
            // "10", stored at index 9.
            std::snprintf(id, sizeof(id), "%02d", n);
            qe::CSceneObject* piece = drawing->FindObject(qe::LevelText(id));
            if (piece == nullptr)
            {
                LK_LOG("game", 3, "%s: the group \"drawing\" has no piece \"%s\": the board stays inert",
                       GetId().c_str(), id);
                return false;
            }
            m_Cells[static_cast<size_t>(n - 1)] = Cell{row, column, row, column, piece, piece->GetPosition()};
        }
    }
    const Name emptyText = GetArgument(Name("empty_cell"));
    const int32_t empty = GetArgumentInt(Name("empty_cell"));
    if (empty < 1 || empty > kCellCount)
    {
        LK_LOG("game", 3, "%s: \"empty_cell\" is '%s', not a piece from 1 to 16: the board stays inert",
               GetId().c_str(), emptyText.c_str());
        return false;
    }
    // Set only once each piece is found, so an earlier return leaves the board inert even with
    // some cells already filled.
    m_EmptyCell = &m_Cells[static_cast<size_t>(empty - 1)];
    return true;
}

void CSlidingPuzzle::Setup()
{
    if (FindBoard())
        Shuffle();
}

bool CSlidingPuzzle::IsNeighbour(const Cell& a, const Cell& b)
{
    // Rows plus columns apart: 1 for a cell beside, above or below, 2 for a diagonal one, 0 for
    // the cell itself.
    return std::abs(a.m_Row - b.m_Row) + std::abs(a.m_Column - b.m_Column) == 1;
}

void CSlidingPuzzle::Shuffle()
{
    std::mt19937 engine(GetMinigameSeed());
    std::vector<Cell*> neighbours;
    // Scrambling by real slides from the solved board keeps it solvable, which a random
    // arrangement of the pieces would not ensure.
    for (int32_t move = 0; move < m_ShuffleMoves; ++move)
    {
        neighbours.clear();
        for (Cell& cell : m_Cells)
        {
            if (IsNeighbour(cell, *m_EmptyCell))
                neighbours.push_back(&cell);
        }
        if (neighbours.size() > 1)
            std::shuffle(neighbours.begin(), neighbours.end(), engine);
        static_cast<void>(TryMove(*neighbours.front(), true));
    }
}

bool CSlidingPuzzle::TryMove(Cell& cell, bool instant)
{
    if (m_EmptyCell == nullptr || m_State == kSliding || !IsNeighbour(cell, *m_EmptyCell))
        return false;
    if (m_State != kSkipping)
        m_State = kSliding;
    // Both positions are read before the gap's object is put on the piece's old place.
    const lk::misc::FloatVector from = cell.m_Object->GetPosition();
    const lk::misc::FloatVector to = m_EmptyCell->m_Object->GetPosition();
    const qe::actions::ActionPtr move(new qe::actions::CMoveAction2(cell.m_Object, from, to, m_MoveDuration, 0.0f));
    m_EmptyCell->m_Object->SetPositionPoint(from);
    // The records keep their index and only trade grid places, so m_EmptyCell never has to change:
    // a gap at (3, 3) and a piece at (3, 2) become (3, 2) and (3, 3). This precedes the end of an
    // animated slide, so the solved test waits for the callback.
    std::swap(cell.m_Row, m_EmptyCell->m_Row);
    std::swap(cell.m_Column, m_EmptyCell->m_Column);
    if (instant)
    {
        // Finishing the action without queueing it puts the piece in place at once. No solved test
        // follows, so the shuffle cannot complete the minigame.
        move->Finish();
        if (m_State != kSkipping)
            m_State = kReady;
        return true;
    }
    m_Actions.Push(move.get(), [this] {
        if (m_State != kSkipping)
            m_State = kReady;
        CheckSolved();
    });
    PlayClipAction(*this, GetScene()->FindClip(qe::LevelText("move_sound")));
    return true;
}

bool CSlidingPuzzle::IsSolved() const
{
    return std::all_of(m_Cells.begin(), m_Cells.end(), [](const Cell& cell) {
        return cell.m_Row == cell.m_HomeRow && cell.m_Column == cell.m_HomeColumn;
    });
}

// HasBoard is needed because cells that were never filled hold zeros for both places and would
// count as solved.
void CSlidingPuzzle::CheckSolved()
{
    // A solve under a running skip completes first; the skip's own completion then finds it done.
    if (HasBoard() && IsSolved())
        Complete();
}

bool CSlidingPuzzle::OnMouseUp(lk::misc::IntVector point, int32_t /*button*/, uint32_t /*modifiers*/, int pass)
{
    CQuestView* view = GetGameQuestView();
    if (pass != kHitTestPass || view == nullptr || m_State != kReady || !HasBoard())
        return false;
    // The pointer as the view sees it: an open miniscene's offset is the view's to take away.
    const lk::misc::FloatVector absolute = GetAbsolutePosition(false);
    const lk::misc::IntVector scene = lk::misc::TruncateToInt(
        view->ScreenToSceneF({static_cast<float>(point.x) + absolute.x, static_cast<float>(point.y) + absolute.y}));
    for (Cell& cell : m_Cells)
    {
        if (cell.m_Object->HitTest(scene))
            return TryMove(cell, false);
    }
    return false;
}

void CSlidingPuzzle::OnUpdate()
{
    CMinigame::OnUpdate();
    m_Actions.Next();
}

qe::actions::CAction* CSlidingPuzzle::MakeFade(float from, float to) const
{
    std::vector<qe::actions::ActionPtr> fades;
    for (const Cell& cell : m_Cells)
        fades.emplace_back(new qe::actions::CAlphaAction(cell.m_Object, from, to, m_FadeDuration));
    return new qe::actions::CParallelAction(std::move(fades));
}

void CSlidingPuzzle::Skip()
{
    if (m_State == kSkipping || IsCompleted())
        return;
    if (!HasBoard())
    {
        CMinigame::Skip();
        return;
    }
    // Set before the fade is queued, so a slide still under way ends without going back to kReady
    // and a second call returns early.
    m_State = kSkipping;
    m_Actions.Push(MakeFade(1.0f, 0.0f), [this] {
        // Runs at the end of the fade to alpha 0, so the jumps home are not seen.
        for (Cell& cell : m_Cells)
        {
            if (cell.m_Row == cell.m_HomeRow && cell.m_Column == cell.m_HomeColumn)
                continue;
            cell.m_Object->SetPositionPoint(cell.m_HomePosition);
            cell.m_Row = cell.m_HomeRow;
            cell.m_Column = cell.m_HomeColumn;
        }
        m_Actions.Push(MakeFade(0.0f, 1.0f), [this] { CMinigame::Skip(); });
    });
}

qe::CMinigameBase* CreateSlidingPuzzleMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CSlidingPuzzle(id, GetMinigameParentState(id));
}

void RegisterSlidingPuzzleMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CSlidingPuzzle::kName), &CreateSlidingPuzzleMinigame);
}
} // namespace game
