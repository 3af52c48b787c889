// The planets over a scene whose centre stands at (400, 300): the planet "inner" 100 units right of it with a
// gear turning with it and one against it, the planet "outer" 200 units left of it, each with its goal mark; drag
// steps turn by the bearing swept (under 0.1 nothing, no wrap across the negative x axis) and keep "rotate_sound"
// going, a release on a solved board plays "end_sound" and its end completes once, a solved start is scrambled,
// and a template without goals leaves the planets still.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/minigames/planets.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/scene_object.h"

namespace
{
using game::CPlanets;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;

constexpr FloatVector kCenter{400.0f, 300.0f};

FloatVector AtAngle(float angle, float radius)
{
    return {kCenter.x + radius * std::cos(angle), kCenter.y + radius * std::sin(angle)};
}

std::string Template(bool goals = true)
{
    std::string xml =
        R"(<layout_widget id="planets" stretch="true"><scene_object id="center" abs_pos="true" objects="pin"/>)";
    if (goals)
        xml +=
            R"(<layout_widget id="goal" abs_pos="true"><scene_object id="inner" abs_pos="true" objects="goal_inner"/>)"
            R"(<scene_object id="outer" abs_pos="true" objects="goal_outer"/></layout_widget>)";
    return xml +
           R"(<planet id="inner" abs_pos="true" clickable="true"><scene_object id="forward" abs_pos="true" objects="gear_f"/>)"
           R"(<scene_object id="backward" abs_pos="true" objects="gear_b"/><layout_widget id="other"/></planet>)"
           R"(<planet id="outer" abs_pos="true" clickable="true"/></layout_widget>)";
}

class PlanetsTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterPlanetsMinigame();
    }
    void TearDown() override
    {
        m_Planets.reset();
        PuzzleKit::TearDown();
    }
    // Solved: the goal marks where the planets start; else a quarter turn away from them.
    void Start(bool solved = false, bool goals = true)
    {
        Templates(Template(goals));
        const FloatVector goalInner = solved ? AtAngle(0.0f, 100.0f) : AtAngle(-1.5707964f, 100.0f);
        const FloatVector goalOuter = solved ? AtAngle(3.1415927f, 200.0f) : AtAngle(1.5707964f, 200.0f);
        Play(Area("pin", kCenter.x, kCenter.y, 10) + Area("inner", 500, 300, 30) + Area("outer", 200, 300, 30) +
                 Area("gear_f", 450, 300, 10) + Area("gear_b", 450, 300, 10) +
                 Area("goal_inner", goalInner.x, goalInner.y, 10) + Area("goal_outer", goalOuter.x, goalOuter.y, 10) +
                 Clip("rotate_sound") + Clip("end_sound") + Area("done", 750, 550, 20),
             Block("m1", "planets", {}, "done"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* planets = dynamic_cast<CPlanets*>(made.get()))
                m_Planets = planets;
        ASSERT_NE(m_Planets, nullptr);
        ASSERT_EQ(m_Planets->GetPlanets().size(), 2u);
        Frames(1);
        TakeEvents();
    }
    CPlanets::Planet& Inner() const { return *m_Planets->GetPlanets()[0]; }
    CPlanets::Planet& Outer() const { return *m_Planets->GetPlanets()[1]; }
    FloatVector At(const char* id) const { return Object((std::string("p/") + id).c_str())->GetPosition(); }
    void Put(const char* id, FloatVector at) const { Object((std::string("p/") + id).c_str())->SetPositionPoint(at); }
    static void ExpectNear(FloatVector actual, FloatVector expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1.5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1.5f) << what;
    }

    boost::intrusive_ptr<CPlanets> m_Planets;
};

