// What the level page plays on the demo level: the door's commands from scene_a's script run through the registry
// (the key fades out, the click, a pause, the key back), the falling leaf, and the title's slide.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/fs/file_data.h"
#include "core/time/time_system.h"
#include "gui/base_widget.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/script_reader.h"
#include "sample/sample_level_page.h"
#include "sample/sample_level_play.h"
#include "sound/recording_audio_manager.h"

namespace
{
const std::string kDemo = std::string(LK_SOURCE_DIR) + "/data/sample/levels/demo";

class SampleLevelPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem();
        m_Audio = lk::test::CRecordingAudioManager::Install();
        // The level and its clock are made in the time system of the test.
        ASSERT_TRUE(m_Description.LoadFromPath(lk::fs::CPath::FromNarrow(kDemo + "/level.xml")));
        m_Level = m_Description.CreateLevel(nullptr, nullptr);
        ASSERT_NE(m_Level, nullptr);
        m_Scene = m_Level->FindScene(qe::LevelText("scene_a"));
        ASSERT_NE(m_Scene, nullptr);
    }
    void TearDown() override
    {
        m_Play.Stop();
        lk::sound::DestroyAudioManager();
        m_Level.reset();
    }
    void Frame(int32_t ms)
    {
        lk::core::GetTimeSystem()->m_FrameDelta = ms;
        qe::actions::GetActionsClock()->m_Time += ms;
        // Actions on scene objects run on their level's clock.
        m_Level->GetClock()->m_Time += ms;
        m_Play.Update();
        m_Scene->ApplyObjectChanges();
    }

    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    qe::CLevelDescription m_Description;
    std::unique_ptr<qe::CLevel> m_Level;
    qe::CScene* m_Scene = nullptr;
    CLevelPagePlay m_Play;
};
} // namespace

TEST_F(SampleLevelPlay, TheDoorCommandsFadeTheKeyOutClickPauseAndBringItBack)
{
    std::string error;
    ASSERT_TRUE(m_Play.LoadCommands(m_Description, error)) << error;
    qe::CSceneObject* key = m_Scene->FindObject(qe::LevelText("key"));
    ASSERT_NE(key, nullptr);

    ASSERT_TRUE(m_Play.RunCommands(m_Scene));
    EXPECT_FALSE(m_Play.RunCommands(m_Scene)) << "one run at a time";
    EXPECT_FLOAT_EQ(key->GetAlpha(), 1.0f);
    Frame(100);
    EXPECT_NEAR(key->GetAlpha(), 2.0f / 3.0f, 1e-6f);
    Frame(100);
    Frame(100);
    EXPECT_TRUE(key->HasFlag(qe::CSceneObject::kHidden));
    ASSERT_EQ(m_Audio->m_Calls.size(), 1u);
    EXPECT_EQ(m_Audio->m_Calls[0].rfind("play snd_click -> ", 0), 0u);
    Frame(100);
    EXPECT_TRUE(m_Play.IsRunning());
    Frame(100);
    Frame(100);
    EXPECT_FALSE(m_Play.IsRunning());
    EXPECT_FALSE(key->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_FLOAT_EQ(key->GetAlpha(), -1.0f);

    EXPECT_FALSE(CLevelPagePlay().RunCommands(m_Scene)) << "nothing loaded";
}

TEST_F(SampleLevelPlay, TheLeafFallsFasterAsItGoesAndLeavesWithThePlay)
{
    m_Play.StartLeaf(m_Scene);
    qe::CSceneObject* leaf = m_Play.GetLeaf();
    ASSERT_NE(leaf, nullptr);
    m_Scene->ApplyObjectChanges();
    EXPECT_EQ(m_Scene->IndexOfObject(leaf), 0u) << "on top";
    const float top = leaf->GetPosition().y;
    EXPECT_LT(top, 0.0f);
    Frame(16);
    Frame(1984);
    const float half = leaf->GetPosition().y;
    EXPECT_GT(half, top);
    EXPECT_LT(half - top, (768.0f - 2.0f * top) / 2.0f) << "slower in the first half";
    Frame(2001);
    Frame(16);
    EXPECT_LT(leaf->GetPosition().y, 0.0f) << "back at the top for the next fall";

    m_Play.Stop();
    m_Scene->ApplyObjectChanges();
    EXPECT_EQ(m_Scene->IndexOfObject(leaf), m_Scene->GetObjects().size());
}

TEST_F(SampleLevelPlay, TheTitleSlidesInAndFadesIn)
{
    lk::gui::WidgetPtr title(new lk::gui::CWidget());
    m_Play.SlideIn(title.get(), {-600.0f, 20.0f}, {100.0f, 20.0f});
    EXPECT_EQ(title->GetPosition(), (lk::misc::FloatVector{-600.0f, 20.0f}));
    EXPECT_EQ(title->GetColor().a, 0);
    Frame(350);
    EXPECT_GT(title->GetPosition().x, -250.0f) << "more than half the way at half the time";
    Frame(351);
    Frame(16);
    EXPECT_EQ(title->GetPosition(), (lk::misc::FloatVector{100.0f, 20.0f}));
    EXPECT_EQ(title->GetColor().a, 255);
}
