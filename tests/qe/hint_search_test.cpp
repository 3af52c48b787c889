// What a click would do and where the hint points, on small compiled levels: the click analysis kinds with the
// held-item cases, the hint search over exits with its step counts (the one-step exit before and after a two-step
// one), no hint while busy, blocks ignored by hints, the exit lists, and the scene's queries over them.
#include "qe/scene_object.h"
#include "qe/script_fixture.h"

namespace qe::test
{
namespace
{
using Strings = std::vector<std::string>;

// An element of a script: tag, attributes (name, value pairs) and what it holds.
std::string El(const std::string& tag, const std::vector<std::pair<std::string, std::string>>& attributes,
               const std::string& inner = "")
{
    std::string text = "<" + tag;
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    return text + ">" + inner + "</" + tag + ">";
}
// An action block of the object needing the item; extra attributes and inner elements may follow.
std::string Use(const std::string& guid, const std::string& object, const std::string& item,
                const std::string& inner = "", bool ignoredByHint = false)
{
    std::vector<std::pair<std::string, std::string>> attributes{
        {"guid", guid}, {"id", guid}, {"object", object}, {"active_object", item}};
    if (ignoredByHint)
        attributes.emplace_back("ignored_by_hint", "true");
    return El("action_block", attributes, inner + "<correct_commands><note text=\"" + guid + "\"/></correct_commands>");
}
std::string Exit(const std::string& guid, const std::string& object, const std::string& scene)
{
    return El("scene_block", {{"guid", guid}, {"id", guid}, {"object", object}, {"scene", scene}});
}
std::string WaitsFor(const std::string& guid)
{
    return "<condition_inputs><input guid=\"" + guid + "\"/></condition_inputs>";
}
// A minigame whose hint, for nothing held, is the object "piece" of its scene.
class CHintingMinigame : public CMinigameBase
{
public:
    void Start() override {}
    CSceneObject* GetHintObject(const LevelText& heldItem) override
    {
        return heldItem.IsEmpty() && GetScene() != nullptr ? GetScene()->FindObject(LevelText("piece")) : nullptr;
    }
    void Skip() override { NotifyFinished(); }
};

// The centre of the n-th object of the fixture's row of 10 x 10 squares.
lk::misc::IntVector At(int n)
{
    return {20 * n + 5, 5};
}
std::string IdOf(const CSceneObject* object)
{
    return object != nullptr ? object->GetId().c_str() : "none";
}
} // namespace

TEST_F(ScriptRuntimeTest, ClickAnalysisNamesWhatAClickWouldDoWithTheItemHeld)
{
    // a: needs Y, then X (list order by item: X first, whatever the record order). b: needs nothing and needs Y.
    // c: needs Y only. d: needs nothing but is ignored by hints. e: waits for ever. x, m: exits to a scene and a
    // miniscene; g: an exit to a scene the level does not have.
    const std::string s = Use("A1", "a", "Y") + Use("A2", "a", "X") + Use("B1", "b", "") + Use("B2", "b", "Y") +
                          Use("C1", "c", "Y") + Use("D1", "d", "", "", true) + Use("E1", "e", "", WaitsFor("ZZ")) +
                          Exit("X1", "x", "t") + Exit("M1", "m", "mini") + Exit("G1", "g", "gone");
    ASSERT_NE(BuildLevel({{"s", "1", {"a", "b", "c", "d", "e", "x", "m", "g", "w"}, s, "1"},
                          {"t", "2", {}, ""},
                          {"mini", "3", {}, "", "2"}}),
              nullptr);
    Level().StartScripts();
    CScene& scene = SceneOf("s");
    const struct
    {
        int object;
        const char* held;
        int32_t kind;
        const char* hit;
        const char* target;
    } cases[] = {
        {0, "X", 2, "a", ""},    // the held item fits one of the two blocks
        {0, "Y", 2, "a", ""},    // and the other
        {0, "", 1, "a", ""},     // nothing held over blocks that need items
        {0, "Q", 1, "a", ""},    // another item
        {1, "X", 1, "b", ""},    // an item held: the block needing another item wins over the one needing none
        {1, "", 3, "b", ""},     // nothing held: the block needing nothing wins at once
        {1, "Y", 2, "b", ""},    // the fitting item wins over everything
        {2, "", 1, "c", ""},     // the only block needs an item
        {3, "", 3, "d", ""},     // ignored by hints, still counted for the cursor
        {3, "X", 3, "d", ""},    // nothing else taken: a block needing nothing
        {4, "", 0, "none", ""},  // its block is not available
        {5, "X", 4, "x", "t"},   // an exit
        {6, "", 5, "m", "mini"}, // an exit to a miniscene
        {7, "", 4, "g", ""},     // an exit whose scene is missing: no target
        {8, "", 0, "none", ""},  // an object without blocks
    };
    for (const auto& c : cases)
    {
        const lk::misc::IntVector point = At(c.object);
        EXPECT_FALSE(scene.HitTestScript(point, LevelText(c.held)));
        CSceneObject* hit = nullptr;
        EXPECT_EQ(scene.GetHitResult(hit), c.kind) << c.object << " " << c.held;
        EXPECT_EQ(IdOf(hit), c.hit) << c.object << " " << c.held;
        CScene* target = scene.GetHitTargetScene();
        EXPECT_EQ(target ? std::string(target->GetId().c_str()) : "", c.target) << c.object << " " << c.held;
    }
    EXPECT_TRUE(TakeNotes().empty()) << "the analysis runs nothing";
    EXPECT_FALSE(scene.HitTestScript({500, 500}, LevelText()));
    CSceneObject* hit = nullptr;
    EXPECT_EQ(scene.GetHitResult(hit), 0);
    EXPECT_EQ(hit, nullptr);
}

TEST_F(ScriptRuntimeTest, AHintPointsAtTheExitLeadingThereInOneStepWhetherItComesFirstOrLater)
{
    // From s nothing is doable: "near" has an action (one step), "far" leads to near (two steps). The exits are
    // listed in both orders; "dead" leads nowhere.
    for (const bool nearFirst : {true, false})
    {
        const std::string exits = nearFirst ? Exit("X1", "xn", "near") + Exit("X2", "xf", "far")
                                            : Exit("X1", "xf", "far") + Exit("X2", "xn", "near");
        ASSERT_NE(BuildLevel({{"s", "1", {"xn", "xf", "xd"}, exits + Exit("X3", "xd", "dead"), "1"},
                              {"near", "2", {"n"}, Use("N1", "n", "")},
                              {"far", "3", {"back", "on"}, Exit("F1", "back", "s") + Exit("F2", "on", "near")},
                              {"dead", "4", {}, ""}}),
                  nullptr);
        Level().StartScripts();
        CScene& scene = SceneOf("s");
        const LevelText nothing;
        EXPECT_EQ(IdOf(scene.FindHintTarget(&nothing, false)), "xn") << nearFirst;
        EXPECT_EQ(IdOf(scene.FindHintTarget(&nothing, true)), "none") << "only this scene";
        EXPECT_EQ(IdOf(scene.FindHintTarget(nullptr, false)), "none") << "no name given";
        int32_t steps = 0;
        CScene* next = scene.GetNextSceneForItem(nothing, steps);
        EXPECT_EQ(next, &SceneOf("near"));
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(Script().CountSceneSteps(ScriptOf("s"), LevelText("far"), nothing), 2);
        EXPECT_EQ(Script().CountSceneSteps(ScriptOf("s"), LevelText("dead"), nothing), scripts::kUnreachableSteps);
        EXPECT_EQ(Script().CountSceneSteps(ScriptOf("s"), LevelText("nowhere"), nothing), scripts::kUnreachableSteps);
        EXPECT_EQ(IdOf(SceneOf("far").FindHintTarget(&nothing, false)), "on");
        EXPECT_EQ(IdOf(SceneOf("near").FindHintTarget(&nothing, false)), "n");

        // An item that no scene takes: nothing anywhere.
        const LevelText stone("stone");
        EXPECT_EQ(scene.FindHintTarget(&stone, false), nullptr);
        EXPECT_EQ(scene.GetNextSceneForItem(stone, steps), nullptr);
        EXPECT_EQ(steps, scripts::kUnreachableSteps);
    }
}

TEST_F(ScriptRuntimeTest, NoHintWhileBusyAndNoneAtABlockIgnoredByHints)
{
    // "skip" needs nothing but hints ignore it; "run" keeps the level busy for two frames; "y" needs an item.
    const std::string s = Use("A1", "skip", "", "", true) + Use("A2", "y", "Y") +
                          El("action_block", {{"guid", "R1"}, {"id", "run"}, {"object", "r"}, {"active_object", ""}},
                             "<correct_commands><wait frames=\"2\"/></correct_commands>");
    ASSERT_NE(BuildLevel({{"s", "1", {"skip", "y", "r"}, s, "1"}}), nullptr);
    Level().StartScripts();
    CScene& scene = SceneOf("s");
    const LevelText nothing, y("Y");
    EXPECT_EQ(IdOf(scene.FindHintTarget(&nothing, true)), "r") << "the ignored block is passed over";
    EXPECT_EQ(IdOf(scene.FindHintTarget(&y, true)), "y");
    ASSERT_TRUE(Click("s", "r"));
    ASSERT_TRUE(Script().IsBusy());
    EXPECT_EQ(scene.FindHintTarget(&y, false), nullptr) << "busy";
    scene.HitTestScript(At(0), nothing);
    CSceneObject* hit = nullptr;
    EXPECT_EQ(scene.GetHitResult(hit), 3) << "the cursor still counts the ignored block";
    Level().Update();
    Level().Update();
    ASSERT_FALSE(Script().IsBusy());
    EXPECT_EQ(IdOf(scene.FindHintTarget(&y, false)), "y");
    EXPECT_EQ(scene.FindHintTarget(&nothing, false), nullptr) << "only the ignored block needs nothing now";
}

TEST_F(ScriptRuntimeTest, WithoutAnActionTheHintAsksTheMinigamesThatHintsDoNotIgnore)
{
    std::vector<std::unique_ptr<CHintingMinigame>> games;
    scripts::GetMinigameFactory()->Register(LevelText("board"), [&games](const LevelText&) {
        return games.emplace_back(std::make_unique<CHintingMinigame>()).get();
    });
    // "skipped" is ignored by hints; "board" waits for the event "go".
    const std::string s =
        El("minigame_block", {{"guid", "M1"}, {"id", "skipped"}, {"minigame", "board"}, {"ignored_by_hint", "true"}}) +
        El("minigame_block", {{"guid", "M2"}, {"id", "board"}, {"minigame", "board"}},
           "<unblock_inputs><input guid=\"E1\"/></unblock_inputs>") +
        El("external_event_block", {{"guid", "E1"}, {"id", "go"}},
           "<arguments><argument key=\"go\" value=\"1\"/></arguments>") +
        Use("A1", "y", "Y");
    ASSERT_NE(BuildLevel({{"s", "1", {"piece", "y"}, s, "1"}}), nullptr);
    Level().StartScripts();
    CScene& scene = SceneOf("s");
    const LevelText nothing, y("Y");
    EXPECT_EQ(scene.GetAvailableMinigameBlockCount(), 1);
    EXPECT_EQ(scene.FindHintTarget(&nothing, true), nullptr) << "only the ignored minigame is there";
    Level().PostScriptEvent({{LevelText("go"), LevelText("1")}});
    EXPECT_EQ(scene.GetAvailableMinigameBlockCount(), 2);
    EXPECT_EQ(IdOf(scene.FindHintTarget(&nothing, true)), "piece");
    EXPECT_EQ(IdOf(scene.FindHintTarget(&y, true)), "y") << "an action block comes before the minigames";
}

TEST_F(ScriptRuntimeTest, ExitListsGiveTheFirstBlocksTargetsOrObjectsAndNothingWhenATargetIsMissing)
{
    // Two exits to t, one to the miniscene, one without an object.
    const std::string s =
        Exit("X1", "x1", "t") + Exit("X2", "x2", "t") + Exit("X3", "xm", "mini") + Exit("X4", "", "t");
    ASSERT_NE(BuildLevel({{"s", "1", {"x1", "x2", "xm"}, s, "1"},
                          {"t", "2", {"bad"}, Exit("T1", "bad", "gone") + Exit("T2", "bad", "s")},
                          {"mini", "3", {}, "", "2"}}),
              nullptr);
    Level().StartScripts();
    CScene& scene = SceneOf("s");
    CScene* scenes[8] = {};
    CSceneObject* objects[8] = {};
    const auto ids = [](auto* const* out, int32_t n) {
        Strings list;
        for (int32_t i = 0; i < n; ++i)
            list.emplace_back(out[i]->GetId().c_str());
        return list;
    };
    int32_t n = scene.GetExitScenes(scenes, 8);
    EXPECT_EQ(ids(scenes, n), (Strings{"t", "t", "t"}));
    n = scene.GetMiniSceneExitScenes(scenes, 8);
    EXPECT_EQ(ids(scenes, n), (Strings{"mini"}));
    n = scene.GetExitObjects(objects, 8);
    EXPECT_EQ(ids(objects, n), (Strings{"x1", "x2"})) << "the block without an object is left out";
    n = scene.GetMiniSceneExitObjects(objects, 8);
    EXPECT_EQ(ids(objects, n), (Strings{"xm"}));
    n = scene.GetExitScenes(scenes, 1);
    EXPECT_EQ(ids(scenes, n), (Strings{"t"})) << "only the first block";
    EXPECT_EQ(scene.GetMiniSceneExitScenes(scenes, 2), 0) << "the miniscene exit is the third block";

    CScene& t = SceneOf("t");
    EXPECT_EQ(t.GetExitScenes(scenes, 8), 0) << "one target is missing";
    EXPECT_EQ(t.GetExitObjects(objects, 8), 0);
    EXPECT_EQ(t.GetExitScenes(scenes, 0), 0);
}

TEST_F(ScriptRuntimeTest, ScenesWithoutAScriptAnswerNothing)
{
    ASSERT_NE(BuildLevel({{"s", "1", {"a"}, Use("A1", "a", ""), "1"}}), nullptr);
    CScene bare;
    const LevelText nothing;
    int32_t steps = 5;
    CSceneObject* hit = &*SceneOf("s").GetObjects().front();
    CScene* scenes[2] = {};
    EXPECT_FALSE(bare.HitTestScript({5, 5}, nothing));
    EXPECT_EQ(bare.GetHitResult(hit), 0);
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(bare.GetHitTargetScene(), nullptr);
    EXPECT_FALSE(bare.HitTestCheat({5, 5}));
    EXPECT_EQ(bare.FindHintTarget(&nothing, false), nullptr);
    EXPECT_EQ(bare.GetNextSceneForItem(nothing, steps), nullptr);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(bare.GetExitScenes(scenes, 2), 0);
}
} // namespace qe::test