TEST_F(PlanetsTest, AQuarterDragTurnsForwardObjectsWithThePlanetAndBackwardOnesAgainstIt)
{
    Start();
    EXPECT_EQ(At("inner"), (FloatVector{500.0f, 300.0f})) << "an unsolved start is kept";
    EXPECT_EQ(At("outer"), (FloatVector{200.0f, 300.0f}));
    EXPECT_EQ(Inner().m_Center, kCenter);
    EXPECT_TRUE(DragAt(At("inner"), 1));
    // A step onto the same whole point: nothing turns, no sound.
    EXPECT_TRUE(DragAt(At("inner"), 2));
    EXPECT_EQ(At("inner"), (FloatVector{500.0f, 300.0f}));
    EXPECT_EQ(Inner().GetActions().GetPendingCount(), 0u);
    // A quarter turn anticlockwise on the screen, swept at twice the planet's radius, in three steps.
    for (const float angle : {-0.5f, -1.0f, -1.5707964f})
        EXPECT_TRUE(DragAt(AtAngle(angle, 200.0f), 2));
    ExpectNear(At("inner"), {400.0f, 200.0f}, "the planet");
    ExpectNear(At("gear_f"), {400.0f, 250.0f}, "forward");
    ExpectNear(At("gear_b"), {400.0f, 350.0f}, "backward");
    ExpectNear(At("outer"), {200.0f, 300.0f}, "another planet stays");
    EXPECT_EQ(Inner().GetActions().GetPendingCount(), 1u) << "one rotate sound until its clip ends";
    Frames(2);
    EXPECT_FALSE(Inner().m_SoundPlaying);
    // On round to just above the negative x axis, then one step across it: almost a full turn the other way, which
    // ends where the small step would have.
    // (At 150 units: the outer planet lies at 200 and would take the gesture where it is hit.)
    for (const float angle : {-2.5f, -3.1f})
        EXPECT_TRUE(DragAt(AtAngle(angle, 150.0f), 2));
    EXPECT_TRUE(DragAt(AtAngle(3.1f, 150.0f), 2));
    ExpectNear(At("inner"), AtAngle(3.1f, 100.0f), "across the axis");
    ExpectNear(At("gear_b"), AtAngle(-3.1f, 50.0f), "backward across the axis");
    EXPECT_TRUE(Inner().m_SoundPlaying) << "started again";
    EXPECT_TRUE(DragAt(AtAngle(3.1f, 150.0f), 3));
    EXPECT_FALSE(Inner().m_Dragging);
}

TEST_F(PlanetsTest, APlanetIsAtItsGoalCloserThanFifteenUnits)
{
    Start();
    struct Case
    {
        float innerOff;
        float outerOff;
        bool solved;
    };
    for (const Case& c : {Case{0.0f, 0.0f, true}, Case{14.9f, 0.0f, true}, Case{15.0f, 0.0f, false},
                          Case{0.0f, 15.0f, false}, Case{-14.9f, 14.9f, true}})
    {
        const FloatVector gi = At("goal_inner"), go = At("goal_outer");
        Put("inner", {gi.x + c.innerOff, gi.y});
        Put("outer", {go.x, go.y + c.outerOff});
        EXPECT_EQ(m_Planets->IsSolved(), c.solved) << c.innerOff << " " << c.outerOff;
    }
}

TEST_F(PlanetsTest, ReleasesOnASolvedBoardPlayTheEndSoundWhoseFirstEndCompletesOnce)
{
    Start();
    Put("inner", At("goal_inner"));
    // One planet off: the release plays nothing.
    ReleaseAt(At("inner"));
    EXPECT_EQ(m_Planets->GetActions().GetPendingCount(), 0u);
    Put("outer", At("goal_outer"));
    ReleaseAt(At("outer"));
    ReleaseAt(At("inner"));
    EXPECT_EQ(m_Planets->GetActions().GetPendingCount(), 2u) << "each release starts the end sound";
    EXPECT_TRUE(TakeEvents().empty()) << "completion waits for the clip";
    Frames(3);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed planets", "closed planets"}));
    EXPECT_TRUE(Object("p/done")->HasFlag(qe::CSceneObject::kHidden)) << "the block went on";
}

TEST_F(PlanetsTest, ASolvedStartIsScrambled)
{
    Start(true);
    EXPECT_NE(At("inner"), (FloatVector{500.0f, 300.0f}));
    EXPECT_NE(At("outer"), (FloatVector{200.0f, 300.0f}));
    for (const auto& [id, radius] : {std::pair{"inner", 100.0f}, std::pair{"outer", 200.0f}})
    {
        const FloatVector at = At(id);
        EXPECT_NEAR(std::hypot(at.x - kCenter.x, at.y - kCenter.y), radius, 0.5f) << id << " turned about the centre";
    }
    // Turned by less than a half turn, each the same way.
    EXPECT_GT(At("inner").y, kCenter.y - 0.5f);
    EXPECT_LT(At("outer").y, kCenter.y + 0.5f);
}

TEST_F(PlanetsTest, ATemplateWithoutGoalsLeavesThePlanetsStill)
{
    Start(false, false);
    EXPECT_FALSE(m_Planets->HasBoard());
    EXPECT_TRUE(Inner().IsDisabled());
    DragAt(At("inner"), 1);
    DragAt(AtAngle(-1.0f, 200.0f), 2);
    EXPECT_EQ(At("inner"), (FloatVector{500.0f, 300.0f}));
    EXPECT_FALSE(m_Planets->IsSolved());
    m_Planets->Skip();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed planets", "skiped planets"}));
}
} // namespace
