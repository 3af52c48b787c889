/*
 * Counts draggable pieces down to completion and frees dependent ones along the way. The
 * template's "drag" creator passes each new piece to AttachDragWidget, which counts it and wires
 * its callbacks; the started event then lets LockDependentPiece set the layer and block the piece
 * if needed. A placed piece fires m_PutEvent, which drives both OnPiecePut and the unlock checks
 * of the blocked pieces. m_Pieces keeps the widgets referenced so that the destructor can still
 * detach them.
 */
#include "game/minigames/hydra.h"

#include <algorithm>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/scene/scene_object_widget.h"
#include "gui/widget_types.h"
#include "qe/clip_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
CHydra::CHydra(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CHydra::~CHydra()
{
    // The callbacks capture this and the unlock handlers hang on m_PutEvent, so both are cut while
    // the event still exists; a widget referenced elsewhere then no longer calls into a destroyed
    // hydra.
    for (Piece& piece : m_Pieces)
    {
        for (Listener::Abstract* subscription : piece.m_Subscriptions)
            subscription->Disconnect();
        piece.m_Widget->SetPlacedCallback(nullptr);
        piece.m_Widget->SetReleasedCallback(nullptr);
    }
    m_Pieces.clear();
}

void CHydra::Setup()
{
    if (qe::CScene* scene = GetScene())
        scene->SetDepthSorting(true);
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(GetScene()));
    RegisterLocalWidgetType(Name("drag"), [this]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<CSceneObjectDragWidget> piece(new CSceneObjectDragWidget(GetScene()));
        AttachDragWidget(piece.get());
        return piece;
    });
    static_cast<void>(ApplyTemplate(GetId()));
    // Before any lock handler: on every put the sound and the count come first.
    m_PutListener.On(m_PutEvent, [this] { OnPiecePut(); });
}

// The result points into m_Pieces and is valid only until the vector next grows; null means the
// widget was never attached.
CHydra::Piece* CHydra::FindPiece(const CSceneObjectDragWidget* widget)
{
    const auto found = std::find_if(m_Pieces.begin(), m_Pieces.end(),
                                    [widget](const Piece& piece) { return piece.m_Widget.get() == widget; });
    return found == m_Pieces.end() ? nullptr : &*found;
}

void CHydra::AttachDragWidget(CSceneObjectDragWidget* widget)
{
    if (widget == nullptr)
        return;
    // Each call raises the count, so a piece must be attached exactly once or the count no longer
    // matches the puts.
    ++m_PiecesLeft;
    m_Pieces.push_back({boost::intrusive_ptr<CSceneObjectDragWidget>(widget), {}});
    m_Pieces.back().m_Subscriptions.push_back(&widget->Once(
        MinigameStartedEvent().Get(GetId()), [this, widget](const MinigamePtr&) { LockDependentPiece(widget); }));
    widget->SetReleasedCallback([this, widget] { SyncDragWidgetLayer(widget); });
    widget->SetStayWhereDropped(true);
    widget->SetPlacedCallback([this] { m_PutEvent.Fire(); });
}

void CHydra::LockDependentPiece(CSceneObjectDragWidget* widget)
{
    SyncDragWidgetLayer(widget);
    const qe::LevelText* depend = nullptr;
    for (const CSceneObjectBinding::BoundObject& entry : widget->GetBoundObjects())
    {
        const qe::LevelText* value = entry.m_Object->FindAttribute(qe::LevelText("depend"));
        if (value != nullptr && !value->empty())
        {
            // The first non-empty "depend" among the bound objects wins; an empty one counts as
            // absent.
            depend = value;
            break;
        }
    }
    if (depend == nullptr)
        return;
    qe::CScene* scene = GetScene();
    qe::CSceneObject* other = scene != nullptr ? scene->FindObject(*depend) : nullptr;
    if (other == nullptr)
    {
        // Nothing could ever free it: a lock would hold the puzzle for good.
        LK_LOG("game", 3, "minigame '%s': piece '%s' depends on '%s', which its scene does not have: left unlocked",
               GetId().c_str(), widget->GetId().c_str(), depend->c_str());
        return;
    }
    widget->SetBlocked(true);
    // The check runs on puts only, so a piece stays blocked at the start even if the other object
    // is already shown. The handler never blocks again, and it holds a plain pointer: the other
    // object must outlive the subscription.
    Listener::Abstract& unlock = widget->On(m_PutEvent, [widget, other] {
        if (!other->HasFlag(qe::CSceneObject::kHidden))
            widget->SetBlocked(false);
    });
    if (Piece* piece = FindPiece(widget))
        piece->m_Subscriptions.push_back(&unlock);
}

void CHydra::SyncDragWidgetLayer(CSceneObjectDragWidget* widget)
{
    const qe::CScene* scene = GetScene();
    const auto& bound = widget->GetBoundObjects();
    if (scene == nullptr || bound.empty() || scene->GetObjects().empty())
        return;
    float lowest = scene->GetObjects().front()->GetZ();
    for (const auto& object : scene->GetObjects())
        lowest = std::min(lowest, object->GetZ());
    // Measuring from the lowest depth keeps the layer from going negative, provided the bound
    // object is among those scanned. With a lowest depth of -5, an object at 12.7 gives 17.7, cut
    // to layer 17.
    widget->SetLayer(static_cast<int32_t>(static_cast<uint32_t>(bound.back().m_Object->GetZ() - lowest)));
}

void CHydra::OnPiecePut()
{
    qe::CScene* scene = GetScene();
    PlayClipAction(*this, scene != nullptr ? scene->FindClip(qe::LevelText("put_sound")) : nullptr);
    if (--m_PiecesLeft == 0)
        Complete();
}

qe::CMinigameBase* CreateHydra(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CHydra(id, GetMinigameParentState(id));
}

void RegisterHydraMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CHydra::kName), &CreateHydra);
}
} // namespace game
