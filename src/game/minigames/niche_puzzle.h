#pragma once
// The sample level's minigame "niche_puzzle" (the minigame block of the close-up mini_niche, off scene_a): two gems
// dragged inside the niche's tray onto their sockets, the blue one held back until the red one is in place. A gem
// put in place shows on its socket with the clip "put_sound"; with both in, the stone plate beside them rises and
// fades away, the block's commands run and the puzzle completes. Its layout is the template "niche_puzzle": the
// plate a "scene_object", the gems "drag" pieces.
#include <cstdint>

#include "game/minigames/hydra.h"

namespace game
{
class CNichePuzzle : public CHydra
{
public:
    static constexpr const char* kName = "niche_puzzle";
    static constexpr const char* kTemplate = "niche_puzzle";
    // How far the plate rises on the screen before it fades (within the close-up), and how long it takes.
    static constexpr float kPlateRise = 80.0f;
    static constexpr uint32_t kPlateRiseMs = 600;

    explicit CNichePuzzle(gamestate::ISavable* parentState);
    ~CNichePuzzle() override;

    int32_t GetPlacedCount() const { return m_Placed; }
    CSceneObjectWidget<CLayout<lk::gui::CWidget>>* GetPlate() const;
    CSceneObjectDragWidget* GetPiece(const Name& id) const;

protected:
    void Setup() override;

private:
    void OnPiecePut();
    // The plate rises, then fades with its object; at the end of the fade the puzzle is solved (without a plate, at
    // once).
    void LiftPlate();
    void Solve();

    int32_t m_Placed = 0;
};

// Makes the minigame registry create a niche puzzle for the name "niche_puzzle".
void RegisterNichePuzzle();
} // namespace game
