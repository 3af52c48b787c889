#pragma once
// The minigame "hydra": pieces lying in the scene are dragged onto their places. Each piece is a drag widget of the
// template "hydra" (local type "drag") bound to the piece's scene objects; the hydra counts them, plays the scene's
// clip "put_sound" for every piece put in place, keeps a piece whose object "depend"s on another object locked
// until a put finds that object shown, stacks the pieces among their siblings by their scene depths (the scene
// sorts its objects by depth while the hydra plays) and completes with the last put.
#include <cstdint>
#include <vector>

#include "game/base/events.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_drag_widget.h"

namespace game
{
class CHydra : public CMinigame
{
public:
    static constexpr const char* kName = "hydra";

    CHydra(const Name& name, gamestate::ISavable* parentState);
    ~CHydra() override;

    // For the creator of the local type "drag", right after it built the piece on the hydra's scene.
    void AttachDragWidget(CSceneObjectDragWidget* widget);
    // Once the hydra is started: the piece's layer, and its lock when one of its objects has a "depend".
    void LockDependentPiece(CSceneObjectDragWidget* widget);
    // The piece's layer among its siblings: its last object's depth above the scene's lowest.
    void SyncDragWidgetLayer(CSceneObjectDragWidget* widget);
    // The put sound; the last put completes.
    void OnPiecePut();

    int32_t GetPiecesLeft() const { return m_PiecesLeft; }

    Event<> m_PutEvent;

protected:
    void Setup() override;

private:
    // What a piece holds of the hydra: let go when the hydra goes, for a piece may outlive it.
    struct Piece
    {
        boost::intrusive_ptr<CSceneObjectDragWidget> m_Widget;
        std::vector<Listener::Abstract*> m_Subscriptions;
    };
    Piece* FindPiece(const CSceneObjectDragWidget* widget);

    int32_t m_PiecesLeft = 0;
    std::vector<Piece> m_Pieces;
    // Declared after the put event, so that its subscriptions end before it.
    Listener m_PutListener;
};

qe::CMinigameBase* CreateHydra(const qe::LevelText& name);
void RegisterHydraMinigame();
} // namespace game
