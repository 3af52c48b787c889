/*
 * Dragging a planet turns its scene objects about a shared centre until each planet's first object
 * lies near its goal mark. The template makes the planets; the start event then gives them their
 * centre and sound, has the board checked and scrambles it if it is already solved. From there a
 * drag step runs from OnDragGesture through FollowBearing to Rotate, and a mouse release leads to
 * OnPlanetReleased, which completes a solved board. Rotation needs m_Center to be set first, and
 * IsSolved relies on a board that CheckBoard accepted.
 */
#include "game/minigames/planets.h"

#include <cmath>
#include <random>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
#include "game/widgets/custom_action.h"
#include "qe/actions/basic_actions.h"
#include "qe/clip_object.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/scripts/minigame_factory.h"

namespace game
{
using lk::misc::FloatVector;
using lk::misc::IntVector;

namespace
{

// The objects bound to the planet's child of that name, when it is a scene-object widget.
const std::vector<CSceneObjectBinding::BoundObject>* LinkedObjects(const CPlanets::Planet& planet, const char* child)
{
    const auto* linked = dynamic_cast<const CSceneObjectBinding*>(FindChildWidget(&planet, CMinigame::Name(child)));
    return linked != nullptr ? &linked->GetBoundObjects() : nullptr;
}
} // namespace

CPlanets::Rotatable::Rotatable(qe::CScene* scene) : CSceneObjectWidget<CLayoutWidget>(scene) {}

CPlanets::Rotatable::~Rotatable() = default;

bool CPlanets::Rotatable::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    m_MouseMoveEvent.Fire(point);
    static_cast<void>(lk::gui::CBaseWidget::OnMouseMove(point, modifiers, pass));
    return m_Dragging;
}

bool CPlanets::Rotatable::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseDownEvent.Fire(point);
    static_cast<void>(lk::gui::CBaseWidget::OnMouseDown(point, button, modifiers, pass));
    return m_Dragging;
}

bool CPlanets::Rotatable::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    // Fires for each release the planet receives, with or without a drag before it; the board is
    // tested on this event.
    m_MouseUpEvent.Fire(point);
    static_cast<void>(lk::gui::CBaseWidget::OnMouseUp(point, button, modifiers, pass));
    return m_Dragging;
}

bool CPlanets::Rotatable::HitTest(IntVector point) const
{
    return m_Dragging || CSceneObjectWidget<CLayoutWidget>::HitTest(point);
}

void CPlanets::Rotatable::KeepSoundGoing()
{
    // One clip at a time: steps that come while the flag is set add nothing, and the clip's end
    // callback clears it so that the next drag step starts the sound anew.
    if (m_SoundPlaying || m_RotateSound == nullptr)
        return;
    m_SoundPlaying = true;
    GetActions().Add(
        new CAction<qe::actions::CPlayClipAction>(
            m_RotateSound, false, -1, [this](CAction<qe::actions::CPlayClipAction>&) { m_SoundPlaying = false; }),
        nullptr, nullptr, true);
}

bool CPlanets::Rotatable::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    const bool taken = lk::gui::CBaseWidget::OnDragGesture(point, speed, phase, pass);
    FloatVector q;
    if (GestureScenePoint(*this, point, q))
        FollowBearing(phase, q, m_Center, m_LastPoint, m_Dragging, [this](float angle) {
            // FollowBearing calls this only for moves of at least the minimum length, so a pointer
            // held still does not restart the sound.
            KeepSoundGoing();
            Rotate(angle);
        });
    return taken || (pass == kHitTestPass && IsClickable());
}

void CPlanets::Planet::Rotate(float angle)
{
    for (const BoundObject& entry : GetBoundObjects())
        TurnObjectAbout(entry.m_Object, m_Center, angle);
    for (const auto& [child, turn] : {std::pair{"forward", angle}, std::pair{"backward", -angle}})
    {
        if (const std::vector<BoundObject>* linked = LinkedObjects(*this, child))
        {
            for (const BoundObject& entry : *linked)
                TurnObjectAbout(entry.m_Object, m_Center, turn);
        }
    }
}

