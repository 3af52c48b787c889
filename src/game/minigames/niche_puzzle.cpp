#include "game/minigames/niche_puzzle.h"

#include "game/widgets/custom_action.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
namespace
{
using Plate = CSceneObjectWidget<CLayout<lk::gui::CWidget>>;
} // namespace

CNichePuzzle::CNichePuzzle(gamestate::ISavable* parentState) : CHydra(Name(kName), parentState) {}

CNichePuzzle::~CNichePuzzle() = default;

void CNichePuzzle::Setup()
{
    RegisterPieceTypes();
    static_cast<void>(ApplyTemplate(Name(kTemplate)));
    // After the hydra's own handler, which plays the put sound.
    On(m_PutEvent, [this] { OnPiecePut(); });
}

Plate* CNichePuzzle::GetPlate() const
{
    return dynamic_cast<Plate*>(FindChild(Name("plate")));
}

CSceneObjectDragWidget* CNichePuzzle::GetPiece(const Name& id) const
{
    return dynamic_cast<CSceneObjectDragWidget*>(FindChild(id));
}

void CNichePuzzle::OnPiecePut()
{
    if (++m_Placed == GetPieceCount())
        LiftPlate();
}

void CNichePuzzle::LiftPlate()
{
    const boost::intrusive_ptr<Plate> plate(GetPlate());
    if (!plate)
    {
        Solve();
        return;
    }
    const lk::misc::FloatVector start = plate->GetPosition();
    // On the plate's own list: a close-up closed meanwhile holds the plate where it is, and it goes on when the
    // close-up opens again.
    Plate* raw = plate.get();
    raw->GetActions().Add(
        new CAction<CCustomAction>(
            kPlateRiseMs,
            [raw, start](float progress) { raw->SetPositionXY(start.x, start.y - kPlateRise * progress); },
            [this, raw](CAction<CCustomAction>&) {
                Once(raw->m_HiddenEvent, [this] { Solve(); });
                raw->Hide();
            }),
        nullptr, nullptr, true);
}

void CNichePuzzle::Solve()
{
    RunCommands();
    Complete();
}

void RegisterNichePuzzle()
{
    qe::scripts::GetMinigameFactory()->Register(
        qe::LevelText(CNichePuzzle::kName), [](const qe::LevelText& name) -> qe::CMinigameBase* {
            return new CNichePuzzle(GetMinigameParentState(CMinigame::Name(name.c_str())));
        });
}
} // namespace game
