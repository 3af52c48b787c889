/*
 * Lays out a row of clickable gems and completes once each has been clicked. Setup creates them
 * hidden, and ShowPieces, run from every update, works out their visibility afresh from the
 * block's conditions, the current scene and m_Clicked. ClickPiece adds an index to that saved
 * list, so a restored game hides the same pieces without any further state.
 */
#include "game/minigames/chest_puzzle.h"

#include <algorithm>

#include "game/base/game_functions.h"
#include "game/base/game_interfaces.h"
#include "game/scene/quest_view.h"
#include "game/widgets/layout.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
constexpr const char* kPieceImages[CChestPuzzle::kMaxPieces] = {"gem_red", "gem_green", "gem_blue", "gem_gold"};
constexpr float kPieceSize = 128.0f;
constexpr float kPieceGap = 220.0f;
constexpr float kPiecesTop = 160.0f;
constexpr float kPiecesLeft = 560.0f;
} // namespace

CChestPuzzle::CChestPuzzle(gamestate::ISavable* parentState)
    : CMinigame(Name(kName), parentState),
      m_Clicked(static_cast<gamestate::CSavableGameState*>(this), gamestate::Id("clicked"))
{
}

CChestPuzzle::~CChestPuzzle() = default;

void CChestPuzzle::Setup()
{
    // Starts at the maximum, and a count outside 1 to 4 falls back to it, so "pieces" of 7 gives
    // 4. If the key appears twice, the last one counts.
    int32_t count = kMaxPieces;
    for (uint32_t i = 0; i < GetArgumentCount(); ++i)
    {
        if (GetArgumentKey(i) == qe::LevelText("pieces"))
            count = ParseInt(GetArgumentValue(i).c_str());
    }
    if (count < 1 || count > kMaxPieces)
        count = kMaxPieces;
    for (int32_t i = 0; i < count; ++i)
    {
        const boost::intrusive_ptr<CLayoutImageWidget> piece(
            new CLayoutImageWidget(Name(kPieceImages[i]), Name(("piece_" + std::to_string(i)).c_str())));
        piece->SetSize(kPieceSize, kPieceSize);
        // Left edges are 220 apart: 560, 780, 1000 and 1220, which leaves 92 between pieces 128
        // wide.
        const lk::misc::FloatVector at{kPiecesLeft + kPieceGap * static_cast<float>(i), kPiecesTop};
        piece->SetBasePosition(at);
        piece->SetPosition(at);
        piece->SetClickable(true);
        piece->AddFlags(kHidden);
        // The index is captured by value, because it is also what gets saved and what GetPiece
        // looks up.
        On(piece->m_MouseUpEvent, [this, i](lk::misc::IntVector) { ClickPiece(i); });
        AddChild(piece);
        m_Pieces.push_back(piece);
    }
}

bool CChestPuzzle::IsPieceClicked(int32_t index) const
{
    const auto& clicked = m_Clicked.GetElements();
    return std::any_of(clicked.begin(), clicked.end(), [index](const auto& value) { return *value == index; });
}

lk::gui::CBaseWidget* CChestPuzzle::GetPiece(int32_t index) const
{
    return index >= 0 && index < GetPieceCount() ? m_Pieces[static_cast<size_t>(index)].get() : nullptr;
}

void CChestPuzzle::ClickPiece(int32_t index)
{
    lk::gui::CBaseWidget* piece = GetPiece(index);
    if (piece == nullptr || piece->IsHidden() || IsCompleted() || IsPieceClicked(index))
        return;
    // Recorded before the check below, which would otherwise find this piece still unclicked.
    // Hiding it at once spares waiting for the next update.
    m_Clicked.Append() = index;
    piece->AddFlags(kHidden);
    for (int32_t i = 0; i < GetPieceCount(); ++i)
    {
        if (!IsPieceClicked(i))
            return;
    }
    // The block's commands are what opening the chest does to the scene.
    RunCommands();
    Complete();
}

void CChestPuzzle::ShowPieces()
{
    // A miniscene over its scene (the chest's inside) keeps them away until it closes.
    const IGameWindow* window = GetGameWindowInterface();
    // Without a window or a quest view there is no scene to compare with, and the pieces are
    // treated as being in the current one.
    const CQuestView* view = window != nullptr ? window->GetQuestView() : nullptr;
    const bool current = view == nullptr || view->GetCurrentScene() == GetScene();
    const bool open = current && AreBlockConditionsMet() && !IsCompleted();
    for (int32_t i = 0; i < GetPieceCount(); ++i)
    {
        lk::gui::CBaseWidget& piece = *m_Pieces[static_cast<size_t>(i)];
        const bool shown = open && !IsPieceClicked(i);
        // Only the hidden bit changes; other flags stay. As this runs on each update, a piece
        // hidden or shown from elsewhere does not stay so.
        piece.SetFlags(shown ? piece.GetFlags() & ~kHidden : piece.GetFlags() | kHidden);
    }
}

void CChestPuzzle::End()
{
    CMinigame::End();
    ShowPieces();
}

void CChestPuzzle::SetParent(lk::gui::CBaseWidget* parent)
{
    // Visibility is brought up to date before the base class changes the parent, so the pieces do
    // not carry an old state into it.
    ShowPieces();
    CMinigame::SetParent(parent);
}

void CChestPuzzle::OnUpdate()
{
    CMinigame::OnUpdate();
    ShowPieces();
}

void RegisterChestPuzzle()
{
    // The name given by the registry only finds the parent state; the constructor names the
    // minigame kName itself.
    qe::scripts::GetMinigameFactory()->Register(
        qe::LevelText(CChestPuzzle::kName), [](const qe::LevelText& name) -> qe::CMinigameBase* {
            return new CChestPuzzle(GetMinigameParentState(CMinigame::Name(name.c_str())));
        });
}
} // namespace game
