#pragma once
// The drag puzzle's base: it keeps a count of its drag pieces and fires its put event for every piece put in place,
// on which it plays the scene's clip "put_sound". Its pieces keep where they are dropped, stack among their siblings
// by their scene depth, and a piece whose object "depend"s on another object is locked until a placement has shown
// that object. Puzzles register its local widget types for their templates.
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
    CHydra(const Name& name, gamestate::ISavable* parentState);
    ~CHydra() override;

    // For the creator of the local widget type "drag", right after it built the piece for the hydra's scene.
    void AttachDragPiece(CSceneObjectDragWidget* widget);
    // Once the hydra is started: the piece's layer, and its lock when one of its objects has a "depend".
    void SetUpDragPiece(CSceneObjectDragWidget* widget);
    // The piece's layer among its siblings: its last object's depth above the scene's lowest.
    void UpdatePieceLayer(CSceneObjectDragWidget* widget);
    void PlayPutSound();

    int32_t GetPieceCount() const { return m_PieceCount; }

    Event<> m_PutEvent;

protected:
    // The local widget types of the template: "scene_object" and "drag", on the hydra's scene, until the template
    // is applied.
    void RegisterPieceTypes();

private:
    // What a piece holds of the hydra: let go when the hydra goes, for a piece may outlive it.
    struct Piece
    {
        boost::intrusive_ptr<CSceneObjectDragWidget> m_Widget;
        std::vector<Listener::Abstract*> m_Subscriptions;
    };
    Piece* FindPiece(const CSceneObjectDragWidget* widget);

    int32_t m_PieceCount = 0;
    std::vector<Piece> m_Pieces;
    // Declared after the put event, so that its subscriptions end before it.
    Listener m_PutListener;
};
} // namespace game
