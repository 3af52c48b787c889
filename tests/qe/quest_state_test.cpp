// The quest state: entries found and added by guid, its JSON shape, and what a save and a restore keep.
#include <gtest/gtest.h>

#include "gamestate/gamestate_fixture.h"
#include "gamestate/jsoncpp_reference.h"
#include "gamestate/state_file.h"
#include "qe/quest_state.h"

using gamestate::Id;

namespace
{
using QuestStateTest = lk::test::GameStateTest;
using Root = gamestate::CCrcProtectedState<qe::CLevelState>;

TEST_F(QuestStateTest, EntriesByGuidAndTheirShape)
{
    // The state is built inside its root, which is what gets written and read as a file in the
    // next test.
    Root root(nullptr, Id("quest"));
    qe::CLevelState& level = root.GetBaseState();
    level.m_LevelId = Id("sample_level");
    qe::CSceneState& scene = level.AddSceneState(11);
    scene.m_Visited = 2;
    scene.AddObjectState(101).m_Flags = 0x40000003;
    qe::CGroupObjectState& group = scene.AddGroupState(102);
    group.AddObjectState(103).m_Z = 1.5f;
    // The address is compared, not the content: the lookup has to return the very entry that
    // AddSceneState handed out.
    EXPECT_EQ(level.FindSceneState(11), &scene);
    EXPECT_EQ(level.FindSceneState(12), nullptr);
    EXPECT_EQ(scene.FindObjectState(102), &group) << "groups are searched after objects";
    EXPECT_EQ(group.FindObjectState(103)->m_Z.Get(), 1.5f);
    level.m_LevelScriptState.AddSceneScriptState(11).AddBlockState(7).m_Flags = 5;

    // Read back by the JSON library the files were first written with.
    const Json::Value saved = lk::test::ReferenceParse(gamestate::SavedText(level));
    // The JSON library returns member names sorted, so these lists check which members exist, not
    // the order in which they were written.
    EXPECT_EQ(saved.getMemberNames(), (std::vector<std::string>{"level_id", "level_script_state", "scene_states"}));
    const Json::Value& s = saved["scene_states"][0];
    EXPECT_EQ(s.getMemberNames(), (std::vector<std::string>{"groups", "id", "objects", "visited", "zorder"}));
    // 0x40000003 still fits a signed 32-bit integer, so asInt can read it back; ids are read as
    // 64-bit values.
    EXPECT_EQ(s["objects"][0]["flags"].asInt(), 0x40000003);
    EXPECT_EQ(s["groups"][0]["objects"][0]["id"].asInt64(), 103);
    EXPECT_EQ(saved["level_script_state"]["scene_scripts"][0]["block_states"][0]["flags"].asInt(), 5);
}

TEST_F(QuestStateTest, AttributesAndUnknownEntriesSurviveASaveAndARestore)
{
    Root root(nullptr, Id("quest"));
    qe::CSceneObjectState& object = root.GetBaseState().AddSceneState(1).AddObjectState(5);
    // SetAttributeEntry returns the value slot for a key: it adds the pair when the key is new and
    // hands back the existing slot otherwise, as the change to "blue" below shows.
    qe::SetAttributeEntry(object.m_Attributes, Id("colour")) = Id("red");
    qe::SetAttributeEntry(object.m_Attributes, Id("size")) = Id("big");
    // An entry for an object the level no longer has stays and is written again.
    root.GetBaseState().FindSceneState(1)->AddObjectState(999).m_Flags = 1;
    ASSERT_TRUE(root.WriteStateFile(Path("quest.json")));

    // A separate root, so what is found below can come only from the file.
    Root back(nullptr, Id("quest"));
    ASSERT_EQ(back.ReadStateFile(Path("quest.json")), gamestate::kReadLoaded);
    qe::CSceneState* scene = back.GetBaseState().FindSceneState(1);
    ASSERT_NE(scene, nullptr);
    qe::CSceneObjectState* restored = scene->FindObjectState(5);
    ASSERT_NE(restored, nullptr);
    qe::SetAttributeEntry(restored->m_Attributes, Id("colour")) = Id("blue");
    EXPECT_EQ(restored->m_Attributes.Size(), 2u) << "changing one pair keeps the other";
    // Index 1 is the pair added second, so the order of the attributes survives the file as well.
    EXPECT_EQ(restored->m_Attributes[1].m_Second.Get(), Id("big"));
    EXPECT_NE(scene->FindObjectState(999), nullptr);
    EXPECT_EQ(back.GetBaseState().FindSceneState(2), nullptr) << "a scene never saved has no entry";
    // Writes over the file just read, so a restored state can be changed and saved again.
    ASSERT_TRUE(back.WriteStateFile(Path("quest.json")));
    EXPECT_NE(lk::test::ReadWholeFile(m_Dir / "quest.json").find("\"blue\""), std::string::npos);
}
} // namespace
