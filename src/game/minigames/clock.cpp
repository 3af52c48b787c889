/*
 * Lets the player drag two clock hands about a common centre and completes when both point at
 * their targets on a release. Setup resolves the three scene objects and wraps each hand in a
 * Pointer. Drag gestures turn the hand through FollowBearing, which works on the pointer's
 * m_LastPoint and m_Dragging, and the mouse-up event leads to OnPointerReleased, which measures
 * all hands anew. Angles are in radians, taken from a hand's position relative to the centre.
 */
#include "game/minigames/clock.h"

#include <cmath>

#include "core/diag/log.h"
#include "game/minigames/puzzle_frame.h"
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
const double kPi = std::atan2(0.0, -1.0);
} // namespace

// This is -80 degrees, on the scale of AngleOf, where 0 points along +x and positive angles turn
// toward +y.
float CClock::HourTarget()
{
    return static_cast<float>(kPi * -4.0 / 9.0);
}

// This is 90 degrees: the hand's position lies straight along +y from the centre.
float CClock::MinuteTarget()
{
    return static_cast<float>(kPi * 0.5);
}

CClock::Pointer::Pointer(qe::CScene* scene, qe::CSceneObject* object) : CSceneObjectWidget<CLayoutWidget>(scene)
{
    AddObject(object, true);
}

CClock::Pointer::~Pointer() = default;

bool CClock::Pointer::OnMouseMove(IntVector point, uint32_t modifiers, int pass)
{
    m_MouseMoveEvent.Fire(point);
    static_cast<void>(lk::gui::CBaseWidget::OnMouseMove(point, modifiers, pass));
    return m_Dragging;
}

bool CClock::Pointer::OnMouseDown(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseDownEvent.Fire(point);
    static_cast<void>(lk::gui::CBaseWidget::OnMouseDown(point, button, modifiers, pass));
    return m_Dragging;
}

// The event fires on every call, whatever the pass and whether or not a drag is on, so its handler
// must bear repeated calls. The base class's answer is dropped; the return value says only whether
// the hand is being dragged.
bool CClock::Pointer::OnMouseUp(IntVector point, int32_t button, uint32_t modifiers, int pass)
{
    m_MouseUpEvent.Fire(point);
    static_cast<void>(lk::gui::CBaseWidget::OnMouseUp(point, button, modifiers, pass));
    return m_Dragging;
}

// During a drag every point counts as a hit, so the hand is not lost when the cursor leaves its
// picture.
bool CClock::Pointer::HitTest(IntVector point) const
{
    return m_Dragging || CSceneObjectWidget<CLayoutWidget>::HitTest(point);
}

float CClock::Pointer::AngleOf(const FloatVector& point) const
{
    return std::atan2(point.y - m_Center.y, point.x - m_Center.x);
}

// Uses where the object stands, not its own rotation, so its position must lie away from the
// centre for the angle to mean anything. The result runs from -pi to pi.
float CClock::Pointer::GetAngle() const
{
    const qe::CSceneObject* object = GetFirstObject();
    return object != nullptr ? AngleOf(object->GetPosition()) : 0.0f;
}

void CClock::Pointer::RotateBy(float delta)
{
    TurnObjectAbout(GetFirstObject(), m_Center, delta);
}

bool CClock::Pointer::OnDragGesture(IntVector point, float speed, int32_t phase, int pass)
{
    const bool taken = lk::gui::CBaseWidget::OnDragGesture(point, speed, phase, pass);
    FloatVector q;
    // A point that cannot be turned into a scene point leaves the hand and the drag state as they
    // are.
    if (GestureScenePoint(*this, point, q))
        FollowBearing(phase, q, m_Center, m_LastPoint, m_Dragging, [this](float delta) { RotateBy(delta); });
    // The hit-test pass on a clickable hand is claimed even before m_Dragging is set.
    return taken || (pass == kHitTestPass && IsClickable()) || m_Dragging;
}

CClock::CClock(const Name& name, gamestate::ISavable* parentState) : CMinigame(name, parentState) {}

CClock::~CClock() = default;

void CClock::Setup()
{
    qe::CScene* scene = GetScene();
    qe::CSceneObject* center = GetArgument<qe::CSceneObject*>(Name("center"));
    qe::CSceneObject* hour = GetArgument<qe::CSceneObject*>(Name("hour_pointer"));
    qe::CSceneObject* minute = GetArgument<qe::CSceneObject*>(Name("minute_pointer"));
    if (scene == nullptr || center == nullptr || hour == nullptr || minute == nullptr)
    {
        LK_LOG("game", 3,
               "minigame '%s': \"center\" '%s', \"hour_pointer\" '%s' and \"minute_pointer\" '%s' must name objects "
               "of its scene: the clock has no hands",
               GetId().c_str(), GetArgument(Name("center")).c_str(), GetArgument(Name("hour_pointer")).c_str(),
               GetArgument(Name("minute_pointer")).c_str());
        return;
    }
    // Read once: both hands keep this centre even if the object moves later.
    const FloatVector c = center->GetPosition();
    qe::CClipObject* sound = scene->FindClip(qe::LevelText("release_sound"));
    AddPointer(hour, HourTarget(), c, sound);
    AddPointer(minute, MinuteTarget(), c, sound);
}

void CClock::AddPointer(qe::CSceneObject* object, float target, const FloatVector& center, qe::CClipObject* sound)
{
    const boost::intrusive_ptr<Pointer> pointer(new Pointer(GetScene(), object));
    AddChild(pointer);
    pointer->m_Center = center;
    pointer->m_TargetAngle = target;
    On(pointer->m_MouseUpEvent, [this, sound](lk::misc::IntVector) { OnPointerReleased(sound); });
    // A plain pointer for counting; the child list holds the reference that keeps the widget
    // alive.
    m_Pointers.push_back(pointer.get());
}

int32_t CClock::CountPointersInPlace() const
{
    int32_t placed = 0;
    for (const Pointer* pointer : m_Pointers)
    {
        // Plain subtraction is enough because both targets lie at least 90 degrees from the jump
        // at pi. A target near it would need wrapping: 179 and -179 degrees are 2 apart but
        // subtract to 358.
        if (std::fabs(pointer->GetAngle() - pointer->m_TargetAngle) < kTolerance)
            ++placed;
    }
    return placed;
}

// Counts afresh on each release, so a hand dragged away from its target no longer counts, and the
// order in which the hands are set does not matter.
void CClock::OnPointerReleased(qe::CClipObject* sound)
{
    PlayClipAction(*this, sound);
    // A release after the win plays its sound, but the minigame completes once.
    if (!IsCompleted() && CountPointersInPlace() == static_cast<int32_t>(m_Pointers.size()))
        Complete();
}

qe::CMinigameBase* CreateClockMinigame(const qe::LevelText& name)
{
    const CMinigame::Name id(name.c_str());
    return new CClock(id, GetMinigameParentState(id));
}

void RegisterClockMinigame()
{
    qe::scripts::GetMinigameFactory()->Register(qe::LevelText(CClock::kName), &CreateClockMinigame);
}
} // namespace game
