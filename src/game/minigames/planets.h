#pragma once
// The minigame "planets": an orrery whose planets are turned about a common centre by dragging them. Its template
// "planets" holds a "scene_object" "center" (the centre), a widget "goal" with one "scene_object" per planet, named
// like it, bound to its goal mark, and the "planet" widgets, each with optional "scene_object" children "forward"
// and "backward" whose objects turn with the planet and against it. Each drag step turns by the bearing swept
// about the centre and keeps the clip "rotate_sound" going. A release with every planet within 15 units of its goal
// plays "end_sound", at whose end the minigame completes; a board that would start solved is scrambled first. A
// template or scene that lacks the centre, the goals or a planet's objects is a content error: logged, and the
// planets do not move.
#include <cstdint>
#include <vector>

#include "core/misc/float_vector.h"
#include "game/scene/minigame.h"
#include "game/scene/scene_object_widget.h"

namespace qe
{
class CClipObject;
}

namespace game
{
class CPlanets : public CMinigame
{
public:
    static constexpr const char* kName = "planets";
    // Closer than this (scene units) a planet is at its goal.
    static constexpr float kGoalDistance = 15.0f;

    class Rotatable : public CSceneObjectWidget<CLayoutWidget>
    {
    public:
        explicit Rotatable(qe::CScene* scene);
        ~Rotatable() override;

        bool OnMouseMove(lk::misc::IntVector point, uint32_t modifiers, int pass) override;
        bool OnMouseDown(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
        bool OnMouseUp(lk::misc::IntVector point, int32_t button, uint32_t modifiers, int pass) override;
        bool OnDragGesture(lk::misc::IntVector point, float speed, int32_t phase, int pass) override;
        // A dragged planet keeps the pointer even off its picture.
        [[nodiscard]] bool HitTest(lk::misc::IntVector point) const override;
        virtual void Rotate(float angle) = 0;

        lk::misc::FloatVector m_Center;
        lk::misc::FloatVector m_LastPoint;
        bool m_Dragging = false;
        qe::CClipObject* m_RotateSound = nullptr;
        bool m_SoundPlaying = false;

    private:
        // The rotate sound, again once its clip has ended.
        void KeepSoundGoing();
    };

    class Planet : public Rotatable
    {
    public:
        using Rotatable::Rotatable;
        // Its objects and those of "forward" by the angle, those of "backward" by minus the angle, about the centre.
        void Rotate(float angle) override;
    };

    CPlanets(const Name& name, gamestate::ISavable* parentState);
    ~CPlanets() override;

    bool IsSolved() const;
    // Whether every object the board needs was found when it started.
    bool HasBoard() const { return m_HasBoard; }
    const std::vector<Planet*>& GetPlanets() const { return m_Planets; }

protected:
    void Setup() override;

private:
    lk::gui::WidgetPtr CreatePlanet();
    void OnPlanetReleased();
    void ScrambleIfSolved();
    bool CheckBoard() const;
    // The goal mark of the planet, or null.
    qe::CSceneObject* GoalOf(const Planet& planet) const;

    std::vector<Planet*> m_Planets;
    bool m_HasBoard = false;
};

qe::CMinigameBase* CreatePlanetsMinigame(const qe::LevelText& name);
void RegisterPlanetsMinigame();
} // namespace game
