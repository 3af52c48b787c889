// What the level page plays on the demo level: its scripts by clicks (the intro sound, the door's sequence, the exit
// to scene_b and back, the miniscene opened by its scene block), the falling leaf, and the title's slide.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/fs/file_data.h"
#include "core/time/time_system.h"
#include "game/scene/open_scene_command.h"
#include "game/scene/quest_view.h"
#include "gui/base_widget.h"
#include "qe/actions/action.h"
#include "qe/level.h"
#include "qe/level_description.h"
#include "qe/scene.h"
#include "qe/scene_object.h"
#include "qe/script_reader.h"
#include "qe/scripts/command_factory.h"
#include "qe/scripts/level_script.h"
#include "res/resource_manager.h"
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
        m_Level.reset();
        lk::sound::DestroyAudioManager();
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

class SampleLevelScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lk::core::ResetTimeSystem();
        qe::scripts::ResetCommandFactory();
        game::RegisterOpenSceneCommand();
        m_Audio = lk::test::CRecordingAudioManager::Install();
        ASSERT_TRUE(m_Description.LoadFromPath(lk::fs::CPath::FromNarrow(kDemo + "/level.xml")));
        std::unique_ptr<qe::CLevel> level = m_Description.CreateLevel(nullptr, nullptr);
        ASSERT_NE(level, nullptr);
        m_View = new game::CQuestView();
        m_View->SetSize(960.0f, 540.0f);
        m_View->SetLevel(std::move(level));
        m_View->OpenSceneByName(qe::LevelText("scene_a"), true);
    }
    void TearDown() override
    {
        m_View.reset();
        qe::scripts::ResetCommandFactory();
        lk::sound::DestroyAudioManager();
        lk::res::CResourceManager::DestroyInstance();
    }
    qe::CLevel& Level() { return *m_View->GetLevel(); }
    void Frame(int32_t ms)
    {
        lk::core::GetTimeSystem()->m_FrameDelta = ms;
        Level().Update();
        m_View->OnUpdate();
    }
    // A click at a point of the scene shown, nothing held.
    bool Click(int32_t x, int32_t y) { return m_View->GetCurrentScene()->OnClick({x, y}, qe::LevelText()); }
    std::string Current() const { return m_View->GetCurrentScene()->GetId().c_str(); }
    size_t Clicks() const
    {
        size_t count = 0;
        for (const std::string& call : m_Audio->m_Calls)
            count += call.rfind("play snd_click -> ", 0) == 0 ? 1u : 0u;
        return count;
    }

    lk::test::CRecordingAudioManager* m_Audio = nullptr;
    qe::CLevelDescription m_Description;
    boost::intrusive_ptr<game::CQuestView> m_View;
};

TEST_F(SampleLevelScripts, TheFirstPuzzlePlaysByClicks)
{
    Frame(16);
    EXPECT_EQ(Clicks(), 1u) << "the intro sound at the start";
    qe::CSceneObject* key = m_View->GetCurrentScene()->FindObject(qe::LevelText("key"));
    ASSERT_NE(key, nullptr);

    // The door: the key fades out, the click, a pause; the door's other block then waits for the key item.
    ASSERT_TRUE(Click(150, 200));
    EXPECT_TRUE(Level().IsScriptBusy());
    EXPECT_FALSE(Click(1280, 330)) << "the exit waits while the door's commands run";
    for (int i = 0; i < 3; ++i)
        Frame(100);
    EXPECT_TRUE(key->HasFlag(qe::CSceneObject::kHidden));
    EXPECT_EQ(Clicks(), 2u);
    Frame(100);
    Frame(100);
    EXPECT_FALSE(Level().IsScriptBusy());
    EXPECT_EQ(m_View->GetCurrentScene()->GetAvailableActionBlockCount(), 1) << "use_key, for the key item";

    // The exit to scene_b, whose opening plays the click; the chest opens the miniscene after its own click.
    ASSERT_TRUE(Click(1280, 330));
    EXPECT_EQ(Current(), "scene_b");
    Frame(16);
    EXPECT_EQ(Clicks(), 3u);
    ASSERT_TRUE(Click(600, 500));
    Frame(16);
    EXPECT_EQ(Current(), "mini_chest");
    EXPECT_EQ(Clicks(), 4u);

    // The miniscene's close leads back to scene_b, and its exit to scene_a.
    ASSERT_TRUE(Click(560, 20));
    EXPECT_EQ(Current(), "scene_b");
    Frame(100);
    Frame(16);
    ASSERT_TRUE(Click(60, 350));
    EXPECT_EQ(Current(), "scene_a");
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
