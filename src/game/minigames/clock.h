#pragma once
// The minigame "clock": an hour hand and a minute hand, the scene objects of the block's "hour_pointer" and
// "minute_pointer", are dragged about the position of its "center"; each drag step turns the hand by the bearing
// the pointer swept about the centre. A hand's angle is measured from its object's position, not its rotation.
// Every mouse-up on a hand plays the clip "release_sound" and tests both hands: within 0.2 rad of their targets
// (-4pi/9 and pi/2, no wrap at +-pi) the minigame completes. It has no template and no saved board. A block that
// lacks one of its three objects is a content error: logged, no hands, and only a skip ends it.
#include <cstdint>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"

namespace qe
{
class CClipObject;
class CSceneObject;
} // namespace qe

namespace game
{
class CClock : public CMinigame
{
public:
    static constexpr const char* kName = "clock";
    // Within this of its target (radians) a hand is in place.
    static constexpr float kTolerance = 0.2f;

    static float HourTarget();
    static float MinuteTarget();

    class Pointer : public CSceneObjectWidget<CLayoutWidget>
    {
    public:
        Pointer(qe::CScene* scene, qe::CSceneObject* object);
        ~Pointer() override;

        bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
        bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
        bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
        bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;
        // A hand being dragged keeps the pointer even off its picture.
        [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;

        float AngleOf(const lk::misc::FloatVector& point) const;
        // The bound object turned at once about the centre.
        void RotateBy(float delta);
        // The angle of the bound object's position about the centre.
        float GetAngle() const;

        lk::misc::FloatVector m_Center;
        float m_TargetAngle = 0.0f;
        lk::misc::FloatVector m_LastPoint;
        bool m_Dragging = false;
    };

    CClock(const Name& name, gamestate::ISavable* parentState);
    ~CClock() override;

    int32_t CountPointersInPlace() const;
    const std::vector<Pointer*>& GetPointers() const { return m_Pointers; }

protected:
    void Setup() override;

private:
    void AddPointer(qe::CSceneObject* object, float target, const lk::misc::FloatVector& center,
                    qe::CClipObject* sound);
    void OnPointerReleased(qe::CClipObject* sound);

    std::vector<Pointer*> m_Pointers;
};

qe::CMinigameBase* CreateClockMinigame(const qe::LevelText& name);
void RegisterClockMinigame();
} // namespace game
