#pragma once
// The minigame "sliding_puzzle": the fifteen puzzle on a 4 by 4 board of scene objects, the children "01" to "16"
// of the group "drawing", one of which (the block's "empty_cell", 1 to 16) stands for the gap. The board as it
// stands at set-up is the solution; 30 random slides scramble it. A click on a neighbour of the gap slides it in
// while the gap's object jumps to the piece's old place; with every piece home the minigame completes. A skip fades
// the board out, puts every piece home and fades it in before the minigame's own skip. A board the scene lacks is
// logged and left inert: the minigame can still be skipped.
#include <array>
#include <cstdint>

#include "core/misc/float_vector.h"
#include "game/base/action_queue.h"
#include "game/scene/minigame.h"

namespace qe
{
class CSceneObject;
}

namespace game
{
class CSlidingPuzzle : public CMinigame
{
public:
    static constexpr const char* kName = "sliding_puzzle";
    static constexpr int32_t kSide = 4;
    static constexpr int32_t kCellCount = kSide * kSide;

    enum State : int32_t
    {
        kReady = 0,
        kSliding = 1,
        kSkipping = 2,
    };

    struct Cell
    {
        int32_t m_HomeRow = 0;
        int32_t m_HomeColumn = 0;
        int32_t m_Row = 0;
        int32_t m_Column = 0;
        qe::CSceneObject* m_Object = nullptr;
        lk::misc::FloatVector m_HomePosition;
    };

    CSlidingPuzzle(const Name& name, gamestate::ISavable* parentState);
    ~CSlidingPuzzle() override;

    // Slides the piece of the record into the gap: false while a slide animates, for a piece that is no neighbour
    // of the gap (the gap itself included) and on an inert board.
    bool TryMove(Cell& cell, bool instant);
    void Skip() override;
    bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
    void OnUpdate() override;

    State GetState() const { return m_State; }
    // False when the scene lacks the board or "empty_cell" names no piece.
    bool HasBoard() const { return m_EmptyCell != nullptr; }
    Cell& GetCell(int32_t index) { return m_Cells[static_cast<size_t>(index)]; }
    const Cell* GetEmptyCell() const { return m_EmptyCell; }
    bool IsSolved() const;

    const uint32_t m_MoveDuration = 500;
    const uint32_t m_FadeDuration = 500;
    const int32_t m_ShuffleMoves = 30;

protected:
    void Setup() override;

private:
    bool FindBoard();
    void Shuffle();
    void CheckSolved();
    // The parallel fade of every piece from the one alpha to the other.
    qe::actions::CAction* MakeFade(float from, float to) const;
    static bool IsNeighbour(const Cell& a, const Cell& b);

    CActionQueue m_Actions;
    State m_State = kReady;
    std::array<Cell, kCellCount> m_Cells{};
    Cell* m_EmptyCell = nullptr;
};

qe::CMinigameBase* CreateSlidingPuzzleMinigame(const qe::LevelText& name);
void RegisterSlidingPuzzleMinigame();
} // namespace game
