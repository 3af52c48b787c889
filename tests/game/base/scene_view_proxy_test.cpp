// The scene view proxy with and without a provider, and the action queue: one action at a time in order, entries
// pushed from a callback, a stopped action that stalls the queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "game/base/action_queue.h"
#include "game/base/scene_view_proxy.h"
#include "game/scene/quest_view.h"
#include "qe/actions/basic_actions.h"

using lk::misc::FloatVector;

namespace
{
class CShiftingView : public game::ISceneViewProvider
{
public:
    FloatVector SceneToScreenF(const FloatVector& p) override { return {p.x + 10.0f, p.y}; }
    FloatVector ScreenToSceneF(const FloatVector& p) override { return {p.x - 10.0f, p.y}; }
    void MoveViewTo(const FloatVector& p) override { m_Scrolled.push_back(p); }
    std::vector<FloatVector> m_Scrolled;
};
} // namespace

TEST(SceneViewProxy, ConvertsThroughItsProviderAndLeavesPointsAloneWithoutOne)
{
    game::SceneViewProxy& proxy = game::SceneViewProxy::GetInstance();
    EXPECT_EQ(&proxy, &game::SceneViewProxy::GetInstance());
    ASSERT_EQ(proxy.GetProvider(), nullptr);
    EXPECT_EQ(proxy.ScreenToSceneF({100, 200}), (FloatVector{100, 200}));
    EXPECT_EQ(proxy.SceneToScreenF({100, 200}), (FloatVector{100, 200}));
    proxy.MoveViewTo({1, 2});
    {
        CShiftingView view;
        proxy.SetProvider(&view);
        EXPECT_EQ(proxy.ScreenToSceneF({100, 200}), (FloatVector{90, 200}));
        EXPECT_EQ(proxy.SceneToScreenF({100, 200}), (FloatVector{110, 200}));
        proxy.MoveViewTo({5, 6});
        EXPECT_EQ(view.m_Scrolled, (std::vector<FloatVector>{{5, 6}}));
        // As the scene view does when it goes.
        proxy.SetProvider(nullptr);
    }
    EXPECT_EQ(proxy.ScreenToSceneF({100, 200}), (FloatVector{100, 200}));
}

TEST(SceneViewProxy, TheQuestViewIsTheProviderWhileItLives)
{
    game::SceneViewProxy& proxy = game::SceneViewProxy::GetInstance();
    {
        const boost::intrusive_ptr<game::CQuestView> view(new game::CQuestView());
        view->SetSize(400, 300);
        EXPECT_EQ(proxy.GetProvider(), view.get());
        EXPECT_EQ(proxy.ScreenToSceneF({100, 200}), view->ScreenToSceneF({100, 200}));
        EXPECT_EQ(proxy.SceneToScreenF({100, 200}), view->SceneToScreenF({100, 200}));
        proxy.MoveViewTo({50, 50}); // no scene: the camera has nothing to move over
    }
    EXPECT_EQ(proxy.GetProvider(), nullptr);
    EXPECT_EQ(proxy.ScreenToSceneF({100, 200}), (FloatVector{100, 200}));
}

namespace
{
class ActionQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { lk::core::ResetTimeSystem(); }
    void TearDown() override { lk::core::ResetTimeSystem(); }

    // A delay of the duration whose end is noted with its name.
    void Push(const std::string& name, uint32_t duration)
    {
        m_Queue.Push(new qe::actions::CDelayAction(duration), [this, name] { m_Ends.push_back(Stamp(name)); });
    }
    std::string Stamp(const std::string& name) const { return name + "@" + std::to_string(m_Frame); }
    // Frames of 50 ms: the clock, then the queue; at most one of its actions is ever running.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ++m_Frame;
            qe::actions::GetActionsClock()->Advance(50);
            m_Queue.Next();
            EXPECT_LE(m_Queue.GetActiveCount() + m_Queue.GetPendingCount(), 1u) << "frame " << m_Frame;
        }
    }

    game::CActionQueue m_Queue;
    std::vector<std::string> m_Ends;
    int m_Frame = 0;
};
} // namespace

TEST_F(ActionQueueTest, RunsItsEntriesOneAfterAnotherAndPicksUpEntriesPushedFromACallback)
{
    Push("a", 100);
    Push("b", 50);
    m_Queue.Push(new qe::actions::CDelayAction(100), [this] {
        m_Ends.push_back(Stamp("c"));
        Push("d", 50);
    });
    Frames(1);
    EXPECT_TRUE(m_Queue.IsRunning());
    EXPECT_EQ(m_Queue.GetWaitingCount(), 2u);
    Frames(29);
    ASSERT_EQ(m_Ends.size(), 4u);
    EXPECT_EQ(m_Ends[0].substr(0, 2), "a@");
    EXPECT_EQ(m_Ends[1].substr(0, 2), "b@");
    EXPECT_EQ(m_Ends[2].substr(0, 2), "c@");
    EXPECT_EQ(m_Ends[3].substr(0, 2), "d@");
    // Each starts at the earliest in the frame after the end of the one before: never two ends in one frame.
    for (size_t i = 1; i < m_Ends.size(); ++i)
        EXPECT_LT(std::stoi(m_Ends[i - 1].substr(2)), std::stoi(m_Ends[i].substr(2)));
    EXPECT_FALSE(m_Queue.IsRunning());
    EXPECT_EQ(m_Queue.GetWaitingCount(), 0u);
}

TEST_F(ActionQueueTest, AStoppedActionStallsTheQueue)
{
    Push("a", 100);
    Push("b", 50);
    Frames(1);
    m_Queue.StopAll(); // the running one is stopped instead of finishing
    Frames(20);
    EXPECT_TRUE(m_Ends.empty());
    EXPECT_TRUE(m_Queue.IsRunning()) << "kept as it stands: no later entry starts";
    EXPECT_EQ(m_Queue.GetWaitingCount(), 1u);
}

TEST_F(ActionQueueTest, NextOnAnIdleQueueOnlyUpdatesTheList)
{
    int ends = 0;
    m_Queue.Add(
        new qe::actions::CDelayAction(50), [](void* context, qe::actions::CAction*) { ++*static_cast<int*>(context); },
        &ends);
    Frames(4);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(m_Queue.IsRunning());
}
