// The sliding puzzle on a board of sixteen square areas (cells 100 units apart) with a fixed seed: the scrambled
// board stays consistent, slides by TryMove and by clicks (neighbours only, one at a time, the lower number where
// pieces overlap), the solving slide completes as it ends and the block goes on, a skip fades, sends the pieces
// home and completes once (also over the solving slide), and a board the scene or the block gets wrong is inert
// but skippable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "game/minigames/puzzle_kit.h"
#include "game/minigames/sliding_puzzle.h"
#include "qe/scene_object.h"

namespace
{
using game::CSlidingPuzzle;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;
using qe::LevelText;
using Cell = CSlidingPuzzle::Cell;
using Name = game::CMinigame::Name;

// Without the piece of that number; -1: no group at all.
std::string Board(int missing = 0)
{
    // A negative number stands for a scene without the drawing group, which is a different failure
    // from a group that lacks one piece.
    if (missing < 0)
        return "";
    std::string xml = R"(<group id="drawing" guid="d">)";
    // Pieces are laid out row by row, four to a row. For n = 7, (7 - 1) % 4 = 2 and (7 - 1) / 4 =
    // 1, so "07" stands at x = 300, y = 200. The default missing = 0 matches no n and leaves the
    // board full.
    for (int n = 1; n <= 16; ++n)
    {
        if (n == missing)
            continue;
        char id[8];
        std::snprintf(id, sizeof(id), "%02d", n);
        xml += PuzzleKit::Area(id, 100.0f + 100.0f * static_cast<float>((n - 1) % 4),
                               100.0f + 100.0f * static_cast<float>((n - 1) / 4), 90.0f);
    }
    return xml + "</group>";
}

// Fixture that plays one board per test and looks at the puzzle through its cells. A cell's index
// is fixed by its home place, while m_Row and m_Column follow the piece around, so helpers that
// ask what is at a place now have to search, and those that ask for a home can index directly.
class SlidingPuzzleTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterSlidingPuzzleMinigame();
    }
    void TearDown() override
    {
        // The test's reference goes before the kit is torn down, so the puzzle does not outlive
        // the view and window it was played in.
        m_Puzzle.reset();
        PuzzleKit::TearDown();
    }
    // Plays the board and picks the puzzle out of the view's minigames by its type. The door is
    // the object the block's script hides after the minigame, which is how a test sees that the
    // script went on. One frame is run and its events dropped, so that a test's later TakeEvents
    // holds only what the test itself caused.
    void Start(const char* emptyCell = "16", int missing = 0)
    {
        Play(Board(missing) + Clip("move_sound") + Area("door", 700, 500, 40),
             Block("m1", "sliding_puzzle", {{"empty_cell", emptyCell}}, "door"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* puzzle = dynamic_cast<CSlidingPuzzle*>(made.get()))
                m_Puzzle = puzzle;
        ASSERT_NE(m_Puzzle, nullptr);
        ASSERT_EQ(m_Puzzle->GetParent(), m_View->FindMinigameWidget());
        Frames(1);
        TakeEvents();
    }
    CSlidingPuzzle& P() { return *m_Puzzle; }
    Cell& CellAt(int row, int column)
    {
        // Searches by current place, since after a scramble the index says nothing about where a
        // piece stands.
        for (int i = 0; i < 16; ++i)
            if (P().GetCell(i).m_Row == row && P().GetCell(i).m_Column == column)
                return P().GetCell(i);
        // The ASSERT macros need a function returning void, so a helper that returns a reference
        // throws instead; GoogleTest reports the exception as a failure of the test.
        throw std::logic_error("no cell");
    }
    // Works for any place because cell row * 4 + column has its home there: row 1, column 2 gives
    // index 6, piece "07", at (300, 200).
    FloatVector HomeOf(int row, int column) { return P().GetCell(row * 4 + column).m_HomePosition; }
    // The cast drops the const of GetEmptyCell, so that the gap can be handed to TryMove like any
    // piece.
    Cell& Gap() { return const_cast<Cell&>(*P().GetEmptyCell()); }
    // A piece at the given offset from the gap, when the board has one there.
    Cell* Beside(int dr, int dc)
    {
        const int r = Gap().m_Row + dr, c = Gap().m_Column + dc;
        return r >= 0 && r < 4 && c >= 0 && c < 4 ? &CellAt(r, c) : nullptr;
    }
    // Tries left, right, above, below, in that order, so the choice is the same in each run. With
    // the gap at (3, 3) it is the piece at (3, 2). Each cell of a 4x4 board has at least two
    // neighbours, so the throw only guards against broken rows and columns.
    Cell& AnyNeighbour()
    {
        for (const auto& [dr, dc] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
            if (Cell* cell = Beside(dr, dc))
                return *cell;
        throw std::logic_error("no neighbour");
    }
    // Every piece at the place of its current cell.
    void ExpectConsistent()
    {
        // The gap is checked as well: it has an object of its own that must follow its row and
        // column.
        for (int i = 0; i < 16; ++i)
        {
            const Cell& cell = P().GetCell(i);
            EXPECT_EQ(cell.m_Object->GetPosition(), HomeOf(cell.m_Row, cell.m_Column)) << "piece " << i + 1;
        }
    }
    // The board solved but for one slide of the piece now beside the gap; that piece.
    Cell& OneSlideFromSolved()
    {
        // Rows, columns and positions are written together, since a cell whose object stands
        // elsewhere would break the consistency the tests rely on. With "16" as the gap at (3, 3),
        // the piece that then moves is "15" from (3, 2), and sliding it back solves the board. The
        // move is made with true, which finishes it at once, so the caller can start the next
        // slide straight away.
        for (int i = 0; i < 16; ++i)
        {
            Cell& cell = P().GetCell(i);
            cell.m_Row = cell.m_HomeRow;
            cell.m_Column = cell.m_HomeColumn;
            cell.m_Object->SetPositionPoint(cell.m_HomePosition);
        }
        Cell& moved = AnyNeighbour();
        EXPECT_TRUE(P().TryMove(moved, true));
        return moved;
    }

    // Counted reference: tests go on asking the puzzle for its state after it has completed and
    // closed.
    boost::intrusive_ptr<CSlidingPuzzle> m_Puzzle;
};

TEST_F(SlidingPuzzleTest, SetupRecordsTheBoardAndScramblesItConsistently)
{
    Start();
    ASSERT_TRUE(P().HasBoard());
    // The content counts cells from 1 and the code from 0, so empty_cell "16" is cell 15.
    EXPECT_EQ(P().GetEmptyCell(), &P().GetCell(15));
    EXPECT_EQ(P().GetCell(6).m_HomePosition, (FloatVector{300.0f, 200.0f})) << "\"07\" is row 1, column 2";
    EXPECT_EQ(P().GetCell(6).m_Object, Object("p/drawing.07"));
    EXPECT_FALSE(P().IsSolved()) << "seed " << kSeed << " scrambles";
    ExpectConsistent();
    EXPECT_EQ(P().GetState(), CSlidingPuzzle::kReady);
    EXPECT_FALSE(P().IsCompleted());
}

TEST_F(SlidingPuzzleTest, OnlyANeighbourOfTheGapSlidesAndOneSlideAtATime)
{
    Start();
    Cell& gap = Gap();
    const FloatVector gapAt = gap.m_Object->GetPosition();
    // A diagonal and the gap itself never slide; neither plays a sound.
    Cell* diagonal = Beside(-1, -1)  ? Beside(-1, -1)
                     : Beside(1, 1)  ? Beside(1, 1)
                     : Beside(-1, 1) ? Beside(-1, 1)
                                     : Beside(1, -1);
    // One of the four diagonals is on the board wherever the gap is. For a gap at (0, 3) the first
    // three offsets leave the board and (1, -1) gives (1, 2).
    ASSERT_NE(diagonal, nullptr);
    for (Cell* refused : {diagonal, &gap})
        EXPECT_FALSE(P().TryMove(*refused, false));
    EXPECT_EQ(P().GetActions().GetPendingCount(), 0u);

    Cell& piece = AnyNeighbour();
    const FloatVector pieceAt = piece.m_Object->GetPosition();
    // Copied before the move, because TryMove exchanges the places of the piece and the gap and
    // the cell's own fields then hold the new one.
    const int row = piece.m_Row, column = piece.m_Column;
    ASSERT_TRUE(P().TryMove(piece, false));
    EXPECT_EQ(P().GetState(), CSlidingPuzzle::kSliding);
    EXPECT_EQ(gap.m_Object->GetPosition(), pieceAt) << "the gap jumps at once";
    EXPECT_EQ(gap.m_Row * 4 + gap.m_Column, row * 4 + column);
    EXPECT_EQ(P().GetActions().GetPendingCount(), 1u) << "the move sound";
    // The gap has already changed places, so this is a true neighbour of it and only the running
    // slide can be the reason for the refusal.
    EXPECT_FALSE(P().TryMove(AnyNeighbour(), false)) << "mid-slide";

    // 260 ms falls inside the slide, and 260 + 300 = 560 ms lies past its end; the solving test
    // below finds a slide still running at 480 ms and over by 560.
    Run(260);
    const FloatVector half = piece.m_Object->GetPosition();
    EXPECT_NE(half, pieceAt);
    EXPECT_NE(half, gapAt) << "the piece moves over its time";
    // Its end is heard at the frame after it finished.
    Run(300);
    EXPECT_EQ(P().GetState(), CSlidingPuzzle::kReady);
    EXPECT_EQ(piece.m_Object->GetPosition(), gapAt);
    ExpectConsistent();
    EXPECT_TRUE(P().TryMove(AnyNeighbour(), false)) << "the next slide after the end";
}

TEST_F(SlidingPuzzleTest, ClicksSlideThePieceUnderThePointerTheLowerNumberFirst)
{
    Start();
    Cell* far = nullptr;
    for (int i = 0; i < 16 && far == nullptr; ++i)
    {
        Cell& cell = P().GetCell(i);
        // Rows and columns apart are added, so a diagonal piece counts 1 + 1 = 2 and is far, just
        // as one two places along the row is.
        if (&cell != &Gap() && std::abs(cell.m_Row - Gap().m_Row) + std::abs(cell.m_Column - Gap().m_Column) > 1)
            far = &cell;
    }
    ASSERT_NE(far, nullptr);
    EXPECT_FALSE(ClickAt(far->m_Object->GetPosition())) << "no neighbour: not handled";
    EXPECT_FALSE(ClickAt(Gap().m_Object->GetPosition()));
    EXPECT_FALSE(ClickAt({790.0f, 20.0f})) << "no piece";
    EXPECT_EQ(P().GetState(), CSlidingPuzzle::kReady);

    // The far piece laid over a neighbour: the lower number decides.
    Cell& near = AnyNeighbour();
    const FloatVector nearAt = near.m_Object->GetPosition();
    const FloatVector farAt = far->m_Object->GetPosition();
    far->m_Object->SetPositionPoint(nearAt);
    // The order of addresses stands for the order of numbers, which holds as long as the cells lie
    // in one array by number. If the far piece is lower it takes the click and, being no
    // neighbour, leaves it unhandled; otherwise the near one takes it and starts to slide. Both
    // ways the test arrives at a running slide.
    const bool farIsLower = far < &near;
    EXPECT_EQ(ClickAt(nearAt), !farIsLower);
    far->m_Object->SetPositionPoint(farAt);
    if (farIsLower)
    {
        EXPECT_TRUE(ClickAt(nearAt)) << "uncovered";
    }
    EXPECT_EQ(P().GetState(), CSlidingPuzzle::kSliding);
    EXPECT_FALSE(ClickAt(AnyNeighbour().m_Object->GetPosition())) << "a click mid-slide is ignored";
}

TEST_F(SlidingPuzzleTest, TheSolvingSlideCompletesAsItEndsAndTheBlockGoesOn)
{
    Start();
    Cell& last = OneSlideFromSolved();
    ASSERT_FALSE(P().IsSolved());
    ASSERT_TRUE(ClickAt(last.m_Object->GetPosition()));
    Run(480);
    EXPECT_TRUE(TakeEvents().empty()) << "not while it slides";
    Run(80);
    EXPECT_EQ(TakeEvents(), (Names{"sound", "completed sliding_puzzle", "closed sliding_puzzle"}));
    EXPECT_TRUE(P().IsSolved());
    // The script continues over the following frames, not within the completion itself.
    Frames(3);
    EXPECT_TRUE(Object("p/door")->HasFlag(qe::CSceneObject::kHidden)) << "the block's script went on";
}

TEST_F(SlidingPuzzleTest, ASkipFadesOutSendsThePiecesHomeFadesInAndCompletesOnce)
{
    Start();
    P().Skip();
    P().Skip();
    EXPECT_EQ(P().GetState(), CSlidingPuzzle::kSkipping);
    EXPECT_FALSE(ClickAt(AnyNeighbour().m_Object->GetPosition())) << "clicks are ignored";
    // 260 ms is about the middle of the fade out: the pieces are partly transparent and still
    // scrambled.
    Run(260);
    EXPECT_LT(P().GetCell(0).m_Object->GetAlpha(), 1.0f);
    EXPECT_FALSE(P().IsSolved()) << "home only once faded out";
    // The fade's end reaches the queue a few frames after its 500 ms.
    Run(340);
    EXPECT_TRUE(P().IsSolved());
    EXPECT_FLOAT_EQ(P().GetCell(0).m_Object->GetAlpha(), 0.0f);
    ExpectConsistent();
    EXPECT_TRUE(TakeEvents().empty());
    // Long enough for the fade in, which is what the completion waits for: the events were still
    // empty at full transparency.
    Run(600);
    EXPECT_FLOAT_EQ(P().GetCell(0).m_Object->GetAlpha(), 1.0f);
    EXPECT_EQ(TakeEvents(),
              (Names{"sound", "completed sliding_puzzle", "skiped sliding_puzzle", "closed sliding_puzzle"}));
    P().Skip();
    Frames(3);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SlidingPuzzleTest, ASkipDuringTheSolvingSlideLetsTheSolveCompleteAlone)
{
    Start();
    ASSERT_TRUE(P().TryMove(OneSlideFromSolved(), false));
    P().Skip();
    // Longer than the slide and both fades of a skip together, so a second completion or a late
    // skip would have shown up by now.
    Run(1200);
    const Names events = TakeEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "completed sliding_puzzle"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "skiped sliding_puzzle"), 0);
    EXPECT_EQ(events.front(), "sound");
}

