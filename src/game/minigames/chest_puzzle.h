#pragma once
// The sample level's minigame "chest_puzzle" (the minigame block of scene_b): once the chest was opened (the
// block's conditions) it shows its pieces ("pieces" of the block, 1 to 4, else 4) over the scene; a click takes a
// piece away, and with the last one the puzzle is solved: the block's commands run and it completes. The pieces
// clicked are saved under "clicked".
#include <cstdint>
#include <vector>

#include "game/scene/minigame.h"
#include "gamestate/savable.h"

namespace game
{
class CChestPuzzle : public CMinigame
{
public:
    static constexpr const char* kName = "chest_puzzle";
    static constexpr int32_t kMaxPieces = 4;

    explicit CChestPuzzle(gamestate::ISavable* parentState);
    ~CChestPuzzle() override;

    int32_t GetPieceCount() const { return static_cast<int32_t>(m_Pieces.size()); }
    bool IsPieceClicked(int32_t index) const;
    // Nothing for a piece clicked before, one out of range, while hidden or once solved.
    void ClickPiece(int32_t index);
    lk::gui::CBaseWidget* GetPiece(int32_t index) const;

    void End() override;
    void SetParent(lk::gui::CBaseWidget* parent) override;
    void OnUpdate() override;

protected:
    void Setup() override;

private:
    // A piece shows while the chest was opened and it is not clicked.
    void ShowPieces();

    gamestate::CSavableContainer<int32_t> m_Clicked;
    std::vector<lk::gui::WidgetPtr> m_Pieces;
};

// Makes the minigame registry create a chest puzzle for the name "chest_puzzle".
void RegisterChestPuzzle();
} // namespace game
