// The level around its scenes: lookups by guid and by path, the preload queue and its limit, the clock, the saved
// state of scenes the state lacks, dependencies, and the script steps of a level without a script.
#include <string>
#include <vector>

#include "core/time/time_system.h"
#include "qe/level.h"
#include "qe/quest_state.h"
#include "qe/savable_state.h"
#include "qe/scene_fixture.h"

namespace
{
using qe::CScene;
using qe::CSceneObject;
using qe::LevelText;
using qe::test::SceneTest;

// Scene objects repeat from scene to scene: each has a probe "a", and a group "g" holding a probe
// "c". Finding the right one therefore depends on the scene named in the path.
class LevelScenesTest : public SceneTest
{
protected:
    // Scene i of the level: guid text i + 1, the first one the start scene.
    static std::vector<SceneSource> Scenes(int count);
};

std::vector<SceneTest::SceneSource> LevelScenesTest::Scenes(int count)
{
    std::vector<SceneSource> scenes;
    for (int i = 0; i < count; ++i)
    {
        const std::string guid = std::to_string(i + 1);
        // For example i = 2 gives the scene "s2" with guid 3 and flags 0, whose probe "a" also has
        // guid 3. Only i = 0 gets flags 1, so there is one start scene.
        scenes.push_back({"s" + std::to_string(i),
                          "guid=\"" + guid + "\" flags=\"" + (i == 0 ? "1" : "0") + "\" size=\"100 100\"",
                          Probe("a", 0, 0, false, "guid=\"" + guid + "\"") + "<group id=\"g\" guid=\"9\">" +
                              Probe("c", 20, 20, false, "guid=\"8\"") + "</group>"});
    }
    return scenes;
}

// Stands in as the level's listener: it saves nothing, reports success and counts how often it was
// asked to capture.
class CCountingState : public qe::CSavableState
{
public:
    bool CaptureState() override
    {
        ++m_Captures;
        return true;
    }
    int m_Captures = 0;
};

// Keeps the queue's order, oldest request first, because the tests check which scene is next to be
// released.
std::vector<std::string> QueueIds(const qe::CLevel& level)
{
    std::vector<std::string> ids;
    for (const CScene* scene : level.GetPreloadQueue())
        ids.emplace_back(scene->GetId().c_str());
    return ids;
}

TEST_F(LevelScenesTest, ScenesAreFoundByGuidAndObjectsByScenePath)
{
    ASSERT_TRUE(BuildLevel(Scenes(3)));
    // Guids start at 1 while scene names start at 0, so guid 3 is "s2", and with three scenes guid
    // 4 belongs to none.
    ASSERT_NE(m_Level->FindSceneByGuid(qe::ParseGuid("3")), nullptr);
    EXPECT_STREQ(m_Level->FindSceneByGuid(qe::ParseGuid("3"))->GetId().c_str(), "s2");
    EXPECT_EQ(m_Level->FindSceneByGuid(qe::ParseGuid("4")), nullptr);

    // A path is a scene id, a slash and an object id, with a dot between a group and its child. A
    // null object marks a path that must find nothing: no scene part, an unknown scene or object,
    // or one side of the slash left empty.
    const struct
    {
        const char* path;
        const char* scene;
        const char* object;
    } cases[] = {
        {"s1/a", "s1", "a"},        {"s2/g.c", "s2", "c"},       {"s1/g", "s1", "g"},      {"a", nullptr, nullptr},
        {"s9/a", nullptr, nullptr}, {"s1/zz", nullptr, nullptr}, {"/a", nullptr, nullptr}, {"s1/", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        const CSceneObject* object = m_Level->FindObjectByPath(c.path);
        if (c.object == nullptr)
        {
            EXPECT_EQ(object, nullptr) << c.path;
            // The checks below would dereference the object, so cases that expect none end here.
            continue;
        }
        ASSERT_NE(object, nullptr) << c.path;
        EXPECT_STREQ(object->GetId().c_str(), c.object) << c.path;
        // The child "c" of a group also reports the scene as its own, not just objects at the top
        // level.
        EXPECT_EQ(object->GetScene(), m_Level->FindScene(LevelText(c.scene))) << c.path;
    }
}

TEST_F(LevelScenesTest, TheSixthPreloadedSceneReleasesTheOldestUnlessItIsOpen)
{
    ASSERT_TRUE(BuildLevel(Scenes(8)));
    // Five requests fill the queue exactly to its limit, so nothing is released yet.
    for (int i = 1; i <= 5; ++i)
        m_Level->RequestSceneLoadById(LevelText(("s" + std::to_string(i)).c_str()), true);
    EXPECT_EQ(QueueIds(*m_Level), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5"}));
    m_Level->RequestSceneLoadById(LevelText("s3"), true);
    EXPECT_EQ(QueueIds(*m_Level).size(), 5u) << "a scene loading already is not queued twice";

    m_Level->RequestSceneLoadById(LevelText("s6"), true);
    EXPECT_EQ(QueueIds(*m_Level), (std::vector<std::string>{"s2", "s3", "s4", "s5", "s6"}));
    EXPECT_EQ(Scene("s1").GetLoadedList(), nullptr) << "the oldest lets its packages go";

    // An open oldest scene leaves the queue and keeps its packages.
    Scene("s2").Load();
    // Guid 8 is "s7". It is the sixth entry again, so "s2" is pushed out, this time while open.
    m_Level->RequestSceneLoadByGuid(qe::ParseGuid("8"), true);
    EXPECT_EQ(QueueIds(*m_Level), (std::vector<std::string>{"s3", "s4", "s5", "s6", "s7"}));
    EXPECT_NE(Scene("s2").GetLoadedList(), nullptr);

    // Unloading takes a scene out; unknown ids and guids do nothing.
    m_Level->RequestSceneLoadById(LevelText("s4"), false);
    m_Level->RequestSceneLoadById(LevelText("nope"), true);
    // Guid 99 belongs to none of the eight scenes.
    m_Level->RequestSceneLoadByGuid(99, false);
    EXPECT_EQ(QueueIds(*m_Level), (std::vector<std::string>{"s3", "s5", "s6", "s7"}));
    EXPECT_EQ(Scene("s4").GetLoadedList(), nullptr);

    // A queued scene that opens leaves the queue on the next update; the others step on their assets.
    Scene("s5").Load();
    m_Level->Update();
    EXPECT_EQ(QueueIds(*m_Level), (std::vector<std::string>{"s3", "s6", "s7"}));
    // Loading moves on in steps, one round per update, so several rounds are needed before the
    // assets count as loaded. "s4" left the queue earlier and gets no steps.
    for (int i = 0; i < 10; ++i)
        m_Level->Update();
    EXPECT_TRUE(Scene("s3").AreAssetsLoaded());
    EXPECT_FALSE(Scene("s4").AreAssetsLoaded());
}

TEST_F(LevelScenesTest, ScenesRunOnTheLevelsOwnClock)
{
    ASSERT_TRUE(BuildLevel(Scenes(2)));
    lk::core::CTimeLine* clock = m_Level->GetClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->m_Parent, lk::core::GetTimeSystem()->GetRoot());
    EXPECT_EQ(Scene("s1").GetClock(), clock);
    m_Level->PauseClock(true);
    m_Level->PauseClock(true);
    m_Level->PauseClock(false);
    // Pauses are counted: two requests less one release leave 1, so the clock still stands. Each
    // pause needs its own release.
    EXPECT_EQ(clock->m_PauseCount, 1);
    m_Level.reset();
    // The pointer no longer leads to a live clock here and serves only as the key of the lookup;
    // it must not be dereferenced.
    EXPECT_FALSE(lk::core::GetTimeSystem()->HasTimeLine(clock)) << "the clock goes with the level";
}

TEST_F(LevelScenesTest, ALevelStateWithoutASceneLeavesThatSceneAsBuilt)
{
    ASSERT_TRUE(BuildLevel(Scenes(2)));
    // Both scenes are changed from their built state, so a scene that was not restored can be told
    // from one that was.
    Scene("s0").FindObject(LevelText("a"))->SetFlags(CSceneObject::kHidden);
    Scene("s1").FindObject(LevelText("a"))->SetFlags(CSceneObject::kHidden);
    qe::CLevelState state;
    m_Level->SaveState(state);
    EXPECT_EQ(state.m_LevelId.Get(), qe::Id("l"));
    ASSERT_EQ(state.m_SceneStates.Size(), 2u);
    // Saving again into the same state updates the two entries; adding instead would give four.
    m_Level->SaveState(state);
    EXPECT_EQ(state.m_SceneStates.Size(), 2u) << "entries are found again by guid";

    // The state without s1's entry.
    qe::CLevelState partial;
    Scene("s0").SaveState(partial.AddSceneState(static_cast<long long>(Scene("s0").GetGuid())));
    // The level is built anew, so the hidden flag is gone from both scenes and can come back only
    // from the state. Without this step "s1" would still be hidden and the last check would fail.
    ASSERT_TRUE(BuildLevel(Scenes(2)));
    // A missing entry is no error: the load still succeeds as a whole.
    EXPECT_TRUE(m_Level->LoadState(partial));
    EXPECT_EQ(Scene("s0").FindObject(LevelText("a"))->GetFlags(), CSceneObject::kHidden);
    EXPECT_EQ(Scene("s1").FindObject(LevelText("a"))->GetFlags(), 0u);
}

TEST_F(LevelScenesTest, WithoutAScriptTheScriptStepsDoNothingButTheIdleReportReachesTheListener)
{
    ASSERT_TRUE(BuildLevel(Scenes(1)));
    CCountingState listener;
    // BuildLevel is used for its level data; the level it made is replaced by one over the same
    // data that reports to the listener.
    m_Level = std::make_unique<qe::CLevel>(&listener);
    ASSERT_TRUE(m_Level->Load(qe::CLevelView(m_Data.back().data), nullptr, &listener, nullptr));
    EXPECT_FALSE(m_Level->HasScript());
    m_Level->StartScripts();
    m_Level->PostScriptEvent({{LevelText("key"), LevelText("value")}});
    EXPECT_FALSE(m_Level->IsScriptBusy());
    m_Level->NotifyScriptIdle();
    // The report is passed on even though there is no script that could have become idle, and it
    // asks for exactly one capture.
    EXPECT_EQ(listener.m_Captures, 1);
}

TEST_F(LevelScenesTest, DependenciesAreCollectedPerScene)
{
    ASSERT_TRUE(BuildLevel(Scenes(2)));
    qe::LevelDependencies dependencies;
    // Zero means success. The scene gets its entry in the map under its own id, and the other
    // scene gets none.
    EXPECT_EQ(m_Level->CollectDependencies(dependencies, LevelText("s1")), 0u);
    EXPECT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies.count(LevelText("s1")), 1u);
    // An unknown scene gives an error code with the top bit set, so callers can tell it from a
    // scene with nothing to collect.
    EXPECT_EQ(m_Level->CollectDependencies(dependencies, LevelText("nope")), 0x80000000u);
    dependencies.clear();
    // A default LevelText names no scene and stands for the whole level: both scenes get an entry.
    EXPECT_EQ(m_Level->CollectDependencies(dependencies, LevelText()), 0u);
    EXPECT_EQ(dependencies.size(), 2u);
    qe::CLevel empty;
    // A level that was never loaded returns 0 for an id it does not know, unlike the loaded level
    // above.
    EXPECT_EQ(empty.CollectDependencies(dependencies, LevelText("s1")), 0u);
}
} // namespace
