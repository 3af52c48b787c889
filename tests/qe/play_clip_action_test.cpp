// The play-clip action on a clip object of a scene: the clip's one-shot length, playing from the start, stopping
// when the action is stopped, and leaving the scene with the action when asked.
#include "anim/clip_test_fixture.h"
#include "qe/actions/basic_actions.h"
#include "qe/actions/move_action.h"
#include "qe/clip_object.h"
#include "qe/scene_objects_fixture.h"

namespace qe::actions::test
{
namespace
{
// "mover" runs once over a second; "spinner" loops every half second.
const std::string kTune = R"(<?xml version="1.0"?><Clip w="10" h="10">
    <image id="mover" vis="true"><kp t="0" p="0 0"/><kp t="1000" p="100 0"/></image>
    <image id="spinner" vis="true" at="1"><kp t="0" p="0 0"/><kp t="500" p="50 0"/></image></Clip>)";
} // namespace

class PlayClipActionTest : public qe::test::SceneObjectsTest
{
protected:
    void SetUp() override
    {
        SceneObjectsTest::SetUp();
        ASSERT_TRUE(lk::test::AddClipAsset("tune", kTune));
    }
    CClipObject* AddClip()
    {
        std::unique_ptr<CClipObject> clip = MakeAs<CClipObject>(
            R"(<clip id="c" guid="c1" clip_id="tune" offset="50 50" size="10 10" color="-1" animation_flags="0"/>)");
        while (!clip->LoadAssets())
        {
        }
        CClipObject* raw = clip.get();
        m_Scene.InsertObjectOnTop(std::move(clip));
        m_Scene.ApplyObjectChanges();
        return raw;
    }
};

TEST_F(PlayClipActionTest, PlaysForTheOneShotLengthStopsWithTheActionAndLeavesTheSceneWhenAsked)
{
    CClipObject* clip = AddClip();
    ASSERT_EQ(m_Scene.FindObject(LevelText("c")), clip);
    EXPECT_FALSE(clip->IsPlaying());

    CActionList list;
    ActionPtr play = list.Add(new CPlayClipAction(clip, true), nullptr, nullptr, true);
    EXPECT_EQ(play->GetDuration(), 1000u);
    EXPECT_EQ(play->GetClock(), GetActionsClock());
    EXPECT_TRUE(clip->IsPlaying());
    EXPECT_EQ(ActionPtr(new CPlayClipAction(clip, false, 300))->GetDuration(), 300u);

    list.Update();
    play->Stop();
    list.Update();
    EXPECT_FALSE(clip->IsPlaying());

    // The last holder lets go: the clip is removed at the scene's next round of changes.
    play = nullptr;
    m_Scene.ApplyObjectChanges();
    EXPECT_EQ(m_Scene.FindObject(LevelText("c")), nullptr);
}
// The scene owns its objects outright: one removed while actions on it run is deleted at the scene's next round of
// changes, and the actions end at their next update without touching it (ASan sees any use after the delete).
TEST_F(PlayClipActionTest, ActionsOnAnObjectTheSceneDeletesEndWithoutTouchingIt)
{
    CClipObject* clip = AddClip();
    int ended = 0;
    const ActionCallback count = [](void* context, CAction*) { ++*static_cast<int*>(context); };
    CActionList list;
    list.Add(new CAlphaAction(clip, 1.0f, 0.0f, 500), count, &ended, true);
    list.Add(new CMoveAction(clip, {0.0f, 0.0f}, {100.0f, 0.0f}, 500), count, &ended, true);
    ActionPtr play = list.Add(new CPlayClipAction(clip, true), count, &ended, true);
    GetActionsClock()->m_Time += 100;
    list.Update();
    EXPECT_LT(clip->GetAlpha(), 1.0f);

    m_Scene.RemoveObject(clip);
    m_Scene.ApplyObjectChanges();
    ASSERT_EQ(m_Scene.FindObject(LevelText("c")), nullptr);
    EXPECT_EQ(static_cast<CPlayClipAction&>(*play).GetClip(), nullptr);
    GetActionsClock()->m_Time += 100;
    list.Update();
    list.Update();
    EXPECT_EQ(ended, 3) << "ended early, their callbacks called";
    EXPECT_TRUE(list.IsEmpty());
    play = nullptr; // its removal finds nothing to remove
    m_Scene.ApplyObjectChanges();
}
} // namespace qe::actions::test
