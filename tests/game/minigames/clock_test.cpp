// The clock over a scene whose centre stands at (400, 300) and whose hands are squares 100 units from it, the hour
// hand at 3 o'clock and the minute hand at 9: hands follow the bearing a drag sweeps (steps under 0.1 ignored, a
// full turn back where it began), every mouse-up on a hand plays "release_sound" and tests both hands against
// their targets (within 0.2 rad), the minigame completes once, and a block missing an object leaves it handless.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/minigames/clock.h"
#include "game/minigames/puzzle_kit.h"
#include "qe/scene_object.h"

namespace
{
using game::CClock;
using lk::misc::FloatVector;
using lk::test::PuzzleKit;

constexpr FloatVector kCenter{400.0f, 300.0f};
constexpr float kRadius = 100.0f;

FloatVector AtAngle(float angle, float radius = kRadius)
{
    return {kCenter.x + radius * std::cos(angle), kCenter.y + radius * std::sin(angle)};
}

class ClockTest : public PuzzleKit
{
protected:
    void SetUp() override
    {
        PuzzleKit::SetUp();
        game::RegisterClockMinigame();
    }
    void TearDown() override
    {
        m_Clock.reset();
        PuzzleKit::TearDown();
    }
    void Start(const char* minute = "minute")
    {
        Play(Area("pin", kCenter.x, kCenter.y, 10) + Area("hour", kCenter.x + kRadius, kCenter.y, 30) +
                 Area("minute", kCenter.x - kRadius, kCenter.y, 30) + Clip("release_sound") +
                 Area("done", 750, 550, 20),
             Block("m1", "clock", {{"center", "pin"}, {"hour_pointer", "hour"}, {"minute_pointer", minute}}, "done"));
        for (const game::MinigamePtr& made : m_View->GetMinigames())
            if (auto* clock = dynamic_cast<CClock*>(made.get()))
                m_Clock = clock;
        ASSERT_NE(m_Clock, nullptr);
        Frames(1);
        TakeEvents();
    }
    qe::CSceneObject& Hand(int index) const
    {
        return *m_Clock->GetPointers()[static_cast<size_t>(index)]->GetFirstObject();
    }
    void Place(int index, float angle) { Hand(index).SetPositionPoint(AtAngle(angle)); }
    // A drag of the hand from its place round the centre through the given bearings, released at the last one.
    void Sweep(int index, const std::vector<float>& angles)
    {
        const FloatVector from = Hand(index).GetPosition();
        EXPECT_TRUE(DragAt(from, 1));
        for (const float angle : angles)
            DragAt(AtAngle(angle), 2);
        // The widget manager hands on the release before the gesture's end.
        const FloatVector to = AtAngle(angles.back());
        EXPECT_TRUE(ReleaseAt(to));
        DragAt(to, 3);
    }
    size_t Sounds()
    {
        const size_t queued = m_Clock->GetActions().GetPendingCount();
        m_Clock->GetActions().Update();
        return queued;
    }