// What Start is given: the text of empty_cell and the number of the piece left out, with 0 for
// none and -1 for no group.
struct BadBoard
{
    const char* emptyCell;
    int missing;
};

class SlidingPuzzleContentTest : public SlidingPuzzleTest, public ::testing::WithParamInterface<BadBoard>
{
};

TEST_P(SlidingPuzzleContentTest, ABoardItCannotUseIsInertButSkippable)
{
    Start(GetParam().emptyCell, GetParam().missing);
    EXPECT_FALSE(P().HasBoard());
    EXPECT_FALSE(P().TryMove(P().GetCell(14), false));
    EXPECT_FALSE(ClickAt({500.0f, 400.0f}));
    Frames(2);
    EXPECT_TRUE(TakeEvents().empty());
    P().Skip();
    // Read with no frame in between: without a board there is nothing to fade, so the skip
    // completes within the call, and the close is not among the events yet.
    EXPECT_EQ(TakeEvents(), (Names{"sound", "completed sliding_puzzle", "skiped sliding_puzzle"}));
}

// "0" and "17" lie just outside 1 to 16 and "x" is no number, each on a full board, so only the
// argument is wrong. The last two have a good argument and a board short of piece 7 or missing
// altogether.
INSTANTIATE_TEST_SUITE_P(Cases, SlidingPuzzleContentTest,
                         ::testing::Values(BadBoard{"0", 0}, BadBoard{"17", 0}, BadBoard{"x", 0}, BadBoard{"", 0},
                                           BadBoard{"16", 7}, BadBoard{"16", -1}));
} // namespace
