#include "game/minigames/hydra.h"

#include <algorithm>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/scene/scene_object_widget.h"
#include "game/widgets/custom_action.h"
#include "gui/widget_types.h"
#include "qe/actions/basic_actions.h"
#include "qe/clip_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"

namespace game
{
CHydra::CHydra(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState)
{
    m_PutListener.On(m_PutEvent, [this] { PlayPutSound(); });
}

CHydra::~CHydra()
{
    for (Piece& piece : m_Pieces)
    {
        for (Listener::Abstract* subscription : piece.m_Subscriptions)
            subscription->Disconnect();
        piece.m_Widget->SetPlacedCallback(nullptr);
        piece.m_Widget->SetReleasedCallback(nullptr);
    }
    m_Pieces.clear();
}

CHydra::Piece* CHydra::FindPiece(const CSceneObjectDragWidget* widget)
{
    const auto found = std::find_if(m_Pieces.begin(), m_Pieces.end(),
                                    [widget](const Piece& piece) { return piece.m_Widget.get() == widget; });
    return found == m_Pieces.end() ? nullptr : &*found;
}

void CHydra::AttachDragPiece(CSceneObjectDragWidget* widget)
{
    if (widget == nullptr)
        return;
    ++m_PieceCount;
    m_Pieces.push_back({boost::intrusive_ptr<CSceneObjectDragWidget>(widget), {}});
    m_Pieces.back().m_Subscriptions.push_back(&widget->Once(
        MinigameStartedEvent().Get(GetId()), [this, widget](const MinigamePtr&) { SetUpDragPiece(widget); }));
    widget->SetReleasedCallback([this, widget] { UpdatePieceLayer(widget); });
    widget->SetStayWhereDropped(true);
    widget->SetPlacedCallback([this] { m_PutEvent.Fire(); });
}

void CHydra::SetUpDragPiece(CSceneObjectDragWidget* widget)
{
    UpdatePieceLayer(widget);
    const qe::LevelText* depend = nullptr;
    for (const CSceneObjectBinding::BoundObject& entry : widget->GetBoundObjects())
    {
        const qe::LevelText* value = entry.m_Object->FindAttribute(qe::LevelText("depend"));
        if (value != nullptr && !value->empty())
        {
            depend = value;
            break;
        }
    }
    if (depend == nullptr)
        return;
    widget->SetBlocked(true);
    qe::CScene* scene = GetScene();
    qe::CSceneObject* other = scene != nullptr ? scene->FindObject(*depend) : nullptr;
    if (other == nullptr)
    {
        // Nothing can ever show it: the piece stays locked.
        LK_LOG("game", 3, "minigame '%s': piece '%s' depends on '%s', which its scene does not have", GetId().c_str(),
               widget->GetId().c_str(), depend->c_str());
        return;
    }
    Listener::Abstract& unlock = widget->On(m_PutEvent, [widget, other] {
        if (!other->HasFlag(qe::CSceneObject::kHidden))
            widget->SetBlocked(false);
    });
    if (Piece* piece = FindPiece(widget))
        piece->m_Subscriptions.push_back(&unlock);
}

void CHydra::UpdatePieceLayer(CSceneObjectDragWidget* widget)
{
    const qe::CScene* scene = GetScene();
    const auto& bound = widget->GetBoundObjects();
    if (scene == nullptr || bound.empty() || scene->GetObjects().empty())
        return;
    float lowest = scene->GetObjects().front()->GetZ();
    for (const auto& object : scene->GetObjects())
        lowest = std::min(lowest, object->GetZ());
    widget->SetLayer(static_cast<int32_t>(bound.back().m_Object->GetZ() - lowest));
}

void CHydra::PlayPutSound()
{
    qe::CScene* scene = GetScene();
    PlayClipAction(*this, scene != nullptr ? scene->FindClip(qe::LevelText("put_sound")) : nullptr);
}

void CHydra::RegisterPieceTypes()
{
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(GetScene()));
    RegisterLocalWidgetType(Name("drag"), [this]() -> lk::gui::WidgetPtr {
        const boost::intrusive_ptr<CSceneObjectDragWidget> piece(new CSceneObjectDragWidget(GetScene()));
        AttachDragPiece(piece.get());
        return piece;
    });
}
} // namespace game