    boost::intrusive_ptr<CClock> m_Clock;
};

TEST_F(ClockTest, TheHandsAreTheBlocksObjectsWithTheirTargets)
{
    Start();
    ASSERT_EQ(m_Clock->GetPointers().size(), 2u);
    EXPECT_EQ(&Hand(0), Object("p/hour"));
    EXPECT_EQ(&Hand(1), Object("p/minute"));
    EXPECT_FLOAT_EQ(m_Clock->GetPointers()[0]->m_TargetAngle, -1.3962634f);
    EXPECT_FLOAT_EQ(m_Clock->GetPointers()[1]->m_TargetAngle, 1.5707964f);
    EXPECT_EQ(m_Clock->GetPointers()[0]->m_Center, kCenter);
}

TEST_F(ClockTest, AHandCountsInPlaceWithinTwoTenthsOfItsTargetWithoutWrap)
{
    Start();
    struct Case
    {
        float hour;
        float minute;
        int placed;
    };
    const float h = CClock::HourTarget(), m = CClock::MinuteTarget();
    for (const Case& c : {Case{h, m, 2}, Case{h + 0.19f, m - 0.19f, 2}, Case{h + 0.2f, m, 1}, Case{h, m - 0.21f, 1},
                          Case{0.0f, 3.0f, 0}})
    {
        Place(0, c.hour);
        Place(1, c.minute);
        EXPECT_EQ(m_Clock->CountPointersInPlace(), c.placed) << c.hour << " " << c.minute;
    }
}

TEST_F(ClockTest, ADragTurnsTheHandByTheBearingSweptAndAFullTurnEndsWhereItBegan)
{
    Start();
    const FloatVector start = Hand(0).GetPosition();
    // A quarter turn anticlockwise on the screen (y down), swept at twice the hand's radius.
    EXPECT_TRUE(DragAt(start, 1));
    EXPECT_TRUE(DragAt(AtAngle(-0.7853982f, 2.0f * kRadius), 2));
    EXPECT_TRUE(DragAt(AtAngle(-1.5707964f, 2.0f * kRadius), 2));
    EXPECT_NEAR(Hand(0).GetPosition().x, kCenter.x, 1.5f);
    EXPECT_NEAR(Hand(0).GetPosition().y, kCenter.y - kRadius, 1.5f);
    EXPECT_NEAR(m_Clock->GetPointers()[0]->GetAngle(), -1.5707964f, 0.02f);
    // A step onto the same whole point turns nothing.
    const FloatVector before = Hand(0).GetPosition();
    EXPECT_TRUE(DragAt(AtAngle(-1.5707964f, 2.0f * kRadius), 2));
    EXPECT_EQ(Hand(0).GetPosition(), before);
    // On round the rest of the turn, across the negative x axis.
    for (const float angle : {-2.4f, -3.1f, 3.1f, 2.4f, 1.6f, 0.8f, 0.0f})
        EXPECT_TRUE(DragAt(AtAngle(angle, 2.0f * kRadius), 2));
    EXPECT_TRUE(DragAt(AtAngle(0.0f, 2.0f * kRadius), 3));
    EXPECT_NEAR(Hand(0).GetPosition().x, start.x, 1.5f);
    EXPECT_NEAR(Hand(0).GetPosition().y, start.y, 1.5f);
    EXPECT_FALSE(m_Clock->GetPointers()[0]->m_Dragging);
}

TEST_F(ClockTest, EveryReleaseOnAHandSoundsAndTestsAndTheMinigameCompletesOnce)
{
    Start();
    // The hour hand set, the minute hand still off: the sound, no completion.
    Sweep(0, {-0.5f, -1.0f, CClock::HourTarget()});
    EXPECT_NEAR(Hand(0).GetPosition().y, AtAngle(CClock::HourTarget()).y, 2.0f);
    EXPECT_EQ(Sounds(), 1u);
    EXPECT_TRUE(TakeEvents().empty());
    // A click on a hand without a drag sounds and tests too.
    EXPECT_FALSE(ClickAt(Hand(1).GetPosition())) << "not dragging: the click goes on";
    EXPECT_EQ(Sounds(), 1u);
    EXPECT_TRUE(TakeEvents().empty());
    // The minute hand already at its target: this release completes.
    Place(1, CClock::MinuteTarget());
    ClickAt(Hand(1).GetPosition());
    EXPECT_EQ(Sounds(), 1u);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed clock"}));
    // A release after the win sounds but completes nothing again.
    m_Clock->GetPointers()[1]->OnMouseUp({0, 0}, 0, 0, kHit);
    EXPECT_EQ(Sounds(), 1u);
    EXPECT_TRUE(TakeEvents().empty());
    Frames(2);
    EXPECT_TRUE(Object("p/done")->HasFlag(qe::CSceneObject::kHidden)) << "the block went on";
}

TEST_F(ClockTest, ABlockThatNamesNoHandLeavesTheClockWithoutHands)
{
    Start("no_such_hand");
    EXPECT_TRUE(m_Clock->GetPointers().empty());
    EXPECT_FALSE(ClickAt(Object("p/hour")->GetPosition()));
    m_Clock->Skip();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sound", "completed clock", "skiped clock"}));
}
} // namespace