CPlanets::CPlanets(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CPlanets::~CPlanets() = default;

void CPlanets::Setup()
{
    RegisterLocalWidgetType(Name("scene_object"), SceneObjectWidgetCreator(GetScene()));
    RegisterLocalWidgetType(Name("planet"), [this] { return CreatePlanet(); });
    static_cast<void>(ApplyTemplate(GetId()));
    // Added after the template, and so after the start handlers of the planets it makes: the
    // scramble turns them about the centres those handlers read.
    On(MinigameStartedEvent().Get(GetId()), [this](const MinigamePtr&) { ScrambleIfSolved(); });
}

lk::gui::WidgetPtr CPlanets::CreatePlanet()
{
    const boost::intrusive_ptr<Planet> planet(new Planet(GetScene()));
    Planet* raw = planet.get();
    // The list keeps a plain pointer and holds no reference; the returned smart pointer is what
    // keeps the planet alive.
    m_Planets.push_back(raw);
    // Centre and sound are looked up at the start, not while the template is still being built.
    // Without a "center" object m_Center stays as it is, and CheckBoard refuses the board.
    On(MinigameStartedEvent().Get(GetId()), [this, raw](const MinigamePtr&) {
        if (const qe::CSceneObject* center = FindChildSceneObject(Name("center")))
            raw->m_Center = center->GetPosition();
        qe::CScene* scene = GetScene();
        raw->m_RotateSound = scene != nullptr ? scene->FindClip(qe::LevelText("rotate_sound")) : nullptr;
    });
    On(raw->m_MouseUpEvent, [this](IntVector) { OnPlanetReleased(); });
    return planet;
}

qe::CSceneObject* CPlanets::GoalOf(const Planet& planet) const
{
    return game::FindChildSceneObject(FindChild(Name("goal")), planet.GetId());
}

bool CPlanets::CheckBoard() const
{
    if (GetScene() == nullptr || m_Planets.empty() || FindChildSceneObject(Name("center")) == nullptr)
    {
        LK_LOG("game", 3, "minigame '%s': no planets or no \"center\" bound to a scene object: the planets stay",
               GetId().c_str());
        return false;
    }
    // One missing object refuses the whole board, because IsSolved uses each planet's first object
    // and goal without testing them for null.
    for (const Planet* planet : m_Planets)
    {
        if (planet->GetFirstObject() == nullptr || GoalOf(*planet) == nullptr)
        {
            LK_LOG("game", 3, "minigame '%s': planet '%s' has no object or no child of \"goal\": the planets stay",
                   GetId().c_str(), planet->GetId().c_str());
            return false;
        }
    }
    return true;
}

bool CPlanets::IsSolved() const
{
    if (!m_HasBoard)
        return false;
    for (const Planet* planet : m_Planets)
    {
        const FloatVector at = planet->GetFirstObject()->GetPosition();
        const FloatVector goal = GoalOf(*planet)->GetPosition();
        // The limit itself is outside: an offset of (9, 12) is exactly 15 units and not solved,
        // while (9, 11) is about 14.2 and at the goal.
        if (!(std::hypot(at.x - goal.x, at.y - goal.y) < kGoalDistance))
            return false;
    }
    return true;
}

void CPlanets::OnPlanetReleased()
{
    if (!IsSolved())
        return;
    qe::CScene* scene = GetScene();
    qe::CClipObject* sound = scene != nullptr ? scene->FindClip(qe::LevelText("end_sound")) : nullptr;
    if (sound == nullptr)
    {
        // Without a clip there is no end callback to wait for.
        Complete();
        return;
    }
    // Each release on the solved board starts the clip again; only the first to end completes.
    GetActions().Add(new CAction<qe::actions::CPlayClipAction>(sound, false, -1,
                                                               [this](CAction<qe::actions::CPlayClipAction>&) {
                                                                   if (!IsCompleted())
                                                                       Complete();
                                                               }),
                     nullptr, nullptr, true);
}

void CPlanets::ScrambleIfSolved()
{
    // Stored before IsSolved is asked, which answers false while m_HasBoard is unset and would
    // leave a solved start unscrambled.
    m_HasBoard = CheckBoard();
    if (!m_HasBoard)
    {
        for (Planet* planet : m_Planets)
            planet->AddFlags(kDisabled);
        return;
    }
    if (!IsSolved())
        return;
    std::mt19937 engine(GetMinigameSeed());
    const double pi = std::acos(-1.0);
    // The 32-bit draw divided by 2^32 is a fraction below one, so each planet gets its own angle
    // from 0 up to half a turn: a draw of 2147483648 gives 0.5, a quarter turn.
    for (Planet* planet : m_Planets)
        planet->Rotate(static_cast<float>(static_cast<double>(engine()) / 4294967296.0 * pi));
}

qe::CMinigameBase* CreatePlanetsMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CPlanets(id, GetMinigameParentState(id));
}

void RegisterPlanetsMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CPlanets::kName), &CreatePlanetsMinigame);
}
} // namespace game
